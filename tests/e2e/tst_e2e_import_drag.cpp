// The real program under a real X server, driven from outside as a user would: F3 imports three
// pictures through the real file chooser, one item is dragged onto another with the mouse (the
// pointer's shape and the mouse grab watched from outside), picture files are dropped on the
// outline from another program, and the saved file holds exactly the album made.

#include "XWindows.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <thread>

#include <cstdlib>

// Xlib last: its macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#undef Bool
#undef Status
#undef None
#undef Unsorted
#undef CursorShape
#undef Expose
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Success

namespace {

using e2e::FindWindows;
using e2e::Xdotool;

void Keys(const QString& keys) {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    QThread::msleep(200);
}

void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    QThread::msleep(200);
}

void MoveTo(const QPoint& at) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
    QThread::msleep(60);
}

void Button(bool down) {
    Xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(150);
}

// The pointer moved in small steps, as a hand moves it.
void Glide(const QPoint& from, const QPoint& to, int steps = 8) {
    for (int i = 1; i <= steps; ++i)
        MoveTo(from + (to - from) * i / steps);
}

// The same from a plain thread, while this program's own drag runs its loop.
void HandRun(const std::string& args) {
    const std::string command = "xdotool " + args;
    if (std::system(command.c_str()) != 0)
        qWarning("xdotool failed: %s", command.c_str());
    QThread::msleep(60);
}

void HandGlide(const QPoint& from, const QPoint& to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        HandRun("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()));
    }
}

QRect Geometry(const QString& window) {
    const QString out =
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QRect r;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == QLatin1String("X"))
            r.moveLeft(v);
        else if (kv[0] == QLatin1String("Y"))
            r.moveTop(v);
        else if (kv[0] == QLatin1String("WIDTH"))
            r.setWidth(v);
        else if (kv[0] == QLatin1String("HEIGHT"))
            r.setHeight(v);
    }
    return r;
}

// A visible window of that title whose width passes the test (the chooser and the option
// dialog share their title). The waits keep this program's events going: after its drag of
// files it must still hand the dropped data over.
QString WaitForWindow(const QString& namePattern, int timeoutMs = 20000,
                      const std::function<bool(const QRect&)>& fits = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        for (const QString& id : FindWindows(namePattern))
            if (!fits || fits(Geometry(id)))
                return id;
        QTest::qWait(100);
    }
    return {};
}

bool WaitForWindowGone(const QString& id, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!FindWindows(QStringLiteral(".")).contains(id))
            return true;
        QTest::qWait(100);
    }
    return false;
}

bool WaitForFile(const QString& path, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (QFileInfo(path).size() > 0)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// One item entry of an album file: the level, three short texts, three reserved words.
QByteArray Entry(int level, const QByteArray& title, const QByteArray& caption = {},
                 const QByteArray& location = {}) {
    QByteArray out;
    const auto word = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    word(quint32(level));
    for (const QByteArray& text : {title, caption, location}) {
        out += char(text.size()); // every text here is shorter than 255 bytes
        out += text;
    }
    word(0);
    word(0);
    word(0);
    return out;
}

// A picture item as Import Pictures makes it: the location is its title and its picture.
// A picture item as Import Pictures and drops make it: titled with the file's host path, its
// location in drive form.
QByteArray PictureEntry(int level, const QByteArray& location, const QByteArray& hostPath) {
    return Entry(level, hostPath, {}, location);
}

// The X server as another client sees it.
class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) {}
    ~XServer() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool IsOpen() const { return display_ != nullptr; }

    struct Cursor {
        QSize size;
        QPoint hotSpot;
        QImage image;
        bool operator==(const Cursor& o) const {
            return size == o.size && hotSpot == o.hotSpot && image == o.image;
        }
    };
    // The pointer's shape as the server shows it now.
    Cursor CurrentCursor() const {
        Cursor c;
        XFixesCursorImage* shown = XFixesGetCursorImage(display_);
        if (!shown)
            return c;
        c.size = QSize(shown->width, shown->height);
        c.hotSpot = QPoint(shown->xhot, shown->yhot);
        c.image = QImage(c.size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x)
                c.image.setPixel(x, y, quint32(shown->pixels[y * shown->width + x]));
        XFree(shown);
        return c;
    }
    // True when another client holds the pointer: this one cannot take it.
    bool PointerIsHeld() const {
        const int result =
            XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask,
                         GrabModeAsync, GrabModeAsync, 0L, 0L, CurrentTime);
        if (result == GrabSuccess)
            XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return result == AlreadyGrabbed;
    }
    // What the screen shows in a rectangle.
    QImage Grab(const QRect& r) const {
        XImage* shot = XGetImage(display_, DefaultRootWindow(display_), r.x(), r.y(),
                                 unsigned(r.width()), unsigned(r.height()), AllPlanes, ZPixmap);
        QImage out(r.size(), QImage::Format_RGB32);
        if (!shot)
            return out;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                out.setPixel(x, y, quint32(XGetPixel(shot, x, y)) | 0xFF000000u);
        XDestroyImage(shot);
        return out;
    }

private:
    Display* display_;
};

// The vertical run of selection colour in a column of the outline pane: the selected row.
QPair<int, int> SelectedRow(const XServer& x, const QRect& column) {
    const QImage shot = x.Grab(column);
    int best = -1, bestLength = 0, start = -1;
    for (int y = 0; y <= shot.height(); ++y) {
        const QColor c = y < shot.height() ? shot.pixelColor(0, y) : QColor(Qt::white);
        const bool selected = c.blue() > 150 && c.red() < 110 && c.blue() - c.red() > 80;
        if (selected && start < 0)
            start = y;
        if (!selected && start >= 0) {
            if (y - start > bestLength) {
                best = start;
                bestLength = y - start;
            }
            start = -1;
        }
    }
    return {best < 0 ? -1 : column.top() + best, bestLength};
}

// A window of this program that starts a drag of files when pressed, as a file manager does;
// the pointer is moved by a helper thread while the drag runs.
class FileSource : public QWidget {
public:
    QList<QUrl> files;
    std::function<void()> moveWhileDragging;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(files);
        drag->setMimeData(data);
        std::thread hand(moveWhileDragging);
        result = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        hand.join();
    }
};

} // namespace

class TestE2eImportDrag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void importDragDropAndSave() {
        XServer x;
        QVERIFY(x.IsOpen());
        // The pictures, in a folder of the home folder: drive C:.
        const QString folder = QDir::home().filePath(QStringLiteral("Pictures/Trip"));
        QVERIFY(QDir().mkpath(folder));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (const char* name : {"b.JPG", "A.jpg", "c.gif", "d.png", "e.jpeg"})
            QVERIFY(picture.save(folder + QLatin1Char('/') + QLatin1String(name), "PNG"));
        const QByteArray location = "C:\\Pictures\\Trip\\";
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Trip.abm"));

        // The shapes to tell the pointers apart: the forbidden sign as this program's toolkit
        // draws it.
        QWidget forbidden;
        forbidden.setCursor(Qt::ForbiddenCursor);
        forbidden.setGeometry(1100, 850, 120, 100);
        forbidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&forbidden, 30000));
        MoveTo(forbidden.geometry().center());
        QTest::qWait(300);
        const XServer::Cursor noEntry = x.CurrentCursor();
        forbidden.hide();
        QImage drawn(QStringLiteral(ALBUMORA_DRAG_CURSOR));
        QVERIFY(!drawn.isNull());

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QThread::msleep(1000);
        const QRect frame = Geometry(window);

        // F3: the real chooser, three files typed in its name field.
        Keys(QStringLiteral("F3"));
        const auto big = [](const QRect& r) { return r.width() > 400; };
        const auto small = [](const QRect& r) { return r.width() <= 400; };
        const QString chooser = WaitForWindow(QStringLiteral("^Import Pictures$"), 20000, big);
        QVERIFY2(!chooser.isEmpty(), "no Import Pictures chooser");
        QThread::msleep(500);
        Type(folder + QLatin1Char('/'));
        Keys(QStringLiteral("Return"));
        QThread::msleep(500);
        // The names typed are taken, also c.gif, which the first file type (JPEG) hides.
        Type(QStringLiteral("\"b.JPG\" \"A.jpg\" \"c.gif\""));
        QThread::msleep(500);
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForWindowGone(chooser), "the chooser did not take the three files");
        const QString options = WaitForWindow(QStringLiteral("^Import Pictures$"), 20000, small);
        QVERIFY2(!options.isEmpty(), "no Import Pictures dialog");
        QThread::msleep(300);
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(options));
        QThread::msleep(500);

        // A.jpg, b.JPG and c.gif, the first selected: find its row on the screen.
        // A column of the outline pane right of the icons, where the toolbar shows no button.
        const QRect column(frame.left() + 120, frame.top(), 1, frame.height() / 2);
        // The rows' titles are long paths that reach across the pane: the highlight is looked
        // for left of the icons, where no text is drawn.
        const QRect probe(frame.left() + 8, frame.top(), 1, frame.height() / 2);
        const auto [selectedTop, rowHeight] = SelectedRow(x, probe);
        if (selectedTop <= 0 || rowHeight < 12 || rowHeight > 40)
            x.Grab(frame).save(QStringLiteral("e2e_import_drag.png"));
        QVERIFY2(
            selectedTop > 0 && rowHeight >= 12 && rowHeight <= 40,
            qPrintable(
                QStringLiteral("no selected row found (%1, %2)").arg(selectedTop).arg(rowHeight)));
        const auto row = [&](int i) {
            return QPoint(column.left(), selectedTop + rowHeight / 2 + i * rowHeight);
        };

        // Over the outline the pointer is the program's own arrow.
        MoveTo(row(4));
        QThread::msleep(200);
        const XServer::Cursor arrow = x.CurrentCursor();
        QVERIFY(!(arrow == noEntry));
        QVERIFY(!x.PointerIsHeld());

        // Drag c.gif onto b.JPG, the item just above it: it moves above b.JPG.
        MoveTo(row(2));
        Button(true);
        Glide(row(2), row(1) + QPoint(0, 3), 6);
        QThread::msleep(200);
        const XServer::Cursor dragging = x.CurrentCursor();
        QCOMPARE(dragging.size, QSize(32, 32));
        QCOMPARE(dragging.hotSpot, QPoint(1, 1));
        QCOMPARE(dragging.image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QVERIFY2(x.PointerIsHeld(), "the pane does not hold the mouse while dragging");
        // Outside the outline (over the picture pane, then beside the window) the pointer says
        // that nothing can be dropped there, and the pane still follows it.
        Glide(row(1), QPoint(frame.left() + frame.width() * 2 / 3, row(1).y()), 4);
        QThread::msleep(200);
        QVERIFY2(x.CurrentCursor() == noEntry, "no forbidden sign over the picture pane");
        Glide(QPoint(frame.left() + frame.width() * 2 / 3, row(1).y()),
              QPoint(frame.right() + 60, row(1).y()), 3);
        QThread::msleep(200);
        QVERIFY2(x.CurrentCursor() == noEntry, "no forbidden sign beside the window");
        Glide(QPoint(frame.right() + 60, row(1).y()), row(1), 8);
        QThread::msleep(200);
        QVERIFY(x.CurrentCursor() == dragging);
        Button(false);
        QThread::msleep(500);
        QVERIFY2(!x.PointerIsHeld(), "the pane kept the mouse after the drop");
        QVERIFY2(x.CurrentCursor() == arrow, "the arrow did not come back");

        // Files dropped from another program: d.png and e.jpeg are taken. The moved c.gif is
        // selected, so they become its children.
        FileSource source;
        source.files = {QUrl::fromLocalFile(folder + QStringLiteral("/d.png")),
                        QUrl::fromLocalFile(folder + QStringLiteral("/e.jpeg"))};
        source.setGeometry(1100, 850, 120, 100);
        const QPoint sourceAt(1160, 900);
        const QPoint target = row(2);
        source.moveWhileDragging = [sourceAt, target] {
            QThread::msleep(300);
            HandGlide(sourceAt, target, 12);
            QThread::msleep(300);
            HandGlide(target, target + QPoint(0, 2), 2);
            QThread::msleep(300);
            HandRun("mouseup 1");
        };
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source, 30000));
        QTest::qWait(300);
        MoveTo(sourceAt);
        Button(true);
        QTRY_VERIFY_WITH_TIMEOUT(source.result != Qt::IgnoreAction, 20000);
        const QString dropOptions =
            WaitForWindow(QStringLiteral("^Import Pictures$"), 20000, small);
        QVERIFY2(!dropOptions.isEmpty(), "the drop did not ask where the pictures go");
        QCOMPARE(Xdotool({QStringLiteral("getactivewindow")}), dropOptions);
        QThread::msleep(300);
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(dropOptions));
        source.hide();

        // Save: an untitled album asks for its name.
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
        Keys(QStringLiteral("ctrl+s"));
        const QString saveAs = WaitForWindow(QStringLiteral("^Save As$"));
        QVERIFY2(!saveAs.isEmpty(), "no Save As chooser");
        QThread::msleep(500);
        Keys(QStringLiteral("ctrl+a"));
        Type(album);
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForFile(album, 20000), "the album was not saved");

        QFile file(album);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray host = QFile::encodeName(folder) + '/';
        const auto item = [&](int level, const char* name) {
            return PictureEntry(level, location + name, host + name);
        };
        const QByteArray expected = QByteArray::fromHex("05000000") + item(1, "A.jpg") +
                                    item(1, "c.gif") + item(2, "d.png") +
                                    item(2, "e.jpeg") + item(1, "b.JPG");
        QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
};

QTEST_MAIN(TestE2eImportDrag)
#include "tst_e2e_import_drag.moc"

// The real program under a real X server, driven from outside as a user would: F3 imports three
// pictures through the real file chooser, one item is dragged onto another with the mouse (the
// pointer's shape and the mouse grab watched from outside), picture files are dropped on the
// outline from another program, and the saved file holds exactly the album made.

#include "AlbumEntries.h"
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
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <thread>

#include <cstdlib>

// Xlib last: its macros would clash with Qt's names.
#include "XServer.h"

namespace {

using namespace e2e;

void MoveTo(const QPoint& at) {
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
}

void Button(bool down) {
    Xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Puts the pointer over the middle of one of this test's own windows, wherever the window
// manager has placed it, and waits until the window knows it is there. A move that comes while
// the window is still being placed may pass unseen: the pointer is moved again now and then,
// a pixel aside, until the window has seen it come in.
bool PointInto(QWidget& window) {
    int nudge = 0;
    const auto move = [&] {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(window.winId()), QStringLiteral("--sync"),
                 QString::number(window.width() / 2 + nudge),
                 QString::number(window.height() / 2)});
        nudge = nudge == 0 ? 1 : 0;
    };
    QElapsedTimer moved;
    moved.start();
    move();
    return WaitUntil([&] {
        if (window.underMouse())
            return true;
        if (moved.elapsed() > 2000) {
            move();
            moved.restart();
        }
        return false;
    });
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
}

void HandGlide(const QPoint& from, const QPoint& to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        HandRun("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()));
    }
}

// From a plain thread: true once the pointer's shape differs from this one, within the
// timeout (this thread's own connection to the X server).
bool HandWaitForCursorOtherThan(const XServer::Cursor& shape, int timeoutMs = kWaitMs) {
    XServer x;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!(x.CurrentCursor() == shape))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // between two looks
    }
    return false;
}

// A picture item as Import Pictures makes it: the location is its title and its picture.
// A picture item as Import Pictures and drops make it: titled with the file's host path, its
// location in drive form.
QByteArray PictureEntry(int level, const QByteArray& location, const QByteArray& hostPath) {
    return Entry(level, hostPath, {}, location);
}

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
        QVERIFY2(PointInto(forbidden), "the pointer did not come over the test's own window");
        const XServer::Cursor noEntry = x.CurrentCursor();
        forbidden.hide();
        QImage drawn(QStringLiteral(ALBUMORA_DRAG_CURSOR));
        QVERIFY(!drawn.isNull());
        const QImage drawnImage = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");
        QVERIFY(Activate(window));
        const QRect frame = WindowGeometry(window);

        // F3: the real chooser, three files typed in its name field.
        QVERIFY(Keys(window, QStringLiteral("F3")));
        const auto big = [](const QRect& r) { return r.width() > 400; };
        const auto small = [](const QRect& r) { return r.width() <= 400; };
        const QString chooser = WaitForWindowThat(QStringLiteral("^Import Pictures$"), big);
        QVERIFY2(!chooser.isEmpty(), "no Import Pictures chooser");
        QVERIFY(Type(chooser, folder + QLatin1Char('/')));
        QVERIFY(Keys(chooser, QStringLiteral("Return")));
        // The names typed are taken, also c.gif, which the first file type (JPEG) hides.
        QVERIFY(Type(chooser, QStringLiteral("\"b.JPG\" \"A.jpg\" \"c.gif\"")));
        QVERIFY(Keys(chooser, QStringLiteral("Return")));
        QVERIFY2(WaitForWindowIdGone(chooser), "the chooser did not take the three files");
        const QString options = WaitForWindowThat(QStringLiteral("^Import Pictures$"), small);
        QVERIFY2(!options.isEmpty(), "no Import Pictures dialog");
        QVERIFY(Keys(options, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(options));

        // A.jpg, b.JPG and c.gif, the first selected: find its row on the screen, once the
        // pane shows it.
        // A column of the outline pane right of the icons, where the toolbar shows no button.
        const QRect column(frame.left() + 120, frame.top(), 1, frame.height() / 2);
        // The rows' titles are long paths that reach across the pane: the highlight is looked
        // for left of the icons, where no text is drawn.
        const QRect probe(frame.left() + 8, frame.top(), 1, frame.height() / 2);
        QPair<int, int> selected;
        const auto rowFound = [&] {
            selected = SelectedRow(x, probe);
            return selected.first > 0 && selected.second >= 12 && selected.second <= 40;
        };
        WaitUntil(rowFound);
        const auto [selectedTop, rowHeight] = selected;
        QVERIFY2(
            rowFound(),
            qPrintable(
                QStringLiteral("no selected row found (%1, %2)").arg(selectedTop).arg(rowHeight)));
        const auto row = [&](int i) {
            return QPoint(column.left(), selectedTop + rowHeight / 2 + i * rowHeight);
        };

        // Over the outline the pointer is the program's own arrow.
        MoveTo(row(4));
        WaitUntil([&] { return !(x.CurrentCursor() == noEntry); });
        const XServer::Cursor arrow = x.CurrentCursor();
        QVERIFY(!(arrow == noEntry));
        QVERIFY(!x.PointerIsHeld());

        // Drag c.gif onto b.JPG, the item just above it: it moves above b.JPG.
        MoveTo(row(2));
        Button(true);
        Glide(row(2), row(1) + QPoint(0, 3), 6);
        const auto showsDrawn = [&] {
            const XServer::Cursor c = x.CurrentCursor();
            return c.image.convertToFormat(QImage::Format_ARGB32_Premultiplied) == drawnImage;
        };
        WaitUntil(showsDrawn);
        const XServer::Cursor dragging = x.CurrentCursor();
        QCOMPARE(dragging.size, QSize(32, 32));
        QCOMPARE(dragging.hotSpot, QPoint(1, 1));
        QCOMPARE(dragging.image.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawnImage);
        QVERIFY2(x.PointerIsHeld(), "the pane does not hold the mouse while dragging");
        // Outside the outline (over the picture pane, then beside the window) the pointer says
        // that nothing can be dropped there, and the pane still follows it.
        const auto shows = [&](const XServer::Cursor& shape) {
            return WaitUntil([&] { return x.CurrentCursor() == shape; });
        };
        Glide(row(1), QPoint(frame.left() + frame.width() * 2 / 3, row(1).y()), 4);
        QVERIFY2(shows(noEntry), "no forbidden sign over the picture pane");
        Glide(QPoint(frame.left() + frame.width() * 2 / 3, row(1).y()),
              QPoint(frame.right() + 60, row(1).y()), 3);
        // Beside the window the pointer moves on the root window: the drag's own pointer must
        // stay the forbidden sign after the pane has heard of the move.
        QVERIFY2(shows(noEntry), "no forbidden sign beside the window");
        Glide(QPoint(frame.right() + 60, row(1).y()), row(1), 8);
        QVERIFY(shows(dragging));
        Button(false);
        WaitUntil([&] { return !x.PointerIsHeld(); });
        QVERIFY2(!x.PointerIsHeld(), "the pane kept the mouse after the drop");
        QVERIFY2(shows(arrow), "the arrow did not come back");

        // Files dropped from another program: d.png and e.jpeg are taken. The moved c.gif is
        // selected, so they become its children.
        FileSource source;
        source.files = {QUrl::fromLocalFile(folder + QStringLiteral("/d.png")),
                        QUrl::fromLocalFile(folder + QStringLiteral("/e.jpeg"))};
        source.setGeometry(1100, 850, 120, 100);
        const QPoint sourceAt(1160, 900);
        const QPoint target = row(2);
        source.moveWhileDragging = [sourceAt, target, noEntry] {
            // The drag has begun once the pointer shows that the source takes no drop; over
            // the outline it shows that the outline takes one.
            if (!HandWaitForCursorOtherThan(XServer().CurrentCursor()))
                qWarning("the drag of files did not begin");
            HandGlide(sourceAt, target, 12);
            if (!HandWaitForCursorOtherThan(noEntry))
                qWarning("the outline does not take the files");
            HandGlide(target, target + QPoint(0, 2), 2);
            HandRun("mouseup 1");
        };
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source, 30000));
        QVERIFY2(PointInto(source), "the pointer did not come over the files' window");
        Button(true);
        QTRY_VERIFY_WITH_TIMEOUT(source.result != Qt::IgnoreAction, 20000);
        const QString dropOptions = WaitForWindowThat(QStringLiteral("^Import Pictures$"), small);
        QVERIFY2(!dropOptions.isEmpty(), "the drop did not ask where the pictures go");
        WaitUntil([&] { return ActiveWindow() == dropOptions; }, 10000);
        QCOMPARE(ActiveWindow(), dropOptions);
        QVERIFY(Keys(dropOptions, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(dropOptions));
        source.hide();

        // Save: an untitled album asks for its name.
        QVERIFY(Keys(window, QStringLiteral("ctrl+s")));
        const QString saveAs = WaitForWindow(QStringLiteral("^Save As$"));
        QVERIFY2(!saveAs.isEmpty(), "no Save As chooser");
        QVERIFY(ChooseFile(saveAs, album));
        QVERIFY2(WaitForFile(album), "the album was not saved");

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

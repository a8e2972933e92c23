// The real program under a real X server, driven from outside as a user would: fifty pictures
// imported with F3 through the real chooser, Ctrl+T shows them as thumbnails, a click on the
// tenth selects it, Enter shows its page and F4 starts the slide show at it. What the user sees
// is read from the screen: each picture has a colour of its own.

#include "XWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Xlib last: its macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Bool
#undef Status
#undef None
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Success

namespace {

using e2e::FindWindows;
using e2e::Xdotool;

constexpr int kPictures = 50;
constexpr int kTimeout = 30000;

QRgb ColourOf(int number) {
    return qRgb(20 + number * 4, 230 - number * 3, 40 + (number * 37) % 180);
}

void Keys(const QString& keys) {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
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

// A window of that name whose size passes the test (the chooser and the option dialog share
// their title).
QString WaitForWindow(const QString& pattern, const std::function<bool(const QRect&)>& fits = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kTimeout) {
        for (const QString& id : FindWindows(pattern))
            if (!fits || fits(Geometry(id)))
                return id;
        QTest::qWait(50);
    }
    return {};
}

// The screen as the X server shows it.
QImage ScreenShot(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, unsigned(attributes.width),
                             unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            image.setPixel(x, y, QRgb(XGetPixel(shot, x, y)) | 0xff000000u);
    XDestroyImage(shot);
    return image;
}

// Where a picture's colour is on the screen: its bounding box (empty when it is not there).
QRect Find(const QImage& screen, QRgb colour, int* count = nullptr) {
    QRect box;
    int n = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 2)
            if (line[x] == colour) {
                box |= QRect(x, y, 2, 2);
                ++n;
            }
    }
    if (count)
        *count = n * 4;
    return box;
}

// Waits until the screen passes the test.
bool WaitForScreen(Display* display, const std::function<bool(const QImage&)>& shows) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kTimeout) {
        if (shows(ScreenShot(display)))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

class TestE2eThumbnails : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void importShowPickOpenAndShow() {
        Display* display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const QString folder = QDir::home().filePath(QStringLiteral("Pictures/Fifty"));
        QVERIFY(QDir().mkpath(folder));
        QStringList names;
        for (int i = 1; i <= kPictures; ++i) {
            QImage picture(400, 300, QImage::Format_RGB32);
            picture.fill(ColourOf(i));
            names << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(picture.save(folder + QLatin1Char('/') + names.last(), "PNG"));
        }

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"));
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});

        // F3 and the fifty names typed in the chooser's name field.
        const auto big = [](const QRect& r) { return r.width() > 400; };
        const auto small = [](const QRect& r) { return r.width() <= 400; };
        QString chooser;
        for (int tries = 0; tries < 3 && chooser.isEmpty(); ++tries) {
            // The first press may come before the window has the keyboard.
            Keys(QStringLiteral("F3"));
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && chooser.isEmpty()) {
                for (const QString& id : FindWindows(QStringLiteral("^Import Pictures$")))
                    if (big(Geometry(id)))
                        chooser = id;
                QTest::qWait(50);
            }
        }
        QVERIFY2(!chooser.isEmpty(), "no Import Pictures chooser");
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), chooser});
        Type(folder + QLatin1Char('/'));
        Keys(QStringLiteral("Return"));
        Keys(QStringLiteral("Tab"));
        Keys(QStringLiteral("End"));
        Keys(QStringLiteral("shift+Tab"));
        Type(QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
        Keys(QStringLiteral("Return"));
        const QString options = WaitForWindow(QStringLiteral("^Import Pictures$"), small);
        QVERIFY2(!options.isEmpty(), "no Import Pictures dialog");
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), options});
        Keys(QStringLiteral("Return"));
        // The first picture's page shows.
        QVERIFY2(WaitForScreen(display, [](const QImage& s) { return !Find(s, ColourOf(1)).isEmpty(); }),
                 "the first imported picture is not shown");

        // Ctrl+T, then small thumbnails from the View menu: the first screenful of the fifty.
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Keys(QStringLiteral("ctrl+t"));
        QVERIFY2(WaitForScreen(display, [](const QImage& s) {
                     return !Find(s, ColourOf(2)).isEmpty() && !Find(s, ColourOf(3)).isEmpty();
                 }),
                 "no thumbnails after Ctrl+T");
        Keys(QStringLiteral("alt+v"));
        Keys(QStringLiteral("a"));
        QRect tenth;
        QVERIFY2(WaitForScreen(display,
                               [&](const QImage& s) {
                                   tenth = Find(s, ColourOf(10));
                                   // 128 pixels wide at most: the small size.
                                   return !tenth.isEmpty() && tenth.width() <= 130 &&
                                          !Find(s, ColourOf(1)).isEmpty();
                               }),
                 "the tenth thumbnail is not on the screen");
        const QImage sheet = ScreenShot(display);
        sheet.save(QDir::temp().filePath(QStringLiteral("thumbnail-sheet.png")));
        for (int i = 1; i <= 10; ++i)
            QVERIFY2(!Find(sheet, ColourOf(i)).isEmpty(), qPrintable(names[i - 1] + " not shown"));

        // A click on the tenth selects its item: its title shows in the outline, highlighted.
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                 QString::number(tenth.center().x()), QString::number(tenth.center().y())});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        // Enter shows its page in place of the sheet: the tenth picture whole, no other.
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForScreen(display,
                               [](const QImage& s) {
                                   int area = 0;
                                   Find(s, ColourOf(10), &area);
                                   return area > 100000 && Find(s, ColourOf(9)).isEmpty() &&
                                          Find(s, ColourOf(11)).isEmpty();
                               }),
                 "Enter did not show the tenth picture's page");

        // F4: the slide show starts at the tenth of the fifty.
        Keys(QStringLiteral("F4"));
        const QString show = WaitForWindow(QStringLiteral("p10\\.png \\(10 of 50\\)\\]$"));
        QVERIFY2(!show.isEmpty(), "the slide show did not start at the tenth picture");
        Keys(QStringLiteral("Escape"));
        QVERIFY(e2e::WaitForWindowGone(QStringLiteral("Slide Show"), kTimeout));

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
        XCloseDisplay(display);
    }
};

QTEST_MAIN(TestE2eThumbnails)
#include "tst_e2e_thumbnails.moc"

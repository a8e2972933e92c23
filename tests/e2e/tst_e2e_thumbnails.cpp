// The real program under a real X server, driven from outside as a user would: fifty pictures
// imported with F3 through the real chooser, Ctrl+T shows them as thumbnails, a click on the
// tenth selects it, Enter shows its page and F4 starts the slide show at it. A phone's HEIC
// picture imported the same way shows in the pane (the program opens its HEIF decoder only
// then). What the user sees is read from the screen: each picture has a colour of its own.

#include "TestPictures.h"
#include "XWindows.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "XServer.h"

namespace {

using namespace e2e;

constexpr int kPictures = 50;

QRgb ColourOf(int number) {
    return qRgb(20 + number * 4, 230 - number * 3, 40 + (number * 37) % 180);
}

// Where a picture's colour is on the screen: its bounding box (empty when it is not there), and
// its area in count. With a tolerance, each channel may be that far off (a lossy picture).
QRect Find(const QImage& screen, QRgb colour, int* count = nullptr, int tolerance = 0) {
    const auto near = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(colour)) <= tolerance &&
               std::abs(qGreen(c) - qGreen(colour)) <= tolerance &&
               std::abs(qBlue(c) - qBlue(colour)) <= tolerance;
    };
    QRect box;
    int n = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 2)
            if (near(line[x])) {
                box |= QRect(x, y, 2, 2);
                ++n;
            }
    }
    if (count)
        *count = n * 4;
    return box;
}

// F3 in the main window, the names typed in the chooser's name field, and the import's own
// dialog taken as it comes: empty, or what did not show.
QString ImportWithF3(const QString& window, const QString& names) {
    if (!Keys(window, QStringLiteral("F3")))
        return QStringLiteral("F3 not sent");
    const QString chooser = WaitForWindowThat(QStringLiteral("^Import Pictures$"),
                                              [](const QRect& r) { return r.width() > 400; });
    if (chooser.isEmpty())
        return QStringLiteral("no Import Pictures chooser");
    if (!Type(chooser, names) || !Keys(chooser, QStringLiteral("Return")))
        return QStringLiteral("the names not typed");
    const QString options = WaitForWindowThat(QStringLiteral("^Import Pictures$"),
                                              [](const QRect& r) { return r.width() <= 400; });
    if (options.isEmpty())
        return QStringLiteral("no Import Pictures dialog");
    if (!Keys(options, QStringLiteral("Return")))
        return QStringLiteral("the Import Pictures dialog not answered");
    return {};
}

// Waits until the screen passes the test.
bool WaitForScreen(const XServer& x, const std::function<bool(const QImage&)>& shows) {
    return WaitUntil([&] { return shows(x.Screen()); });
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
        const XServer x;
        QVERIFY(x.IsOpen());
        // In the Pictures folder of the home, where the chooser opens: the names are typed at
        // once, with no folder to go into first (the chooser may still be moving the focus
        // about as it shows a folder, and take keys from the name field).
        const QString folder = QDir::home().filePath(QStringLiteral("Pictures"));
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

        // F3 and the fifty names typed in the chooser's name field.
        const QString imported = ImportWithF3(
            window, QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
        QVERIFY2(imported.isEmpty(), qPrintable(imported));
        // The first picture's page shows.
        QVERIFY2(WaitForScreen(x, [](const QImage& s) { return !Find(s, ColourOf(1)).isEmpty(); }),
                 "the first imported picture is not shown");

        // Ctrl+T, then small thumbnails from the View menu: the first screenful of the fifty.
        QVERIFY(Keys(window, QStringLiteral("ctrl+t")));
        QVERIFY2(WaitForScreen(x,
                               [](const QImage& s) {
                                   return !Find(s, ColourOf(2)).isEmpty() &&
                                          !Find(s, ColourOf(3)).isEmpty();
                               }),
                 "no thumbnails after Ctrl+T");
        QVERIFY(Keys(window, QStringLiteral("alt+v a")));
        QRect tenth;
        QVERIFY2(WaitForScreen(x,
                               [&](const QImage& s) {
                                   tenth = Find(s, ColourOf(10));
                                   // 128 pixels wide at most: the small size. The workers finish
                                   // in any order, so wait for the whole first ten.
                                   if (tenth.isEmpty() || tenth.width() > 130)
                                       return false;
                                   for (int i = 1; i < 10; ++i)
                                       if (Find(s, ColourOf(i)).isEmpty())
                                           return false;
                                   return true;
                               }),
                 "the first ten small thumbnails are not on the screen");

        // A click on the tenth selects its item: its title shows in the outline, highlighted.
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                 QString::number(tenth.center().x()), QString::number(tenth.center().y())});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        // Enter shows its page in place of the sheet: the tenth picture whole, no other.
        QVERIFY(Keys(window, QStringLiteral("Return")));
        QVERIFY2(WaitForScreen(x,
                               [](const QImage& s) {
                                   int area = 0;
                                   Find(s, ColourOf(10), &area);
                                   return area > 100000 && Find(s, ColourOf(9)).isEmpty() &&
                                          Find(s, ColourOf(11)).isEmpty();
                               }),
                 "Enter did not show the tenth picture's page");

        // F4: the slide show starts at the tenth of the fifty.
        QVERIFY(Keys(window, QStringLiteral("F4")));
        const QString show = WaitForWindow(QStringLiteral("p10\\.png \\(10 of 50\\)\\]$"));
        QVERIFY2(!show.isEmpty(), "the slide show did not start at the tenth picture");
        QVERIFY(Keys(show, QStringLiteral("Escape")));
        QVERIFY(WaitForWindowGone(QStringLiteral("Slide Show")));

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }

    void aPhonesHeicPictureShows() {
        const XServer x;
        QVERIFY(x.IsOpen());
        const QRgb colour = qRgb(214, 96, 33);
        const QString folder = QDir::home().filePath(QStringLiteral("Pictures"));
        QVERIFY(QDir().mkpath(folder));
        QImage picture(1200, 800, QImage::Format_RGB32);
        picture.fill(colour);
        QVERIFY2(testpictures::WriteHeif(folder + QStringLiteral("/phone.heic"), picture,
                                         heif_compression_HEVC),
                 "no HEIC encoder");

        // Settings and state of its own: the journey before left the sheet shown and its
        // unsaved album in the recovery folder.
        QTemporaryDir own;
        QVERIFY(own.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), own.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("ALBUMORA_PROFILE"),
                   own.filePath(QStringLiteral("settings.store")));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"));
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");
        const QString imported = ImportWithF3(window, QStringLiteral("phone.heic"));
        QVERIFY2(imported.isEmpty(), qPrintable(imported));
        // Its page shows the picture, fitted: a good part of the pane in its colour.
        QVERIFY2(WaitForScreen(x,
                               [&](const QImage& s) {
                                   int area = 0;
                                   Find(s, colour, &area, 8);
                                   return area > 200000;
                               }),
                 "the HEIC picture is not shown");

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
};

QTEST_MAIN(TestE2eThumbnails)
#include "tst_e2e_thumbnails.moc"

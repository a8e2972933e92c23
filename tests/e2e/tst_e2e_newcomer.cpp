// A newcomer's first session with the real program under a real X server, driven from outside
// with xdotool: help in its own window, an album opened, the window moved and resized; the
// next start brings the window back where it was left.

#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

class TestE2eNewcomer : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this first and skips the test itself when it fails, so a missing tool is
    // reported at once instead of as a window that timed out.
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void helpThenAlbumThenTheWindowAsItWasLeft() {
        QTemporaryDir dir;
        const QString album = dir.filePath(QStringLiteral("Trip.abm"));
        QVERIFY(QFile::copy(QStringLiteral(ALBUMORA_SAMPLE), album));
        // No web browser on this machine: help must still show.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BROWSER"), QStringLiteral("/nonexistent/browser"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(first.waitForStarted());
        QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");

        QVERIFY(Keys(window, QStringLiteral("F1")));
        const QString help = WaitForWindow(QStringLiteral("^Albumora Help$"), 30000);
        QVERIFY2(!help.isEmpty(), "F1 showed no help window");
        QVERIFY(Keys(help, QStringLiteral("Escape")));
        QVERIFY2(WaitForWindowGone(QStringLiteral("^Albumora Help$"), 10000),
                 "Escape did not close the help");

        QVERIFY(Keys(window, QStringLiteral("ctrl+o")));
        const QString chooser = WaitForWindow(QStringLiteral("^Open$"), 20000);
        QVERIFY2(!chooser.isEmpty(), "no Open chooser");
        QVERIFY(ChooseFile(chooser, album));
        window = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 20000);
        QVERIFY2(!window.isEmpty(), "the album did not open");

        // The program hears of the new size and place before the keys that follow.
        Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window,
                 QStringLiteral("860"), QStringLiteral("620")});
        Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                 QStringLiteral("150"), QStringLiteral("110")});
        const QRect left = WindowGeometry(window);

        // File, Exit.
        QVERIFY(Keys(window, QStringLiteral("alt+f x")));
        QVERIFY2(first.waitForFinished(20000), "File, Exit did not end the program");

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(ALBUMORA_EXE), {album});
        QVERIFY(second.waitForStarted());
        window = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the second start showed no album");
        // Shown, the window is placed by the window manager: it settles where it was left.
        WaitUntil([&] { return WindowGeometry(window) == left; }, 10000);
        QCOMPARE(WindowGeometry(window), left);

        second.terminate();
        if (!second.waitForFinished(10000))
            second.kill();
    }
};

// The test needs no GUI application of its own: the windows belong to the programs it starts.
QTEST_GUILESS_MAIN(TestE2eNewcomer)
#include "tst_e2e_newcomer.moc"

// The real program under a real X server, driven from outside with xdotool as a user would:
// from an empty window the user adds items with the keys and types their titles, a picture and
// a caption, indents one, cuts a branch and pastes it above the first item, saves, and the
// file holds exactly the album made.

#include "AlbumEntries.h"
#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

class TestE2eEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void makesAnAlbumFromNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString album = dir.filePath(QStringLiteral("Journey.abm"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");

        // Alt+Insert adds below; the title field has the focus, Enter is OK.
        // On a loaded machine the first key may reach the window before it has the keyboard:
        // the key is pressed once more.
        QString dialog;
        const auto add = [&](const QString& title) {
            dialog.clear();
            for (int attempt = 0; attempt < 2 && dialog.isEmpty(); ++attempt) {
                if (!Keys(window, QStringLiteral("alt+Insert")))
                    return false;
                dialog = WaitForWindow(QStringLiteral("^Add$"), 15000);
            }
            return !dialog.isEmpty() && Type(dialog, title);
        };
        QVERIFY2(add(QStringLiteral("Holiday")), "no Add dialog");
        QVERIFY(Keys(dialog, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(dialog));

        QVERIFY(add(QStringLiteral("Beach")));
        QVERIFY(Keys(dialog, QStringLiteral("Tab"))); // the picture field
        QVERIFY(Type(dialog, QStringLiteral("C:\\Pictures\\Beach.jpg")));
        // Browse..., then the caption, where Enter starts a new line.
        QVERIFY(Keys(dialog, QStringLiteral("Tab Tab")));
        QVERIFY(Type(dialog, QStringLiteral("Sand")));
        QVERIFY(Keys(dialog, QStringLiteral("Return")));
        QVERIFY(Type(dialog, QStringLiteral("and sea")));
        QVERIFY(Keys(dialog, QStringLiteral("alt+o")));
        QVERIFY(WaitForWindowIdGone(dialog));

        QVERIFY(add(QStringLiteral("Hills")));
        QVERIFY(Keys(dialog, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(dialog));

        // Hills goes under Beach; then the Beach branch is cut and pasted above Holiday.
        QVERIFY(Keys(window, QStringLiteral("alt+Right Up ctrl+x ctrl+v")));
        const QString paste = WaitForWindow(QStringLiteral("^Paste$"));
        QVERIFY2(!paste.isEmpty(), "Paste on the first item did not ask where");
        QVERIFY(PickRadioButton(paste, QStringLiteral("alt+a")));
        QVERIFY(Keys(paste, QStringLiteral("Return")));
        QVERIFY(WaitForWindowIdGone(paste));

        // Save: an untitled album asks for its name.
        QVERIFY(Keys(window, QStringLiteral("ctrl+s")));
        const QString chooser = WaitForWindow(QStringLiteral("^Save As$"));
        QVERIFY2(!chooser.isEmpty(), "no Save As chooser");
        QVERIFY(ChooseFile(chooser, album));
        QVERIFY(!WaitForWindow(QStringLiteral("^Journey.abm - Albumora$")).isEmpty());
        QVERIFY2(WaitForFile(album), "the album was not saved");

        QFile file(album);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected =
            QByteArray::fromHex("03000000") +
            Entry(1, "Beach", "Sand\r\nand sea", "C:\\Pictures\\Beach.jpg") + Entry(2, "Hills") +
            Entry(1, "Holiday");
        QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
};

QTEST_GUILESS_MAIN(TestE2eEdit)
#include "tst_e2e_edit.moc"

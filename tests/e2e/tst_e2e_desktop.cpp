// The real program under a real X server, driven from outside with xdotool as a new user would:
// a folder of family pictures imported with "Use file names as titles", the item editor showing
// the picture as a path of this desktop, the title bar marking the unsaved album, Ctrl+S saving
// it and Ctrl+Q ending the program. The file holds the names as titles and the drive form as
// locations.

#include "AlbumEntries.h"
#include "XWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace e2e;

// A visible window of that name that has the keyboard.
QString WaitForActiveWindow(const QString& namePattern, int timeoutMs = 20000) {
    const QString id = WaitForWindow(namePattern, timeoutMs);
    return !id.isEmpty() && Activate(id, timeoutMs) ? id : QString();
}

QString WaitForClipboard(const QString& expected, int timeoutMs) {
    QString text;
    WaitUntil(
        [&] {
            text = QApplication::clipboard()->text();
            return text == expected;
        },
        timeoutMs);
    return text;
}

} // namespace

class TestE2eDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void importNamesEditSaveAndQuit() {
        // The pictures in the Pictures folder of the home, where the chooser opens.
        const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
        QVERIFY(QDir().mkpath(pictures));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (const char* name : {"beach panorama.jpg", "Anna 07.png", "garden.jpeg"})
            QVERIFY(image.save(pictures + QLatin1Char('/') + QLatin1String(name), "PNG"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString album = dir.filePath(QStringLiteral("Family.abm"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ALBUMORA_EXE), {});
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Untitled - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the empty main window did not appear");

        // F3: the chooser opens on all picture kinds, .jpeg among them. On a loaded machine
        // the first key may reach the window before it has the keyboard: pressed once more.
        QString chooser;
        for (int attempt = 0; attempt < 2 && chooser.isEmpty(); ++attempt) {
            QVERIFY(Keys(window, QStringLiteral("F3")));
            chooser = WaitForActiveWindow(QStringLiteral("^Import Pictures$"), 15000);
        }
        QVERIFY2(!chooser.isEmpty(), "no Import Pictures chooser");
        QVERIFY(Type(chooser,
                     QStringLiteral("\"beach panorama.jpg\" \"Anna 07.png\" \"garden.jpeg\"")));
        QVERIFY(Keys(chooser, QStringLiteral("Return")));
        QVERIFY2(WaitForWindowIdGone(chooser), "the chooser did not take the pictures");

        // The option dialog: nothing is selected, so the indent box is off and the focus is on
        // "Use file names as titles"; Space ticks it, Enter is OK.
        const QString options = WaitForActiveWindow(QStringLiteral("^Import Pictures$"));
        QVERIFY2(!options.isEmpty() && options != chooser, "no Import Pictures dialog");
        QVERIFY(Keys(options, QStringLiteral("space Return")));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Import Pictures$")));

        // The album has changes: the title bar says so.
        QVERIFY2(!WaitForWindow(QStringLiteral("^Untitled\\* - Albumora$")).isEmpty(),
                 "the title bar does not mark the unsaved album");

        // F2 on the first item: its picture field shows the file as this desktop names it.
        QVERIFY(Keys(window, QStringLiteral("F2")));
        const QString edit = WaitForActiveWindow(QStringLiteral("^Edit$"));
        QVERIFY2(!edit.isEmpty(), "no Edit dialog");
        // From the title to the picture field, and its text copied.
        QVERIFY(Keys(edit, QStringLiteral("Tab ctrl+a ctrl+c")));
        const QString shown = pictures + QStringLiteral("/Anna 07.png");
        QCOMPARE(WaitForClipboard(shown, 15000), shown);
        QVERIFY(Keys(edit, QStringLiteral("Escape")));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Edit$")));

        // Ctrl+S: an untitled album asks for its name.
        QVERIFY(Keys(window, QStringLiteral("ctrl+s")));
        const QString saveAs = WaitForActiveWindow(QStringLiteral("^Save As$"));
        QVERIFY2(!saveAs.isEmpty(), "no Save As chooser");
        QVERIFY(Keys(saveAs, QStringLiteral("ctrl+a")));
        QVERIFY(Type(saveAs, album));
        QVERIFY(Keys(saveAs, QStringLiteral("Return")));
        QVERIFY2(WaitForFile(album, -1, 20000), "the album was not saved");
        QVERIFY2(!WaitForWindow(QStringLiteral("^Family.abm - Albumora$")).isEmpty(),
                 "the saved album's title still carries the mark");

        // The names as titles, sorted as imported; the locations in drive form.
        QFile file(album);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected =
            QByteArray::fromHex("03000000") + Entry(1, "Anna 07", {}, "C:\\Pictures\\Anna 07.png") +
            Entry(1, "beach panorama", {}, "C:\\Pictures\\beach panorama.jpg") +
            Entry(1, "garden", {}, "C:\\Pictures\\garden.jpeg");
        QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

        // Ctrl+Q ends the program: nothing is left to ask about.
        QVERIFY(Keys(window, QStringLiteral("ctrl+q")));
        QVERIFY2(program.waitForFinished(30000), "Ctrl+Q did not end the program");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"

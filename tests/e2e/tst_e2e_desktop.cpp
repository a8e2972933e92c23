// The real program under a real X server, driven from outside with xdotool as a new user would:
// a folder of family pictures imported with "Use file names as titles", the item editor showing
// the picture as a path of this desktop, the title bar marking the unsaved album, Ctrl+S saving
// it and Ctrl+Q ending the program. The file holds the names as titles and the drive form as
// locations.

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

void Keys(const QString& keys) {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// True once the window has the keyboard, within the timeout; this program's events go on.
bool WaitUntilActive(const QString& window, int timeoutMs = 20000) {
    return Activate(window, timeoutMs);
}

// A visible window of that name that has the keyboard.
QString WaitForActiveWindow(const QString& namePattern, int timeoutMs = 20000) {
    const QString id = WaitForWindow(namePattern, timeoutMs);
    return !id.isEmpty() && WaitUntilActive(id, timeoutMs) ? id : QString();
}

// True once that window is no longer shown (another of the same name may be).
bool WaitForWindowIdGone(const QString& namePattern, const QString& id, int timeoutMs = 20000) {
    return WaitUntil([&] { return !FindWindows(namePattern).contains(id); }, timeoutMs);
}

bool WaitForSize(const QString& path, int timeoutMs) {
    return WaitForFile(path, -1, timeoutMs);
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

QByteArray Entry(int level, const QByteArray& title, const QByteArray& location) {
    QByteArray out;
    const auto word = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    word(quint32(level));
    for (const QByteArray& text : {title, QByteArray(), location}) {
        out += char(text.size()); // every text here is shorter than 255 bytes
        out += text;
    }
    word(0);
    word(0);
    word(0);
    return out;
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
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            QVERIFY(WaitUntilActive(window));
            Keys(QStringLiteral("F3"));
            chooser = WaitForActiveWindow(QStringLiteral("^Import Pictures$"), 15000);
        }
        QVERIFY2(!chooser.isEmpty(), "no Import Pictures chooser");
        Type(QStringLiteral("\"beach panorama.jpg\" \"Anna 07.png\" \"garden.jpeg\""));
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForWindowIdGone(QStringLiteral("^Import Pictures$"), chooser),
                 "the chooser did not take the pictures");

        // The option dialog: nothing is selected, so the indent box is off and the focus is on
        // "Use file names as titles"; Space ticks it, Enter is OK.
        const QString options = WaitForActiveWindow(QStringLiteral("^Import Pictures$"));
        QVERIFY2(!options.isEmpty() && options != chooser, "no Import Pictures dialog");
        Keys(QStringLiteral("space"));
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Import Pictures$")));

        // The album has changes: the title bar says so.
        QVERIFY2(!WaitForWindow(QStringLiteral("^Untitled\\* - Albumora$")).isEmpty(),
                 "the title bar does not mark the unsaved album");

        // F2 on the first item: its picture field shows the file as this desktop names it.
        QVERIFY(WaitUntilActive(window));
        Keys(QStringLiteral("F2"));
        QVERIFY2(!WaitForActiveWindow(QStringLiteral("^Edit$")).isEmpty(), "no Edit dialog");
        Keys(QStringLiteral("Tab")); // from the title to the picture field
        Keys(QStringLiteral("ctrl+a"));
        Keys(QStringLiteral("ctrl+c"));
        const QString shown = pictures + QStringLiteral("/Anna 07.png");
        QCOMPARE(WaitForClipboard(shown, 15000), shown);
        Keys(QStringLiteral("Escape"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Edit$")));

        // Ctrl+S: an untitled album asks for its name.
        QVERIFY(WaitUntilActive(window));
        Keys(QStringLiteral("ctrl+s"));
        QVERIFY2(!WaitForActiveWindow(QStringLiteral("^Save As$")).isEmpty(),
                 "no Save As chooser");
        Keys(QStringLiteral("ctrl+a"));
        Type(album);
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForSize(album, 20000), "the album was not saved");
        QVERIFY2(!WaitForWindow(QStringLiteral("^Family.abm - Albumora$")).isEmpty(),
                 "the saved album's title still carries the mark");

        // The names as titles, sorted as imported; the locations in drive form.
        QFile file(album);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = QByteArray::fromHex("03000000") +
                                    Entry(1, "Anna 07", "C:\\Pictures\\Anna 07.png") +
                                    Entry(1, "beach panorama", "C:\\Pictures\\beach panorama.jpg") +
                                    Entry(1, "garden", "C:\\Pictures\\garden.jpeg");
        QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));

        // Ctrl+Q ends the program: nothing is left to ask about.
        QVERIFY(WaitUntilActive(window));
        Keys(QStringLiteral("ctrl+q"));
        QVERIFY2(program.waitForFinished(30000), "Ctrl+Q did not end the program");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"

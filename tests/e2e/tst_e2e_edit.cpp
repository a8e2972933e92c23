// The real program under a real X server, driven from outside with xdotool as a user would:
// from an empty window the user adds items with the keys and types their titles, a picture and
// a caption, indents one, cuts a branch and pastes it above the first item, saves, and the
// file holds exactly the album made.

#include "XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

using namespace e2e;

void Keys(const QString& keys) {
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    QThread::msleep(150);
}

void Type(const QString& text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QThread::msleep(150);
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

} // namespace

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
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QThread::msleep(1000);

        // Alt+Insert adds below; the title field has the focus, Enter is OK.
        // On a loaded machine the first key may reach the window before it has the keyboard:
        // the key is pressed once more, with the window made active again.
        const auto add = [&window](const QString& title) {
            QString dialog;
            for (int attempt = 0; attempt < 2 && dialog.isEmpty(); ++attempt) {
                Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
                Keys(QStringLiteral("alt+Insert"));
                dialog = WaitForWindow(QStringLiteral("^Add$"), 15000);
            }
            if (dialog.isEmpty())
                return false;
            QThread::msleep(300);
            Type(title);
            return true;
        };
        QVERIFY2(add(QStringLiteral("Holiday")), "no Add dialog");
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Add$")));

        QVERIFY(add(QStringLiteral("Beach")));
        Keys(QStringLiteral("Tab")); // the picture field
        Type(QStringLiteral("C:\\Pictures\\Beach.jpg"));
        Keys(QStringLiteral("Tab")); // Browse...
        Keys(QStringLiteral("Tab")); // the caption, where Enter starts a new line
        Type(QStringLiteral("Sand"));
        Keys(QStringLiteral("Return"));
        Type(QStringLiteral("and sea"));
        Keys(QStringLiteral("alt+o"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Add$")));

        QVERIFY(add(QStringLiteral("Hills")));
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Add$")));

        // Hills goes under Beach; then the Beach branch is cut and pasted above Holiday.
        Keys(QStringLiteral("alt+Right"));
        Keys(QStringLiteral("Up"));
        Keys(QStringLiteral("ctrl+x"));
        Keys(QStringLiteral("ctrl+v"));
        QVERIFY2(!WaitForWindow(QStringLiteral("^Paste$")).isEmpty(),
                 "Paste on the first item did not ask where");
        QThread::msleep(300);
        Keys(QStringLiteral("alt+a"));
        Keys(QStringLiteral("Return"));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Paste$")));

        // Save: an untitled album asks for its name.
        Keys(QStringLiteral("ctrl+s"));
        QVERIFY2(!WaitForWindow(QStringLiteral("^Save As$")).isEmpty(), "no Save As chooser");
        QThread::msleep(500);
        Keys(QStringLiteral("ctrl+a"));
        Type(album);
        Keys(QStringLiteral("Return"));
        QVERIFY2(WaitForFile(album, 20000), "the album was not saved");
        QVERIFY(!WaitForWindow(QStringLiteral("^Journey.abm - Albumora$")).isEmpty());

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

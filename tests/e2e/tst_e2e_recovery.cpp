// The real program under a real X server, driven from outside with xdotool: an album in a
// folder the user may not write is changed (an item renamed), the program is killed in the
// middle of Ctrl+S (by the save's own test hook), and the next start offers the old album
// back and puts it back.

#include "Unprivileged.h"
#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

// Xlib last: its macros would clash with Qt's names.
#include "XServer.h"

namespace {

using namespace e2e;

void Key(const QString& window, const QString& keys) {
    QVERIFY(Keys(window, keys));
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The program as a user runs it: without root's power to write any folder.
void StartAsUser(QProcess& program, const QStringList& args, const QString& stopAt = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!stopAt.isEmpty())
        env.insert(QStringLiteral("ALBUMORA_TEST_STOP_AT"), stopAt);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([] { fixture::DropFilePowers(); });
    program.start(QStringLiteral(ALBUMORA_EXE), args);
}

// The pointer's shape over a text field, as this toolkit draws it.
XServer::Cursor TextCursor(const XServer& x) {
    QWidget field;
    field.setCursor(Qt::IBeamCursor);
    field.setGeometry(1100, 850, 120, 100);
    field.show();
    if (!QTest::qWaitForWindowExposed(&field, 30000))
        return {};
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1160"),
             QStringLiteral("900")});
    if (!WaitUntil([&] { return field.underMouse(); }))
        return {};
    return x.CurrentCursor();
}

} // namespace

class TestE2eRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("xdotool is needed to drive the program");
        QVERIFY2(!qEnvironmentVariable("DISPLAY").isEmpty(), "needs an X server");
    }

    void aKilledSaveInPlaceIsPutBackAtTheNextStart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Albums"));
        QVERIFY(QDir().mkdir(folder));
        const QString album = folder + QStringLiteral("/Trip.abm");
        QVERIFY(QFile::copy(QStringLiteral(ALBUMORA_SAMPLE), album));
        QFile::setPermissions(album, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther);
        const QByteArray original = Bytes(album);
        // The album may be written, its folder takes no new file.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QString copies =
            qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Albumora/Recovery");

        QProcess program;
        StartAsUser(program, {album}, QStringLiteral("rewriting"));
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 60000);
        QVERIFY2(!window.isEmpty(), "the main window with the album's title did not appear");

        // Rename the first item as a user does: a slow second click on it, a new title, Return.
        // Its title is near the start of the file, so the first half of the rewrite changes it.
        // The title's editor is open once the pointer over it is the text cursor (as this
        // toolkit draws it); a click that opened none is followed by another, well past a
        // double click's time.
        XServer x;
        QVERIFY(x.IsOpen());
        const XServer::Cursor textCursor = TextCursor(x);
        QVERIFY(textCursor.size.isValid());
        QVERIFY(Activate(window));
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                 window, QStringLiteral("60"), QStringLiteral("55")});
        bool editing = false;
        for (int click = 0; click < 3 && !editing; ++click) {
            Xdotool({QStringLiteral("click"), QStringLiteral("1")});
            editing = WaitUntil([&] { return x.CurrentCursor() == textCursor; }, 3000);
        }
        QVERIFY2(editing, "slow clicks on the item opened no editor for its title");
        QVERIFY(Keys(window, QStringLiteral("ctrl+a")));
        QVERIFY(Type(window, QStringLiteral("Lighthouse")));
        QVERIFY(Keys(window, QStringLiteral("Return")));
        Key(window, QStringLiteral("ctrl+s"));
        QVERIFY2(program.waitForFinished(20000), "the save was not stopped");
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        // Cut short in the middle of the rewrite; the copy is the album as it was.
        QVERIFY(Bytes(album) != original);
        const QStringList kept = QDir(copies).entryList({QStringLiteral("*.abm")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(Bytes(copies + QLatin1Char('/') + kept.first()), original);

        // The next start offers the old album back before it opens the album.
        QProcess again;
        StartAsUser(again, {album});
        QVERIFY(again.waitForStarted());
        const QString offer = WaitForWindow(QStringLiteral("^Recover Album$"), 60000);
        QVERIFY2(!offer.isEmpty(), "the recovery copy was not offered");
        // The album waits for the answer: with the offer shown and taking the keys, its
        // window has not come.
        QVERIFY(Activate(offer));
        QVERIFY(FindWindow(QStringLiteral("^Trip.abm - Albumora$")).isEmpty());
        Key(offer, QStringLiteral("alt+p"));
        const QString reopened = WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 60000);
        QVERIFY2(!reopened.isEmpty(), "the album did not open after it was put back");
        QCOMPARE(Bytes(album), original);
        QVERIFY(QDir(copies).entryList({QStringLiteral("*.abm")}, QDir::Files).isEmpty());

        again.terminate();
        if (!again.waitForFinished(10000))
            again.kill();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
};

QTEST_MAIN(TestE2eRecovery)
#include "tst_e2e_recovery.moc"

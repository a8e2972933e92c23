// The real program under a real X server, driven from outside with xdotool: an album in a
// folder the user may not write is changed (an item renamed), the program is killed in the
// middle of Ctrl+S (by the save's own test hook), and the next start offers the old album
// back and puts it back. In the second journey the user closes the offer instead, is told
// the album is damaged, saves it: the old copy is kept aside and never offered over the
// newer album again.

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

// Presses keys in the window once it has the keyboard; pressed again when the window that
// should follow did not come.
QString KeyUntil(const QString& window, const QString& keys, const QString& next,
                 int timeoutMs = 15000) {
    QString found;
    for (int attempt = 0; attempt < 3 && found.isEmpty(); ++attempt) {
        if (!Keys(window, keys))
            return {};
        found = WaitForWindow(next, timeoutMs);
    }
    return found;
}

// A window whose name matches, other than the one given, within the timeout.
QString WaitForAnotherWindow(const QString& namePattern, const QString& notThis,
                             int timeoutMs = 30000) {
    QString found;
    WaitUntil(
        [&] {
            QStringList ids = FindWindows(namePattern);
            ids.removeAll(notThis);
            found = ids.value(0);
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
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

    void aDamagedAlbumIsSaidDamagedAndItsOldCopyKeptAside() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Albums"));
        QVERIFY(QDir().mkdir(folder));
        const QString album = folder + QStringLiteral("/Walk.abm");
        QVERIFY(QFile::copy(QStringLiteral(ALBUMORA_SAMPLE), album));
        QFile::setPermissions(album, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther);
        const QByteArray original = Bytes(album);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QString state = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Albumora");
        QDir(state).removeRecursively();
        const QString title = QStringLiteral("^Walk.abm - Albumora$");

        // The last item deleted (End, Alt+Delete, Yes), then Ctrl+S, killed half way through
        // the rewrite: the album is left with the new item count over the old items.
        QProcess program;
        StartAsUser(program, {album}, QStringLiteral("rewriting"));
        QVERIFY(program.waitForStarted());
        const QString window = WaitForWindow(title, 60000);
        QVERIFY2(!window.isEmpty(), "the main window with the album's title did not appear");
        QVERIFY(Keys(window, QStringLiteral("End")));
        const QString question =
            KeyUntil(window, QStringLiteral("alt+Delete"), QStringLiteral("^Albumora$"));
        QVERIFY2(!question.isEmpty(), "no question before the item is deleted");
        QVERIFY(Keys(question, QStringLiteral("Return")));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Albumora$")));
        QVERIFY(Keys(window, QStringLiteral("ctrl+s")));
        QVERIFY2(program.waitForFinished(20000), "the save was not stopped");
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY(Bytes(album) != original);

        // The next start: the offer is closed with Escape; the album is said to be damaged
        // before it shows.
        QProcess again;
        StartAsUser(again, {album});
        QVERIFY(again.waitForStarted());
        const QString offer = WaitForWindow(QStringLiteral("^Recover Album$"), 60000);
        QVERIFY2(!offer.isEmpty(), "the recovery copy was not offered");
        const QString damaged = KeyUntil(offer, QStringLiteral("Escape"), QStringLiteral("^Albumora$"));
        QVERIFY2(!damaged.isEmpty(), "the album was not said to be damaged");
        QVERIFY(FindWindow(title).isEmpty()); // said before it shows
        const QString reopened = KeyUntil(damaged, QStringLiteral("Return"), title, 60000);
        QVERIFY2(!reopened.isEmpty(), "the damaged album did not open");

        // Saved (a backup cannot be made in this folder: said first, after the save): the old
        // copy is kept aside, and the user is told where.
        const QString backupWarning =
            KeyUntil(reopened, QStringLiteral("ctrl+s"), QStringLiteral("^Albumora$"));
        QVERIFY2(!backupWarning.isEmpty(), "the save said nothing");
        QVERIFY(Keys(backupWarning, QStringLiteral("Return")));
        const QString kept = WaitForAnotherWindow(QStringLiteral("^Albumora$"), backupWarning);
        QVERIFY2(!kept.isEmpty(), "no word of the copy kept aside");
        const QStringList keptFiles =
            QDir(state + QStringLiteral("/Kept")).entryList({QStringLiteral("*.abm")}, QDir::Files);
        QCOMPARE(keptFiles.size(), 1);
        QCOMPARE(Bytes(state + QStringLiteral("/Kept/") + keptFiles.first()), original);
        QVERIFY(Keys(kept, QStringLiteral("Return")));
        QVERIFY(WaitForWindowGone(QStringLiteral("^Albumora$")));
        const QByteArray saved = Bytes(album);
        again.terminate();
        QVERIFY(again.waitForFinished(20000));

        // The start after: no offer; the newer album opens as saved.
        QProcess third;
        StartAsUser(third, {album});
        QVERIFY(third.waitForStarted());
        QVERIFY2(!WaitForWindow(title, 60000).isEmpty(), "the album did not open");
        QVERIFY(FindWindow(QStringLiteral("^Recover Album$")).isEmpty());
        QCOMPARE(Bytes(album), saved);
        QVERIFY(QDir(state + QStringLiteral("/Recovery")).entryList({QStringLiteral("*.abm")}, QDir::Files).isEmpty());
        third.terminate();
        if (!third.waitForFinished(10000))
            third.kill();
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
};

QTEST_MAIN(TestE2eRecovery)
#include "tst_e2e_recovery.moc"

// The real program under a real X server, driven from outside with xdotool: an album in a
// folder the user may not write is changed (an item renamed), the program is killed in the
// middle of Ctrl+S (by the save's own test hook), and the next start offers the old album
// back and puts it back. In the second journey the user closes the offer instead, is told
// the album is damaged, saves it: the old copy is kept aside and never offered over the
// newer album again.

#include "XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace {

using namespace e2e;

void Key(const QString& window, const QString& keys) {
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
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
    program.setChildProcessModifier([] {
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
    program.start(QStringLiteral(ALBUMORA_EXE), args);
}

// Presses keys in the window once it has the keyboard; pressed again when the window that
// should follow did not come (the first press reached the window before it had the keyboard).
QString KeyUntil(const QString& window, const QString& keys, const QString& next,
                 int timeoutMs = 15000) {
    QString found;
    for (int attempt = 0; attempt < 3 && found.isEmpty(); ++attempt) {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        found = WaitForWindow(next, timeoutMs);
    }
    return found;
}

// A window whose name matches, other than the one given, within the timeout.
QString WaitForAnotherWindow(const QString& namePattern, const QString& notThis,
                             int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QStringList found = FindWindows(namePattern);
        found.removeAll(notThis);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(100);
    }
    return {};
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
        QThread::msleep(500);

        // Rename the first item as a user does: a slow second click on it, a new title, Return.
        // Its title is near the start of the file, so the first half of the rewrite changes it.
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        for (int click = 0; click < 2; ++click) {
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QStringLiteral("60"), QStringLiteral("55"), QStringLiteral("click"),
                     QStringLiteral("1")});
            QThread::msleep(1500); // longer than a double click
        }
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                 QStringLiteral("Lighthouse")});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(500);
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
        QVERIFY(WaitForWindow(QStringLiteral("^Trip.abm - Albumora$"), 500).isEmpty());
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
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End")});
        const QString question =
            KeyUntil(window, QStringLiteral("alt+Delete"), QStringLiteral("^Albumora$"));
        QVERIFY2(!question.isEmpty(), "no question before the item is deleted");
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(WaitForWindowGone(QStringLiteral("^Albumora$")));
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+s")});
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
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), backupWarning});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString kept = WaitForAnotherWindow(QStringLiteral("^Albumora$"), backupWarning);
        QVERIFY2(!kept.isEmpty(), "no word of the copy kept aside");
        const QStringList keptFiles =
            QDir(state + QStringLiteral("/Kept")).entryList({QStringLiteral("*.abm")}, QDir::Files);
        QCOMPARE(keptFiles.size(), 1);
        QCOMPARE(Bytes(state + QStringLiteral("/Kept/") + keptFiles.first()), original);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), kept});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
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

QTEST_GUILESS_MAIN(TestE2eRecovery)
#include "tst_e2e_recovery.moc"

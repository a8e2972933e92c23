// Saves that are interrupted or fail, through the real program's document on real files, and
// what the next start does with the recovery copy they leave. Each save runs in a child copy
// of this program without the powers that let root write any folder, and is stopped at a step
// of the save by the save's own test hook. The end signals run the real program too.

#include "AppFixture.h"
#include "Ids.h"
#include "MessageBox.h"
#include "ProcessSignals.h"
#include "Recovery.h"
#include "RecoveryOffer.h"
#include "SystemFixture.h"
#include "Unprivileged.h"

#include <QDialog>
#include <QLocale>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace fixture;
using namespace recovery_dialog;

namespace {

// Runs saves in a child process, stops or fails them on purpose, and compares the files left on
// disk with known bytes. This program is both sides: RunChild starts it again with "--child", and
// main then hands over to SaveChild or SignalChild. The child writes the bytes it means to save to
// a separate file before saving, so the parent can tell the old album, the new one and a damaged
// one apart even after a kill. The parent then plays the next start and checks what is offered and
// what remains. Both sides use the same settings and recovery folders, so these are reset before
// each case.
constexpr int kOldItems = 200;
// Adding 60 items brings 55,270 bytes of captions, and removing 60 leaves 140 of the 200. Either
// way the new album differs in length from the old one, which the truncation and disc-space cases
// rely on.
constexpr int kChangedItems = 60;

// Turns a path into the bytes the file system uses, for calls such as chmod and mount that take no
// QString.
std::string S(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Length and letter both vary with i, so neighbouring items differ. Caption(57, 'a') is 907 times
// 'r': 57 % 50 is 7 and 57 % 20 is 17. The letter moves at most 19 places, so it stays within the
// alphabet; the old album uses small letters and the added items capitals.
std::string Caption(int i, char c) {
    return std::string(900 + i % 50, char(c + i % 20));
}

// The album every case starts from: about 200 KB.
QByteArray OldAlbum() {
    // A tree of its own, so the album can be made without the program running.
    OutlineTree tree;
    for (int i = 0; i < kOldItems; ++i) {
        HTREEITEM h = tree.InsertItem("Item " + std::to_string(i));
        tree.SetItemData(h, std::make_unique<CItemData>(
                                Caption(i, 'a'), "C:\\Pictures\\" + std::to_string(i) + ".jpg"));
    }
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return QByteArray::fromStdString(bytes);
}

// Hidden files are listed too, so a temporary file whose name starts with a dot would show up.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString CopiesFolder() {
    return QString::fromStdString(recovery::CopiesFolder());
}
QString KeptFolder() {
    return QString::fromStdString(recovery::KeptFolder());
}

// ---- the child side ----

// Opens the album in the real program, changes it, and saves it with Ctrl+S's command. The
// messages shown go to stdout, one a line; the bytes it meant to write to expectedOut.
int SaveChild(const QString& album, const QString& change, const QString& expectedOut) {
    ModalDriver::ClearLog(); // its driver closes every message and records it
    auto app = StartApp({album});
    // 70 means the program did not start and 71 that the file for the expected bytes could not be
    // opened. RunChild prints the child's error output for these two, as they are troubles of the
    // test and not results of the save.
    if (!app)
        return 70;
    if (change == "longer") {
        for (int i = 0; i < kChangedItems; ++i)
            AddItem("Added " + std::to_string(i), Caption(i, 'A'));
    } else {
        // Removes the last item 60 times, so the shorter album begins like the old one and ends
        // sooner.
        for (int i = 0; i < kChangedItems; ++i)
            Tree().DeleteItem(Tree().GetLastChildItem(TVI_NONE));
    }
    app->Document()->SetModifiedFlag(true);
    {
        // Written before the save, since the save may not return. The block closes the file, so
        // its bytes are out of this process before the kill, and before any size limit is set.
        QFile out(expectedOut);
        if (!out.open(QIODevice::WriteOnly))
            return 71;
        out.write(OutlineBytes());
    }
    // A size limit set now, so that the browser engine started above has none.
    if (const qint64 limit = qEnvironmentVariableIntValue("TEST_FILE_SIZE_LIMIT")) {
        // An unset variable reads as 0 and skips this. Linux also sends SIGXFSZ for a write past
        // the limit, which by default ends the process, yet the limit cases expect a message and
        // exit code 1.
        struct rlimit r {
            rlim_t(limit), rlim_t(limit)
        };
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // With a stop step set, the process ends inside this call and nothing below runs.
    app->Document()->OnFileSave();
    // A line feed inside a message is sent as a backslash and n, so that one line stays one
    // message; RunChild turns it back.
    for (const QString& m : Messages())
        std::printf("%s\n",
                    qPrintable(QString(m).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    std::fflush(stdout);
    // Read before StopApp takes the program down. A save that worked clears the flag, so the exit
    // code 0 or 1 tells the parent which it was.
    const bool saved = !app->Document()->IsModified();
    StopApp(app);
    return saved ? 0 : 1;
}

// The picture pane's page files, in the program's private folders under the temporary folder.
int PageFiles() {
    // Counts page files lying directly in the temporary folder and those one level down in the
    // program's folders, so it does not matter which of the two places is used.
    const QDir tmp(QDir::tempPath());
    int count = tmp.entryList({QStringLiteral("albumora-*.html")}, QDir::Files).size();
    for (const QString& folder : tmp.entryList({QStringLiteral("albumora*")}, QDir::Dirs))
        count += QDir(tmp.filePath(folder)).entryList({QStringLiteral("*.html")}, QDir::Files).size();
    return count;
}

// Opens the album, changes it and sends itself the signal; the event loop runs as in the
// program's own main().
int SignalChild(const QString& album, int signal, const QString& expectedOut) {
    auto app = StartApp({album});
    if (!app)
        return 70;
    AddItem("Unsaved", "kept by the signal");
    app->Document()->SetModifiedFlag(true);
    QFile out(expectedOut);
    if (!out.open(QIODevice::WriteOnly))
        return 71;
    out.write(OutlineBytes());
    // Closed here because the object lives on through the event loop; the expected bytes must be
    // on disk whatever the signal does.
    out.close();
    std::printf("page files before: %d\n", PageFiles());
    std::fflush(stdout);
    // Raised from a timer so that the event loop is already running when the signal comes, as it
    // would be in use.
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    const int rc = QApplication::exec();
    app->ExitInstance();
    // The program's objects have to be gone before the second count, which shows whether their
    // page files went with them.
    app.reset();
    std::printf("page files after: %d\n", PageFiles());
    std::fflush(stdout);
    return rc;
}

// Opens the unsaved changes the start offers, and is killed before they are saved.
int ChangesChild() {
    ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, IDC_PUT_BACK); });
    auto app = StartApp();
    if (!app)
        return 70;
    std::printf("opened: %d modified: %d\n", int(Tree().GetCount()),
                int(app->Document()->IsModified()));
    std::fflush(stdout);
    ::raise(SIGKILL);
    return 72;
}

// Starts as the program's main() does, with a start-up album that is not an album, and sends
// itself an end signal while "Unexpected file format." shows.
int StartSignalChild(const QString& notAnAlbum) {
    ModalDriver::Answer([](QWidget*) { ::raise(SIGTERM); });
    CAlbumoraApp app;
    if (!app.InitInstance({notAnAlbum}))
        return app.Ending() ? app.EndCode() : 1;
    // Had the signal been lost, a second one must still end the program.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    const int rc = QApplication::exec();
    app.ExitInstance();
    return rc == 0 ? 2 : 100 + rc;
}

// The start's offer, as this user; the messages shown go to stdout.
int OfferChild() {
    ModalDriver::ClearLog();
    const bool changes = bool(OfferRecoveryCopies().changes);
    for (const QString& m : Messages())
        std::printf("%s\n", qPrintable(QString(m).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    std::fflush(stdout);
    return changes ? 1 : 0;
}

// A volume without hard links for this process and what it starts: link() and linkat() are
// refused, and so are unnamed files, as on a FAT card or a FUSE share.
void RefuseLinks() {
    constexpr unsigned kTmpFile = 020000000; // __O_TMPFILE
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpFile, 2, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// ---- the parent side ----

struct ChildResult {
    // True when a signal ended the child, be it at the save's stop step or by the time limit in
    // RunChild. exitCode says nothing in that case.
    bool killed = false;
    int exitCode = -1;
    QStringList messages;
};

// Runs the child without the powers that override file permissions.
ChildResult RunChild(const QStringList& args, const QProcessEnvironment& env, bool noLinks = false) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setChildProcessModifier([noLinks] {
        // As started from a desktop or a terminal, whatever ignores signals here.
        ResetSignalsForChild();
        fixture::DropFilePowers();
        if (noLinks)
            RefuseLinks();
    });
    p.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    ChildResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            r.messages << QString::fromUtf8(line).replace(QLatin1String("\\n"),
                                                          QLatin1String("\n"));
    const QByteArray err = p.readAllStandardError();
    if (r.exitCode == 70 || r.exitCode == 71)
        qWarning("child: %s", err.constData());
    return r;
}

// The recovery copies waiting: the copy files and the descriptions.
QStringList Copies() {
    // Read from the folder at each call, so the tests see what the child or the last offer left
    // there.
    return QDir(CopiesFolder()).entryList({"*.abm"}, QDir::Files, QDir::Name);
}
QStringList Descriptions() {
    return QDir(CopiesFolder()).entryList({"*.info"}, QDir::Files);
}

} // namespace

class TestSafeSave : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Built once and compared byte for byte throughout; the tests only read it.
    QByteArray old = OldAlbum();

    // A folder the user may not write, holding an album the user may.
    QString ClosedAlbum(const QString& name) {
        // Mode 0555 lets the folder be read and entered but takes no new name, so a save cannot
        // write a second file and rename it over the album. The album itself stays writable, which
        // leaves rewriting it in place. The album is written first, as it could not be created
        // afterwards.
        const QString folder = dir.filePath(name);
        QDir().mkpath(folder);
        const QString album = folder + "/Album.abm";
        WriteFile(album, old);
        ::chmod(S(folder).c_str(), 0555);
        return album;
    }

    // The start after a save aside was stopped: a whole new album left beside the album is
    // offered (and here put in place), never removed as a leftover; nothing else is asked.
    void NextStartAfterAStopAside(const QString& album, const QString& stop, const QByteArray& next,
                                  bool namedFromTheStart = false) {
        // Written unnamed, a file stopped at "written" vanishes with the process.
        const bool offered =
            stop == "backup" || stop == "named" || (stop == "written" && namedFromTheStart);
        QString shown;
        if (offered)
            ModalDriver::Answer([&](QWidget* m) {
                shown = FindControl(m, IDC_TEXT)->property("text").toString();
                QVERIFY(PressDialogButton(m, IDC_PUT_BACK));
            });
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), offered ? 1 : 0);
        if (offered) {
            QVERIFY2(shown.contains(album) && shown.contains("was stopped before the new version"),
                     qPrintable(shown));
            QCOMPARE(FileBytes(album), next);
            QStringList entries = Entries(QFileInfo(album).path());
            entries.removeAll("Album.BAK");
            QCOMPARE(entries, QStringList{"Album.abm"});
        }
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    // Names the step at which the child's save is to stop; with an empty name the variable is not
    // added and the save runs through.
    QProcessEnvironment Env(const QString& stop = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!stop.isEmpty())
            env.insert("ALBUMORA_TEST_STOP_AT", stop);
        return env;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The disc and file size limits used further down only make sense for an album of about
        // this size.
        QVERIFY(old.size() > 150000);
    }
    void init() {
        ModalDriver::ClearLog();
        // A copy left by an earlier case would otherwise be offered in this one and upset the
        // counts.
        QDir(QString::fromStdString(recovery::StateFolder())).removeRecursively();
        // With backup and automatic saving off, the files found afterwards come from the save
        // under test. Tests that want a backup turn it on themselves.
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        Store().WriteProfileInt("Settings", "AutoSave", 0);
    }
    void cleanup() {
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        // Folders opened again so the temporary folder can go.
        for (const QString& sub : QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ::chmod(S(dir.filePath(sub)).c_str(), 0755);
    }

    void anInterruptedSaveLeavesAnAlbumOrItsCopy_data() {
        QTest::addColumn<QString>("change"); // the new album is longer or shorter
        QTest::addColumn<QString>("stop");   // the step where the save is killed
        QTest::addColumn<QString>("left");   // the album afterwards: old, new or damaged
        QTest::addColumn<bool>("copy");      // a described recovery copy is left
        QTest::addColumn<QString>("answer"); // the answer at the next start; "" when not asked
        QTest::addColumn<QString>("final");  // the album after the next start

        QTest::newRow("reserved") << "longer"
                                  << "reserved"
                                  << "old" << false << ""
                                  << "old";
        QTest::newRow("copied") << "longer"
                                << "copied"
                                << "old" << true << ""
                                << "old";
        QTest::newRow("rewriting, put back") << "longer"
                                             << "rewriting"
                                             << "damaged" << true << "put back"
                                             << "old";
        QTest::newRow("rewriting shorter, put back") << "shorter"
                                                     << "rewriting"
                                                     << "damaged" << true << "put back"
                                                     << "old";
        QTest::newRow("rewriting, keep aside") << "shorter"
                                               << "rewriting"
                                               << "damaged" << true << "keep"
                                               << "damaged";
        QTest::newRow("rewriting, discard") << "longer"
                                            << "rewriting"
                                            << "damaged" << true << "discard"
                                            << "damaged";
        QTest::newRow("rewriting, closed") << "longer"
                                           << "rewriting"
                                           << "damaged" << true << "close"
                                           << "damaged";
        QTest::newRow("rewritten shorter") << "shorter"
                                           << "rewritten"
                                           << "damaged" << true << "put back"
                                           << "old";
        QTest::newRow("rewritten longer") << "longer"
                                          << "rewritten"
                                          << "new" << true << ""
                                          << "new";
        QTest::newRow("truncated") << "shorter"
                                   << "truncated"
                                   << "new" << true << ""
                                   << "new";
        QTest::newRow("synced") << "longer"
                                << "synced"
                                << "new" << true << ""
                                << "new";
        QTest::newRow("uncopied") << "shorter"
                                  << "uncopied"
                                  << "new" << false << ""
                                  << "new";
        QTest::newRow("not stopped") << "longer"
                                     << ""
                                     << "new" << false << ""
                                     << "new";
    }
    void anInterruptedSaveLeavesAnAlbumOrItsCopy() {
        QFETCH(QString, change);
        QFETCH(QString, stop);
        QFETCH(QString, left);
        QFETCH(bool, copy);
        QFETCH(QString, answer);
        QFETCH(QString, final);
        const QString album =
            ClosedAlbum("closed-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        const QString expected = dir.filePath(QString("expected-%1").arg(QTest::currentDataTag()));

        const ChildResult child = RunChild({"save", album, change, expected}, Env(stop));
        QCOMPARE(child.killed, !stop.isEmpty());
        if (stop.isEmpty()) {
            QCOMPARE(child.exitCode, 0);
            QVERIFY2(child.messages.isEmpty(), qPrintable(child.messages.join('|')));
        }
        const QByteArray next = FileBytes(expected);
        QVERIFY(next != old);
        auto state = [&](const QByteArray& bytes) {
            return bytes == old    ? QStringLiteral("old")
                   : bytes == next ? QStringLiteral("new")
                                   : QStringLiteral("damaged");
        };
        QCOMPARE(state(FileBytes(album)), left);
        // Nothing of the save is left beside the album.
        QCOMPARE(Entries(QFileInfo(album).path()), QStringList{"Album.abm"});
        // The copy, when one is left, is the old album byte for byte.
        QCOMPARE(Descriptions().size(), copy ? 1 : 0);
        for (const QString& c : Copies())
            QCOMPARE(FileBytes(CopiesFolder() + "/" + c), old);

        // The next start.
        QString shownText;
        auto press = [&](int button) {
            ModalDriver::Answer([&, button](QWidget* m) {
                shownText = FindControl(m, IDC_TEXT)->property("text").toString();
                QVERIFY(PressDialogButton(m, button));
            });
        };
        QString keptAs;
        if (answer == "keep") {
            auto found = recovery::Find();
            QCOMPARE(found.size(), size_t(1));
            keptAs = QString::fromStdString(recovery::KeptPathFor(found.front()));
        }
        if (answer == "put back")
            press(IDC_PUT_BACK);
        else if (answer == "keep")
            press(IDC_KEEP_ASIDE);
        else if (answer == "discard")
            press(IDC_DISCARD);
        else if (answer == "close")
            ModalDriver::Answer([&](QWidget* m) {
                shownText = FindControl(m, IDC_TEXT)->property("text").toString();
                qobject_cast<QDialog*>(m)->reject();
            });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(ModalDriver::Log().first().dialogId, IDD_RECOVERY);
            QVERIFY2(shownText.contains(album), qPrintable(shownText));
            QVERIFY(shownText.contains("interrupted"));
        }
        QCOMPARE(state(FileBytes(album)), final);
        if (answer == "keep") {
            QCOMPARE(Entries(KeptFolder()).size(), 1);
            QCOMPARE(KeptFolder() + "/" + Entries(KeptFolder()).first(), keptAs);
            QCOMPARE(FileBytes(keptAs), old);
        }
        if (answer == "close") {
            // Asked again at the next start.
            QCOMPARE(Descriptions().size(), 1);
            press(IDC_PUT_BACK);
            QVERIFY(!OfferRecoveryCopies().changes);
            QCOMPARE(FileBytes(album), old);
        }
        // Handled: not offered again, nothing left.
        QVERIFY(Copies().isEmpty());
        QVERIFY(Descriptions().isEmpty());
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    void aStopInANormalFolderLeavesTheOldAlbumOrTheNew_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("left");
        QTest::newRow("written") << "written" << false << "old";
        QTest::newRow("backup") << "backup" << true << "old";
        QTest::newRow("named") << "named" << false << "old";
        QTest::newRow("renamed") << "renamed" << true << "new";
    }
    void aStopInANormalFolderLeavesTheOldAlbumOrTheNew() {
        QFETCH(QString, stop);
        QFETCH(bool, backup);
        QFETCH(QString, left);
        Store().WriteProfileInt("Settings", "SaveBackup", backup ? 1 : 0);
        const QString folder = dir.filePath("open-" + stop);
        QDir().mkpath(folder);
        const QString album = folder + "/Album.abm";
        WriteFile(album, old);
        const QString expected = dir.filePath("expected-open-" + stop);

        const ChildResult child = RunChild({"save", album, "longer", expected}, Env(stop));
        QVERIFY(child.killed);
        const QByteArray next = FileBytes(expected);
        QCOMPARE(FileBytes(album) == old    ? QString("old")
                 : FileBytes(album) == next ? QString("new")
                                            : QString("damaged"),
                 left);
        if (backup)
            QCOMPARE(FileBytes(folder + "/Album.BAK"), old);
        QVERIFY(Copies().isEmpty()); // nothing to recover: the album was never cut short
        NextStartAfterAStopAside(album, stop, next);

        // The next save there leaves the album and nothing else.
        Store().WriteProfileInt("Settings", "SaveBackup", 0);
        const ChildResult again = RunChild({"save", album, "longer", expected}, Env());
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(FileBytes(album), FileBytes(expected));
        QStringList entries = Entries(folder);
        entries.removeAll("Album.BAK");
        QCOMPARE(entries, QStringList{"Album.abm"});
    }

    void aFailedSaveChangesNothing_data() {
        QTest::addColumn<bool>("closed"); // the folder takes no new file
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        const QString full = "Album.abm\nDestination disk drive is full.";
        const QString limit = "Album.abm\nThe album would be larger than the largest file this "
                              "program may write (the file size limit it was started with).";
        QTest::newRow("in place, full disc") << true << "full" << full;
        QTest::newRow("in place, size limit") << true << "limit" << limit;
        QTest::newRow("in place, no state folder") << true << "state"
                                                   << "";
        QTest::newRow("aside, full disc") << false << "full" << full;
        QTest::newRow("aside, size limit") << false << "limit" << limit;
    }
    void aFailedSaveChangesNothing() {
        QFETCH(bool, closed);
        QFETCH(QString, cause);
        QFETCH(QString, message);
        const QString folder = dir.filePath(QString("failing-%1-%2").arg(closed).arg(cause));
        // Room for the old album, not for the new one.
        ScratchMount mount(folder, cause == "full" ? "size=224k" : nullptr);
        // 224k is 229,376 bytes. The old captions take 184,900 bytes and the added ones 55,270,
        // together 240,170, so the old album fits and the new one cannot.
        if (cause == "full" && !mount.Mounted())
            QSKIP("needs the right to mount a small file system");
        const QString album = folder + "/Album.abm";
        WriteFile(album, old);
        if (closed)
            ::chmod(S(folder).c_str(), 0555);
        QProcessEnvironment env = Env();
        // A plain file named as the state folder: no folder can be made under it, which gives the
        // "Not a directory" error in the message.
        const QString blocker = dir.filePath("state-is-a-file");
        // The limit lies 20,000 bytes above the old album, while the new one is over 55,000 bytes
        // longer. A copy of the old album can thus still be made, and only the new one is too
        // large.
        if (cause == "limit")
            env.insert("TEST_FILE_SIZE_LIMIT", QString::number(old.size() + 20000));
        // The message names the folder that failed, so it can be put together only here and not in
        // the table.
        if (cause == "state") {
            WriteFile(blocker, "not a folder");
            env.insert("XDG_STATE_HOME", blocker);
            message = QStringLiteral(
                          "Album.abm\nThis folder takes no new files, so the album would be "
                          "rewritten where it is, but the copy that keeps it safe meanwhile could "
                          "not be made in %1/Albumora/Recovery: Not a directory. The album was not "
                          "changed.")
                          .arg(blocker);
        }

        const ChildResult child =
            RunChild({"save", album, "longer", dir.filePath("expected-failing")}, env);
        QVERIFY(!child.killed);
        QCOMPARE(child.exitCode, 1); // still modified
        QCOMPARE(child.messages, QStringList{message});
        QCOMPARE(FileBytes(album), old);
        // Neither a partly written new file nor a backup may stay beside the album.
        QCOMPARE(Entries(folder), QStringList{"Album.abm"});
        QVERIFY(Copies().isEmpty());
    }

    void anEndSignalKeepsTheUnsavedChanges_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void anEndSignalKeepsTheUnsavedChanges() {
        QFETCH(int, signal);
        const QString album = ClosedAlbum(QString("signal-%1").arg(signal));
        const QString expected = dir.filePath(QString("expected-signal-%1").arg(signal));
        QTemporaryDir childTmp;
        QProcessEnvironment env = Env();
        env.insert("TMPDIR", childTmp.path());

        const ChildResult child =
            RunChild({"signal", album, QString::number(signal), expected}, env);
        QVERIFY(!child.killed);
        QCOMPARE(child.exitCode, 128 + signal); // ended the normal way
        QCOMPARE(child.messages, (QStringList{"page files before: 1", "page files after: 0"}));
        QCOMPARE(FileBytes(album), old); // never written over the album
        QCOMPARE(Copies().size(), 1);
        const QByteArray unsaved = FileBytes(expected);
        QCOMPARE(FileBytes(CopiesFolder() + "/" + Copies().first()), unsaved);

        // The next start offers the changes before the start-up document opens, and opens them
        // in its place.
        Store().WriteProfileInt("Settings", "RadioButton", 1);
        Store().WriteProfileString("Settings", "StartupFileName", S(album).c_str());
        QString shownText;
        ModalDriver::Answer([&](QWidget* m) {
            shownText = FindControl(m, IDC_TEXT)->property("text").toString();
            QCOMPARE(FindControl(m, IDC_PUT_BACK)->property("text").toString(),
                     QStringLiteral("&Open the Changes"));
            QVERIFY(PressDialogButton(m, IDC_PUT_BACK));
        });
        auto app = StartApp();
        QVERIFY(app);
        QCOMPARE(ModalDriver::Log().size(), 1);
        QVERIFY2(shownText.contains(album) && shownText.contains("were saved"),
                 qPrintable(shownText));
        QCOMPARE(app->Document()->GetPathName(), album);
        QVERIFY(app->Document()->IsModified());
        QCOMPARE(OutlineBytes(), unsaved);
        QCOMPARE(FileBytes(album), old);
        // Kept until the changes are saved: a crash before that must not lose them.
        QCOMPARE(Copies().size(), 1);
        app->Document()->OnFileSave();
        QVERIFY(!app->Document()->IsModified());
        QCOMPARE(FileBytes(album), unsaved);
        QVERIFY(Copies().isEmpty());
        QVERIFY(Descriptions().isEmpty());
        StopApp(app);
        Store().WriteProfileInt("Settings", "RadioButton", 3);
    }


    // On a volume without hard links, the album's name holds the old or the new album at
    // every step, the backup is the old one, and the next start has nothing to offer.
    void aStopWithoutHardLinksLeavesTheOldAlbumOrTheNew_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("left");
        QTest::newRow("written") << "written" << true << "old";
        QTest::newRow("backup") << "backup" << true << "old";
        QTest::newRow("named") << "named" << true << "old";
        QTest::newRow("renamed") << "renamed" << true << "new";
        QTest::newRow("backup, none kept") << "backup" << false << "old";
        QTest::newRow("not stopped") << "" << true << "new";
    }
    void aStopWithoutHardLinksLeavesTheOldAlbumOrTheNew() {
        QFETCH(QString, stop);
        QFETCH(bool, backup);
        QFETCH(QString, left);
        Store().WriteProfileInt("Settings", "SaveBackup", backup ? 1 : 0);
        const QString folder =
            dir.filePath("nolinks-" + QString(QTest::currentDataTag()).replace(' ', '-').remove(','));
        QDir().mkpath(folder);
        const QString album = folder + "/Album.abm";
        WriteFile(album, old);
        // A backup from an earlier save, to be replaced.
        WriteFile(folder + "/Album.BAK", "an older backup");
        const QString expected = folder + ".expected";

        const ChildResult child = RunChild({"save", album, "longer", expected}, Env(stop), true);
        QCOMPARE(child.killed, !stop.isEmpty());
        if (stop.isEmpty())
            QCOMPARE(child.exitCode, 0);
        const QByteArray next = FileBytes(expected);
        QCOMPARE(FileBytes(album) == old    ? QString("old")
                 : FileBytes(album) == next ? QString("new")
                                            : QString("damaged or missing"),
                 left);
        const bool backupMade = backup && stop != "written";
        if (backupMade)
            QCOMPARE(FileBytes(folder + "/Album.BAK"), old);
        QVERIFY(Copies().isEmpty());

        // The next start: the album is whole; a whole new album beside it is offered.
        NextStartAfterAStopAside(album, stop, next, true);
        // The next save there leaves the album, its backup and nothing else.
        const ChildResult again = RunChild({"save", album, "longer", expected}, Env(), true);
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.messages.isEmpty(), qPrintable(again.messages.join('|')));
        QCOMPARE(FileBytes(album), FileBytes(expected));
        QStringList entries = Entries(folder);
        entries.removeAll("Album.BAK");
        QCOMPARE(entries, QStringList{"Album.abm"});
    }

    // A crash leaves a damaged album; the user closes the offer, the album opens said to be
    // damaged, the user saves it: the old copy is kept aside, and never put back over it.
    void aDamagedAlbumSavedKeepsTheOldCopyAside() {
        const QString album = ClosedAlbum("damaged-saved");
        const ChildResult child =
            RunChild({"save", album, "shorter", dir.filePath("expected-damaged")}, Env("rewriting"));
        QVERIFY(child.killed);
        const QByteArray damaged = FileBytes(album);
        QVERIFY(damaged != old);

        QString albumInfo, copyInfo;
        bool keepIsDefault = false;
        ModalDriver::Answer([&](QWidget* m) {
            albumInfo = FindControl(m, IDC_ALBUM_INFO)->property("text").toString();
            copyInfo = FindControl(m, IDC_COPY_INFO)->property("text").toString();
            keepIsDefault = FindControl(m, IDC_KEEP_ASIDE)->property("default").toBool() &&
                            !FindControl(m, IDC_PUT_BACK)->property("default").toBool();
            qobject_cast<QDialog*>(m)->reject();
        });
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        auto app = StartApp({album});
        QVERIFY(app);
        QVERIFY(keepIsDefault);
        QVERIFY2(copyInfo.contains(QLocale().toString(old.size())) &&
                     copyInfo.contains(QString("%1 items").arg(kOldItems)),
                 qPrintable(copyInfo));
        QVERIFY2(albumInfo.contains(QLocale().toString(damaged.size())), qPrintable(albumInfo));
        QCOMPARE(Messages().size(), 2);
        QVERIFY2(Messages().at(1).contains("is damaged"), qPrintable(Messages().at(1)));
        QCOMPARE(app->Document()->GetPathName(), album);

        // Saved: the copy goes aside, named once.
        AddItem("After the crash");
        app->Document()->SetModifiedFlag(true);
        ModalDriver::ClearLog();
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        app->Document()->OnFileSave();
        QVERIFY(!app->Document()->IsModified());
        const QByteArray saved = FileBytes(album);
        QCOMPARE(saved, OutlineBytes());
        QCOMPARE(Messages().size(), 1);
        QCOMPARE(Entries(KeptFolder()).size(), 1);
        const QString keptAs = KeptFolder() + "/" + Entries(KeptFolder()).first();
        QVERIFY2(Messages().first().contains(keptAs), qPrintable(Messages().first()));
        QCOMPARE(FileBytes(keptAs), old);
        StopApp(app);

        // The next start offers nothing: the newer album stays.
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(ModalDriver::Log().isEmpty());
        QCOMPARE(FileBytes(album), saved);
        QVERIFY(Copies().isEmpty());
    }

    // "Open the Album as It Is": the damaged album opens in the start-up album's place, said
    // to be damaged first; the copy stays until it is saved.
    void openTheAlbumAsItIs() {
        const QString album = ClosedAlbum("as-it-is");
        const ChildResult child =
            RunChild({"save", album, "shorter", dir.filePath("expected-as-it-is")}, Env("rewriting"));
        QVERIFY(child.killed);
        const QByteArray damaged = FileBytes(album);
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressDialogButton(m, IDC_OPEN_AS_IS)); });
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        auto app = StartApp(); // no start-up album
        QVERIFY(app);
        QCOMPARE(Messages().size(), 2);
        QVERIFY(Messages().at(1).contains("is damaged"));
        QCOMPARE(app->Document()->GetPathName(), album);
        QVERIFY(!app->Document()->IsModified());
        QCOMPARE(FileBytes(album), damaged);
        QCOMPARE(Descriptions().size(), 1); // kept, and held by this run
        QVERIFY(recovery::Find().empty());
        StopApp(app);
        // Not saved: offered again.
        ModalDriver::ClearLog();
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressDialogButton(m, IDC_DISCARD)); });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), 1);
        QVERIFY(Copies().isEmpty());
    }

    // Saved again by another program (or a second copy of this one) after the offer was
    // closed: the copy is out of date, kept aside and named once, and never offered.
    void aCopyOfAnAlbumSavedSinceIsKeptAside() {
        const QString album = ClosedAlbum("stale");
        const ChildResult child =
            RunChild({"save", album, "longer", dir.filePath("expected-stale")}, Env("rewriting"));
        QVERIFY(child.killed);
        // The first start records the album as it found it; the offer is closed.
        ModalDriver::Answer([](QWidget* m) { qobject_cast<QDialog*>(m)->reject(); });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(Descriptions().size(), 1);
        // Then the album is saved elsewhere, whole and new.
        const QByteArray newer = OldAlbum().left(5000) + "newer";
        ::chmod(S(QFileInfo(album).path()).c_str(), 0755);
        WriteFile(album, newer);

        ModalDriver::ClearLog();
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log().first().kind, QString("message"));
        QCOMPARE(FileBytes(album), newer);
        QCOMPARE(Entries(KeptFolder()).size(), 1);
        const QString keptAs = KeptFolder() + "/" + Entries(KeptFolder()).first();
        QVERIFY(ModalDriver::Log().first().text.contains(album));
        QVERIFY(ModalDriver::Log().first().text.contains(keptAs));
        QCOMPARE(FileBytes(keptAs), old);
        QVERIFY(Copies().isEmpty());
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    // "Open the Changes", then a crash before they are saved: they are offered again.
    void openedChangesAreOfferedAgainAfterACrash() {
        const QString album = ClosedAlbum("changes-crash");
        QTemporaryDir childTmp;
        QProcessEnvironment env = Env();
        env.insert("TMPDIR", childTmp.path());
        const ChildResult ended =
            RunChild({"signal", album, QString::number(SIGTERM), dir.filePath("expected-cc")}, env);
        QCOMPARE(ended.exitCode, 128 + SIGTERM);
        const QByteArray unsaved = FileBytes(dir.filePath("expected-cc"));
        QCOMPARE(Copies().size(), 1);

        const ChildResult opened = RunChild({"changes"}, env);
        QVERIFY(opened.killed);
        QCOMPARE(opened.messages, QStringList{QString("opened: %1 modified: 1").arg(kOldItems + 1)});
        QCOMPARE(Copies().size(), 1);
        QCOMPARE(FileBytes(CopiesFolder() + "/" + Copies().first()), unsaved);

        bool offered = false;
        ModalDriver::Answer([&](QWidget* m) {
            offered = true;
            QVERIFY(PressDialogButton(m, IDC_DISCARD));
        });
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(offered);
        QVERIFY(Copies().isEmpty());
        QCOMPARE(FileBytes(album), old);
    }

    // A copy whose description cannot be read, or says nothing sound, is never deleted.
    void aCopyWithoutASoundDescriptionIsKeptAside_data() {
        QTest::addColumn<QString>("description");
        QTest::newRow("a pipe") << "<fifo>";
        QTest::newRow("not a description") << "nothing to see here\n";
        QTest::newRow("relative album path")
            << "Albumora recovery copy 1\nkind=interrupted-save\nalbum=Album.abm\ntitle=\n"
               "old-length=1\nold-sha256=00\nnew-length=1\nnew-sha256=00\n";
        QTest::newRow("album path with dots")
            << "Albumora recovery copy 1\nkind=unsaved-changes\nalbum=/tmp/../etc/Album.abm\n"
               "title=\nlength=1\nsha256=00\n";
    }
    void aCopyWithoutASoundDescriptionIsKeptAside() {
        QFETCH(QString, description);
        QDir().mkpath(CopiesFolder());
        const QString id = CopiesFolder() + "/20260101-000000-1-0badc0de";
        WriteFile(id + ".abm", old);
        if (description == "<fifo>")
            QCOMPARE(::mkfifo(S(id + ".info").c_str(), 0600), 0);
        else
            WriteFile(id + ".info", description.toUtf8());
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(Entries(KeptFolder()).size(), 1);
        const QString keptAs = KeptFolder() + "/" + Entries(KeptFolder()).first();
        QVERIFY2(ModalDriver::Log().first().text.contains(keptAs),
                 qPrintable(ModalDriver::Log().first().text));
        QCOMPARE(FileBytes(keptAs), old);
        QVERIFY(Entries(CopiesFolder()).isEmpty());
        ModalDriver::ClearLog();
        QVERIFY(!OfferRecoveryCopies().changes);
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    // A description this user may not read (as root could) is no reason to delete the copy.
    void aCopyWhoseDescriptionThisUserMayNotReadIsKeptAside() {
        QDir().mkpath(CopiesFolder());
        const QString id = CopiesFolder() + "/20260101-000000-2-0badf00d";
        WriteFile(id + ".abm", old);
        WriteFile(id + ".info", "Albumora recovery copy 1\n");
        QCOMPARE(::chmod(S(id + ".info").c_str(), 0), 0);
        const ChildResult child = RunChild({"offer"}, Env());
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.messages.size(), 1);
        QCOMPARE(Entries(KeptFolder()).size(), 1);
        const QString keptAs = KeptFolder() + "/" + Entries(KeptFolder()).first();
        QVERIFY2(child.messages.first().contains(keptAs), qPrintable(child.messages.first()));
        QCOMPARE(FileBytes(keptAs), old);
        QVERIFY(Copies().isEmpty());
    }

    // A new album a stopped save left, when the album was saved again since: kept aside.
    void aNewAlbumLeftBesideAnAlbumSavedSinceIsKeptAside() {
        const QString folder = dir.filePath("new-stale");
        QDir().mkpath(folder);
        const QString album = folder + "/Album.abm";
        WriteFile(album, old);
        const QString expected = dir.filePath("expected-new-stale");
        const ChildResult child = RunChild({"save", album, "longer", expected}, Env("named"));
        QVERIFY(child.killed);
        const QByteArray next = FileBytes(expected);
        const QByteArray theirs = old + "and more";
        WriteFile(album, theirs); // saved elsewhere meanwhile

        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressMessageBoxButton(m, ids::IDOK)); });
        QVERIFY(!OfferRecoveryCopies().changes);
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log().first().kind, QString("message"));
        QCOMPARE(FileBytes(album), theirs);
        QCOMPARE(Entries(KeptFolder()).size(), 1);
        const QString keptAs = KeptFolder() + "/" + Entries(KeptFolder()).first();
        QVERIFY(ModalDriver::Log().first().text.contains(keptAs));
        QCOMPARE(FileBytes(keptAs), next);
        QCOMPARE(Entries(folder), QStringList{"Album.abm"});
    }

    // An end signal while a start-up message shows ends the program, as at any other time.
    void anEndSignalDuringAStartUpMessageEndsTheProgram() {
        const QString notAnAlbum = dir.filePath("not-an-album.abm");
        WriteFile(notAnAlbum, "\x01\x02");
        const ChildResult child = RunChild({"startsignal", notAnAlbum}, Env());
        QVERIFY(!child.killed);
        QCOMPARE(child.exitCode, 128 + SIGTERM);
    }

    void theStartOffersTheOldAlbumBackBeforeItOpens() {
        const QString album = ClosedAlbum("startup");
        const ChildResult child =
            RunChild({"save", album, "longer", dir.filePath("expected-startup")}, Env("rewriting"));
        QVERIFY(child.killed);
        // Makes sure the stop really damaged the album; otherwise the start below would have
        // nothing to put back.
        QVERIFY(FileBytes(album) != old);
        ModalDriver::Answer([](QWidget* m) { QVERIFY(PressDialogButton(m, IDC_PUT_BACK)); });
        // The album is also named on the command line, so the program has to put the old bytes
        // back before it reads the file.
        auto app = StartApp({album});
        QVERIFY(app);
        // Only the offer: the album opened whole afterwards, with no format error.
        QCOMPARE(Messages(), QStringList{"dialog:Recover Album"});
        QCOMPARE(app->Document()->GetPathName(), album);
        // 200 items show the old album; the interrupted save was writing 260.
        QCOMPARE(Tree().GetCount(), size_t(kOldItems));
        QVERIFY(!app->Document()->IsModified());
        QCOMPARE(FileBytes(album), old);
        StopApp(app);
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "changes") == 0) {
        QApplication qapp(argc, argv);
        return ChangesChild();
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "offer") == 0) {
        QApplication qapp(argc, argv);
        return OfferChild();
    }
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "startsignal") == 0) {
        QApplication qapp(argc, argv);
        return StartSignalChild(QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 6 && std::strcmp(argv[1], "--child") == 0) {
        QApplication qapp(argc, argv);
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString album = QString::fromLocal8Bit(argv[3]);
        if (mode == "save")
            return SaveChild(album, QString::fromLocal8Bit(argv[4]),
                             QString::fromLocal8Bit(argv[5]));
        return SignalChild(album, std::atoi(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    QApplication qapp(argc, argv);
    TestSafeSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safesave.moc"

// The unit that writes files, on real files: what a write leaves in the folder, what passes
// from the old file to the new one, links, things that are not files, backups, leftovers of
// interrupted writes, and writes that fail (a full disc, a size limit, a folder that takes no
// new file, a state folder that cannot take the recovery copy).

#include "FileIdentity.h"
#include "ProcessSignals.h"
#include "Recovery.h"
#include "SafeFile.h"
#include "SystemFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using fixture::ScratchMount;

namespace {

// Encodes the path in the bytes the file system uses, for the library and for the system calls.
// The result is a temporary, so S(p).c_str() holds only within the call it is passed to.
std::string S(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A file that cannot be opened gives a marker and not an empty array. So an empty result really
// means a file of no bytes, which the "empty" row of aClosedFolderIsRewrittenInPlace relies on.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An existing file is truncated and keeps its inode, owner and mode. By default a failed check
// here leaves only this helper: the test counts as failed, but the caller runs on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList Entries(const QString& dir) {
    // Hidden is needed to see leftovers, whose names begin with a dot, and System to see pipes and
    // links to nothing. The order is by name, so the list can be compared as it is. A folder that
    // does not exist gives an empty list too.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Uses lstat, so a link is described itself and not its target. The struct starts zeroed, so a
// missing file gives mode 0 and inode 0 in place of stray values.
struct stat Stat(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Bytes climb from the seed and start again every 61, a length that divides no power of two, so a
// block written at the wrong place shows. With seed 'a', byte 61 is 'a' again while byte 4096 is
// 'j' (4096 % 61 = 9). Two seeds differ at every index, so old and new contents never agree by
// chance.
QByteArray Pattern(int size, char seed) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i % 61);
    return b;
}

// Copies nothing, so the array must outlive the view. View(Pattern(...)) as an argument is fine,
// because the temporary lives until the whole call has returned.
std::string_view View(const QByteArray& b) {
    return {b.constData(), std::size_t(b.size())};
}

// Without the powers that let root write any folder and change any file (and, asked for, give
// a file away to another user).
bool DropFilePowers(bool chown = false) {
    // Version 3 of this interface holds each set in two 32-bit words, hence the two elements of
    // data below. Pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // The present sets are read first, so that only the bits named below change.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The list has a fixed length: when chown is not asked for, its fourth entry repeats
    // CAP_FOWNER, and clearing a bit twice changes nothing.
    for (int cap :
         {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, chown ? CAP_CHOWN : CAP_FOWNER}) {
        // The number picks the word and the bit: CAP_FOWNER is 3, so word 0 and mask 8.
        data[cap / 32].effective &= ~(1u << (cap % 32));
        // The permitted bit has to go as well. The kernel lets a thread raise an effective bit
        // again as long as it is permitted.
        data[cap / 32].permitted &= ~(1u << (cap % 32));
        data[cap / 32].inheritable &= ~(1u << (cap % 32));
    }
    // Giving powers up needs no privilege, so this also works for an ordinary user, who has none
    // of them. There is no way back, which is why the tests call it only inside InChild.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Runs f in a child process (its own limits and powers); its result, or -100 - signal.
int InChild(const std::function<int()>& f) {
    // The child works on a copy of the memory. What f changes in captured variables is lost to the
    // parent, and only the exit code and the files on disc come back.
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and the flushing of buffers taken over from the parent, which
    // could otherwise print test output twice.
    if (pid == 0)
        ::_exit(f());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code is one byte, 0 to 255, while a signal gives a number below -100, so the two
    // cannot be confused. A child killed by signal 9 gives -109.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
}

// Result errors as child exit codes.
int Code(const safefile::Result& r) {
    // Success has two codes: 0 for a file replaced by a new one, 1 for one rewritten in place. The
    // tests use 90 and 91 for a child whose preparation failed, well clear of the codes made here.
    if (r.error == 0)
        return r.inPlace ? 1 : 0;
    if (r.error == safefile::kNoRecoveryCopy)
        return 3;
    // Only the errors that a test tells apart have a code of their own; whatever else goes wrong
    // is 7.
    return r.error == EFBIG ? 4 : r.error == ENOSPC ? 5 : r.error == EACCES ? 6 : 7;
}

} // namespace

// QTest calls initTestCase once, then init before each test function and each of its data rows.
// Most tests make a temporary folder of their own, so that Entries can compare the whole folder
// and a single stray file fails the test. Those that need root or a mount skip themselves where
// they cannot run.
class TestSafeFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The shared folder lives as long as the test object and is not emptied between tests, so each
    // test that uses it needs a file name of its own.
    QString Path(const QString& name) { return dir.filePath(name); }

private slots:
    // The umask is set here because the expected mode of a new file depends on it: 0666 without
    // 022 is 0644, whatever the caller's shell had. Child processes inherit it.
    void initTestCase() {
        QVERIFY(dir.isValid());
        ::umask(022);
        // Past a size limit the kernel sends SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with EFBIG instead. That setting survives fork, so it
        // holds in the children that set a limit.
        IgnoreFileSizeSignal();
    }
    // Deletes the state folder with all it holds before every test and data row. Without this a
    // recovery copy left by one row would fail the checks of CopiesFolder in the next.
    void init() { QDir(QString::fromStdString(recovery::StateFolder())).removeRecursively(); }

    // The record a document keeps of the file it wrote: the file as it was left.
    void aWriteGivesTheIdentityOfTheFileItLeft() {
        QTemporaryDir own;
        const QString p = own.filePath("Kept.abm");
        const safefile::Result first = safefile::Write(S(p), View(Pattern(1000, 'a')));
        QVERIFY(first);
        // Checked before the comparison, so that what follows does not compare two unknown
        // identities.
        QVERIFY(first.identity.known);
        QCOMPARE(first.identity, FileIdentity::Of(S(p)));
        QCOMPARE(first.identity.length, std::uint64_t(1000));
        // Replaced (write aside) or rewritten in place, it is another file as far as a
        // reader is concerned.
        const safefile::Result second = safefile::Write(S(p), View(Pattern(1000, 'b')));
        QVERIFY(second);
        // Both writes are 1000 bytes long, so the length cannot tell them apart: the difference
        // must come from the other parts of the identity.
        QVERIFY(second.identity != first.identity);
        QCOMPARE(second.identity, FileIdentity::Of(S(p)));
        QVERIFY(!FileIdentity::Of(S(own.filePath("missing"))).known);
    }

    void anIdentityReadsBackFromItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The dash is the text of an unknown identity. Empty text is not a second way to say it
        // and is refused below.
        QTest::newRow("unknown") << "-" << true;
        // The last number is above 2^53, so a detour through double would lose its final digits
        // and the text would not come back the same.
        QTest::newRow("all four") << "2049 1234567 200000 1767039000123456789" << true;
        // The fourth number is signed.
        QTest::newRow("before 1970") << "1 2 3 -5" << true;
        // Exactly four numbers are taken: three are too few, and a fifth is not passed over.
        QTest::newRow("three") << "1 2 3" << false;
        QTest::newRow("trailing") << "1 2 3 4 5" << false;
        QTest::newRow("words") << "a b c d" << false;
        QTest::newRow("empty") << "" << false;
    }
    void anIdentityReadsBackFromItsText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        FileIdentity id;
        QCOMPARE(FileIdentity::Parse(text.toStdString(), id), valid);
        // The round trip is compared as text, so a valid row must be written just as ToText writes
        // it, with single spaces and no leading zeros.
        if (valid)
            QCOMPARE(QString::fromStdString(id.ToText()), text);
    }

    void aNewFileHoldsTheBytesAndNothingElseIsLeft() {
        QTemporaryDir own;
        const QString p = own.filePath("New.abm");
        const QByteArray bytes = Pattern(100000, 'a');
        const safefile::Result r = safefile::Write(S(p), View(bytes));
        QVERIFY(r);
        // There was no file to rewrite, so the name must have been given to a new one.
        QVERIFY(!r.inPlace);
        QCOMPARE(Bytes(p), bytes);
        QCOMPARE(Stat(p).st_mode & 07777, mode_t(0644)); // 0666 less the umask
        QCOMPARE(Entries(own.path()), QStringList{"New.abm"});
    }

    void aReplacedFileKeepsOwnerAndMode_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed aside") << true;
        QTest::newRow("named aside") << false;
    }
    void aReplacedFileKeepsOwnerAndMode() {
        QFETCH(bool, unnamed);
        QTemporaryDir own;
        const QString p = own.filePath("Shared.abm");
        Put(p, "old");
        // 0640 is not what the umask gives a new file (0644), so finding it afterwards proves that
        // the mode was carried over.
        QCOMPARE(::chmod(S(p).c_str(), 0640), 0);
        // Only root can give a file to another user. For anyone else the owner checks are left out
        // and the rest of the test still runs.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(S(p).c_str(), 65534, 65534), 0);
        // While the old file exists no other file in its file system can have this number, so a
        // replacement written beside it must show a different one.
        const ino_t before = Stat(p).st_ino;
        safefile::Options o;
        o.unnamedFirst = unnamed;
        QVERIFY(safefile::Write(S(p), "new contents", o));
        QCOMPARE(Bytes(p), QByteArray("new contents"));
        QVERIFY(Stat(p).st_ino != before); // replaced, not rewritten
        QCOMPARE(Stat(p).st_mode & 07777, mode_t(0640));
        if (root) {
            QCOMPARE(Stat(p).st_uid, uid_t(65534));
            QCOMPARE(Stat(p).st_gid, gid_t(65534));
        }
        QCOMPARE(Entries(own.path()), QStringList{"Shared.abm"});
    }

    // Covers a link to a file by absolute and by relative path, and one whose target has yet to be
    // made.
    void aLinkIsWrittenThrough_data() {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("relative");
        QTest::newRow("to a file") << true << false;
        QTest::newRow("relative, to a file") << true << true;
        QTest::newRow("to no file yet") << false << false;
    }
    void aLinkIsWrittenThrough() {
        QFETCH(bool, targetExists);
        QFETCH(bool, relative);
        QTemporaryDir own;
        QDir(own.path()).mkdir("data");
        const QString real = own.filePath("data/Trip.abm");
        const QString link = own.filePath("Trip.abm");
        if (targetExists)
            Put(real, "old");
        // A relative target counts from the folder of the link, not from the working directory:
        // Trip.abm pointing to data/Trip.abm means data/Trip.abm inside this temporary folder.
        QVERIFY(QFile::link(relative ? QStringLiteral("data/Trip.abm") : real, link));
        const safefile::Result r = safefile::Write(S(link), "through the link");
        QVERIFY(r);
        // The result names the file really written, as a full path even when the link holds a
        // relative one.
        QCOMPARE(QString::fromStdString(r.path), real);
        // A rename onto the link's own name would have put a plain file in its place and left the
        // target old.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Bytes(real), QByteArray("through the link"));
    }

    void aLinkIsRefusedWhenLinksAreNotFollowed() {
        QTemporaryDir own;
        const QString real = own.filePath("real");
        Put(real, "keep");
        QVERIFY(QFile::link(real, own.filePath("link")));
        safefile::Options o;
        // With links not followed, a link counts as something other than a file and gets the same
        // error as a folder or a pipe.
        o.followLinks = false;
        QCOMPARE(safefile::Write(S(own.filePath("link")), "x", o).error, safefile::kNotAFile);
        QCOMPARE(Bytes(real), QByteArray("keep"));
        QVERIFY(QFileInfo(own.filePath("link")).isSymLink());
    }

    void whatIsNotAPlainFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("device") << "device";
    }
    void whatIsNotAPlainFileIsRefused() {
        QFETCH(QString, kind);
        QTemporaryDir own;
        QString p = own.filePath("thing");
        if (kind == "folder")
            QVERIFY(QDir(own.path()).mkdir("thing"));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(S(p).c_str(), 0600), 0);
        else
            p = "/dev/null";
        // The mode holds the type bits as well as the permissions. Root could replace even
        // /dev/null by a plain file, and the comparison of mode and inode below would show it.
        const struct stat before = Stat(p);
        // Refused at once: a pipe is never opened, so nothing waits for a reader.
        QCOMPARE(safefile::Write(S(p), "x").error, safefile::kNotAFile);
        QCOMPARE(Stat(p).st_mode, before.st_mode);
        QCOMPARE(Stat(p).st_ino, before.st_ino);
    }

    void aWriterStreamsTheContents() {
        const QString p = Path("Streamed.abm");
        const QByteArray big = Pattern(300000, 'A');
        // The && chain stops at the first piece that fails and hands the failure back as the
        // writer's own result.
        const safefile::Result r = safefile::Write(S(p), [&](safefile::Sink& out) {
            return out.Write("head:") && out.Write(View(big)) && out.Write(":tail");
        });
        QVERIFY(r);
        QCOMPARE(Bytes(p), "head:" + big + ":tail");
    }

    void aWriterThatGivesUpChangesNothing() {
        QTemporaryDir own;
        const QString p = own.filePath("Kept.abm");
        Put(p, "precious");
        // The writer first delivers 200000 bytes and then returns false, so there is partial
        // output to throw away. Neither the old file nor the folder may show any of it.
        const safefile::Result r = safefile::Write(S(p), [](safefile::Sink& out) {
            out.Write(std::string(200000, 'x'));
            return false;
        });
        QCOMPARE(r.error, safefile::kWriterFailed);
        QCOMPARE(Bytes(p), QByteArray("precious"));
        QCOMPARE(Entries(own.path()), QStringList{"Kept.abm"});
    }

    void theBackupIsASecondNameOfTheOldFile() {
        QTemporaryDir own;
        const QString p = own.filePath("Trip.abm");
        const QString bak = own.filePath("Trip.BAK");
        Put(p, "first");
        // The backup name is already taken, so it has to be replaced: a plain link call would fail
        // with EEXIST.
        Put(bak, "older backup");
        const ino_t old = Stat(p).st_ino;
        safefile::Options o;
        o.backupPath = S(bak);
        const safefile::Result r = safefile::Write(S(p), "second", o);
        QVERIFY(r);
        // Trouble with the backup is reported in a field of its own, so the success of the write
        // does not cover it.
        QVERIFY(!r.backupFailed);
        QCOMPARE(Bytes(bak), QByteArray("first"));
        QCOMPARE(Stat(bak).st_ino, old); // no copy: the old file itself
        QCOMPARE(Bytes(p), QByteArray("second"));
        // Capitals sort before small letters, so BAK comes before abm.
        QCOMPARE(Entries(own.path()), (QStringList{"Trip.BAK", "Trip.abm"}));
    }

    void aNewFileRemovesAnOldBackupName() {
        QTemporaryDir own;
        const QString bak = own.filePath("Trip.BAK");
        // Trip.abm does not exist yet, so this backup cannot be an earlier state of it. Kept, it
        // would pass for one.
        Put(bak, "from elsewhere");
        safefile::Options o;
        o.backupPath = S(bak);
        QVERIFY(safefile::Write(S(own.filePath("Trip.abm")), "new", o));
        QCOMPARE(Entries(own.path()), QStringList{"Trip.abm"});
    }

    void leftoversOfThisProgramGoAtTheNextWrite() {
        QTemporaryDir own;
        // A leftover is known by ".albumora-" and exactly six characters after it. The names in
        // notOurs miss by one point each: five characters, eight characters, or no leading dot.
        const QString stale = own.filePath(".albumora-Ab12Cd");
        const QString busy = own.filePath(".albumora-Busy00");
        const QString notOurs[] = {own.filePath(".albumora-short"),
                                   own.filePath(".albumora-toolong7"),
                                   own.filePath("albumora-Ab12Cd")};
        Put(stale, "left by a killed save");
        Put(busy, "a save running in another instance");
        for (const QString& p : notOurs)
            Put(p, "someone's file");
        // A running write holds its file locked.
        const int held = ::open(S(busy).c_str(), O_RDONLY);
        QVERIFY(held >= 0);
        // A flock lock belongs to the opened file and not to the process, so it keeps out the
        // Write below although both run in this process.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        // The write goes to another name in the same folder: the clearing covers the folder, not
        // just leftovers of the same album.
        QVERIFY(safefile::Write(S(own.filePath("Album.abm")), "x"));
        ::close(held);
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(busy));
        for (const QString& p : notOurs)
            QVERIFY2(QFile::exists(p), qPrintable(p));
        QVERIFY(safefile::IsTemporaryName(".albumora-Ab12Cd"));
        // Six characters again, but a dot is not among those allowed.
        QVERIFY(!safefile::IsTemporaryName(".albumora-Ab12C."));
    }

    void anotherUsersLeftoverStays() {
        if (::geteuid() != 0)
            QSKIP("needs a file of another user");
        QTemporaryDir own;
        // "Theirs" has six letters, so the name fits the pattern and only the owner keeps the file
        // from being removed.
        const QString theirs = own.filePath(".albumora-Theirs");
        Put(theirs, "x");
        QCOMPARE(::chown(S(theirs).c_str(), 65534, 65534), 0);
        // The 0 says that nothing was removed, although root would have had the right to.
        QCOMPARE(safefile::RemoveLeftovers(S(own.path())), 0);
        QVERIFY(QFile::exists(theirs));
    }

    void aTakenNameIsNotReplacedWhenAskedSo() {
        QTemporaryDir own;
        const QString p = own.filePath("Kept.abm");
        Put(p, "first");
        safefile::Options o;
        o.replaceExisting = false;
        QCOMPARE(safefile::Write(S(p), "second", o).error, EEXIST);
        QCOMPARE(Bytes(p), QByteArray("first"));
        // The same option with a free name writes as usual.
        QVERIFY(safefile::Write(S(own.filePath("Other.abm")), "second", o));
        QCOMPARE(Entries(own.path()), (QStringList{"Kept.abm", "Other.abm"}));
    }

    void anOwnerThatCannotBeGivenKeepsTheFileInPlace_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("rewritten in place") << true;
        QTest::newRow("replaced") << false;
    }
    void anOwnerThatCannotBeGivenKeepsTheFileInPlace() {
        QFETCH(bool, inPlace);
        if (::geteuid() != 0)
            QSKIP("needs a file of another user");
        QTemporaryDir own;
        const QString p = own.filePath("Theirs.abm");
        Put(p, "theirs");
        QCOMPARE(::chown(S(p).c_str(), 65534, 65534), 0);
        // Once its powers are gone the child is still user 0 but counts as "other" for this file,
        // so it may write it only because of the last 6.
        QCOMPARE(::chmod(S(p).c_str(), 0666), 0);
        const ino_t before = Stat(p).st_ino;
        const int code = InChild([&] {
            // True also takes away CAP_CHOWN, so a new file cannot be given to the old owner. That
            // is what forces the choice between the two rows.
            if (!DropFilePowers(true))
                return 90;
            safefile::Options o;
            if (inPlace)
                o.inPlace = safefile::InPlace::WithRecoveryCopy;
            return Code(safefile::Write(S(p), "changed by me", o));
        });
        QCOMPARE(code, inPlace ? 1 : 0);
        QCOMPARE(Bytes(p), QByteArray("changed by me"));
        QCOMPARE(Stat(p).st_ino == before, inPlace);
        // Rewritten in place, the file stays with its owner; replaced, it belongs to the writer,
        // user 0.
        QCOMPARE(Stat(p).st_uid, inPlace ? uid_t(65534) : uid_t(0));
        QCOMPARE(Entries(own.path()), QStringList{"Theirs.abm"});
    }

    void aKeptFileStaysLocked() {
        const QString p = Path("Locked.abm");
        int fd = -1;
        safefile::Options o;
        // The write hands out an open descriptor that holds the lock, and from then on closing it
        // is up to the caller.
        o.keepLockedFd = &fd;
        QVERIFY(safefile::Write(S(p), "held", o));
        QVERIFY(fd >= 0);
        const int other = ::open(S(p).c_str(), O_RDONLY);
        QVERIFY(other >= 0);
        // A second open has a lock state of its own, so it meets the first lock even within one
        // process. LOCK_NB makes the call fail at once; without it the test would wait for itself
        // forever.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
        // Closing the descriptor gives up the lock, so the same call now succeeds.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }

    void aFullDiscChangesNothing_data() {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("unnamed") << true << false;
        QTest::newRow("named") << false << false;
        QTest::newRow("streamed") << true << true;
    }
    void aFullDiscChangesNothing() {
        QFETCH(bool, unnamed);
        QFETCH(bool, streamed);
        // Each row mounts on a folder of its own, such as full-1-0 for the first.
        const QString where = Path(QStringLiteral("full-%1-%2").arg(unnamed).arg(streamed));
        // 128k is 131072 bytes: room for the old 40000, but not for the new 400000, wherever they
        // are written.
        ScratchMount mount(where, "size=128k");
        if (!mount.Mounted())
            QSKIP("needs the right to mount a small file system");
        const QString p = where + "/Album.abm";
        const QByteArray old = Pattern(40000, 'o');
        Put(p, old);
        const QByteArray big = Pattern(400000, 'n');
        safefile::Options o;
        o.unnamedFirst = unnamed;
        const safefile::Result r =
            streamed ? safefile::Write(
                           S(p), [&](safefile::Sink& s) { return s.Write(View(big)); }, o)
                     : safefile::Write(S(p), View(big), o);
        QCOMPARE(r.error, ENOSPC);
        QCOMPARE(Bytes(p), old);
        QCOMPARE(Entries(where), QStringList{"Album.abm"});
    }

    void aSizeLimitFailsTheWriteAndNotTheProgram_data() {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("bytes") << false;
        QTest::newRow("streamed") << true; // the size is only known when the limit is hit
    }
    void aSizeLimitFailsTheWriteAndNotTheProgram() {
        QFETCH(bool, streamed);
        QTemporaryDir own;
        const QString p = own.filePath("Album.abm");
        const QByteArray old = Pattern(1000, 'o');
        Put(p, old);
        const int code = InChild([&] {
            // The limit applies to the whole process, and without privilege a lowered hard limit
            // cannot be raised again, so it is set in the child only.
            struct rlimit limit {
                100000, 100000
            };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string big(300000, 'n');
            return Code(streamed
                            ? safefile::Write(S(p), [&](safefile::Sink& s) { return s.Write(big); })
                            : safefile::Write(S(p), big));
        });
        QCOMPARE(code, 4); // EFBIG, and the process lived to say it
        QCOMPARE(Bytes(p), old);
        QCOMPARE(Entries(own.path()), QStringList{"Album.abm"});
    }

    // A folder the user may not write, holding a file the user may.
    void aClosedFolderIsRewrittenInPlace_data() {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::newRow("longer") << 30000 << 200000;
        // The shorter row checks that the file is cut: without that, 170000 old bytes would follow
        // the new 30000.
        QTest::newRow("shorter") << 200000 << 30000;
        QTest::newRow("empty") << 5000 << 0;
    }
    void aClosedFolderIsRewrittenInPlace() {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QTemporaryDir own;
        const QString closed = own.filePath("closed");
        QVERIFY(QDir().mkdir(closed));
        const QString p = closed + "/Album.abm";
        Put(p, Pattern(oldSize, 'o'));
        // An unusual mode, so that one made from defaults would not match it by accident.
        QCOMPARE(::chmod(S(p).c_str(), 0604), 0);
        // No name can be added to or removed from the folder now, which rules out writing aside.
        // The mode is set back after the child ends, before any check can leave the test, so that
        // the temporary folder can be cleared.
        QCOMPARE(::chmod(S(closed).c_str(), 0555), 0);
        const struct stat before = Stat(p);
        const QByteArray next = Pattern(newSize, 'n');
        const int code = InChild([&] {
            // Root passes over folder modes, so without this the closed folder would not be
            // closed.
            if (!DropFilePowers())
                return 90;
            // Default options do not allow rewriting in place: the write is refused with EACCES,
            // and only the explicit choice below lets the same write through.
            safefile::Options never;
            if (safefile::Write(S(p), View(next), never).error != EACCES)
                return 91;
            safefile::Options o;
            o.inPlace = safefile::InPlace::WithRecoveryCopy;
            return Code(safefile::Write(S(p), View(next), o));
        });
        ::chmod(S(closed).c_str(), 0755);
        QCOMPARE(code, 1); // written, in place
        QCOMPARE(Bytes(p), next);
        QCOMPARE(Stat(p).st_ino, before.st_ino);
        QCOMPARE(Stat(p).st_mode, before.st_mode);
        QCOMPARE(Entries(closed), QStringList{"Album.abm"});
        // The copy went with the save.
        QVERIFY(Entries(QString::fromStdString(recovery::CopiesFolder())).isEmpty());
        // The folder for the copies stays when the copy goes. It is open to its owner alone, since
        // a copy holds the contents of a file whose own mode may be stricter than the umask.
        QCOMPARE(Stat(QString::fromStdString(recovery::CopiesFolder())).st_mode & 0777,
                 mode_t(0700));
    }

    void aClosedFolderFailsWithoutChange_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("code");
        QTest::newRow("full disc") << "full" << 5;
        QTest::newRow("size limit") << "limit" << 4;
        QTest::newRow("no state folder") << "state" << 3;
    }
    void aClosedFolderFailsWithoutChange() {
        QFETCH(QString, cause);
        QFETCH(int, code);
        QTemporaryDir own;
        const QString closed = own.filePath("closed");
        // Only the full disc row needs the mount to succeed. The other rows need just a folder
        // there, which Put fills below.
        ScratchMount mount(closed, "size=256k");
        if (cause == "full" && !mount.Mounted())
            QSKIP("needs the right to mount a small file system");
        const QString p = closed + "/Album.abm";
        const QByteArray old = Pattern(60000, 'o');
        Put(p, old);
        QCOMPARE(::chmod(S(closed).c_str(), 0555), 0);
        // No folder can be made below a plain file, so with this as state home the recovery copy
        // has nowhere to go.
        const QString blocker = own.filePath("state-is-a-file");
        Put(blocker, "not a folder");
        const int got = InChild([&] {
            if (!DropFilePowers())
                return 90;
            if (cause == "limit") {
                // The old 60000 bytes fit under this limit and the new 200000 do not, so it is the
                // album that is too long and not its recovery copy.
                struct rlimit limit {
                    150000, 150000
                };
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (cause == "state")
                ::setenv("XDG_STATE_HOME", S(blocker).c_str(), 1);
            // The full disc is found before the copy is made, let alone a byte of the album
            // changed: a stop there is never reached.
            if (cause == "full")
                ::setenv("ALBUMORA_TEST_STOP_AT", "copied", 1);
            safefile::Options o;
            o.inPlace = safefile::InPlace::WithRecoveryCopy;
            // 400000 bytes exceed the 256k mount (262144). The other rows write 200000, which it
            // would hold, so they fail for their own cause and not for lack of room.
            return Code(
                safefile::Write(S(p), std::string(cause == "full" ? 400000 : 200000, 'n'), o));
        });
        ::chmod(S(closed).c_str(), 0755);
        QCOMPARE(got, code);
        QCOMPARE(Bytes(p), old);
        QCOMPARE(QFileInfo(p).size(), qint64(old.size()));
        QVERIFY(Entries(QString::fromStdString(recovery::CopiesFolder())).isEmpty());
    }
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"

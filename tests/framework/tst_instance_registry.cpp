// The registry of running instances: the private runtime folder, listing the instances by
// their titles, what is never asked (stale sockets, planted files, links, another user's
// sockets, a stopped instance), the request to come forward, and whom an instance answers.

#include "InstanceFixture.h"
#include "InstanceRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sched.h>

using namespace instance_fixture;

namespace {

// Number of messages Qt has logged while CountMessage was the handler. It is a global because a Qt
// message handler is a plain function and cannot carry a counter of its own.
int messages = 0;
void CountMessage(QtMsgType, const QMessageLogContext&, const QString&) {
    ++messages;
}

// Sets or clears an environment variable for the test's duration.
class EnvGuard {
public:
    // Presence is kept apart from the value, since qgetenv gives an empty array both for an unset
    // variable and for one set to nothing. The name is kept as a pointer and not copied, so it
    // must outlive the guard, as a string literal does.
    EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
    }
    // Runs on every way out of a test. QCOMPARE, QVERIFY and QSKIP leave by a plain return, so a
    // restore written at the end of the test would be missed after a failure.
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// lstat looks at a link itself, not at what it points to. The mask drops the file type and keeps
// the permission bits with setuid, setgid and sticky. A path that cannot be examined gives 0,
// which cannot pass for the 0700 or 0600 the tests ask for.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// True for a dangling link too, because the link itself is examined and not its target.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Sorted because the order in which instances are found is not what the tests check. Lists
// compared with this one must be in the same order, capitals before small letters.
QStringList Titles(const std::vector<RunningInstance>& found) {
    QStringList titles;
    for (const RunningInstance& i : found)
        titles << i.title;
    titles.sort();
    return titles;
}

std::string Sub(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
}

// A scratch folder whose sockets' paths fit their address: in the runtime folder, which is
// short, rather than in the temporary folder, which may be deep.
QString ScratchTemplate() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return (runtime.startsWith(QLatin1Char('/')) ? runtime : QDir::tempPath()) +
           QStringLiteral("/scratch-XXXXXX");
}

// Runs check in a child process with a fresh /tmp of its own, so that what the registry makes
// there stays out of the machine's /tmp. The child's exit status: 0 when check held, 77 when
// it could not have a /tmp of its own.
int WithOwnTmp(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            ::_exit(77);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Makes a folder whose path is exactly length bytes long, with mode 0700; "" when it cannot.
std::string FolderOfLength(const std::string& parent, std::size_t length) {
    std::string path = parent + '/';
    if (path.size() >= length)
        return {};
    path.append(length - path.size(), 'd');
    return ::mkdir(path.c_str(), 0700) == 0 ? path : std::string();
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

} // namespace

class TestInstanceRegistry : public QObject {
    Q_OBJECT
    QTemporaryDir box{ScratchTemplate()};
    std::string folder; // a private folder for the sockets of one test

private slots:
    // Qt Test calls this before each test function and each data row, so no socket carries over.
    // mkdir fails on a folder that still exists, so its check also shows that the old one is gone.
    void init() {
        QVERIFY(box.isValid());
        folder = Sub(box, "sockets");
        QDir(QString::fromStdString(folder)).removeRecursively();
        QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
    }

    // Where the sockets live: the runtime folder when it is private, else a folder of the
    // program's own in the temporary folder; never a folder that is not the user's alone.
    void theRuntimeFolder_data() {
        QTest::addColumn<QString>(
            "runtime");                   // "unset", "good", "open", "link", "foreign", "relative"
        QTest::addColumn<QString>("own"); // the own folder: "missing", "foreign", "link", "open"
        QTest::addColumn<QString>("expected"); // "runtime", "own" or "none"
        QTest::newRow("runtime folder") << "good"
                                        << "missing"
                                        << "runtime";
        QTest::newRow("no runtime folder") << "unset"
                                           << "missing"
                                           << "own";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << "missing"
                                                       << "own";
        QTest::newRow("runtime folder is a link") << "link"
                                                  << "missing"
                                                  << "own";
        QTest::newRow("runtime folder of another user") << "foreign"
                                                        << "missing"
                                                        << "own";
        QTest::newRow("relative runtime folder") << "relative"
                                                 << "missing"
                                                 << "own";
        QTest::newRow("own folder planted by another user") << "unset"
                                                            << "foreign"
                                                            << "none";
        QTest::newRow("own folder is a link") << "unset"
                                              << "link"
                                              << "none";
        QTest::newRow("own folder open to others") << "unset"
                                                   << "open"
                                                   << "none";
    }
    void theRuntimeFolder() {
        QFETCH(QString, runtime);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        if ((runtime == QLatin1String("foreign") || own == QLatin1String("foreign")) &&
            !RunningAsRoot())
            QSKIP("giving a folder to another user needs root");
        EnvGuard keepRuntime("XDG_RUNTIME_DIR");
        EnvGuard keepTemp("TMPDIR");
        QTemporaryDir dir(ScratchTemplate());
        QVERIFY(dir.isValid());
        const std::string rt = Sub(dir, "rt");
        const std::string target = Sub(dir, "target");
        QCOMPARE(::mkdir(target.c_str(), 0700), 0);
        const std::string tmp = Sub(dir, "tmp");
        QCOMPARE(::mkdir(tmp.c_str(), 0700), 0);
        const std::string ownFolder = tmp + "/albumora-" + std::to_string(::geteuid());
        qputenv("TMPDIR", QByteArray::fromStdString(tmp));

        if (runtime == QLatin1String("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == QLatin1String("relative")) {
            qputenv("XDG_RUNTIME_DIR", "relative/rt");
        } else {
            if (runtime == QLatin1String("link"))
                QCOMPARE(::symlink(target.c_str(), rt.c_str()), 0);
            else
                QCOMPARE(::mkdir(rt.c_str(), 0700), 0);
            if (runtime == QLatin1String("open"))
                QCOMPARE(::chmod(rt.c_str(), 0755), 0);
            if (runtime == QLatin1String("foreign"))
                QCOMPARE(::chown(rt.c_str(), kNobody, kNobody), 0);
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(rt));
        }
        if (own == QLatin1String("link")) {
            QCOMPARE(::symlink(target.c_str(), ownFolder.c_str()), 0);
        } else if (own != QLatin1String("missing")) {
            QCOMPARE(::mkdir(ownFolder.c_str(), 0700), 0);
            if (own == QLatin1String("open"))
                QCOMPARE(::chmod(ownFolder.c_str(), 0755), 0);
            if (own == QLatin1String("foreign"))
                QCOMPARE(::chown(ownFolder.c_str(), kNobody, kNobody), 0);
        }

        messages = 0;
        const QtMessageHandler old = qInstallMessageHandler(CountMessage);
        const std::string got = InstanceFolder();
        qInstallMessageHandler(old);
        QCOMPARE(messages, 0); // silently

        if (expected == QLatin1String("runtime")) {
            QCOMPARE(QString::fromStdString(got), QString::fromStdString(rt + "/albumora"));
        } else if (expected == QLatin1String("own")) {
            QCOMPARE(QString::fromStdString(got), QString::fromStdString(ownFolder));
        } else {
            QCOMPARE(QString::fromStdString(got), QString());
            return;
        }
        QCOMPARE(ModeOf(got), mode_t(0700));
        // A second call finds the same folder.
        QCOMPARE(InstanceFolder(), got);
        // Nothing was made in a folder that was refused.
        QVERIFY(!Exists(target + "/albumora"));
    }

    void theFolderIsMadePrivateWhateverTheUmask() {
        EnvGuard keepRuntime("XDG_RUNTIME_DIR");
        QTemporaryDir dir(ScratchTemplate());
        const std::string rt = Sub(dir, "rt");
        QCOMPARE(::mkdir(rt.c_str(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(rt));
        const mode_t old = ::umask(0077 | 0100); // takes the owner's search bit away
        const std::string got = InstanceFolder();
        ::umask(old);
        QCOMPARE(QString::fromStdString(got), QString::fromStdString(rt + "/albumora"));
        QCOMPARE(ModeOf(got), mode_t(0700));
    }

    // A socket's whole path must fit its address (108 bytes, with the name of up to 36): a
    // folder too deep for that is passed over for the temporary folder's own, and that for a
    // short one of the user's own in /tmp, with the same checks.
    void aFolderTooDeepForASocketIsPassedOver_data() {
        QTest::addColumn<int>("runtime"); // the runtime folder's length; 0: unset
        QTest::addColumn<int>("temp");    // the temporary folder's length
        QTest::addColumn<QString>("expected"); // "runtime", "own" or "short"
        // The sockets in "<runtime>/albumora" fit up to a runtime folder of 61 bytes.
        QTest::newRow("deepest runtime folder that fits") << 61 << 40 << "runtime";
        QTest::newRow("runtime folder a byte too deep") << 62 << 40 << "own";
        QTest::newRow("runtime and temporary folders too deep") << 62 << 150 << "short";
        QTest::newRow("no runtime folder, temporary folder too deep") << 0 << 150 << "short";
        // "<temp>/albumora-<uid>" with a uid of up to 10 digits still fits at 50 bytes.
        QTest::newRow("no runtime folder, deepest temporary folder") << 0 << 50 << "own";
    }
    void aFolderTooDeepForASocketIsPassedOver() {
        QFETCH(int, runtime);
        QFETCH(int, temp);
        QFETCH(QString, expected);
        const std::string own = "albumora-" + std::to_string(::geteuid());
        const std::string want = expected.toStdString();
        const int status = WithOwnTmp([&] {
            // Deep folders of the test's own, all inside this child's fresh /tmp.
            std::string parent = "/tmp/deep";
            if (::mkdir(parent.c_str(), 0700) != 0)
                return false;
            const std::string tmp = FolderOfLength(parent, std::size_t(temp));
            std::string rt;
            if (runtime > 0) {
                const std::string rtParent = "/tmp/rt";
                if (::mkdir(rtParent.c_str(), 0700) != 0)
                    return false;
                rt = FolderOfLength(rtParent, std::size_t(runtime));
            }
            if (tmp.empty() || (runtime > 0 && rt.empty()))
                return false;
            ::setenv("TMPDIR", tmp.c_str(), 1);
            if (rt.empty())
                ::unsetenv("XDG_RUNTIME_DIR");
            else
                ::setenv("XDG_RUNTIME_DIR", rt.c_str(), 1);
            const std::string expectedFolder = want == "runtime" ? rt + "/albumora"
                                               : want == "own"   ? tmp + '/' + own
                                                                 : "/tmp/" + own;
            const std::string got = InstanceFolder();
            if (got != expectedFolder || ModeOf(got) != 0700) {
                std::fprintf(stderr, "got \"%s\", expected \"%s\"\n", got.c_str(),
                             expectedFolder.c_str());
                return false;
            }
            // A socket with the longest name there takes its whole path.
            return MakeStaleSocket(got + "/instance-4294967295-0123456789abcdef");
        });
        if (status == 77)
            QSKIP("a /tmp of the test's own needs a mount namespace (root)");
        QCOMPARE(status, 0);
    }

    void eachRunningInstanceAnswersWithItsTitle() {
        Servers servers;
        // Answers are single lines with percent escapes, so a raw line feed would end a title
        // early and a raw percent sign would read as an escape. The empty title checks that an
        // instance without one is still listed.
        const QStringList titles = {QStringLiteral("beta.abm - Albumora"),
                                    QStringLiteral("Alpha.abm - Albumora"),
                                    // Any character, a line feed and a percent sign included.
                                    QStringLiteral("Fjörð 100%\n2.abm - Albumora"), QString()};
        for (const QString& t : titles)
            QVERIFY(!servers.Add(folder, t).empty());
        // Each socket is the user's alone.
        for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::System))
            QCOMPARE(ModeOf(folder + '/' + name.toStdString()), mode_t(0600));

        const auto found = FindInstances(folder, 5000);
        QStringList expected = titles;
        expected.sort();
        QCOMPARE(Titles(found), expected);
        for (const RunningInstance& i : found) {
            QVERIFY(Exists(i.socketPath));
            // The servers run inside the test process, so each reports the test's own process id.
            QCOMPARE(i.pid, std::int64_t(::getpid()));
        }
        // With the last argument true, one instance is enough: four are running and one is
        // returned.
        QCOMPARE(FindInstances(folder, 5000, true).size(), std::size_t(1));
    }

    void theInstancesWithAnAlbumOpenAreFound() {
        Servers servers;
        QTemporaryDir albums;
        const std::string album = albums.filePath("Trip.abm").toStdString();
        const std::string link = albums.filePath("Link.abm").toStdString();
        QVERIFY(::symlink(album.c_str(), link.c_str()) == 0);
        const std::string other = albums.filePath("Other 100%.abm").toStdString();
        QVERIFY(!servers.AddWithDocument(folder, "Trip.abm - Albumora", album).empty());
        QVERIFY(!servers.AddWithDocument(folder, "Other - Albumora", other).empty());
        QVERIFY(!servers.AddWithDocument(folder, "Untitled - Albumora", "").empty());
        // An instance that knows no such request, as an older one.
        QVERIFY(!servers.Add(folder, "Old - Albumora").empty());

        QCOMPARE(FindInstancesWithDocument(folder, album, 5000).size(), std::size_t(1));
        QCOMPARE(FindInstancesWithDocument(folder, album, 5000).front().document, album);
        QCOMPARE(FindInstancesWithDocument(folder, link, 5000).size(), std::size_t(1));
        QCOMPARE(FindInstancesWithDocument(folder, other, 5000).size(), std::size_t(1));
        QVERIFY(FindInstancesWithDocument(folder, albums.filePath("None.abm").toStdString(), 5000)
                    .empty());
        QVERIFY(FindInstancesWithDocument(folder, "", 5000).empty());
        // The titles are still asked as before, of every instance.
        QCOMPARE(FindInstances(folder, 5000).size(), std::size_t(4));
    }

    // An empty folder, an empty path and a missing folder all give an empty list.
    void noInstanceNoAnswer() {
        QVERIFY(FindInstances(folder, 5000).empty());
        QVERIFY(FindInstances(std::string(), 5000).empty());
        QVERIFY(FindInstances(Sub(box, "missing"), 5000).empty());
    }

    // Only live instances of this user are listed; nothing else in the folder is followed,
    // and only a socket left by an instance that died is removed.
    void onlyLiveInstancesOfThisUserAreListed() {
        Servers servers;
        const std::string live = servers.Add(folder, QStringLiteral("Live.abm - Albumora"));
        QVERIFY(!live.empty());

        // Left by an instance that was killed.
        const std::string stale = folder + "/instance-" + std::to_string(EndedPid()) + "-aa";
        QVERIFY(MakeStaleSocket(stale));
        // Nobody listens, but its process still runs: it may be about to listen.
        const std::string early = folder + "/instance-" + std::to_string(::getpid()) + "-bb";
        QVERIFY(MakeStaleSocket(early));
        // A plain file and links, planted under a socket's name.
        const std::string planted = folder + "/instance-1-cc";
        QVERIFY(QFile(QString::fromStdString(planted)).open(QIODevice::WriteOnly));
        QTemporaryDir elsewhere(ScratchTemplate());
        const std::string outside = Sub(elsewhere, "sockets");
        QCOMPARE(::mkdir(outside.c_str(), 0700), 0);
        const std::string lured = servers.Add(outside, QStringLiteral("Followed - Albumora"));
        QVERIFY(!lured.empty());
        const std::string link = folder + "/instance-1-dd";
        QCOMPARE(::symlink(lured.c_str(), link.c_str()), 0);
        const std::string folderLink = folder + "/instance-1-ee";
        QCOMPARE(::symlink(outside.c_str(), folderLink.c_str()), 0);

        QCOMPARE(Titles(FindInstances(folder, 5000)), QStringList{"Live.abm - Albumora"});
        QVERIFY(!Exists(stale));
        QVERIFY(Exists(early));
        QVERIFY(Exists(planted));
        QVERIFY(Exists(link));
        QVERIFY(Exists(folderLink));
        QVERIFY(Exists(lured));
    }

    // Another user's socket is never asked anything, whether the file is theirs or the file
    // looks like ours and only the process behind it is theirs.
    void anotherUsersSocketIsNeverAsked_data() {
        QTest::addColumn<bool>("fileOfOurs");
        QTest::newRow("their file") << false;
        QTest::newRow("our file, their process") << true;
    }
    void anotherUsersSocketIsNeverAsked() {
        QFETCH(bool, fileOfOurs);
        if (!RunningAsRoot())
            QSKIP("acting as another user needs root");
        const std::string path = folder + "/instance-1-ff";
        // The file's owner and the process's owner are given separately, so that each can be wrong
        // alone. The prepared answer is well formed: if the listener were asked, "Intruder" would
        // be listed.
        Listener intruder(path, fileOfOurs ? ::geteuid() : kNobody, kNobody,
                          "ALBUMORA/1 TITLE Intruder");
        QVERIFY(intruder.Listening());
        QVERIFY(FindInstances(folder, 5000).empty());
        QVERIFY(!AskInstanceToComeForward(path, 1, 5000));
        // An empty record shows that nothing was sent, which is more than an answer being ignored.
        QCOMPARE(QString::fromStdString(intruder.Requests()), QString());
        QVERIFY(Exists(path));
    }

    // A stopped instance (or one busy in a long command) is left out, not removed, and
    // does not hold up the others.
    void aStoppedInstanceIsLeftOut() {
        Servers servers;
        QVERIFY(!servers.Add(folder, QStringLiteral("Awake - Albumora")).empty());
        const std::string path = folder + "/instance-1-11";
        Listener sleeper(path, ::geteuid(), ::geteuid(), "ALBUMORA/1 TITLE Sleeper");
        QVERIFY(sleeper.Listening());
        // Awake it answers, as an instance would.
        QCOMPARE(Titles(FindInstances(folder, 5000)), (QStringList{"Awake - Albumora", "Sleeper"}));
        QVERIFY(sleeper.Stop());
        QCOMPARE(Titles(FindInstances(folder, 300)), QStringList{"Awake - Albumora"});
        QVERIFY(!AskInstanceToComeForward(path, 1, 300));
        QVERIFY(Exists(path));
        sleeper.Continue();
    }

    void theChosenInstanceComesForwardWithTheUsersTime() {
        Servers servers;
        const std::string first = servers.Add(folder, QStringLiteral("First"));
        const std::string second = servers.Add(folder, QStringLiteral("Second"));
        // The time is above 2147483647, so a signed 32-bit value anywhere on the way would turn it
        // into -171510507.
        QVERIFY(AskInstanceToComeForward(second, 4123456789ull));
        QCOMPARE(servers.Forwarded().size(), std::size_t(1));
        QCOMPARE(servers.Forwarded()[0].title, QStringLiteral("Second"));
        QCOMPARE(servers.Forwarded()[0].time, std::uint64_t(4123456789ull));
        // One that ended meanwhile: no answer, nothing else comes forward.
        const std::string gone = folder + "/instance-" + std::to_string(EndedPid()) + "-22";
        QVERIFY(MakeStaleSocket(gone));
        QVERIFY(!AskInstanceToComeForward(gone, 5));
        QVERIFY(!AskInstanceToComeForward(folder + "/missing", 5));
        // Still one: neither failed request reached another instance in the folder.
        QCOMPARE(servers.Forwarded().size(), std::size_t(1));
    }

    // The answering side: only this user's processes get an answer, and only to the two
    // requests it knows.
    void anInstanceAnswersOnlyItsOwnUser_data() {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        // Spaces travel as %20 and a line feed ends the answer.
        QTest::newRow("same user") << false << QByteArray("ALBUMORA/1 TITLE\n")
                                   << QByteArray("ALBUMORA/1 TITLE Mine.abm%20-%20Albumora\n");
        QTest::newRow("another user") << true << QByteArray("ALBUMORA/1 TITLE\n") << QByteArray();
        QTest::newRow("another user, forward")
            << true << QByteArray("ALBUMORA/1 FORWARD 7\n") << QByteArray();
        QTest::newRow("unknown request") << false << QByteArray("HELLO\n") << QByteArray();
        // A time that is not a number must not be taken as 0: no answer is sent, and the check at
        // the end of the test finds that nothing came forward.
        QTest::newRow("forward without a time")
            << false << QByteArray("ALBUMORA/1 FORWARD x\n") << QByteArray();
    }
    void anInstanceAnswersOnlyItsOwnUser() {
        QFETCH(bool, otherUser);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        if (otherUser && !RunningAsRoot())
            QSKIP("acting as another user needs root");
        // A folder that the other user could reach, were the instance's folder open to them.
        char open[] = "/tmp/albumora-peer-XXXXXX";
        QVERIFY(::mkdtemp(open));
        const std::string openFolder = open;
        // mkdtemp's folder is not removed by itself. This object is declared before the servers,
        // so it is destroyed after them and the folder goes once they have ended.
        struct Remove {
            std::string path;
            ~Remove() { QDir(QString::fromStdString(path)).removeRecursively(); }
        } removeLater{openFolder};
        Servers servers;
        const std::string path = servers.Add(openFolder, QStringLiteral("Mine.abm - Albumora"));
        QVERIFY(!path.empty());
        // Opened only now because a server refuses to listen in a folder that is open to others.
        // 0711 lets another user reach a path they know; 0666 on the socket lets them connect. A
        // refusal then comes from the instance and not from the file system.
        QCOMPARE(::chmod(open, 0711), 0);
        QCOMPARE(::chmod(path.c_str(), 0666), 0);

        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        // The child plays the client while the server stays in the parent. It leaves through
        // _exit, so the copied destructors do not run there and delete the folder under the
        // parent.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            // Groups go first, then the group, then the user: after setuid the process no longer
            // has the right to change the other two.
            if (otherUser &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(2);
            sockaddr_un addr;
            FillAddress(addr, path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                ::_exit(3);
            (void)!::write(fd, request.constData(), size_t(request.size()));
            char buf[512];
            ssize_t n;
            pollfd p{fd, POLLIN, 0};
            // Reading ends when the server closes the connection or stays silent for 8 seconds.
            // Both count as no answer, and the child still exits with 0.
            while (::poll(&p, 1, 8000) == 1 && (n = ::read(fd, buf, sizeof buf)) > 0)
                (void)!::write(pipeFds[1], buf, size_t(n));
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray got;
        char buf[512];
        ssize_t n;
        // Ends once the child has exited, as the parent has closed its own copy of the writing
        // end. With that copy open, this read would wait forever.
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
            got.append(buf, int(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status));
        // Separates a refused request from a child that never got to ask: 2 means it could not
        // change user, 3 that it could not connect.
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(got, answer);
        QVERIFY(servers.Forwarded().empty());
    }

    void thisRunsOwnInstanceIsPassedOver() {
        Servers servers;
        const std::string own = servers.Add(folder, QStringLiteral("Own"));
        QVERIFY(!servers.Add(folder, QStringLiteral("Other")).empty());
        // The setting holds for the whole process, so it is cleared before the first comparison. A
        // failing QCOMPARE would otherwise leave it set for later tests.
        SetOwnInstanceSocket(own);
        const QStringList seen = Titles(FindInstances(folder, 5000));
        SetOwnInstanceSocket({});
        QCOMPARE(seen, QStringList{"Other"});
        // With the setting cleared the same socket is listed again, so it was passed over and not
        // removed.
        QCOMPARE(Titles(FindInstances(folder, 5000)), (QStringList{"Other", "Own"}));
    }

    void anInstanceListensOnlyInAPrivateFolder() {
        InstanceServer server({}, {});
        QVERIFY(!server.Listen(std::string()));
        const std::string open = Sub(box, "open");
        QCOMPARE(::mkdir(open.c_str(), 0755), 0);
        QVERIFY(!server.Listen(open));
        // The server that was refused twice can still listen once it gets a fit folder.
        QVERIFY(server.Listen(folder));
        QVERIFY(Exists(server.SocketPath()));
        const std::string path = server.SocketPath();
        {
            // Two servers of one process share a folder, so the process id alone cannot make a
            // socket's name unique.
            InstanceServer other({}, {});
            QVERIFY(other.Listen(folder));
            QVERIFY(other.SocketPath() != path);
        }
        // QDir::System lists sockets. One is left, so the inner server removed its own when it was
        // destroyed and left the other's alone.
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::System).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInstanceRegistry)
#include "tst_instance_registry.moc"

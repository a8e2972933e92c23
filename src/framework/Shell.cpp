/*
 * Opens web addresses and help pages, and starts other programs by argument vector. Addresses pass
 * through Open, where a set opener replaces the desktop's; help goes first through ShowHelp, which
 * may hand it to the help viewer instead. Programs are started detached, run to their end, or
 * waited for up to a limit and then left to a timer that reaps them. The opener, the viewer and
 * the list of children to reap are static state without a lock here.
 */
#include "Shell.h"

#include "ProcessSignals.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Returned by reference so that the setter can assign through it. As a local static it is built on
// first use, whatever the order of static initialisation.
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

std::function<bool(const QUrl&)>& HelpViewer() {
    static std::function<bool(const QUrl&)> viewer;
    return viewer;
}

// HelpUrl gives an empty QUrl when no help file is found; that is invalid too, so it fails here
// before an opener is called.
bool Open(const QUrl& url) {
    if (!url.isValid())
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

bool ShowHelp(const QUrl& url) {
    if (!url.isValid())
        return false;
    // A set opener wins over the viewer, so help addresses reach it just as web addresses do.
    if (!Opener() && HelpViewer())
        return HelpViewer()(url);
    return Open(url);
}

const QString kHelpFile = QStringLiteral("albumora.html");

} // namespace

bool OpenWebAddress(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return false;
    QUrl address(trimmed);
    // A bare host name parses as a relative path with no scheme. The prefix goes before the text
    // and the whole is parsed anew, because setting only the scheme would leave the host in the
    // path.
    if (address.scheme().isEmpty())
        address = QUrl(QStringLiteral("http://") + trimmed);
    return Open(address);
}

QString HelpFilePath() {
    QStringList candidates;
    const QString env = qEnvironmentVariable("ALBUMORA_HELP_DIR");
    if (!env.isEmpty())
        candidates << QDir(env).filePath(kHelpFile);
    candidates << QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("docs/help/") + kHelpFile);
#ifdef ALBUMORA_SOURCE_DIR
    candidates << QDir(QStringLiteral(ALBUMORA_SOURCE_DIR))
                      .filePath(QStringLiteral("docs/help/") + kHelpFile);
#endif
    // The first regular file wins, so a help folder named in the environment but lacking the file
    // falls through to the next candidate.
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

QUrl HelpUrl(const QString& anchor) {
    const QString path = HelpFilePath();
    if (path.isEmpty())
        return {};
    QUrl url = QUrl::fromLocalFile(path);
    // The anchor is set apart from the path: appended to the file name, its "#" would be taken as
    // part of that name.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

bool OpenHelp(int context) {
    return ShowHelp(HelpUrl(context == 0 ? QString() : QStringLiteral("context-%1").arg(context)));
}

bool OpenHelpTopics() {
    return ShowHelp(HelpUrl(QStringLiteral("topics")));
}

bool OpenHelpOnHelp() {
    return ShowHelp(HelpUrl(QStringLiteral("using-help")));
}

void SetHelpViewer(std::function<bool(const QUrl&)> viewer) {
    HelpViewer() = std::move(viewer);
}

void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

// Forks twice: the child starts a new session, forks the grandchild that becomes the program, and
// ends. This process reaps the child at once, and the orphaned grandchild is no longer its to wait
// for. A pipe brings back a failed execve, so the call returns once the program has started or
// failed.
bool StartProcess(const QString& program, const QStringList& args) {
    if (program.isEmpty())
        return false;
    // execve does not search the PATH, so a bare name is looked up here; a name with a slash is
    // used as it is, and execve reports it if it is wrong.
    const QString exe =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return false;
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a copy of a threaded process.
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(exe));
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    // These pointers lead into the buffers of words, which must stay unchanged until the program
    // is started.
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int report[2];
    // Close-on-exec is what signals success: a working execve closes the grandchild's write end.
    // Without it the read below would block for as long as the program kept the pipe open.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Detached: a child that starts the program and ends at once, so nobody waits for it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::setsid();
        // Done before the second fork so that the grandchild inherits it; ignored signals and the
        // signal mask would otherwise survive execve.
        ResetSignalsForChild();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execve(argv[0], argv.data(), environ);
            const int err = errno;
            (void)!::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return false;
    }
    int status = 0;
    // Short, as the child ends right after its fork. If waitpid fails for another reason, status
    // stays 0, which reads as a normal exit, and the pipe alone decides.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when the program starts, or carries why it could not.
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // Both checks are needed. If the second fork fails, nobody writes and n is 0, but the child
    // exits with 1; if execve fails, the child exits with 0, but n is the size of an int.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool StartProcess(const QString& program, const QStringList& args, const QString& workingFolder) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, args, workingFolder);
}

// Blocks the calling thread without a time limit, which is what -1 means to both waits. The
// program's output goes to this process's own output channels.
int RunProcessAndWait(const QString& program, const QStringList& args) {
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program starts with every signal's default action and none blocked, whatever this
    // process does with them.
    process.setChildProcessModifier([] { ResetSignalsForChild(); });
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

namespace {

// Programs left running after their wait; polled until they end, so none stays a zombie.
void ReapLater(pid_t pid) {
    static QList<pid_t> running;
    // Becomes null when the timer is deleted, by itself or with the application, so a later call
    // makes a new one.
    static QPointer<QTimer> reaper;
    running.append(pid);
    // Without an application object the pid stays listed and is polled once a later call can make
    // the timer.
    if (reaper || !QCoreApplication::instance())
        return;
    reaper = new QTimer(QCoreApplication::instance());
    reaper->setInterval(1000);
    QObject::connect(reaper, &QTimer::timeout, [] {
        // Runs backwards so that removing an entry does not shift those still to be visited.
        for (qsizetype i = running.size() - 1; i >= 0; --i) {
            int status = 0;
            const pid_t done = ::waitpid(running[i], &status, WNOHANG);
            // A result of 0 means still running and keeps the entry; ECHILD means it is no longer
            // a child to wait for, so polling on would be pointless.
            if (done == running[i] || (done < 0 && errno == ECHILD))
                running.removeAt(i);
        }
        if (running.isEmpty())
            reaper->deleteLater();
    });
    reaper->start();
}

// The result once waitpid has told how the child ended.
HandOverResult Ended(int status) {
    HandOverResult r;
    if (WIFEXITED(status)) {
        r.kind = HandOverResult::Finished;
        r.exitCode = WEXITSTATUS(status);
    } else {
        // A signal leaves no exit code, so exitCode keeps its initial -1.
        r.kind = HandOverResult::Stopped;
    }
    return r;
}

} // namespace

// The local event loop lets other events run during the wait, so the caller's code can be entered
// again before this returns. A child still running at the end is passed to ReapLater.
HandOverResult RunProcessForAWhile(const std::string& program, const std::vector<std::string>& args,
                                   int maxWaitMs) {
    if (program.empty())
        return {};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    // No input, and nothing of this program's open files beyond the terminal's output.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
#endif
    // Signals as a fresh program has them, in a session of its own so it outlives this one.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    // The mask and the default set above take effect only through these flags.
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    // Returns an error number rather than setting errno, and searches the PATH when the name has
    // no slash.
    const int failed = ::posix_spawnp(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed != 0)
        return {};

    int status = 0;
    // Catches a program that has already ended, and is the only check when maxWaitMs is 0 or less.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0 && maxWaitMs > 0) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            done = ::waitpid(pid, &status, WNOHANG);
            // Nonzero covers both the reaped pid and the -1 of an error; the two are told apart
            // after the loop.
            if (done != 0)
                loop.quit();
        });
        QTimer::singleShot(maxWaitMs, &loop, &QEventLoop::quit);
        poll.start();
        loop.exec();
    }
    if (done == pid)
        return Ended(status);
    if (done < 0) {
        // Someone else reaped it: it has ended, how is not known.
        HandOverResult r;
        r.kind = HandOverResult::Finished;
        r.exitCode = 0;
        return r;
    }
    ReapLater(pid);
    HandOverResult r;
    r.kind = HandOverResult::StillRunning;
    return r;
}

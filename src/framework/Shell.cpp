#include "Shell.h"

#include "ProcessSignals.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

std::function<bool(const QUrl&)>& HelpViewer() {
    static std::function<bool(const QUrl&)> viewer;
    return viewer;
}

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

bool StartProcess(const QString& program, const QStringList& args) {
    if (program.isEmpty())
        return false;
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
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Detached: a child that starts the program and ends at once, so nobody waits for it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::setsid();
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
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when the program starts, or carries why it could not.
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool StartProcess(const QString& program, const QStringList& args, const QString& workingFolder) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, args, workingFolder);
}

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

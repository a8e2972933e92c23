#include "Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
    return QProcess::startDetached(program, args);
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
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

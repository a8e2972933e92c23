#pragma once
// Shell services: the user's browser, the help file and other programs. Programs are always
// started with an argument vector, never through a shell.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

// Opens a web address in the user's browser; an address without a scheme is taken as http.
bool OpenWebAddress(const QString& url);

// The help file: $ALBUMORA_HELP_DIR/albumora.html, else <program folder>/docs/help/albumora.html,
// else the source tree's docs/help when the build names it. Empty when none exists.
QString HelpFilePath();
// The help file's address at an anchor ("context-130", "topics", "using-help").
QUrl HelpUrl(const QString& anchor);
// Context 0 opens the help's first page; other contexts their "#context-N" anchor.
bool OpenHelp(int context = 0);
bool OpenHelpTopics(); // "#topics"
bool OpenHelpOnHelp(); // "#using-help"

// The program's own help window shows the help file; without one it opens in the browser.
void SetHelpViewer(std::function<bool(const QUrl&)> viewer);

// Tests capture the opened addresses (help included) instead of starting a browser; an empty
// function restores the desktop's opener.
void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);

// Programs start with every signal's default action and an empty signal mask.
// Starts a program detached; false when it could not be started.
bool StartProcess(const QString& program, const QStringList& args);
// The same, started in the given folder (this process's current folder when it is empty).
bool StartProcess(const QString& program, const QStringList& args, const QString& workingFolder);
// Runs a program and waits for it; its exit code, or -1 when it could not run or crashed.
int RunProcessAndWait(const QString& program, const QStringList& args);

// How a program given a task had ended when the wait for it was over.
struct HandOverResult {
    enum Kind {
        NotStarted,  // not found, or it could not be started
        Finished,    // it ended by itself with exitCode
        Stopped,     // a signal ended it
        StillRunning // it runs on by itself (a desktop program the user is working in)
    };
    Kind kind = NotStarted;
    int exitCode = -1;
};
// Starts a program (a path, or a name looked for on the PATH) with an argument vector, its
// bytes passed as they are (a file name that is not UTF-8 stays itself), with no input and
// none of this program's open files, and waits for it at most maxWaitMs in a local event loop,
// so the windows keep repainting. A program still running then is left on its own: it is not
// ended with this program, and is reaped when it ends.
HandOverResult RunProcessForAWhile(const std::string& program, const std::vector<std::string>& args,
                                   int maxWaitMs);

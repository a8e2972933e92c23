#pragma once
// Shell services: the user's browser, the help file and other programs. Programs are always
// started with an argument vector, never through a shell.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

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

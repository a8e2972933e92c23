/*
 * Resolves the mail command once and answers path, availability and name from that one cached
 * lookup. Whichever question comes first triggers the search, and a later change of the setting or
 * the PATH goes unnoticed until the cache is reset.
 */
#include "MailClient.h"

#include "Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char* kDesktopMailCommand = "xdg-email";

struct Lookup {
    bool done = false;
    std::string path;
    QString name;
};

Lookup& State() {
    static Lookup lookup;
    return lookup;
}

const Lookup& Looked() {
    Lookup& l = State();
    if (l.done)
        return l;
    // Set whatever the outcome, so a failed search is remembered too and not repeated.
    l.done = true;
    const std::string named = settings::GetMailCommand();
    l.name = QString::fromStdString(named.empty() ? kDesktopMailCommand : named);
    QString found;
    // A name with a slash is taken as a file path and never searched for on the PATH.
    if (l.name.contains(QLatin1Char('/'))) {
        const QFileInfo info(l.name);
        if (info.isFile() && info.isExecutable())
            found = info.absoluteFilePath();
    } else {
        found = QStandardPaths::findExecutable(l.name);
    }
    l.path = QFile::encodeName(found).toStdString();
    return l;
}

} // namespace

const std::string& MailCommandPath() {
    return Looked().path;
}

bool IsMailCommandAvailable() {
    return !MailCommandPath().empty();
}

QString MailCommandName() {
    return Looked().name;
}

void ForgetMailCommandForTesting() {
    State() = Lookup();
}

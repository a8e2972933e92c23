#pragma once
// File choosers taking filters in the "name|pattern;pattern|name|pattern||" form. Patterns
// match without regard to case, so a camera's IMG_0001.JPG shows under "*.jpg". The dialogs
// are Qt's own (not the desktop's), so tests can answer them.

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct FileFilter {
    QString name;         // shown in the chooser's type list
    QStringList patterns; // "*.jpg", "*.jpeg", ...
};

// "Pictures (*.jpg)|*.jpg;*.jpeg|All Files (*.*)|*.*||" -> two filters.
std::vector<FileFilter> ParseFilterString(const QString& filter);
// True when the file name (no folder) matches one of the patterns, ignoring case.
// "*.*" and "*" match every name, also one without an extension.
bool MatchesFilter(const QString& fileName, const QStringList& patterns);
// The patterns as the chooser gets them: each letter as "[jJ]", so the match ignores case
// even where the file system's listing is case-sensitive.
QStringList CaseInsensitivePatterns(const QStringList& patterns);
// The chooser's name filter for one filter, e.g. "Pictures (*.jpg) (*.[jJ][pP][gG])".
QString ChooserNameFilter(const FileFilter& filter);

struct FileChoice {
    bool ok = false;
    QStringList paths;   // one path unless several were chosen
    int filterIndex = 1; // 1-based index of the filter chosen last
    QString path() const { return paths.isEmpty() ? QString() : paths.first(); }
};

// initialPath: a folder, or a file whose folder opens with its name filled in.
// Where a chooser opens that is given no folder: the folder last chosen from in this run, else
// the user's Pictures folder, else the home folder.
QString DefaultChooserFolder();

FileChoice ChooseOpenFile(QWidget* parent, const QString& caption, const QString& initialPath,
                          const QString& filter, int filterIndex = 1, bool multiSelect = false);
// The default extension is added to a name typed without one; an existing file asks before
// it is replaced; the folder must exist.
FileChoice ChooseSaveFile(QWidget* parent, const QString& caption, const QString& initialPath,
                          const QString& filter, const QString& defaultExtension,
                          int filterIndex = 1);

// An open chooser for a program: it lists folders and the files that may be run, whatever
// their names (programs here carry no ".exe"). typeName names them in the type list. Starts in
// startFolder when it is a folder.
FileChoice ChooseProgramFile(QWidget* parent, const QString& caption, const QString& typeName,
                             const QString& startFolder);

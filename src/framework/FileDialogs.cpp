/*
 * Builds Qt file choosers from filter strings and turns the user's answer into a FileChoice. The
 * open and save functions parse the filter and set up their own dialog subclass; Prepare then
 * fills in filters and start folder, and Finish runs the dialog and reads the result. Finish keeps
 * the folder of an accepted choice in one shared string, which DefaultChooserFolder offers to the
 * next chooser. The program chooser reads that folder but does not update it.
 */
#include "FileDialogs.h"

#include "MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace {
QString& LastChooserFolder() {
    static QString folder;
    return folder;
}


// Save chooser that refuses a name in a folder that does not exist.
class SaveChooser : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Returning without calling the base class leaves the dialog open with the typed name still
    // there, so the user can correct it.
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo info(files.first());
            if (!info.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nThe folder does not exist.\n"
                                                    "Please verify the correct path was given.")
                                         .arg(QDir::toNativeSeparators(files.first())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

// The names in the chooser's name field: each quoted name, and each word outside quotes; a
// text without quotes is one name, spaces and all.
QStringList TypedNames(const QString& typed) {
    const QString text = typed.trimmed();
    if (!text.contains(QLatin1Char('"')))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    // Splitting at the quotes puts quoted text at the odd positions: "a b.jpg" c.jpg gives an
    // empty part, then a b.jpg, then c.jpg after a space. A quote left open takes the rest as one
    // name.
    const QStringList parts = text.split(QLatin1Char('"'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i % 2 == 1) {
            if (!parts[i].isEmpty())
                names << parts[i];
        } else {
            names << parts[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return names;
}

// Open chooser that takes the names typed into its name field, whatever its filter shows;
// Qt's own would take only the files its listing shows and has selected.
class OpenChooser : public QFileDialog {
public:
    OpenChooser(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {}

    const QStringList& Chosen() const { return chosen_; }

    // Nothing is kept until every name has been checked: the first one that is missing or is a
    // folder ends the check, with the dialog still open and chosen_ as it was.
    void accept() override {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QStringList names = TypedNames(edit ? edit->text() : QString());
        if (names.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        QStringList paths;
        for (const QString& name : names) {
            const QFileInfo info = Resolve(name);
            if (!info.exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nFile not found.\nPlease verify the "
                                                    "correct file name was given.")
                                         .arg(name));
                return;
            }
            if (info.isDir()) {
                if (names.size() == 1) {
                    // A folder typed alone: the chooser goes into it.
                    setDirectory(info.absoluteFilePath());
                    // Left in place, the name would be looked up again inside the folder just
                    // entered: sub would become sub/sub on the next accept.
                    edit->clear();
                    return;
                }
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nThis is a folder, not a file.")
                                         .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
                return;
            }
            paths << info.absoluteFilePath();
        }
        // Done before the count below, so one file typed twice still passes as a single choice.
        paths.removeDuplicates();
        if (fileMode() != ExistingFiles && paths.size() > 1) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Please choose one file only."));
            return;
        }
        chosen_ = paths;
        QDialog::accept();
    }

private:
    // A name in the chooser's folder, or a path.
    QFileInfo Resolve(const QString& name) const {
        QString path = name;
        // Only the tilde is dropped: ~/a.jpg becomes the home path plus /a.jpg, while ~name stays
        // a plain file name. absoluteFilePath then joins a relative path to the chooser's folder
        // and leaves an absolute one alone.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        return QFileInfo(directory().absoluteFilePath(path));
    }

    QStringList chosen_;
};

void Prepare(QFileDialog& dialog, const QString& initialPath, const QString& filter,
             int filterIndex, const std::vector<FileFilter>& filters) {
    // OpenChooser::accept and Finish look up the name field and the type list by their object
    // names, which belong to Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The names already describe their patterns; the bracket forms would only confuse.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    QStringList names;
    for (const FileFilter& f : filters)
        names << ChooserNameFilter(f);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        // filterIndex counts from 1; anything outside the list falls back to the first filter, so
        // with three filters both 0 and 4 select position 0.
        const int index = (filterIndex >= 1 && filterIndex <= names.size()) ? filterIndex : 1;
        dialog.selectNameFilter(names.at(index - 1));
    }
    Q_UNUSED(filter);
    // A bare name (an untitled album's) or nothing: start where the user last was.
    if (initialPath.isEmpty() || !initialPath.contains(QLatin1Char('/'))) {
        dialog.setDirectory(DefaultChooserFolder());
        if (!initialPath.isEmpty())
            dialog.selectFile(initialPath);
        return;
    }
    const QFileInfo info(initialPath);
    if (info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
    } else {
        // A file whose folder has gone still has its name offered, but in the default folder.
        dialog.setDirectory(info.absoluteDir().exists() ? info.absolutePath()
                                                        : DefaultChooserFolder());
        dialog.selectFile(info.fileName());
    }
}


// Runs the dialog modally. A cancelled one gives the default FileChoice (not ok, no paths,
// filterIndex 1) and leaves the remembered folder untouched.
FileChoice Finish(QFileDialog& dialog, const std::vector<FileFilter>& filters) {
    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    // Null for the save chooser, which then uses selectedFiles(). So does an open chooser that was
    // accepted with an empty name field, as its Chosen() is empty.
    const auto* open = dynamic_cast<const OpenChooser*>(&dialog);
    choice.paths = open && !open->Chosen().isEmpty() ? open->Chosen() : dialog.selectedFiles();
    choice.ok = !choice.paths.isEmpty();
    if (choice.ok)
        LastChooserFolder() = QFileInfo(choice.paths.first()).absolutePath();
    // The type list shows the names without their patterns, so take its position.
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types && types->currentIndex() >= 0) {
        // Rows follow the order given to setNameFilters, and FileChoice counts from 1, so row 1
        // becomes filterIndex 2.
        choice.filterIndex = types->currentIndex() + 1;
    } else {
        const QString chosen = dialog.selectedNameFilter();
        for (std::size_t i = 0; i < filters.size(); ++i) {
            if (ChooserNameFilter(filters[i]) == chosen)
                choice.filterIndex = static_cast<int>(i) + 1;
        }
    }
    return choice;
}

// The program chooser's listing: folders, and files that may be run.
class ExecutablesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Folders pass first, so the user can walk down to a program; isFile keeps out pipes and
    // sockets even with an execute bit. With a source that is no file system model, nothing is
    // hidden.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

} // namespace

std::vector<FileFilter> ParseFilterString(const QString& filter) {
    std::vector<FileFilter> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes the parts in pairs. "A|*.a||" splits into A, *.a and two empty parts, so the second
    // pair ends the loop with one filter. A last name without a pattern part has no partner and is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break; // "||" ends the list
        FileFilter f;
        f.name = parts[i];
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.patterns << p.trimmed();
        out.push_back(f);
    }
    return out;
}

bool MatchesFilter(const QString& fileName, const QStringList& patterns) {
    for (const QString& p : patterns) {
        if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            return true;
        // The expression is anchored at both ends, so *.jpg takes a.JPG but not a.jpg.bak. A
        // pattern that gives no valid expression is passed over, and an empty list matches
        // nothing.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.isValid() && re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QStringList CaseInsensitivePatterns(const QStringList& patterns) {
    QStringList out;
    for (const QString& p : patterns) {
        // Read as a plain wildcard, *.* would need a dot in the name and miss README.
        if (p == QLatin1String("*.*")) {
            out << QStringLiteral("*");
            continue;
        }
        QString q;
        // True between [ and ], where letters are copied as they stand, since a set inside a set
        // would change the pattern's meaning: *.jp[eg] becomes *.[jJ][pP][eg].
        bool inSet = false;
        for (const QChar c : p) {
            if (c == QLatin1Char('['))
                inSet = true;
            else if (c == QLatin1Char(']'))
                inSet = false;
            if (!inSet && c.isLetter() && c.toLower() != c.toUpper())
                q += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                q += c;
        }
        out << q;
    }
    return out;
}

// Qt reads the patterns from the last parentheses, so the name may hold parentheses of its own.
// Prepare and Finish both build the text here, which lets Finish find a filter by comparing.
QString ChooserNameFilter(const FileFilter& filter) {
    return filter.name + QStringLiteral(" (") +
           CaseInsensitivePatterns(filter.patterns).join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileChoice ChooseOpenFile(QWidget* parent, const QString& caption, const QString& initialPath,
                          const QString& filter, int filterIndex, bool multiSelect) {
    const std::vector<FileFilter> filters = ParseFilterString(filter);
    OpenChooser dialog(parent ? parent : AfxGetModalOwner(),
                       caption.isEmpty() ? QStringLiteral("Open") : caption);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    Prepare(dialog, initialPath, filter, filterIndex, filters);
    return Finish(dialog, filters);
}

FileChoice ChooseSaveFile(QWidget* parent, const QString& caption, const QString& initialPath,
                          const QString& filter, const QString& defaultExtension, int filterIndex) {
    const std::vector<FileFilter> filters = ParseFilterString(filter);
    SaveChooser dialog(parent ? parent : AfxGetModalOwner(),
                       caption.isEmpty() ? QStringLiteral("Save As") : caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString ext = defaultExtension;
    // Both .jpg and jpg are accepted as defaultExtension; an empty one adds nothing.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    Prepare(dialog, initialPath, filter, filterIndex, filters);
    return Finish(dialog, filters);
}

QString DefaultChooserFolder() {
    // Tested at each call, since the folder may have been removed after it was chosen from.
    if (!LastChooserFolder().isEmpty() && QFileInfo(LastChooserFolder()).isDir())
        return LastChooserFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

FileChoice ChooseProgramFile(QWidget* parent, const QString& caption, const QString& typeName,
                             const QString& startFolder) {
    QFileDialog dialog(parent ? parent : AfxGetModalOwner(),
                       caption.isEmpty() ? QStringLiteral("Open") : caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Executable files and the folders to reach them; a name pattern would hide programs.
    dialog.setProxyModel(new ExecutablesOnly(&dialog));
    // The * pattern lets every name through and leaves the choice to ExecutablesOnly.
    dialog.setNameFilter(typeName.isEmpty() ? QStringLiteral("Programs (*)")
                                            : typeName + QStringLiteral(" (*)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // An empty or missing startFolder is not a folder, so the default is used.
    dialog.setDirectory(QFileInfo(startFolder).isDir() ? startFolder : DefaultChooserFolder());
    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    choice.paths = dialog.selectedFiles();
    choice.ok = !choice.paths.isEmpty();
    return choice;
}

/*
 * Turns picture files, chosen in a file dialog or dropped as a URI list, into outline items. Both
 * ways hand host paths to CreatePictureItems, which turns them into sorted locations, asks for the
 * options and builds one list of titles from those locations for the outline edits. The URI list
 * is reduced to acceptable host paths first, by a separate static step that needs no pane or
 * document. The filter, indent and title choices are stored and preset the next import.
 */
#include "PictureImport.h"

#include "AlbumoraTreeView.h"
#include "FileDialogs.h"
#include "Ids.h"
#include "ImportPicturesDialog.h"
#include "PictureItems.h"
#include "ProfileStore.h"
#include "ResourceStrings.h"
#include "Settings.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSysInfo>
#include <algorithm>
#include <string>

namespace {

constexpr char kUriList[] = "text/uri-list";

// The host path of one line of a URI list: a file address on this machine, its escapes
// decoded byte for byte; empty for anything else.
std::string LocalPathOf(QByteArray line) {
    // The list is split at line feeds only, so a line ending in CR LF still carries its CR here;
    // trimming removes it. Lines starting with '#' are comments in a URI list.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#'))
        return {};
    if (line.size() < 5 || qstrnicmp(line.constData(), "file:", 5) != 0)
        return {};
    QByteArray rest = line.mid(5);
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0)
            return {};
        const QByteArray host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0 &&
            host.compare(QSysInfo::machineHostName().toUtf8(), Qt::CaseInsensitive) != 0)
            return {}; // another machine's file
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return {};
    // A query or fragment is not part of the path (a '#' or '?' in a name comes escaped).
    qsizetype end = rest.size();
    // Keeps the earlier of the two stops. The cut must come before the decoding: "/a%23b.jpg?x" is
    // cut to "/a%23b.jpg" and then decoded to "/a#b.jpg", while decoding first would end the path
    // at "/a".
    for (const char stop : {'?', '#'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QByteArray path = QByteArray::fromPercentEncoding(rest.left(end));
    if (path.contains('\0'))
        return {}; // no file has such a name
    return path.toStdString();
}

} // namespace

CPictureImport::CPictureImport(CAlbumoraTreeView& pane, OutlineEdits& edits)
    : pane_(pane), edits_(edits) {
    OnCommand(ids::ID_OUTLINE_IMPORT, [this] { OnImportPictures(); });
}

void CPictureImport::OnImportPictures() {
    const int stored = ::GetProfileInt(settings::kSettingsSection, settings::kFilterIndex,
                                       settings::kDefaultFilterIndex);
    const FileChoice choice =
        ChooseOpenFile(nullptr, LoadResString(ids::IDS_IMPORT_PICTURES), QString(),
                       PictureFileFilter(), PictureFilterEntry(stored), true);
    if (!choice.ok)
        return; // cancelled: nothing is kept
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(choice.paths.size()));
    for (const QString& path : choice.paths)
        paths.push_back(QFile::encodeName(path).toStdString());
    CreatePictureItems(paths, false);
    ::WriteProfileInt(settings::kSettingsSection, settings::kFilterIndex, choice.filterIndex);
}

InsertEdit CPictureImport::CreatePictureItems(const std::vector<std::string>& hostPaths,
                                              bool dropped) {
    // Returned on each early exit, when no location is left or the dialog is cancelled; the
    // outline edits have not been called by then.
    InsertEdit nothing(OutlineEditKind::Insert);
    std::vector<std::string> locations;
    {
        // The inner block limits the wait cursor to the path work, so that it is gone before the
        // options dialog opens.
        WaitCursor wait;
        locations = PictureLocations(hostPaths);
        SortPicturePaths(locations);
    }
    if (locations.empty()) {
        if (!hostPaths.empty())
            QApplication::beep(); // no drive holds any of the files
        return nothing;
    }
    OutlineTree& tree = edits_.Tree();
    // Taken before the dialog runs and checked again after it, because the place handed to the
    // edits must still be an item of the tree.
    const HTREEITEM selected = tree.GetSelectedItem();
    const bool allowIndent = CanIndentPictures(tree);
    CImportPicturesDialog dialog(allowIndent);
    // Any stored value other than 0 ticks the box, so the dialog starts with exactly 0 or 1.
    dialog.indent = ::GetProfileInt(settings::kSettingsSection, settings::kIndent,
                                    settings::kDefaultIndent) != 0
                        ? 1
                        : 0;
    dialog.fileNameTitles = settings::GetUseFileNamesAsTitles() != 0 ? 1 : 0;
    if (dialog.DoModal() != ids::IDOK)
        return nothing;
    // A disabled box still decides, but only a choice the user could make is kept.
    if (allowIndent)
        ::WriteProfileInt(settings::kSettingsSection, settings::kIndent, dialog.indent);
    settings::SetUseFileNamesAsTitles(dialog.fileNameTitles);
    const HTREEITEM place = tree.IsValid(selected) ? selected : TVI_NONE;
    WaitCursor wait;
    // Built from the sorted locations, not from hostPaths, whose order and number can differ; the
    // titles then belong to the locations passed with them.
    const std::vector<std::string> titles = PictureTitles(locations, dialog.fileNameTitles != 0);
    return dropped ? edits_.DropPictures(place, dialog.indent != 0, locations, titles)
                   : edits_.ImportPictures(place, dialog.indent != 0, locations, titles);
}

void CPictureImport::DropFiles(const std::vector<std::string>& hostPaths) {
    if (QWidget* window = pane_.window()) {
        window->raise();
        window->activateWindow();
    }
    if (!hostPaths.empty())
        CreatePictureItems(hostPaths, true);
}

bool CPictureImport::HasDroppedFiles(const QMimeData& data) {
    return data.hasFormat(QString::fromLatin1(kUriList));
}

std::vector<std::string> CPictureImport::DroppedPicturePaths(const QMimeData& data) {
    std::vector<std::string> paths;
    // Without a URI list the data is empty; the split then gives one empty line, which is skipped,
    // and the result is an empty list.
    const QByteArray list = data.data(QString::fromLatin1(kUriList));
    for (const QByteArray& line : list.split('\n')) {
        std::string path = LocalPathOf(line);
        if (path.empty() || !IsAcceptedDropPath(path))
            continue;
        // A folder can carry a picture's extension, such as "trip.jpg", and pass the name test
        // above. The disk is asked only about paths that passed it.
        if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isDir())
            continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

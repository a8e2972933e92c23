/*
 * Carries out the commands on the selected item's picture file: choosing an editor, then editing,
 * copying, deleting or renaming. The stored location is turned into a host path before a file is
 * touched, while messages show a readable form of it. Copying and editing leave the album as it
 * is. Deleting and renaming hand the edits object a record of where the file was and where it is
 * now, and then have the pane show the selected item again.
 */
#include "PictureFileCommands.h"

#include "AlbumoraTreeView.h"
#include "BrowseForFolder.h"
#include "Drives.h"
#include "FileDialogs.h"
#include "Ids.h"
#include "LocationEdit.h"
#include "MessageBox.h"
#include "PageBuilder.h"
#include "PictureFileOps.h"
#include "RenameFileDialog.h"
#include "ResourceStrings.h"
#include "Settings.h"
#include "Shell.h"
#include "Text.h"
#include "Trash.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace {

QString HostText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string HostBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The picture file as the messages name it: its host path, or the resolved location where no
// drive holds it.
QString ShownPicturePath(const std::string& location) {
    return DecodeText(LocationToShown(ResolvePicturePath(location)));
}

// "/a/b.png" gives "/a", and "/b.png" gives "/", where the plain cut would leave nothing; a name
// without a slash gives an empty string.
std::string HostFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

CPictureFileCommands::CPictureFileCommands(CAlbumoraTreeView& pane, LocationEdits& edits)
    : pane_(pane), edits_(edits) {
    // The same test opens each handler that needs a picture, so a call that does not go by the
    // enabled state does nothing.
    auto local = [this](CmdUI& ui) { ui.Enable(picturefiles::HasLocalPicture(pane_.Tree())); };
    OnCommand(ids::ID_FILE_SPECIFYEDITOR, [this] { OnSpecifyEditingProgram(); });
    OnCommand(
        ids::ID_FILE_EDITPICTURE, [this] { OnEditPictureFile(); },
        [this](CmdUI& ui) {
            ui.Enable(picturefiles::HasLocalPicture(pane_.Tree()) &&
                      !settings::GetPictureEditingProgram().empty());
        });
    OnCommand(
        ids::ID_FILE_COPYPICTURE, [this] { OnCopyPictureFile(); }, local);
    OnCommand(
        ids::ID_FILE_DELETEPICTURE, [this] { OnDeletePictureFile(); }, local);
    OnCommand(
        ids::ID_FILE_RENAMEPICTURE, [this] { OnRenamePictureFile(); }, local);
}

QString CPictureFileCommands::ProgramTypeName() {
    const std::vector<FileFilter> filters =
        ParseFilterString(LoadResString(ids::IDS_PROGRAM_FILTER));
    QString name = filters.empty() ? QString() : filters.front().name;
    // Cuts one bracketed group at the very end: "A (b) (c)" becomes "A (b)", and a name without
    // brackets stays as it is.
    name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
    return name;
}

QString CPictureFileCommands::ProgramFolder() {
    return QFileInfo(QStringLiteral("/usr/bin")).isDir() ? QStringLiteral("/usr/bin") : QString();
}

void CPictureFileCommands::OnSpecifyEditingProgram() {
    const FileChoice choice =
        ChooseProgramFile(&pane_, LoadResString(ids::IDS_SPECIFY_EDITING_PROGRAM),
                          ProgramTypeName(), ProgramFolder());
    if (choice.ok && !choice.path().isEmpty())
        settings::SetPictureEditingProgram(HostBytes(choice.path()));
}

void CPictureFileCommands::OnEditPictureFile() {
    const std::string program = settings::GetPictureEditingProgram();
    OutlineTree& tree = pane_.Tree();
    if (!picturefiles::HasLocalPicture(tree) || program.empty())
        return;
    const std::string& location = tree.GetItemData(tree.GetSelectedItem())->location;
    // A resolved path without a backslash is left alone, with no message, before any host path is
    // sought.
    if (ResolvePicturePath(location).find('\\') == std::string::npos)
        return;
    const std::string picture = PictureHostPath(location);
    if (picture.empty())
        return;
    // The program and the picture as two arguments, whatever their length or their blanks;
    // the editor starts in the picture's folder. Whether it started is not reported.
    StartProcess(HostText(program), {HostText(picture)}, HostText(HostFolderOf(picture)));
}

void CPictureFileCommands::OnCopyPictureFile() {
    OutlineTree& tree = pane_.Tree();
    if (!picturefiles::HasLocalPicture(tree))
        return;
    const HTREEITEM item = tree.GetSelectedItem();
    const QString folder = BrowseForFolder(LoadResString(ids::IDS_COPY_PICTURE_TO), &pane_);
    if (folder.isEmpty())
        return;
    // The folder dialog runs its own event loop, so the item may have gone by now; the handle is
    // checked again and the record fetched here, not before the dialog.
    const CItemData* record = tree.IsValid(item) ? tree.GetItemData(item) : nullptr;
    if (!record || record->location.view().find('\\') == std::string::npos) {
        AfxMessageBox(ids::IDS_CANNOT_COPY_PICTURE, MsgIcon::Warning);
        return;
    }
    const std::string& location = record->location;
    const std::string source = PictureHostPath(location);
    const std::string dest = picturefiles::CopyDestination(HostBytes(folder), location);
    // An empty source or destination counts as a failed copy, so CopyPictureFile runs only with
    // both paths known, and one warning covers every outcome but Copied.
    const picturefiles::CopyOutcome outcome = (source.empty() || dest.empty())
                                                  ? picturefiles::CopyOutcome::Failed
                                                  : picturefiles::CopyPictureFile(source, dest);
    if (outcome != picturefiles::CopyOutcome::Copied)
        AfxMessageBox(
            picturefiles::FormatMessage(ids::IDS_CANNOT_COPY_PICTURE_TO,
                                        {ShownPicturePath(location), folder}),
            MsgIcon::Warning);
}

void CPictureFileCommands::OnDeletePictureFile() {
    OutlineTree& tree = pane_.Tree();
    if (!picturefiles::HasLocalPicture(tree))
        return;
    const HTREEITEM item = tree.GetSelectedItem();
    const std::string location = tree.GetItemData(item)->location;
    const QString shown = ShownPicturePath(location);
    // Only Yes goes on; No and Cancel both leave the file and the album alone.
    if (AfxMessageBox(picturefiles::FormatMessage(ids::IDS_DELETE_PICTURE_QUESTION, {shown}),
                      MsgIcon::Question, MsgButtons::YesNoCancel) != IDYES)
        return;
    const std::string host = PictureHostPath(location);
    // Tells the edit where the file went. With the trash, to and trashInfo are filled; after an
    // unlink they stay empty, as there is no file left to bring back.
    PictureFileMove move;
    move.from = host;
    bool gone = false;
    if (!host.empty()) {
        TrashedFile trashed;
        switch (MoveToTrash(host, &trashed)) {
        case TrashOutcome::Trashed:
            move.to = trashed.file;
            move.trashInfo = trashed.info;
            gone = true;
            break;
        case TrashOutcome::NoTrash:
            // No trash can be made for the file's volume: deleted for good.
            gone = ::unlink(host.c_str()) == 0;
            break;
        // The file stays and gets no unlink: deleting for good is kept for a volume without a
        // trash.
        case TrashOutcome::Failed:
            break;
        }
    }
    if (!gone) {
        AfxMessageBox(picturefiles::FormatMessage(ids::IDS_CANNOT_DELETE_PICTURE, {shown}),
                      MsgIcon::Warning);
        return;
    }
    // Comes after the file is gone, so a failed deletion leaves the album untouched. The item is
    // shown again afterwards because its picture has changed.
    edits_.PictureFileDeleted(item, std::move(move));
    pane_.ShowSelectedItem();
}

void CPictureFileCommands::OnRenamePictureFile() {
    OutlineTree& tree = pane_.Tree();
    if (!picturefiles::HasLocalPicture(tree))
        return;
    const HTREEITEM item = tree.GetSelectedItem();
    const std::string location = tree.GetItemData(item)->location;
    const std::string host = PictureHostPath(location);
    CRenameFileDialog dialog(ResolvePicturePath(location), host, &pane_);
    if (dialog.DoModal() != ids::IDOK)
        return;
    // Passes the old host path, the new host path and an empty third value, since no trash is
    // involved in a rename.
    edits_.PictureFileRenamed(item, dialog.ResultPath(), {host, dialog.ResultHostPath(), {}});
    pane_.ShowSelectedItem();
}

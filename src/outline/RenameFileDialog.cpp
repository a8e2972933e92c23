/*
 * Asks for a picture file's new name and renames the file while the dialog is still open. The
 * constructor splits the drive-form path into folder and old name; OK joins the folder to the new
 * name, maps the result to a host path and moves the file there. A refusal shows a message and
 * returns to the name field, so the results are set only after a successful rename.
 */
#include "RenameFileDialog.h"

#include "Drives.h"
#include "Ids.h"
#include "MessageBox.h"
#include "PictureFileOps.h"
#include "ResourceStrings.h"
#include "Shell.h"
#include "Text.h"

#include <cerrno>
#include <utility>

CRenameFileDialog::CRenameFileDialog(std::string fullPath, std::string hostPath, QWidget* parent)
    : Dialog(ids::IDD_RENAME_FILE, parent), fullPath_(std::move(fullPath)),
      hostPath_(std::move(hostPath)) {
    // "C:\Pics\a.jpg" gives the folder "C:\Pics\" and the name "a.jpg". The old name stays in its
    // stored bytes and is decoded wherever it is shown or compared.
    picturefiles::PathParts parts = picturefiles::SplitAtLastBackslash(fullPath_);
    folder_ = std::move(parts.folder);
    oldName_ = std::move(parts.name);
    newName_ = DecodeText(oldName_);
}

bool CRenameFileDialog::OnInitDialog() {
    SetControlText(ids::IDC_RENAME_OLD_NAME, DecodeText(oldName_));
    SetControlText(ids::IDC_RENAME_NEW_NAME, newName_);
    return true; // the focus starts on the new name, the first field that takes it
}

void CRenameFileDialog::Refuse(const QString& message) {
    AfxMessageBox(message, MsgIcon::Warning);
    GotoControl(ids::IDC_RENAME_NEW_NAME);
}

void CRenameFileDialog::OnOK() {
    // Trimmed before the check, so a name of spaces alone counts as blank and added outer spaces
    // alone do not make a new name.
    newName_ = ControlText(ids::IDC_RENAME_NEW_NAME).trimmed();
    switch (picturefiles::CheckNewName(newName_, DecodeText(oldName_))) {
    case picturefiles::NameCheck::Blank:
        Refuse(LoadResString(ids::IDS_FILENAME_BLANK));
        return;
    case picturefiles::NameCheck::Unchanged:
        Refuse(LoadResString(ids::IDS_FILENAME_UNCHANGED));
        return;
    case picturefiles::NameCheck::Acceptable:
        break;
    }
    const std::string location = picturefiles::RenamedLocation(folder_, newName_);
    const std::string target = LocationToHostPath(location);
    // An empty path on either side means there is no host file to work on, so the rename is not
    // tried and the failure message below is shown.
    const int error = (target.empty() || hostPath_.empty())
                          ? ENOENT
                          : picturefiles::RenameNoReplace(hostPath_, target);
    if (error != 0) {
        Refuse(picturefiles::FormatMessage(ids::IDS_CANNOT_RENAME_PICTURE,
                                           {DecodeText(oldName_),
                                            DecodeText(LocationToShown(location))}));
        return;
    }
    // Set before the dialog ends, so a caller that sees IDOK can read both paths.
    resultPath_ = location;
    resultHostPath_ = target;
    EndDialog(ids::IDOK);
}

void CRenameFileDialog::OnHelp() {
    OpenHelp(ids::HelpContextOfDialog(ids::IDD_RENAME_FILE));
}

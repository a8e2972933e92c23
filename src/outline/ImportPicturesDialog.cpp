/*
 * Carries two yes-or-no choices between int members and check boxes, in on opening and out on OK.
 */
#include "ImportPicturesDialog.h"

#include "Ids.h"
#include "Shell.h"

CImportPicturesDialog::CImportPicturesDialog(bool allowIndent, QWidget* parent)
    : Dialog(ids::IDD_IMPORT_PICTURES, parent), allowIndent_(allowIndent) {}

bool CImportPicturesDialog::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        // Any nonzero value ticks its box, but what comes back is 0 or 1: an indent of 5 returns
        // as 1.
        indent = IsChecked(ids::IDC_IMPORT_INDENT) ? 1 : 0;
        fileNameTitles = IsChecked(ids::IDC_IMPORT_FILE_NAMES) ? 1 : 0;
    } else {
        SetChecked(ids::IDC_IMPORT_FILE_NAMES, fileNameTitles != 0);
        SetChecked(ids::IDC_IMPORT_INDENT, indent != 0);
        EnableControl(ids::IDC_IMPORT_INDENT, allowIndent_);
    }
    return true;
}

void CImportPicturesDialog::OnHelp() {
    OpenHelp(ids::HelpContextOfDialog(ids::IDD_IMPORT_PICTURES));
}

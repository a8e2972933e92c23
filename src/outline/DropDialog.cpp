/*
 * Moves one flag between its caller and a pair of radio buttons, and opens the dialog's help page.
 */
#include "DropDialog.h"

#include "Ids.h"
#include "Shell.h"

CDropDialog::CDropDialog(QWidget* parent) : Dialog(ids::IDD_DROP, parent) {}

bool CDropDialog::DoDataExchange(bool saveAndValidate) {
    // One button answers for both, since the two exclude each other.
    if (saveAndValidate)
        below = IsChecked(ids::IDC_DROP_BELOW);
    else
        CheckRadioButton(ids::IDC_DROP_ABOVE, ids::IDC_DROP_BELOW,
                         below ? ids::IDC_DROP_BELOW : ids::IDC_DROP_ABOVE);
    return true;
}

void CDropDialog::OnHelp() {
    OpenHelp(ids::HelpContextOfDialog(ids::IDD_DROP));
}

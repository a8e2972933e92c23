/*
 * Carries the above-or-below choice between the public flag and the two radio buttons.
 */
#include "PasteDialog.h"

#include "Ids.h"
#include "Shell.h"

CPasteDialog::CPasteDialog(QWidget* parent) : Dialog(ids::IDD_PASTE, parent) {}

bool CPasteDialog::DoDataExchange(bool saveAndValidate) {
    // Above needs no test of its own: whenever the below button is unchecked, the flag becomes
    // false.
    if (saveAndValidate)
        below = IsChecked(ids::IDC_PASTE_BELOW);
    else
        CheckRadioButton(ids::IDC_PASTE_ABOVE, ids::IDC_PASTE_BELOW,
                         below ? ids::IDC_PASTE_BELOW : ids::IDC_PASTE_ABOVE);
    return true;
}

void CPasteDialog::OnHelp() {
    OpenHelp(ids::HelpContextOfDialog(ids::IDD_PASTE));
}

/*
 * Offers the selected branch's pictures for e-mail: CanEmail enables the command, and running it
 * collects the pictures and hands them to EmailPictures with the pending list.
 */
#include "EmailCommands.h"

#include "EmailSender.h"
#include "Ids.h"
#include "MailClient.h"
#include "PictureCollections.h"

CEmailCommands::CEmailCommands(OutlineTree& tree, TrackedItemList& pending)
    : tree_(tree), pending_(pending) {
    OnCommand(
        ids::ID_FILE_EMAIL, [this] { OnFileEmail(); },
        [this](CmdUI& ui) { ui.Enable(CanEmail()); });
}

bool CEmailCommands::CanEmail() const {
    // Tested first, so the branch is not searched when no mail command exists.
    if (!IsMailCommandAvailable())
        return false;
    const HTREEITEM selected = tree_.GetSelectedItem();
    return selected != TVI_NONE && HasBranchPictures(tree_, selected);
}

void CEmailCommands::OnFileEmail() {
    ItemList pictures;
    CollectBranchPictures(tree_, pictures, tree_.GetSelectedItem());
    EmailPictures(tree_, pending_, pictures);
}

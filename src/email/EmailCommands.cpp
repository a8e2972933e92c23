/*
 * Offers the e-mail command for the selected branch: the command is enabled by asking for a mail
 * command and pictures, and running it passes the branch's pictures to the shared dialog run.
 */
#include "EmailCommands.h"

#include "EmailSender.h"
#include "Ids.h"
#include "MailClient.h"
#include "PictureCollections.h"

// own_ is declared before availability_, so it is already made when own_.get() is read here.
CEmailCommands::CEmailCommands(OutlineTree& tree, TrackedItemList& pending,
                               PictureAvailability* shared)
    : tree_(tree), pending_(pending),
      own_(shared ? nullptr : std::make_unique<PictureAvailability>(tree)),
      availability_(shared ? shared : own_.get()) {
    OnCommand(
        ids::ID_FILE_EMAIL, [this] { OnFileEmail(); },
        [this](CmdUI& ui) { ui.Enable(CanEmail()); });
}

bool CEmailCommands::CanEmail() const {
    if (!IsMailCommandAvailable())
        return false;
    return availability_->SelectionHasPictures();
}

void CEmailCommands::OnFileEmail() {
    ItemList pictures;
    CollectBranchPictures(tree_, pictures, tree_.GetSelectedItem());
    EmailPictures(tree_, pending_, pictures);
}

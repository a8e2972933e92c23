/*
 * Runs the slide show for the selected item: the command is enabled from the kept availability
 * answer, while running it collects the pictures anew and shows them in a modal dialog.
 */
#include "SlideShowCommands.h"

#include "Ids.h"
#include "MessageBox.h"
#include "PictureCollections.h"
#include "SlideShowDialog.h"

CSlideShowCommands::CSlideShowCommands(OutlineTree& tree)
    : tree_(tree), availability_(std::make_unique<PictureAvailability>(tree)) {
    OnCommand(
        ids::ID_VIEW_SLIDESHOW, [this] { OnViewSlideShow(); },
        [this](CmdUI& ui) { ui.Enable(CanShow()); });
}

bool CSlideShowCommands::CanShow() const {
    return availability_->SlideShowHasPictures();
}

void CSlideShowCommands::OnViewSlideShow() {
    const SlideShowScope scope = SlideShowScopeFor(tree_, tree_.GetSelectedItem());
    ItemList pictures;
    CollectPictureItems(tree_, pictures, scope.root, true);
    // The list is collected afresh here, so it is checked whatever the kept answer said.
    if (pictures.empty()) {
        AfxMessageBox(ids::IDS_NO_PICTURES_TO_DISPLAY, MsgIcon::Warning);
        return;
    }
    CSlideShowDialog dialog(tree_, pictures, scope.start);
    dialog.DoModal();
}

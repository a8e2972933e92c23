#pragma once
// The E-Mail Picture(s) command on the outline: the selected item's picture, or its branch's
// pictures, join the pending e-mail list in the e-mail dialog. The frame puts this target on
// the route after the panes.

#include "CommandTarget.h"
#include "ItemList.h"
#include "OutlineTree.h"
#include "PictureAvailability.h"

#include <memory>

class CEmailCommands : public CommandTarget {
public:
    // The answers on pictures are shared with the Slide Show command when given, else kept here.
    CEmailCommands(OutlineTree& tree, TrackedItemList& pending,
                   PictureAvailability* shared = nullptr);

    // A mail command is there, an item is selected, and its branch has a picture (the answer
    // is kept until the outline changes).
    bool CanEmail() const;
    void OnFileEmail();

private:
    OutlineTree& tree_;
    TrackedItemList& pending_;
    std::unique_ptr<PictureAvailability> own_;
    PictureAvailability* availability_;
};

#pragma once
// The E-Mail Picture(s) command on the outline: the selected item's picture, or its branch's
// pictures, join the pending e-mail list in the e-mail dialog. The frame puts this target on
// the route after the panes.

#include "CommandTarget.h"
#include "ItemList.h"
#include "OutlineTree.h"

class CEmailCommands : public CommandTarget {
public:
    CEmailCommands(OutlineTree& tree, TrackedItemList& pending);

    // A mail command is there, an item is selected, and its branch has a picture (the test
    // stops at the first).
    bool CanEmail() const;
    void OnFileEmail();

private:
    OutlineTree& tree_;
    TrackedItemList& pending_;
};

#pragma once
// The Slide Show command (F4) on the outline: the selected item's branch, or the branch it
// belongs to, as a slide show. The frame puts this target on the route after the panes.

#include "CommandTarget.h"
#include "OutlineTree.h"

class CSlideShowCommands : public CommandTarget {
public:
    explicit CSlideShowCommands(OutlineTree& tree);

    // Available when the selection's scope holds a picture (the test stops at the first).
    bool CanShow() const;
    // The show for the selection; "No pictures to display" when there is nothing to show.
    void OnViewSlideShow();

private:
    OutlineTree& tree_;
};

#pragma once
// The Slide Show command (F4) on the outline: the selected item's branch, or the branch it
// belongs to, as a slide show. The frame puts this target on the route after the panes.

#include "CommandTarget.h"
#include "OutlineTree.h"
#include "PictureAvailability.h"

#include <memory>

class CSlideShowCommands : public CommandTarget {
public:
    explicit CSlideShowCommands(OutlineTree& tree);

    // Available when the selection's scope holds a picture; the answer is kept until the
    // outline changes.
    bool CanShow() const;
    // The kept answers, which the E-Mail command shares.
    PictureAvailability& Availability() const { return *availability_; }
    // The show for the selection; "No pictures to display" when there is nothing to show.
    void OnViewSlideShow();

private:
    OutlineTree& tree_;
    std::unique_ptr<PictureAvailability> availability_;
};

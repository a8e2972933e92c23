#pragma once
// Whether the Slide Show and E-Mail commands have pictures to work on, asked by the toolbar
// ten times a second. The answer for a branch is kept until the outline changes (an item or a
// record added, changed or removed), so an idle program never walks the outline, and a change
// costs at most one walk, made when the answer is next asked for. A new selection under the
// same branch asks nothing new.

#include "OutlineTree.h"

#include <cstddef>

class PictureAvailability : private OutlineObserver {
public:
    explicit PictureAvailability(OutlineTree& tree);
    ~PictureAvailability() override;
    PictureAvailability(const PictureAvailability&) = delete;
    PictureAvailability& operator=(const PictureAvailability&) = delete;

    // The Slide Show command's scope for the selection holds a picture.
    bool SlideShowHasPictures();
    // The selected item's branch (the item alone when it has no children) holds a picture.
    bool SelectionHasPictures();

    // How many times the outline has been walked for an answer so far.
    std::size_t Walks() const { return walks_; }

private:
    // Whether the branch of root, the root included, holds a picture; kept for one root.
    bool BranchHasPictures(HTREEITEM root);
    void Forget() { known_ = false; }

    void AfterInsert(HTREEITEM) override { Forget(); }
    void AfterRemove() override { Forget(); }
    void BeforeRemove(HTREEITEM, int) override { Forget(); }
    void AfterReset() override { Forget(); }
    void BeforeReset() override { Forget(); }
    void RecordChanged(HTREEITEM) override { Forget(); }
    void ItemDeleted(HTREEITEM, CItemData*) override { Forget(); }

    OutlineTree& tree_;
    bool known_ = false;
    HTREEITEM knownRoot_ = TVI_NONE;
    bool knownAnswer_ = false;
    std::size_t walks_ = 0;
};

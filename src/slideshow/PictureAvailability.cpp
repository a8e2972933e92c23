/*
 * Answers from a cache of one branch: BranchHasPictures walks when nothing is known or another
 * root is asked for, and the observer callbacks clear known_. The public questions settle what a
 * single item can answer before asking for a branch.
 */
#include "PictureAvailability.h"

#include "PictureCollections.h"

PictureAvailability::PictureAvailability(OutlineTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
}

PictureAvailability::~PictureAvailability() {
    // The tree must outlive this object.
    tree_.RemoveObserver(this);
}

bool PictureAvailability::BranchHasPictures(HTREEITEM root) {
    // TVI_NONE is a real root, so known_ tells whether an answer is held.
    if (known_ && knownRoot_ == root)
        return knownAnswer_;
    ++walks_;
    knownAnswer_ = HasPictureItems(tree_, root, true);
    knownRoot_ = root;
    known_ = true;
    return knownAnswer_;
}

bool PictureAvailability::SlideShowHasPictures() {
    const SlideShowScope scope = SlideShowScopeFor(tree_, tree_.GetSelectedItem());
    // A leaf's scope is its parent's branch, which holds the leaf: a picture of its own
    // answers without a walk.
    if (scope.start != TVI_NONE && HasPicture(tree_, scope.start))
        return true;
    return BranchHasPictures(scope.root);
}

bool PictureAvailability::SelectionHasPictures() {
    const HTREEITEM selected = tree_.GetSelectedItem();
    if (selected == TVI_NONE || !tree_.IsValid(selected))
        return false;
    if (!tree_.ItemHasChildren(selected))
        return HasPicture(tree_, selected);
    return BranchHasPictures(selected);
}

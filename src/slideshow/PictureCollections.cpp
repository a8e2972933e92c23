/*
 * Finds the items with a picture in a branch of the outline, either gathering them in a list or
 * stopping at the first. Both ways share one walk and one rule for counting the top item itself,
 * so a test and its matching collection agree. The slide show's scope is worked out here too, as a
 * root to collect and an item to start at.
 */
#include "PictureCollections.h"

namespace {

// Visits every item below top (every item of the outline for TVI_NONE) in pre-order, by the
// tree's links, without recursion. The visitor returns false to stop; so does the walk.
template <class F> bool WalkBelow(const OutlineTree& tree, HTREEITEM top, F&& visit) {
    HTREEITEM item = top == TVI_NONE ? tree.GetRootItem() : tree.GetChildItem(top);
    for (; item != TVI_NONE; item = tree.GetNextInBranch(item, top))
        if (!visit(item))
            return false;
    return true;
}

// A childless item is not counted even when includeSelf is set, so CollectPictureItems adds
// nothing for it; the Branch functions handle that case themselves.
bool IncludesSelf(const OutlineTree& tree, HTREEITEM item, bool includeSelf) {
    return includeSelf && item != TVI_NONE && tree.ItemHasChildren(item);
}

} // namespace

bool HasPicture(const OutlineTree& tree, HTREEITEM item) {
    const CItemData* record = tree.GetItemData(item);
    return record && !record->location.empty();
}

void CollectPictureItems(const OutlineTree& tree, ItemList& list, HTREEITEM item,
                         bool includeSelf) {
    // TVI_NONE must pass this check, as it means the whole outline; an item no longer valid adds
    // nothing.
    if (item != TVI_NONE && !tree.IsValid(item))
        return;
    if (IncludesSelf(tree, item, includeSelf) && HasPicture(tree, item))
        list.push_back(item);
    WalkBelow(tree, item, [&](HTREEITEM below) {
        if (HasPicture(tree, below))
            list.push_back(below);
        return true;
    });
}

void CollectBranchPictures(const OutlineTree& tree, ItemList& list, HTREEITEM item) {
    if (tree.ItemHasChildren(item))
        CollectPictureItems(tree, list, item, true);
    else if (HasPicture(tree, item))
        list.push_back(item);
}

bool HasPictureItems(const OutlineTree& tree, HTREEITEM item, bool includeSelf) {
    if (item != TVI_NONE && !tree.IsValid(item))
        return false;
    if (IncludesSelf(tree, item, includeSelf) && HasPicture(tree, item))
        return true;
    // The visitor stops at a picture, which makes the walk return false, hence the negation. An
    // empty branch is walked to its end and gives false.
    return !WalkBelow(tree, item, [&](HTREEITEM below) { return !HasPicture(tree, below); });
}

bool HasBranchPictures(const OutlineTree& tree, HTREEITEM item) {
    if (tree.ItemHasChildren(item))
        return HasPictureItems(tree, item, true);
    return HasPicture(tree, item);
}

SlideShowScope SlideShowScopeFor(const OutlineTree& tree, HTREEITEM selected) {
    SlideShowScope scope;
    if (selected != TVI_NONE && !tree.IsValid(selected))
        selected = TVI_NONE;
    if (selected != TVI_NONE && tree.ItemHasChildren(selected)) {
        scope.root = selected;
        return scope;
    }
    // With childless B and C under A, selecting C gives root A and start C, so B is still in the
    // show.
    scope.root = selected == TVI_NONE ? TVI_NONE : tree.GetParentItem(selected);
    scope.start = selected;
    return scope;
}

#pragma once
// The pictures of a branch, for the slide show and the e-mail: the items whose record has a
// picture location, in outline pre-order. No walk here recurses over the depth, and each
// "Has" test stops at the first picture it finds, so menus and toolbar may ask often.

#include "ItemList.h"
#include "OutlineTree.h"

// The item carries a record with a non-empty picture location.
bool HasPicture(const OutlineTree& tree, HTREEITEM item);

// Appends the pictures of the item's branch: first the item itself when includeSelf is set
// and it has children, then each child followed by everything below it. Item TVI_NONE
// stands for the whole outline (its children are the top-level items).
void CollectPictureItems(const OutlineTree& tree, ItemList& list, HTREEITEM item, bool includeSelf);
// An item with children: its branch, itself first (CollectPictureItems with includeSelf);
// any other item: itself, when it has a picture.
void CollectBranchPictures(const OutlineTree& tree, ItemList& list, HTREEITEM item);

// Whether the same calls would append anything.
bool HasPictureItems(const OutlineTree& tree, HTREEITEM item, bool includeSelf);
bool HasBranchPictures(const OutlineTree& tree, HTREEITEM item);

// What the Slide Show command shows for the selected item: an item with children shows its
// own branch from its start; any other item (or none) shows the branch of its parent (the
// whole outline for a top-level item or no selection), starting at that item.
struct SlideShowScope {
    HTREEITEM root = TVI_NONE;  // collected with includeSelf; TVI_NONE: the whole outline
    HTREEITEM start = TVI_NONE; // the item to start at; TVI_NONE: the first picture
};
SlideShowScope SlideShowScopeFor(const OutlineTree& tree, HTREEITEM selected);

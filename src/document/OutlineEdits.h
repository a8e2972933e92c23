#pragma once
// The changes a user makes to the outline, each one named operation: add, edit, rename,
// indent, un-indent, delete, cut, paste, import pictures, drag an item and drop picture files.
// Each sets the document's modified flag when it changes something and reports what it
// changed, so that it can be taken back later. The placement and availability rules of the
// editing commands live here too. No widget, and no recursion over the depth of the outline
// anywhere.

#include "ItemClipboard.h"
#include "ItemData.h"
#include "ItemList.h"
#include "OutlineTree.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class OutlineEditKind {
    Add,
    Edit,
    Rename,
    Indent,
    Unindent,
    Delete,
    Cut,
    Paste,
    Import,
    Drag,
    Drop
};

// The operation's name as a menu would show it ("Add", "Un-indent", ...).
const char* EditName(OutlineEditKind kind);

// What one operation changed.
struct OutlineEdit {
    OutlineEditKind kind = OutlineEditKind::Add;
    bool changed = false; // false: the operation did nothing (its conditions failed)
    // The item the outline has now: added, edited, renamed, moved (its new handle) or the top
    // of the pasted branch. Delete and Cut: the removed item (its handle is gone).
    HTREEITEM item = TVI_NONE;
    HTREEITEM movedFrom = TVI_NONE; // Indent, Un-indent, Drag: the branch's handle before
    ItemPlace before;               // Indent, Un-indent, Drag, Delete, Cut: where it was
    // Add, Indent, Un-indent, Drag, Paste: where the new item was put; Import, Drop: where the
    // first picture item was put.
    ItemPlace after;
    std::size_t branchItems = 0; // items added, moved, removed, pasted or imported
    // Import, Drop: the new items, a run of siblings in order (item is the first of them).
    std::vector<HTREEITEM> created;
    // Edit, Rename: the label (in title) and texts before; hadRecord tells whether there were any.
    CItemData oldTexts;
    bool hadRecord = false;
    // Delete, Cut: the branch as it was, items without a record included.
    std::unique_ptr<CClipItem> removed;
    HTREEITEM selectedBefore = TVI_NONE;
    HTREEITEM selectedAfter = TVI_NONE;
};

class OutlineEdits {
public:
    // setModified sets the document's modified flag.
    OutlineEdits(OutlineTree& tree, std::function<void()> setModified);

    OutlineTree& Tree() const { return tree_; }

    // A new item with texts.title as its label and a record of the other two, at the place;
    // selected and shown (its collapsed ancestors open).
    OutlineEdit Add(ItemPlace place, CItemData texts);
    // The item's label becomes texts.title and its record takes caption and location. Marks
    // the document modified also when nothing differs.
    OutlineEdit Edit(HTREEITEM item, CItemData texts);
    OutlineEdit Rename(HTREEITEM item, std::string label);
    // Moves the item with its branch to be the last child of its previous sibling.
    OutlineEdit Indent(HTREEITEM item);
    // Moves the item with its branch to directly after its parent, at the parent's level.
    OutlineEdit Unindent(HTREEITEM item);
    // Removes the item with its branch. A selection inside it moves to a neighbour: the next
    // sibling, else the previous one, else the parent.
    OutlineEdit Delete(HTREEITEM item);
    // Copies the item's branch to the clipboard, then removes it as Delete does.
    OutlineEdit Cut(HTREEITEM item, CItemClipboard& clipboard);
    // Inserts a fresh copy of the clipboard's branch at the place and selects it.
    OutlineEdit Paste(ItemPlace place, const CItemClipboard& clipboard);
    // One new item per picture location, in the order given: its label is the location, its
    // record an empty caption and the location. The first goes to PicturePlace(selected,
    // indent), each further one directly after the one before; the first is selected and shown.
    // Import Pictures and files dropped from the file manager differ only in their names.
    OutlineEdit ImportPictures(HTREEITEM selected, bool indent,
                               const std::vector<std::string>& locations);
    OutlineEdit DropPictures(HTREEITEM selected, bool indent,
                             const std::vector<std::string>& locations);
    // Moves the dragged item with its branch to the place (DropPlace), re-created as Indent
    // does; the moved item is selected.
    OutlineEdit Drag(HTREEITEM item, ItemPlace place);

    // Told after every operation that changed the outline (a history of them can follow).
    std::function<void(const OutlineEdit&)> applied;

private:
    OutlineEdit Move(OutlineEditKind kind, HTREEITEM item, ItemPlace place);
    OutlineEdit CreatePictureItems(OutlineEditKind kind, HTREEITEM selected, bool indent,
                                   const std::vector<std::string>& locations);
    bool Remove(OutlineEdit& edit, HTREEITEM item);
    void Done(OutlineEdit& edit);

    OutlineTree& tree_;
    std::function<void()> setModified_;
};

// Places.
ItemPlace PlaceOf(const OutlineTree& tree, HTREEITEM item); // where an existing item is
ItemPlace AddAbovePlace(const OutlineTree& tree, HTREEITEM selected);
// Add Below and Paste below: the first child of an expanded item, else directly after it.
ItemPlace BelowPlace(const OutlineTree& tree, HTREEITEM selected);
inline constexpr ItemPlace kFirstTopLevel{TVI_NONE, TVI_FIRST};
inline constexpr ItemPlace kLastTopLevel{TVI_NONE, TVI_LAST};

// Availability of the editing commands, on the tree's selection.
bool CanAddAbove(const OutlineTree& tree);
bool CanAddBelow(const OutlineTree& tree);  // also in an outline without items
bool HasSelection(const OutlineTree& tree); // Edit, Delete, Cut, Copy
bool CanIndent(const OutlineTree& tree);
bool CanUnindent(const OutlineTree& tree);
bool HasItems(const OutlineTree& tree); // Expand All, Collapse All

// Re-creates the branch of item at the place: a new item with its label and record, its
// children moved below it by MoveChildren, then the old item removed (it releases nothing).
// The new item is selected and its collapsed ancestors are opened. Returns the new item, or
// TVI_NONE when it could not be made (nothing changes then). The place must not lie inside
// the branch.
HTREEITEM MoveBranch(OutlineTree& tree, HTREEITEM item, ItemPlace place);
// Re-creates every child branch of oldItem under newItem, in order and collapsed, handing each
// record over. Without recursion: a branch of any depth moves.
void MoveChildren(OutlineTree& tree, HTREEITEM newItem, HTREEITEM oldItem);
// Appends, in pre-order, every item below item (every item of the outline when item is
// TVI_NONE) that carries a record.
void CollectItems(const OutlineTree& tree, ItemList& list, HTREEITEM item);
// Opens every collapsed ancestor of item, so it shows.
void RevealItem(OutlineTree& tree, HTREEITEM item);
// Items in the branch, item included; 0 for no item.
std::size_t BranchSize(const OutlineTree& tree, HTREEITEM item);
// True when item is branch or lies below it.
bool IsWithinBranch(const OutlineTree& tree, HTREEITEM item, HTREEITEM branch);

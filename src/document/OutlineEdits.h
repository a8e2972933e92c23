#pragma once
// The changes a user makes to the outline, each one named operation: add, edit, rename,
// indent, un-indent, delete, cut and paste, and the general move, insert and location change
// that the other commands use. Each sets the document's modified flag when it changes
// something and reports what it changed, so that it can be taken back later (UndoHistory). The
// placement and availability rules of the editing commands live here too. No widget, and no
// recursion over the depth of the outline anywhere.

#include "ItemClipboard.h"
#include "ItemData.h"
#include "ItemList.h"
#include "KeptBranch.h"
#include "OutlineTree.h"
#include "PictureFileChange.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The first eight are the editing commands. The last three are general, for the other commands
// that change the outline: Move (a branch moved to a new place: drag and drop), Insert (items
// made at one place: Import Pictures, files dropped) and Location (an item's picture location
// changed, with its file: Delete and Rename Picture File); they carry their command's name.
enum class OutlineEditKind {
    Add,
    Edit,
    Rename,
    Indent,
    Unindent,
    Delete,
    Cut,
    Paste,
    Move,
    Insert,
    Location
};

// The operation's name as a menu would show it ("Add", "Un-indent", ...); empty for the general
// kinds, which are named by their command.
const char* EditName(OutlineEditKind kind);

// What one operation changed. Each kind of edit has its own record below, holding only what
// that kind changes; this part is what every kind has. Only the records are made and copied, so
// an edit is never cut down to this part by accident.
struct OutlineEdit {
    OutlineEditKind kind;
    std::string name;     // what Undo and Redo call it ("Delete", "Import Pictures", ...)
    bool changed = false; // false: the operation did nothing (its conditions failed)
    // The item the outline has now: added, edited, renamed, moved (its new handle), the top of
    // the pasted branch or the first item inserted. Delete and Cut: the removed item (its handle
    // is gone).
    HTREEITEM item = TVI_NONE;
    HTREEITEM selectedBefore = TVI_NONE;
    HTREEITEM selectedAfter = TVI_NONE;

protected:
    explicit OutlineEdit(OutlineEditKind k) : kind(k) {}
    OutlineEdit(const OutlineEdit&) = default;
    OutlineEdit(OutlineEdit&&) = default;
    OutlineEdit& operator=(const OutlineEdit&) = default;
    OutlineEdit& operator=(OutlineEdit&&) = default;
    ~OutlineEdit() = default;
};

// Add, Paste and Insert (Import Pictures, dropped files): items made at one place.
struct InsertEdit : OutlineEdit {
    explicit InsertEdit(OutlineEditKind k) : OutlineEdit(k) {}
    ItemPlace after;             // where the item was put
    std::size_t branchItems = 0; // items made, their branches included
    std::size_t tops = 1;        // the sibling branches made, item the first of them
    // Import Pictures, dropped files: the new items, a run of siblings in order.
    std::vector<HTREEITEM> created;
};

// Edit, Rename and Location: an item's texts changed in place.
struct TextEdit : OutlineEdit {
    explicit TextEdit(OutlineEditKind k) : OutlineEdit(k) {}
    // The texts before: Edit all three (the label in title), Rename the label, Location the
    // picture location; hadRecord tells whether the item had a record.
    CItemData oldTexts;
    bool hadRecord = false;
    // Location: what happened to the picture file, to be taken back with the location.
    std::unique_ptr<FileChange> file;
};

// Indent, Un-indent and Move (dragged branches): a branch re-created at a new place.
struct MoveEdit : OutlineEdit {
    explicit MoveEdit(OutlineEditKind k) : OutlineEdit(k) {}
    HTREEITEM movedFrom = TVI_NONE; // the branch's handle before the move
    ItemPlace before;               // where the branch was
    ItemPlace after;                // where it was put
    std::size_t branchItems = 0;    // items moved
    // The branch's expanded flags before the move (pre-order) and which new item stands for
    // which old one.
    std::vector<bool> flagsBefore;
    HandleMap recreated;
};

// Delete and Cut: a branch removed.
struct RemoveEdit : OutlineEdit {
    explicit RemoveEdit(OutlineEditKind k) : OutlineEdit(k) {}
    ItemPlace before;            // where the branch was
    std::size_t branchItems = 0; // items removed
    // The branch as it was, its records handed over (not copied). A history that follows the
    // edits takes it.
    std::unique_ptr<KeptBranches> removed;
};

// The items an Insert made: count sibling branches from first, one after another.
struct InsertedItems {
    HTREEITEM first = TVI_NONE;
    std::size_t count = 0;
};

class OutlineEdits {
public:
    // setModified sets the document's modified flag.
    OutlineEdits(OutlineTree& tree, std::function<void()> setModified);

    OutlineTree& Tree() const { return tree_; }

    // A new item with texts.title as its label and a record of the other two, at the place;
    // selected and shown (its collapsed ancestors open).
    InsertEdit Add(ItemPlace place, CItemData texts);
    // The item's label becomes texts.title and its record takes caption and location. Texts
    // equal to the item's, byte for byte, change nothing: no edit, no modified flag.
    TextEdit Edit(HTREEITEM item, CItemData texts);
    // The item's label; the same label changes nothing.
    TextEdit Rename(HTREEITEM item, std::string label);
    // Moves the item with its branch to be the last child of its previous sibling.
    MoveEdit Indent(HTREEITEM item);
    // Moves the item with its branch to directly after its parent, at the parent's level.
    MoveEdit Unindent(HTREEITEM item);
    // Removes the item with its branch. A selection inside it moves to a neighbour: the next
    // sibling, else the previous one, else the parent.
    RemoveEdit Delete(HTREEITEM item);
    // Copies the item's branch to the clipboard, then removes it as Delete does.
    RemoveEdit Cut(HTREEITEM item, CItemClipboard& clipboard);
    // Inserts a fresh copy of the clipboard's branch at the place and selects it.
    InsertEdit Paste(ItemPlace place, const CItemClipboard& clipboard);
    // One new item per picture location, in the order given: its label is the title of the
    // same place in titles (the location itself where titles has none), its record an empty
    // caption and the location. The first goes to PicturePlace(selected, indent), each further
    // one directly after the one before; the first is selected and shown. Import Pictures and
    // files dropped from the file manager differ only in their names.
    InsertEdit ImportPictures(HTREEITEM selected, bool indent,
                              const std::vector<std::string>& locations,
                              const std::vector<std::string>& titles = {});
    InsertEdit DropPictures(HTREEITEM selected, bool indent,
                            const std::vector<std::string>& locations,
                            const std::vector<std::string>& titles = {});
    // Moves the dragged item with its branch to the place (DropPlace), re-created as Indent
    // does; the moved item is selected.
    MoveEdit Drag(HTREEITEM item, ItemPlace place);

    // The general operations, named by their command.
    // Moves the item's branch to the place as Indent does (MoveBranch); nothing when the place
    // lies inside the branch.
    MoveEdit Move(std::string name, HTREEITEM item, ItemPlace place);
    // make inserts items at one place (and may select and open what it likes) and says which it
    // made; nothing made is no change.
    InsertEdit Insert(std::string name, const std::function<InsertedItems(OutlineTree&)>& make);
    // The item's picture location becomes location; file, when given, says what became of its
    // picture file (already done by the command) so that it can be taken back too.
    TextEdit SetLocation(std::string name, HTREEITEM item, std::string location,
                         std::unique_ptr<FileChange> file = {});

    // Told before every operation starts and after it ends, changed or not, so that a history
    // can tell the operation's own side effects (branches it opened) from the user's.
    std::function<void()> beginning;
    std::function<void()> ending;
    // Told after every operation that changed the outline, before it returns, with its record (the
    // kind says which); a history that follows the edits may take the kept branch (removed) and
    // the file change.
    std::function<void(OutlineEdit&)> applied;

private:
    struct Scope;
    MoveEdit MoveTo(OutlineEditKind kind, std::string name, HTREEITEM item, ItemPlace place);
    // Import Pictures and dropped files: one Insert of a run of picture items.
    InsertEdit CreatePictureItems(std::string name, HTREEITEM selected, bool indent,
                                  const std::vector<std::string>& locations,
                                  const std::vector<std::string>& titles);
    bool Remove(RemoveEdit& edit, HTREEITEM item);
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

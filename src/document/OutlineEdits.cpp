/*
 * Performs the editing commands on the outline and returns a record of what each one changed, with
 * enough of the old state to follow or reverse it. The public operations open a Scope, note the
 * selection, check their input, change the tree, fill in the edit and finish with Done, which
 * marks it changed and tells the listeners. An early return skips Done, so changed stays unset
 * although some other fields may be filled. Moves re-create the branch under new handles and keep
 * a handle map; removals keep the branch itself. The free functions find places for new items and
 * tell which commands apply.
 */
#include "OutlineEdits.h"

#include "BranchCopy.h"

#include <utility>
#include <vector>

const char* EditName(OutlineEditKind kind) {
    switch (kind) {
    case OutlineEditKind::Add:
        return "Add";
    case OutlineEditKind::Edit:
        return "Edit";
    case OutlineEditKind::Rename:
        return "Rename";
    case OutlineEditKind::Indent:
        return "Indent";
    case OutlineEditKind::Unindent:
        return "Un-indent";
    case OutlineEditKind::Delete:
        return "Delete";
    case OutlineEditKind::Cut:
        return "Cut";
    case OutlineEditKind::Paste:
        return "Paste";
    // These kinds have no fixed name; the operations that use them take one from the caller.
    case OutlineEditKind::Move:
    case OutlineEditKind::Insert:
    case OutlineEditKind::Location:
        return "";
    }
    return "";
}

// Gives the place that would put the item back where it stands. Among siblings A, B, C, the place
// of B is after A, and that of A is TVI_FIRST. It has to be asked for while the item is still in
// the tree.
ItemPlace PlaceOf(const OutlineTree& tree, HTREEITEM item) {
    const HTREEITEM previous = tree.GetPrevSiblingItem(item);
    return {tree.GetParentItem(item), previous != TVI_NONE ? previous : TVI_FIRST};
}

ItemPlace AddAbovePlace(const OutlineTree& tree, HTREEITEM selected) {
    return PlaceOf(tree, selected);
}

// Below means the next line on screen: the first child of an expanded item, otherwise the next
// sibling.
ItemPlace BelowPlace(const OutlineTree& tree, HTREEITEM selected) {
    if (tree.IsItemExpanded(selected))
        return {selected, TVI_FIRST};
    return {tree.GetParentItem(selected), selected};
}

bool HasSelection(const OutlineTree& tree) {
    return tree.GetSelectedItem() != TVI_NONE;
}

bool CanAddAbove(const OutlineTree& tree) {
    return HasSelection(tree);
}

// An empty outline has nothing to select, so it is let through; otherwise its first item could not
// be added.
bool CanAddBelow(const OutlineTree& tree) {
    return HasSelection(tree) || tree.GetCount() == 0;
}

// Indent makes the previous sibling the new parent, so a first child can't be indented.
bool CanIndent(const OutlineTree& tree) {
    return tree.GetPrevSiblingItem(tree.GetSelectedItem()) != TVI_NONE;
}

bool CanUnindent(const OutlineTree& tree) {
    return tree.GetParentItem(tree.GetSelectedItem()) != TVI_NONE;
}

bool HasItems(const OutlineTree& tree) {
    return tree.GetCount() != 0;
}

// The branch's own top counts as within it. MoveTo relies on this to refuse an item as its own
// parent, and Remove to notice that the selected item is the one going.
bool IsWithinBranch(const OutlineTree& tree, HTREEITEM item, HTREEITEM branch) {
    if (branch == TVI_NONE)
        return false;
    for (; item != TVI_NONE; item = tree.GetParentItem(item))
        if (item == branch)
            return true;
    return false;
}

// Starts at the parent, so the item's own expanded flag is left alone.
void RevealItem(OutlineTree& tree, HTREEITEM item) {
    for (HTREEITEM p = tree.GetParentItem(item); p != TVI_NONE; p = tree.GetParentItem(p))
        if (!tree.GetExpandedFlag(p))
            tree.Expand(p, true);
}

// Counts the item itself: a leaf gives 1, an invalid handle 0.
std::size_t BranchSize(const OutlineTree& tree, HTREEITEM item) {
    if (!tree.IsValid(item))
        return 0;
    std::size_t items = 0;
    for (HTREEITEM next = item; next != TVI_NONE; next = tree.GetNextInBranch(next, item))
        ++items;
    return items;
}

// Hands the records over and leaves the old items in place without them, so the caller still has
// to delete the old branch. Adding at TVI_LAST keeps siblings in their order.
void MoveChildren(OutlineTree& tree, HTREEITEM newItem, HTREEITEM oldItem) {
    CopyBranchBelow(
        oldItem, newItem, [&tree](HTREEITEM i) { return tree.GetChildItem(i); },
        [&tree](HTREEITEM i) { return tree.GetNextSiblingItem(i); },
        [&tree](HTREEITEM child, HTREEITEM newParent) {
            const HTREEITEM copy = tree.InsertItem(tree.GetItemText(child), newParent, TVI_LAST);
            // The outline is full: this branch goes with the old one.
            if (copy != TVI_NONE)
                tree.SetItemData(copy, tree.TakeItemData(child));
            return copy;
        });
}

// Without flags the new branch comes back collapsed, and without a map the caller learns only the
// new top's handle.
HTREEITEM MoveBranch(OutlineTree& tree, HTREEITEM item, ItemPlace place) {
    return RecreateBranch(tree, item, place, nullptr, nullptr, true);
}

// TVI_NONE collects from the whole outline; any other item gives what lies below it, without the
// item itself. Items without a record are left out, but the walk still goes on into their
// branches. The list is added to, not cleared first.
void CollectItems(const OutlineTree& tree, ItemList& list, HTREEITEM item) {
    HTREEITEM next = item == TVI_NONE ? tree.GetRootItem() : tree.GetChildItem(item);
    for (; next != TVI_NONE; next = tree.GetNextInBranch(next, item))
        if (tree.GetItemData(next))
            list.push_back(next);
}

OutlineEdits::OutlineEdits(OutlineTree& tree, std::function<void()> setModified)
    : tree_(tree), setModified_(std::move(setModified)) {}

// Brackets one operation for whoever follows the edits.
struct OutlineEdits::Scope {
    // Told before anything is checked, so a beginning does not mean that a change will follow.
    explicit Scope(OutlineEdits& e) : edits(e) {
        if (edits.beginning)
            edits.beginning();
    }
    // Runs on early returns too, so each beginning gets its ending, and after applied when there
    // was a change. A destructor is noexcept by default, so an exception leaving ending would end
    // the program.
    ~Scope() {
        if (edits.ending)
            edits.ending();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    OutlineEdits& edits;
};

// Call it last: it reads the selection as it is now and passes the edit on, so the selection and
// the edit's fields must be final. A name given by the caller is kept.
void OutlineEdits::Done(OutlineEdit& edit) {
    edit.changed = true;
    if (edit.name.empty())
        edit.name = EditName(edit.kind);
    edit.selectedAfter = tree_.GetSelectedItem();
    if (setModified_)
        setModified_();
    if (applied)
        applied(edit);
}

InsertEdit OutlineEdits::Add(ItemPlace place, CItemData texts) {
    Scope scope(*this);
    InsertEdit edit(OutlineEditKind::Add);
    edit.selectedBefore = tree_.GetSelectedItem();
    // The title becomes the label in the tree; the record made below takes only the caption and
    // location.
    const HTREEITEM item = tree_.InsertItem(std::move(texts.title), place.parent, place.after);
    if (item == TVI_NONE)
        return edit;
    tree_.SetItemData(
        item, std::make_unique<CItemData>(std::move(texts.caption), std::move(texts.location)));
    edit.item = item;
    edit.after = place;
    edit.branchItems = 1;
    // Selected before Done, so that selectedAfter names the new item.
    tree_.SelectItem(item);
    RevealItem(tree_, item);
    Done(edit);
    return edit;
}

TextEdit OutlineEdits::Edit(HTREEITEM item, CItemData texts) {
    Scope scope(*this);
    TextEdit edit(OutlineEditKind::Edit);
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return edit;
    CItemData* record = tree_.GetItemData(item);
    // An item without a record goes on even if its title is the same, because the edit gives it
    // one.
    if (record && tree_.GetItemText(item) == texts.title.view() &&
        record->caption == texts.caption.view() && record->location == texts.location.view())
        return edit; // nothing differs: no change
    edit.item = item;
    // The old texts are saved before the new ones overwrite them. The caption and location are
    // moved out, and the same record object is filled again below.
    edit.oldTexts.title = tree_.GetItemText(item);
    edit.hadRecord = record != nullptr;
    if (record) {
        edit.oldTexts.caption = std::move(record->caption);
        edit.oldTexts.location = std::move(record->location);
    }
    tree_.SetItemText(item, std::move(texts.title));
    if (record) {
        record->caption = std::move(texts.caption);
        record->location = std::move(texts.location);
    } else {
        tree_.SetItemData(
            item, std::make_unique<CItemData>(std::move(texts.caption), std::move(texts.location)));
    }
    // Writing through the record pointer does not go through the tree, so the tree is told here.
    tree_.NoteRecordChanged(item);
    Done(edit);
    return edit;
}

TextEdit OutlineEdits::Rename(HTREEITEM item, std::string label) {
    Scope scope(*this);
    TextEdit edit(OutlineEditKind::Rename);
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item) || tree_.GetItemText(item) == label)
        return edit;
    edit.item = item;
    edit.oldTexts.title = tree_.GetItemText(item);
    // Only noted for the edit; a rename leaves the record, or the lack of one, as it was.
    edit.hadRecord = tree_.GetItemData(item) != nullptr;
    tree_.SetItemText(item, std::move(label));
    Done(edit);
    return edit;
}

TextEdit OutlineEdits::SetLocation(std::string name, HTREEITEM item, std::string location,
                                   std::unique_ptr<FileChange> file) {
    Scope scope(*this);
    TextEdit edit(OutlineEditKind::Location);
    edit.name = std::move(name);
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return edit;
    CItemData* record = tree_.GetItemData(item);
    // An unchanged location still counts as a step when a file change comes with it, since the
    // edit must carry that file change.
    if (record && record->location == location && !file)
        return edit;
    edit.item = item;
    edit.hadRecord = record != nullptr;
    if (record) {
        // Only the location is saved, because the title and caption don't change here.
        edit.oldTexts.location = std::move(record->location);
        record->location = std::move(location);
    } else {
        tree_.SetItemData(item, std::make_unique<CItemData>(std::string_view(), location));
    }
    tree_.NoteRecordChanged(item);
    edit.file = std::move(file);
    Done(edit);
    return edit;
}

// Opens no Scope of its own: Indent, Unindent and Move hold one already, and a second would report
// the operation twice.
MoveEdit OutlineEdits::MoveTo(OutlineEditKind kind, std::string name, HTREEITEM item,
                              ItemPlace place) {
    MoveEdit edit(kind);
    edit.name = std::move(name);
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item) || IsWithinBranch(tree_, place.parent, item))
        return edit;
    // The old place and flags are read now because the move deletes the old items and makes the
    // new ones collapsed.
    edit.before = PlaceOf(tree_, item);
    std::vector<bool> flags = BranchFlags(tree_, item);
    // Taken before flags is moved into the edit, which may leave it empty.
    const std::size_t items = flags.size();
    HandleMap recreated;
    const HTREEITEM moved = RecreateBranch(tree_, item, place, &recreated, nullptr, true);
    if (moved == TVI_NONE)
        return edit;
    edit.item = moved;
    edit.movedFrom = item;
    // The place as it was asked for: after Indent it says TVI_LAST, not the sibling the branch
    // ended up behind.
    edit.after = place;
    edit.branchItems = items;
    edit.flagsBefore = std::move(flags);
    edit.recreated = std::move(recreated);
    Done(edit);
    return edit;
}

MoveEdit OutlineEdits::Indent(HTREEITEM item) {
    Scope scope(*this);
    const HTREEITEM previous = tree_.GetPrevSiblingItem(item);
    if (previous == TVI_NONE)
        return MoveEdit(OutlineEditKind::Indent);
    // The item becomes the last child of its previous sibling. With A holding X and followed by B,
    // indenting B gives A the children X and B.
    return MoveTo(OutlineEditKind::Indent, {}, item, {previous, TVI_LAST});
}

MoveEdit OutlineEdits::Unindent(HTREEITEM item) {
    Scope scope(*this);
    const HTREEITEM parent = tree_.GetParentItem(item);
    if (parent == TVI_NONE)
        return MoveEdit(OutlineEditKind::Unindent);
    // The item lands directly after its old parent, and its later siblings stay behind. With P
    // holding a, b, c, un-indenting b leaves P with a and c, followed by b.
    return MoveTo(OutlineEditKind::Unindent, {}, item, {tree_.GetParentItem(parent), parent});
}

MoveEdit OutlineEdits::Move(std::string name, HTREEITEM item, ItemPlace place) {
    Scope scope(*this);
    return MoveTo(OutlineEditKind::Move, std::move(name), item, place);
}

// Shared by Delete and Cut. False means that nothing was removed and Done must not be called.
bool OutlineEdits::Remove(RemoveEdit& edit, HTREEITEM item) {
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return false;
    edit.item = item;
    edit.before = PlaceOf(tree_, item);
    // The tree would clear a selection inside the branch, so a neighbour is selected first: the
    // next sibling, else the previous one, else the parent. A selection elsewhere is left alone.
    if (IsWithinBranch(tree_, edit.selectedBefore, item)) {
        HTREEITEM neighbour = tree_.GetNextSiblingItem(item);
        if (neighbour == TVI_NONE)
            neighbour = tree_.GetPrevSiblingItem(item);
        if (neighbour == TVI_NONE)
            neighbour = tree_.GetParentItem(item);
        tree_.SelectItem(neighbour);
    }
    // The edit owns the kept branch from here on, and its size counts the items at all levels.
    edit.removed = std::make_unique<KeptBranches>(TakeBranches(tree_, item, 1));
    edit.branchItems = edit.removed->size();
    return true;
}

RemoveEdit OutlineEdits::Delete(HTREEITEM item) {
    Scope scope(*this);
    RemoveEdit edit(OutlineEditKind::Delete);
    if (Remove(edit, item))
        Done(edit);
    return edit;
}

RemoveEdit OutlineEdits::Cut(HTREEITEM item, CItemClipboard& clipboard) {
    Scope scope(*this);
    RemoveEdit edit(OutlineEditKind::Cut);
    // Checked before the copy, so an invalid item leaves the clipboard's contents as they were.
    if (!tree_.IsValid(item))
        return edit;
    // The copy comes first because Remove moves the texts out and deletes the items.
    clipboard.CopyBranch(tree_, item);
    if (Remove(edit, item))
        Done(edit);
    return edit;
}

InsertEdit OutlineEdits::Paste(ItemPlace place, const CItemClipboard& clipboard) {
    Scope scope(*this);
    InsertEdit edit(OutlineEditKind::Paste);
    edit.selectedBefore = tree_.GetSelectedItem();
    const HTREEITEM top = clipboard.PasteBranch(tree_, place);
    if (top == TVI_NONE)
        return edit;
    edit.item = top;
    edit.after = place;
    // Counted from the clipboard's nodes, not from the new branch. Root is read only after a paste
    // has succeeded.
    edit.branchItems = CountNodes(*clipboard.Root());
    RevealItem(tree_, top);
    Done(edit);
    return edit;
}

InsertEdit OutlineEdits::Insert(std::string name,
                                const std::function<InsertedItems(OutlineTree&)>& make) {
    Scope scope(*this);
    InsertEdit edit(OutlineEditKind::Insert);
    edit.name = std::move(name);
    edit.selectedBefore = tree_.GetSelectedItem();
    // make does the inserting itself and reports the first new item and the number of tops, which
    // must be consecutive siblings for the count below to be right.
    const InsertedItems made = make(tree_);
    if (made.count == 0 || !tree_.IsValid(made.first))
        return edit;
    edit.item = made.first;
    edit.tops = made.count;
    // The callback chose the place, so it is read back from the tree after the insert.
    edit.after = PlaceOf(tree_, made.first);
    std::size_t items = 0;
    HTREEITEM top = made.first;
    // Adds up whole branches: two tops with branches of 3 and 1 items give 4. It stops early if
    // the siblings run out.
    for (std::size_t i = 0; i < made.count && top != TVI_NONE; ++i) {
        items += BranchSize(tree_, top);
        top = tree_.GetNextSiblingItem(top);
    }
    edit.branchItems = items;
    Done(edit);
    return edit;
}

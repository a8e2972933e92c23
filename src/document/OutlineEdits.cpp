#include "OutlineEdits.h"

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
    case OutlineEditKind::Import:
        return "Import Pictures";
    case OutlineEditKind::Drag:
        return "Drag";
    case OutlineEditKind::Drop:
        return "Drop Pictures";
    }
    return "";
}

ItemPlace PlaceOf(const OutlineTree& tree, HTREEITEM item) {
    const HTREEITEM previous = tree.GetPrevSiblingItem(item);
    return {tree.GetParentItem(item), previous != TVI_NONE ? previous : TVI_FIRST};
}

ItemPlace AddAbovePlace(const OutlineTree& tree, HTREEITEM selected) {
    return PlaceOf(tree, selected);
}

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

bool CanAddBelow(const OutlineTree& tree) {
    return HasSelection(tree) || tree.GetCount() == 0;
}

bool CanIndent(const OutlineTree& tree) {
    return tree.GetPrevSiblingItem(tree.GetSelectedItem()) != TVI_NONE;
}

bool CanUnindent(const OutlineTree& tree) {
    return tree.GetParentItem(tree.GetSelectedItem()) != TVI_NONE;
}

bool HasItems(const OutlineTree& tree) {
    return tree.GetCount() != 0;
}

bool IsWithinBranch(const OutlineTree& tree, HTREEITEM item, HTREEITEM branch) {
    if (branch == TVI_NONE)
        return false;
    for (; item != TVI_NONE; item = tree.GetParentItem(item))
        if (item == branch)
            return true;
    return false;
}

void RevealItem(OutlineTree& tree, HTREEITEM item) {
    for (HTREEITEM p = tree.GetParentItem(item); p != TVI_NONE; p = tree.GetParentItem(p))
        if (!tree.GetExpandedFlag(p))
            tree.Expand(p, true);
}

std::size_t BranchSize(const OutlineTree& tree, HTREEITEM item) {
    if (!tree.IsValid(item))
        return 0;
    std::size_t items = 1;
    HTREEITEM next = tree.GetChildItem(item);
    while (next != TVI_NONE) {
        ++items;
        if (const HTREEITEM child = tree.GetChildItem(next)) {
            next = child;
            continue;
        }
        while (next != TVI_NONE) {
            if (const HTREEITEM sibling = tree.GetNextSiblingItem(next)) {
                next = sibling;
                break;
            }
            next = tree.GetParentItem(next);
            if (next == item)
                next = TVI_NONE;
        }
    }
    return items;
}

void MoveChildren(OutlineTree& tree, HTREEITEM newItem, HTREEITEM oldItem) {
    // The path of old items being emptied, each with the new item its children go under.
    struct Frame {
        HTREEITEM next;      // the next old child to re-create
        HTREEITEM newParent; // where it goes
    };
    std::vector<Frame> path{{tree.GetChildItem(oldItem), newItem}};
    while (!path.empty()) {
        Frame& frame = path.back();
        const HTREEITEM child = frame.next;
        if (child == TVI_NONE) {
            path.pop_back();
            continue;
        }
        frame.next = tree.GetNextSiblingItem(child);
        const HTREEITEM copy = tree.InsertItem(tree.GetItemText(child), frame.newParent, TVI_LAST);
        if (copy == TVI_NONE)
            continue; // the outline is full; this branch goes with the old one
        tree.SetItemData(copy, tree.TakeItemData(child));
        if (const HTREEITEM first = tree.GetChildItem(child))
            path.push_back({first, copy});
    }
}

HTREEITEM MoveBranch(OutlineTree& tree, HTREEITEM item, ItemPlace place) {
    if (!tree.IsValid(item) || IsWithinBranch(tree, place.parent, item))
        return TVI_NONE;
    std::unique_ptr<CItemData> record = tree.TakeItemData(item);
    const HTREEITEM moved =
        tree.InsertBranch(tree.GetItemText(item), place.parent, place.after, [&](HTREEITEM n) {
            tree.SetItemData(n, std::move(record));
            MoveChildren(tree, n, item);
        });
    if (moved == TVI_NONE) {
        tree.SetItemData(item, std::move(record));
        return TVI_NONE;
    }
    // Selected before the old branch goes, so the selection never passes through nothing.
    tree.SelectItem(moved);
    RevealItem(tree, moved);
    tree.DeleteItem(item);
    return moved;
}

void CollectItems(const OutlineTree& tree, ItemList& list, HTREEITEM item) {
    HTREEITEM next = item == TVI_NONE ? tree.GetRootItem() : tree.GetChildItem(item);
    while (next != TVI_NONE) {
        if (tree.GetItemData(next))
            list.push_back(next);
        if (const HTREEITEM child = tree.GetChildItem(next)) {
            next = child;
            continue;
        }
        // Up until a next sibling, but never above the given item.
        while (next != TVI_NONE) {
            if (const HTREEITEM sibling = tree.GetNextSiblingItem(next)) {
                next = sibling;
                break;
            }
            next = tree.GetParentItem(next);
            if (next == item)
                next = TVI_NONE;
        }
    }
}

OutlineEdits::OutlineEdits(OutlineTree& tree, std::function<void()> setModified)
    : tree_(tree), setModified_(std::move(setModified)) {}

void OutlineEdits::Done(OutlineEdit& edit) {
    edit.changed = true;
    edit.selectedAfter = tree_.GetSelectedItem();
    if (setModified_)
        setModified_();
    if (applied)
        applied(edit);
}

OutlineEdit OutlineEdits::Add(ItemPlace place, CItemData texts) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Add;
    edit.selectedBefore = tree_.GetSelectedItem();
    const HTREEITEM item = tree_.InsertItem(std::move(texts.title), place.parent, place.after);
    if (item == TVI_NONE)
        return edit;
    tree_.SetItemData(
        item, std::make_unique<CItemData>(std::move(texts.caption), std::move(texts.location)));
    edit.item = item;
    edit.after = place;
    edit.branchItems = 1;
    tree_.SelectItem(item);
    RevealItem(tree_, item);
    Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Edit(HTREEITEM item, CItemData texts) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Edit;
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return edit;
    edit.item = item;
    edit.oldTexts.title = tree_.GetItemText(item);
    CItemData* record = tree_.GetItemData(item);
    edit.hadRecord = record != nullptr;
    if (record) {
        edit.oldTexts.caption = record->caption;
        edit.oldTexts.location = record->location;
    }
    tree_.SetItemText(item, std::move(texts.title));
    if (record) {
        record->caption = std::move(texts.caption);
        record->location = std::move(texts.location);
    } else {
        tree_.SetItemData(
            item, std::make_unique<CItemData>(std::move(texts.caption), std::move(texts.location)));
    }
    Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Rename(HTREEITEM item, std::string label) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Rename;
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return edit;
    edit.item = item;
    edit.oldTexts.title = tree_.GetItemText(item);
    edit.hadRecord = tree_.GetItemData(item) != nullptr;
    tree_.SetItemText(item, std::move(label));
    Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Move(OutlineEditKind kind, HTREEITEM item, ItemPlace place) {
    OutlineEdit edit;
    edit.kind = kind;
    edit.selectedBefore = tree_.GetSelectedItem();
    edit.before = PlaceOf(tree_, item);
    const std::size_t items = BranchSize(tree_, item);
    const HTREEITEM moved = MoveBranch(tree_, item, place);
    if (moved == TVI_NONE)
        return edit;
    edit.item = moved;
    edit.movedFrom = item;
    edit.after = place;
    edit.branchItems = items;
    Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Indent(HTREEITEM item) {
    const HTREEITEM previous = tree_.GetPrevSiblingItem(item);
    if (previous == TVI_NONE) {
        OutlineEdit nothing;
        nothing.kind = OutlineEditKind::Indent;
        return nothing;
    }
    return Move(OutlineEditKind::Indent, item, {previous, TVI_LAST});
}

OutlineEdit OutlineEdits::Unindent(HTREEITEM item) {
    const HTREEITEM parent = tree_.GetParentItem(item);
    if (parent == TVI_NONE) {
        OutlineEdit nothing;
        nothing.kind = OutlineEditKind::Unindent;
        return nothing;
    }
    return Move(OutlineEditKind::Unindent, item, {tree_.GetParentItem(parent), parent});
}

bool OutlineEdits::Remove(OutlineEdit& edit, HTREEITEM item) {
    edit.selectedBefore = tree_.GetSelectedItem();
    if (!tree_.IsValid(item))
        return false;
    edit.item = item;
    edit.before = PlaceOf(tree_, item);
    edit.removed = std::make_unique<CClipItem>(SnapshotBranch(tree_, item, true));
    edit.branchItems = CountNodes(*edit.removed);
    if (IsWithinBranch(tree_, edit.selectedBefore, item)) {
        HTREEITEM neighbour = tree_.GetNextSiblingItem(item);
        if (neighbour == TVI_NONE)
            neighbour = tree_.GetPrevSiblingItem(item);
        if (neighbour == TVI_NONE)
            neighbour = tree_.GetParentItem(item);
        tree_.SelectItem(neighbour);
    }
    tree_.DeleteItem(item);
    return true;
}

OutlineEdit OutlineEdits::Delete(HTREEITEM item) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Delete;
    if (Remove(edit, item))
        Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Cut(HTREEITEM item, CItemClipboard& clipboard) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Cut;
    if (!tree_.IsValid(item))
        return edit;
    clipboard.CopyBranch(tree_, item);
    if (Remove(edit, item))
        Done(edit);
    return edit;
}

OutlineEdit OutlineEdits::Paste(ItemPlace place, const CItemClipboard& clipboard) {
    OutlineEdit edit;
    edit.kind = OutlineEditKind::Paste;
    edit.selectedBefore = tree_.GetSelectedItem();
    const HTREEITEM top = clipboard.PasteBranch(tree_, place);
    if (top == TVI_NONE)
        return edit;
    edit.item = top;
    edit.after = place;
    edit.branchItems = CountNodes(*clipboard.Root());
    RevealItem(tree_, top);
    Done(edit);
    return edit;
}

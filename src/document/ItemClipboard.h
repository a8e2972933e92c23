#pragma once
// The outline clipboard: a private copy of one branch of the outline (not the desktop's
// clipboard). Copy replaces it, Paste inserts a fresh copy of it and may be repeated; it
// lives as long as its owner, across New and Open, and is never written to a file.

#include "ItemData.h"
#include "OutlineTree.h"

#include <cstddef>
#include <memory>
#include <vector>

// One node of a copied branch: an item's label (in record.title) and record, and its
// children, owned by value. Releasing a node releases its branch without recursion, so a
// branch of any depth goes without running out of stack. Move-only: copying a branch is
// CopyBranch's job.
struct CClipItem {
    CItemData record; // title filled: the item's label
    bool hasRecord = true;
    std::vector<CClipItem> children;

    CClipItem() = default;
    ~CClipItem();
    CClipItem(CClipItem&&) noexcept = default;
    CClipItem& operator=(CClipItem&&) noexcept = default;
    CClipItem(const CClipItem&) = delete;
    CClipItem& operator=(const CClipItem&) = delete;
};

// The branch below and with item, walked without recursion. Without keepBare, an item that
// carries no record is left out with its whole branch (as Copy does); with it, such items
// come along as nodes with hasRecord false (a snapshot of what a command removes). An item
// that is no item gives an empty node.
CClipItem SnapshotBranch(const OutlineTree& tree, HTREEITEM item, bool keepBare);

// Nodes of a branch, its root included.
std::size_t CountNodes(const CClipItem& root);

// Where a new item or branch goes: under parent (TVI_NONE: the top level), as the first child
// (after == TVI_FIRST), the last (TVI_LAST) or directly after a sibling.
struct ItemPlace {
    HTREEITEM parent = TVI_NONE;
    HTREEITEM after = TVI_LAST;
    bool operator==(const ItemPlace&) const = default;
};

// Inserts a fresh copy of the branch at the place with one insert notice: every item new, with
// its own new record, collapsed. Nodes without a record get none. No recursion over the depth.
// Returns the new top item, TVI_NONE when it could not be made.
HTREEITEM InsertClipBranch(OutlineTree& tree, const CClipItem& root, ItemPlace place);

class CItemClipboard {
public:
    bool IsEmpty() const { return !root_; }
    const CClipItem* Root() const { return root_.get(); }

    // Replaces the held branch by a copy of item's branch. An item without a record gives one
    // empty node; its children without a record are left out with their branches.
    void CopyBranch(const OutlineTree& tree, HTREEITEM item);
    // Inserts a fresh copy of the held branch at the place and selects its top item; nothing
    // when the clipboard is empty. Returns the new top item or TVI_NONE.
    HTREEITEM PasteBranch(OutlineTree& tree, ItemPlace place) const;
    void Clear() { root_.reset(); }

private:
    std::unique_ptr<CClipItem> root_;
};

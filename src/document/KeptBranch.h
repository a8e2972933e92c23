#pragma once
// Branches taken out of the outline and kept aside so that they can be put back exactly as they
// were: every item's label, record and expanded flag, its level and the handle it had. The
// records are handed over, not copied (only a text that viewed the bytes of the file read must be
// copied, since those bytes go with the outline). A run of branches is one flat array in pre-order,
// so it is kept, put back and released without recursion and without an allocation per item
// beyond its own texts.
//
// Handles are never reused: an item put back, or a branch re-created at a new place, has new
// handles. A HandleMap says which new handle stands for which old one, so that whoever kept an old
// handle can follow it.

#include "ItemClipboard.h"
#include "ItemData.h"
#include "OutlineTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Old handles to the new handles of the same items, kept as runs: a branch whose items were made
// one after another (read from a file, pasted, put back) maps in a single run.
class HandleMap {
public:
    void Add(HTREEITEM from, HTREEITEM to);
    // The item's new handle; the handle itself when it is not mapped.
    HTREEITEM operator()(HTREEITEM item) const;
    bool empty() const { return runs_.empty(); }
    std::size_t Runs() const { return runs_.size(); }
    void clear() { runs_.clear(); }

private:
    struct Run {
        HTREEITEM from;
        HTREEITEM to;
        std::uint32_t length;
    };
    void Sort() const;
    mutable std::vector<Run> runs_;
    mutable bool sorted_ = true;
};

struct KeptItem {
    ItemText label;
    ItemText caption;
    ItemText location;
    HTREEITEM handle = TVI_NONE; // the handle the item had in the outline
    std::uint32_t level = 0;     // 0 for a top of the run, 1 for its children, and so on
    bool hasRecord = false;
    bool expanded = false; // the tree's flag, also on an item without children
};

class KeptBranches {
public:
    KeptBranches() = default;
    KeptBranches(KeptBranches&&) noexcept = default;
    KeptBranches& operator=(KeptBranches&&) noexcept = default;
    KeptBranches(const KeptBranches&) = delete;
    KeptBranches& operator=(const KeptBranches&) = delete;

    bool empty() const { return items_.empty(); }
    // Items at all levels, and the branches of the run.
    std::size_t size() const { return items_.size(); }
    std::size_t Tops() const;
    // In pre-order, each item followed by its branch.
    const std::vector<KeptItem>& Items() const { return items_; }
    // The memory held: the array and the texts' own bytes.
    std::size_t Bytes() const;
    void clear() { std::vector<KeptItem>().swap(items_); } // its memory goes too

private:
    friend KeptBranches TakeBranches(OutlineTree&, HTREEITEM, std::size_t);
    friend HTREEITEM PutBranches(OutlineTree&, KeptBranches&, ItemPlace, HandleMap*);
    std::vector<KeptItem> items_;
};

// Takes count consecutive siblings, first and those after it, with their branches out of the
// outline: each item is removed (with its one deletion notice) and kept, its record handed over.
// A selection inside them is cleared by the tree; callers that want a neighbour selected select it
// first. Fewer siblings than count take what there is.
KeptBranches TakeBranches(OutlineTree& tree, HTREEITEM first, std::size_t count = 1);

// Puts kept branches back at the place, one after another, with their labels, records and expanded
// flags, one insert notice per branch. The kept texts move into the outline and kept is left
// empty. Tells map the new handle of every item. Returns the first top's new handle, TVI_NONE when
// nothing could be put back (an invalid place, a full outline).
HTREEITEM PutBranches(OutlineTree& tree, KeptBranches& kept, ItemPlace place,
                      HandleMap* map = nullptr);

// The expanded flags of item's branch in pre-order, item first.
std::vector<bool> BranchFlags(const OutlineTree& tree, HTREEITEM item);

// Re-creates item's branch at the place as MoveBranch does (records handed over, the new items
// made before the old ones go, the new top selected) and tells map the new handle of every item.
// With flags (in pre-order, as BranchFlags gives them) the new items get those expanded flags;
// without, they come back collapsed. With reveal, the new top's collapsed ancestors open.
// Returns the new top, TVI_NONE when it could not be made (nothing changes then).
HTREEITEM RecreateBranch(OutlineTree& tree, HTREEITEM item, ItemPlace place, HandleMap* map,
                         const std::vector<bool>* flags, bool reveal);

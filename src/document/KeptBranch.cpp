/*
 * Moves whole branches: out of the outline into a flat pre-order array, from that array back into
 * the outline, or straight from one place to another. TakeBranches notes texts, flags and levels
 * before it deletes the old items, and PutBranches rebuilds the nesting from the levels alone. New
 * items get new handles, so PutBranches and RecreateBranch report pairs of old and new handles to
 * a HandleMap when given one. The map joins neighbouring pairs into runs and sorts the runs only
 * when a lookup needs it.
 */
#include "KeptBranch.h"

#include "BranchCopy.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The item and its branch in pre-order with their levels below it (item at 0), without recursion.
template <class F> void WalkBranch(const OutlineTree& tree, HTREEITEM top, F&& visit) {
    std::uint32_t level = 0;
    int change = 0;
    for (HTREEITEM item = top; item != TVI_NONE; item = tree.GetNextInBranch(item, top, &change)) {
        // The change is negative when the walk climbs back towards top, so the sum is made in
        // signed arithmetic.
        level = std::uint32_t(int(level) + change);
        visit(item, level);
    }
}

// An item counts as within its own branch; TVI_NONE is within none.
bool Within(const OutlineTree& tree, HTREEITEM item, HTREEITEM branch) {
    for (; item != TVI_NONE; item = tree.GetParentItem(item))
        if (item == branch)
            return true;
    return false;
}

// Short texts add nothing here because Bytes already counts the ItemText objects through
// sizeof(KeptItem).
std::size_t HeapBytes(const ItemText& text) {
    return text.size() > ItemText::kInPlace ? text.size() : 0;
}

// A new record holding the kept texts; the texts move, nothing is copied.
std::unique_ptr<CItemData> RecordOf(KeptItem& kept) {
    auto record = std::make_unique<CItemData>();
    record->caption = std::move(kept.caption);
    record->location = std::move(kept.location);
    return record;
}

} // namespace

void HandleMap::Add(HTREEITEM from, HTREEITEM to) {
    if (!runs_.empty()) {
        Run& last = runs_.back();
        // A run grows only when both handles follow on. With a run from 10 to 50 of length 3,
        // Add(13, 53) makes the length 4, while Add(13, 60) starts a new run.
        if (from == last.from + last.length && to == last.to + last.length) {
            ++last.length;
            return;
        }
        if (from < last.from)
            sorted_ = false;
    }
    runs_.push_back({from, to, 1});
}

void HandleMap::Sort() const {
    if (sorted_)
        return;
    // This changes mutable members under a const lookup, so the first lookup after an out-of-order
    // Add writes to the map.
    std::sort(runs_.begin(), runs_.end(),
              [](const Run& a, const Run& b) { return a.from < b.from; });
    sorted_ = true;
}

HTREEITEM HandleMap::operator()(HTREEITEM item) const {
    // The special insert positions pass through unchanged, so both halves of a place can be mapped
    // like ordinary handles.
    if (runs_.empty() || item == TVI_NONE || item == TVI_FIRST || item == TVI_LAST)
        return item;
    Sort();
    // Finds the first run starting above the item; the run before it is the only candidate. With
    // runs 10 to 50 (length 3) and 20 to 70 (length 2), item 12 gives 52, while 14 lies in the gap
    // and comes back as 14.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), item,
                               [](HTREEITEM h, const Run& run) { return h < run.from; });
    if (it == runs_.begin())
        return item;
    --it;
    return item - it->from < it->length ? it->to + (item - it->from) : item;
}

std::size_t KeptBranches::Tops() const {
    return std::size_t(std::count_if(items_.begin(), items_.end(),
                                     [](const KeptItem& k) { return k.level == 0; }));
}

std::size_t KeptBranches::Bytes() const {
    // Capacity rather than size, since unused slots take memory too.
    std::size_t bytes = items_.capacity() * sizeof(KeptItem);
    for (const KeptItem& k : items_)
        bytes += HeapBytes(k.label) + HeapBytes(k.caption) + HeapBytes(k.location);
    return bytes;
}

// Works in three passes: count, take, delete. Counting first lets the array be reserved once, and
// deleting last keeps the sibling and child links whole while they are walked. An invalid first
// gives an empty result.
KeptBranches TakeBranches(OutlineTree& tree, HTREEITEM first, std::size_t count) {
    KeptBranches kept;
    std::vector<HTREEITEM> tops;
    std::size_t items = 0;
    for (HTREEITEM top = first; top != TVI_NONE && tops.size() < count;
         top = tree.GetNextSiblingItem(top)) {
        if (!tree.IsValid(top))
            break;
        tops.push_back(top);
        WalkBranch(tree, top, [&](HTREEITEM, std::uint32_t) { ++items; });
    }
    kept.items_.reserve(items);
    for (const HTREEITEM top : tops) {
        WalkBranch(tree, top, [&](HTREEITEM item, std::uint32_t level) {
            KeptItem& k = kept.items_.emplace_back();
            k.label = tree.GetItemText(item);
            k.handle = item;
            k.level = level;
            k.expanded = tree.GetExpandedFlag(item);
            // hasRecord tells an item without a record from one whose record has empty texts, so
            // PutBranches can restore either.
            if (CItemData* record = tree.GetItemData(item)) {
                k.hasRecord = true;
                // Once its texts are moved out, the outline's record can't be relied on, so the
                // delete pass must follow for the same tops.
                k.caption = std::move(record->caption);
                k.location = std::move(record->location);
            }
        });
    }
    for (const HTREEITEM top : tops)
        tree.DeleteItem(top);
    return kept;
}

HTREEITEM PutBranches(OutlineTree& tree, KeptBranches& kept, ItemPlace place, HandleMap* map) {
    std::vector<KeptItem>& items = kept.items_;
    HTREEITEM first = TVI_NONE;
    HTREEITEM after = place.after;
    std::vector<HTREEITEM> parents; // the new item at each level of the branch being built
    std::size_t i = 0;
    while (i < items.size()) {
        KeptItem& top = items[i];
        std::size_t next = i + 1;
        // The callback fills the new top's branch and moves next past the items it has used, which
        // is where the outer loop goes on.
        const HTREEITEM made =
            tree.InsertBranch(top.label, place.parent, after, [&](HTREEITEM item) {
                if (top.hasRecord)
                    tree.SetItemData(item, RecordOf(top));
                if (top.expanded)
                    tree.Expand(item, true); // told with the branch: observers hear nothing yet
                if (map)
                    map->Add(top.handle, item);
                parents.assign(1, item);
                while (next < items.size() && items[next].level > 0) {
                    KeptItem& k = items[next];
                    // Pre-order guarantees that the parent has been handled already and stands one
                    // level up in parents.
                    const HTREEITEM parent = parents[k.level - 1];
                    const HTREEITEM child = tree.InsertItem(k.label, parent, TVI_LAST);
                    ++next;
                    if (child == TVI_NONE) {
                        // The outline is full: this item's branch stays out with it.
                        while (next < items.size() && items[next].level > k.level)
                            ++next;
                        // parents stays as it is, so a following item at this level or nearer the
                        // top still finds its own parent.
                        continue;
                    }
                    if (k.hasRecord)
                        tree.SetItemData(child, RecordOf(k));
                    if (k.expanded)
                        tree.Expand(child, true);
                    if (map)
                        map->Add(k.handle, child);
                    // Drops entries of branches already finished. For A, B, C, D at levels 0, 1,
                    // 2, 1, parents is A, B, C when D comes; it is cut to A and becomes A, D.
                    parents.resize(k.level);
                    parents.push_back(child);
                }
            });
        // A top that could not be made is skipped with its whole branch. after keeps its value, so
        // a later top goes behind the last one that was made.
        if (made == TVI_NONE) {
            while (next < items.size() && items[next].level > 0)
                ++next;
        } else {
            if (first == TVI_NONE)
                first = made;
            after = made;
        }
        i = next;
    }
    // Runs even when nothing was put back, so the same kept branches can't be tried a second time.
    kept.clear();
    return first;
}

// An invalid item gives an empty vector; otherwise its size is also the number of items in the
// branch, which OutlineEdits::MoveTo uses.
std::vector<bool> BranchFlags(const OutlineTree& tree, HTREEITEM item) {
    std::vector<bool> flags;
    if (tree.IsValid(item))
        WalkBranch(tree, item,
                   [&](HTREEITEM h, std::uint32_t) { flags.push_back(tree.GetExpandedFlag(h)); });
    return flags;
}

HTREEITEM RecreateBranch(OutlineTree& tree, HTREEITEM item, ItemPlace place, HandleMap* map,
                         const std::vector<bool>* flags, bool reveal) {
    // A place inside the item's own branch is refused, because deleting the old branch at the end
    // would take the new one with it.
    if (!tree.IsValid(item) || Within(tree, place.parent, item))
        return TVI_NONE;
    std::size_t index = 0; // of the next item in pre-order, for its flag
    auto made = [&](HTREEITEM from, HTREEITEM to) {
        if (map)
            map->Add(from, to);
        if (flags && index < flags->size() && (*flags)[index])
            tree.Expand(to, true);
        ++index;
    };
    // Taken before the insert is tried, so the failure path below has to hand it back.
    std::unique_ptr<CItemData> record = tree.TakeItemData(item);
    const HTREEITEM moved =
        tree.InsertBranch(tree.GetItemText(item), place.parent, place.after, [&](HTREEITEM top) {
            tree.SetItemData(top, std::move(record));
            made(item, top);
            CopyBranchBelow(
                item, top, [&tree](HTREEITEM i) { return tree.GetChildItem(i); },
                [&tree](HTREEITEM i) { return tree.GetNextSiblingItem(i); },
                [&](HTREEITEM child, HTREEITEM newParent) {
                    const HTREEITEM copy =
                        tree.InsertItem(tree.GetItemText(child), newParent, TVI_LAST);
                    if (copy == TVI_NONE) {
                        // The outline is full; this branch goes with the old one.
                        WalkBranch(tree, child, [&](HTREEITEM, std::uint32_t) { ++index; });
                        // index has passed the whole lost branch, so later items keep their own
                        // flags. If B at index 1 fails and has one child, index becomes 3, the
                        // position of the item after them.
                        return copy;
                    }
                    tree.SetItemData(copy, tree.TakeItemData(child));
                    made(child, copy);
                    return copy;
                });
        });
    if (moved == TVI_NONE) {
        tree.SetItemData(item, std::move(record));
        return TVI_NONE;
    }
    // Selected before the old branch goes, so the selection never passes through nothing.
    tree.SelectItem(moved);
    if (reveal)
        for (HTREEITEM p = tree.GetParentItem(moved); p != TVI_NONE; p = tree.GetParentItem(p))
            if (!tree.GetExpandedFlag(p))
                tree.Expand(p, true);
    // Deleted last because the copying reads labels, records and links from the old branch, and
    // place.after may be the old item itself.
    tree.DeleteItem(item);
    return moved;
}

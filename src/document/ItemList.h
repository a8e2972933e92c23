#pragma once
#include "OutlineTree.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

// An ordered list of item handles; it does not own the items.
using ItemList = std::vector<HTREEITEM>;

// An item list kept beside the outline (the search results, the pending e-mail): an entry
// whose item is deleted leaves it and later entries move up. A removal, however big its
// branch, costs one lookup per deleted item and one pass over the list.
class TrackedItemList : private OutlineObserver {
public:
    explicit TrackedItemList(OutlineTree& tree);
    ~TrackedItemList() override;
    TrackedItemList(const TrackedItemList&) = delete;
    TrackedItemList& operator=(const TrackedItemList&) = delete;

    const ItemList& Items() const;
    std::size_t size() const { return Items().size(); }
    bool empty() const { return Items().empty(); }
    HTREEITEM operator[](std::size_t i) const { return Items()[i]; }
    ItemList::const_iterator begin() const { return Items().begin(); }
    ItemList::const_iterator end() const { return Items().end(); }

    void clear();
    void push_back(HTREEITEM item);
    void Replace(ItemList items);

private:
    void ItemDeleted(HTREEITEM item, CItemData* record) override;
    void AfterRemove() override { Compact(); }
    void AfterReset() override { Compact(); }
    void Compact() const;

    OutlineTree& tree_;
    mutable ItemList items_;
    mutable std::unordered_set<HTREEITEM> members_; // built on the first deletion after a change
    mutable bool membersKnown_ = false;
    mutable std::unordered_set<HTREEITEM> deleted_; // members gone, not yet compacted away
};

// The items the last search found, tracked as the outline changes, and the one the user is at.
// Nothing adjusts the current index when entries leave, so it may point past the end (or be
// -1), and every reader checks it.
class SearchResultList : public TrackedItemList {
public:
    using TrackedItemList::TrackedItemList;
    int Current() const { return current_; }
    void SetCurrent(int index) { current_ = index; }

private:
    int current_ = 0;
};

/*
 * Keeps a list of item handles in step with the outline by observing its deletions. A deletion is
 * first just marked in a set, and the list is squeezed once afterwards or before the next read, so
 * a large removal costs no repeated shifting.
 */
#include "ItemList.h"

#include <algorithm>

TrackedItemList::TrackedItemList(OutlineTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
}

TrackedItemList::~TrackedItemList() {
    tree_.RemoveObserver(this);
}

const ItemList& TrackedItemList::Items() const {
    Compact();
    return items_;
}

void TrackedItemList::clear() {
    items_.clear();
    members_.clear();
    deleted_.clear();
    membersKnown_ = false;
}

void TrackedItemList::push_back(HTREEITEM item) {
    Compact();
    items_.push_back(item);
    if (membersKnown_)
        members_.insert(item);
}

void TrackedItemList::Replace(ItemList items) {
    clear();
    items_ = std::move(items);
}

void TrackedItemList::ItemDeleted(HTREEITEM item, CItemData*) {
    if (items_.empty())
        return;
    if (!membersKnown_) {
        members_ = std::unordered_set<HTREEITEM>(items_.begin(), items_.end());
        membersKnown_ = true;
    }
    if (members_.erase(item))
        deleted_.insert(item);
}

void TrackedItemList::Compact() const {
    if (deleted_.empty())
        return;
    // With no members left, each entry in the list was deleted, so it is emptied without a lookup
    // per entry.
    if (members_.empty()) {
        items_.clear();
    } else {
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [this](HTREEITEM h) { return deleted_.count(h) != 0; }),
                     items_.end());
    }
    deleted_.clear();
}

/*
 * Steps through the result list by index and edits or filters lists of items. Both step functions
 * work out a candidate index, wrap it if needed and hand it to GoTo, which selects the item in the
 * outline and records the index as current. Removal and picture filtering each build a new list.
 */
#include "SearchResults.h"

#include <algorithm>

namespace {

// Works in long long, so a current index of INT_MAX plus one is still compared without overflow.
bool IsPosition(long long i, const TrackedItemList& results) {
    return i >= 0 && i < static_cast<long long>(results.size());
}

bool GoTo(OutlineTree& tree, SearchResultList& results, long long i) {
    if (!IsPosition(i, results))
        return false;
    tree.SelectItem(results[std::size_t(i)]);
    results.SetCurrent(int(i));
    return true;
}

} // namespace

bool CanGoToNextResult(const SearchResultList& results) {
    return !results.empty() && IsPosition(static_cast<long long>(results.Current()) + 1, results);
}

bool CanGoToPreviousResult(const SearchResultList& results) {
    return !results.empty() && static_cast<long long>(results.Current()) - 1 >= 0;
}

bool GoToNextResult(OutlineTree& tree, SearchResultList& results) {
    long long i = static_cast<long long>(results.Current()) + 1;
    // With 5 entries and current index 4 the step gives 5, which wraps to 0. In an empty list 0 is
    // outside as well, so GoTo returns false.
    if (!IsPosition(i, results))
        i = 0;
    return GoTo(tree, results, i);
}

bool GoToPreviousResult(OutlineTree& tree, SearchResultList& results) {
    long long i = static_cast<long long>(results.Current()) - 1;
    // An empty list gives -1 here, which GoTo refuses.
    if (!IsPosition(i, results))
        i = static_cast<long long>(results.size()) - 1;
    return GoTo(tree, results, i);
}

void RemoveFromSearchResults(TrackedItemList& results, HTREEITEM item) {
    const ItemList& items = results.Items();
    const auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end())
        return;
    // items refers to the list held by results, so the remaining entries are copied out before
    // Replace changes that list.
    ItemList rest;
    rest.reserve(items.size() - 1);
    rest.insert(rest.end(), items.begin(), at);
    rest.insert(rest.end(), at + 1, items.end());
    results.Replace(std::move(rest));
}

ItemList CollectResultPictures(const OutlineTree& tree, const ItemList& entries) {
    ItemList pictures;
    for (HTREEITEM item : entries) {
        if (item == TVI_NONE)
            continue;
        const CItemData* record = tree.GetItemData(item);
        if (record && !record->location.empty())
            pictures.push_back(item);
    }
    return pictures;
}

#pragma once
// What works on the items the last search found: stepping through the results in the outline,
// and the pictures among them.
//
// The result list and its current index are the document's; deleted items leave the list by
// themselves and later entries move up, and the current index may point past the end.

#include "ItemList.h"
#include "OutlineTree.h"

// Next: the list is not empty and index + 1 is in it. Previous: not empty and index - 1 >= 0.
bool CanGoToNextResult(const SearchResultList& results);
bool CanGoToPreviousResult(const SearchResultList& results);
// Selects the next (previous) result in the outline and makes it current; outside the list
// the step starts again from the first (last) entry. False when there is nothing to select.
bool GoToNextResult(OutlineTree& tree, SearchResultList& results);
bool GoToPreviousResult(OutlineTree& tree, SearchResultList& results);

// Takes the first entry for the item out of the list; later entries move up and the current
// result index stays as it is. (Deleting an item from the outline does this by itself.)
void RemoveFromSearchResults(TrackedItemList& results, HTREEITEM item);

// The entries whose item has a record with a picture location, in list order.
ItemList CollectResultPictures(const OutlineTree& tree, const ItemList& entries);

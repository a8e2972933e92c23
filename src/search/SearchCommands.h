#pragma once
// The search commands of the outline pane: Search (F7), View Previous Search Results (F8),
// Next Search Item (F11) and Previous Search Item (F12). The pane routes them here; the
// frame makes this target and connects the results dialog to the slide show and e-mail.

#include "CommandTarget.h"
#include "ItemList.h"
#include "OutlineTree.h"
#include "SearchResultsDialog.h"

class CSearchCommands : public CommandTarget {
public:
    // The outline, the document's search results and its pictures waiting to be mailed; all
    // outlive this target.
    CSearchCommands(OutlineTree& tree, SearchResultList& results, TrackedItemList& pendingEmail);

    void SetResultsHooks(SearchResultsHooks hooks) { hooks_ = std::move(hooks); }

    // Search: the search dialog, then, when it found something, the results from the top.
    void OnSearch();
    // The last results again, at the current result.
    void OnViewPreviousResults();
    void OnNextSearchItem();
    void OnPreviousSearchItem();

private:
    OutlineTree& tree_;
    SearchResultList& results_;
    TrackedItemList& pending_;
    SearchResultsHooks hooks_;
};

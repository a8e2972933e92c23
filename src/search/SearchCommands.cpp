/*
 * Binds four search command ids to handlers, each with an update callback that enables the command
 * from the state of the outline or the result list. The callbacks look at that state when they are
 * called, so a new search changes what the other three commands allow.
 */
#include "SearchCommands.h"

#include "Ids.h"
#include "SearchDialog.h"
#include "SearchResults.h"

using namespace ids;

CSearchCommands::CSearchCommands(OutlineTree& tree, SearchResultList& results,
                                 TrackedItemList& pendingEmail)
    : tree_(tree), results_(results), pending_(pendingEmail) {
    // The lambdas capture this, so the object must stay at its address while they are registered.
    OnCommand(
        ID_SEARCH_SEARCH, [this] { OnSearch(); },
        [this](CmdUI& ui) { ui.Enable(tree_.GetCount() > 0); });
    OnCommand(
        ID_SEARCH_VIEWPREVIOUS, [this] { OnViewPreviousResults(); },
        [this](CmdUI& ui) { ui.Enable(!results_.empty()); });
    OnCommand(
        ID_SEARCH_NEXT, [this] { OnNextSearchItem(); },
        [this](CmdUI& ui) { ui.Enable(CanGoToNextResult(results_)); });
    OnCommand(
        ID_SEARCH_PREVIOUS, [this] { OnPreviousSearchItem(); },
        [this](CmdUI& ui) { ui.Enable(CanGoToPreviousResult(results_)); });
}

void CSearchCommands::OnSearch() {
    bool found = false;
    {
        // The search dialog is gone (its history written) before the results show.
        CSearchDialog search(tree_, results_);
        found = search.DoModal() == IDOK;
    }
    // Any result other than IDOK ends the command here, and no results dialog opens.
    if (!found)
        return;
    CSearchResultsDialog shown(true, tree_, results_, pending_, hooks_);
    shown.Run();
}

void CSearchCommands::OnViewPreviousResults() {
    CSearchResultsDialog shown(false, tree_, results_, pending_, hooks_);
    shown.Run();
}

void CSearchCommands::OnNextSearchItem() {
    GoToNextResult(tree_, results_);
}

void CSearchCommands::OnPreviousSearchItem() {
    GoToPreviousResult(tree_, results_);
}

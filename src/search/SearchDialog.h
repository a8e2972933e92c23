#pragma once
// The Search dialog: the text with its history, where to look, whole words, match case and,
// for more than one word, whether all or any must be found. OK checks that the text holds a
// word, records the query at the top of the history, searches, and stays open with a message
// when nothing was found.

#include "Dialog.h"
#include "ItemList.h"
#include "OutlineTree.h"
#include "SearchMatch.h"

class CSearchHistoryCombo;

// The dialog's own help contexts (F1), beside the message boxes' 130 and 131.
constexpr int kSearchDialogHelpContext = 0x20000 + ids::IDD_SEARCH;
constexpr int kSearchResultsHelpContext = 0x20000 + ids::IDD_SEARCH_RESULTS;

class CSearchDialog : public Dialog {
    Q_OBJECT
public:
    // OK means the search filled the result list with at least one item.
    CSearchDialog(OutlineTree& tree, TrackedItemList& results, QWidget* parent = nullptr);

    // The options of the last OK.
    const SearchOptions& Options() const { return options_; }

protected:
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    // The text changed: the multi-word options are usable exactly for a text of several words.
    void OnEditUpdate();
    // A history row was chosen: its text and options come back.
    void OnSelChange();

    OutlineTree& tree_;
    TrackedItemList& results_;
    CSearchHistoryCombo* combo_;
    int matchCase_ = 0;
    int wholeWords_ = 0;
    int scopeIndex_ = 0; // 0 all outline items, 1 the selected item
    std::string text_;
    SearchOptions options_;
};

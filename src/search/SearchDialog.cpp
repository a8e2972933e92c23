/*
 * Turns the search controls into SearchOptions, runs the search over the tree and leaves the finds
 * in the caller's result list. Opening loads the history and shows its current entry; typing and
 * choosing a row come back through two signals that keep the text and the option controls in step.
 * OnOK reads the controls, records the query, searches, and ends the dialog only when the result
 * list is not empty. The tree and the list are held by reference, so both must outlive the dialog.
 */
#include "SearchDialog.h"

#include "MessageBox.h"
#include "SearchHistoryCombo.h"
#include "Shell.h"
#include "Text.h"
#include "WaitCursor.h"

#include <QLineEdit>

using namespace ids;

CSearchDialog::CSearchDialog(OutlineTree& tree, TrackedItemList& results, QWidget* parent)
    : Dialog(IDD_SEARCH, parent), tree_(tree), results_(results) {
    // The cast relies on ReplaceControl handing back the very widget it was given.
    combo_ = static_cast<CSearchHistoryCombo*>(
        ReplaceControl(IDC_SEARCH_TEXT, new CSearchHistoryCombo(this)));
    connect(combo_, &QComboBox::editTextChanged, this, [this] { OnEditUpdate(); });
    // A choice by the user emits activated, setCurrentIndex does not, so recording a query in OnOK
    // does not run OnSelChange.
    connect(combo_, &QComboBox::activated, this, [this] { OnSelChange(); });
    // The history is written when the dialog closes, by OK or Cancel, before anything that
    // follows the search runs.
    connect(this, &QDialog::finished, combo_, &CSearchHistoryCombo::SaveHistory);
}

bool CSearchDialog::DoDataExchange(bool save) {
    if (!save) {
        SetChecked(IDC_SEARCH_MATCH_CASE, matchCase_ != 0);
        SetChecked(IDC_SEARCH_WHOLE_WORDS, wholeWords_ != 0);
        // The scope is an offset from the first radio id, so the two ids must be consecutive:
        // scopeIndex_ 1 checks IDC_SEARCH_SELECTED_ITEM.
        CheckRadioButton(IDC_SEARCH_ALL_ITEMS, IDC_SEARCH_SELECTED_ITEM,
                         IDC_SEARCH_ALL_ITEMS + scopeIndex_);
        return true;
    }
    matchCase_ = IsChecked(IDC_SEARCH_MATCH_CASE) ? 1 : 0;
    wholeWords_ = IsChecked(IDC_SEARCH_WHOLE_WORDS) ? 1 : 0;
    scopeIndex_ = IsChecked(IDC_SEARCH_SELECTED_ITEM) ? 1 : 0;
    text_ = TrimSearchText(EncodeText(combo_->currentText()));
    return true;
}

bool CSearchDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    CheckRadioButton(IDC_SEARCH_TITLES, IDC_SEARCH_TITLES_CAPTIONS, IDC_SEARCH_TITLES_CAPTIONS);
    CheckRadioButton(IDC_SEARCH_ALL_WORDS, IDC_SEARCH_ANY_WORD, IDC_SEARCH_ALL_WORDS);
    combo_->LoadHistory();
    // Loading rows does not emit activated, so the preselected entry is brought back by a direct
    // call. With an empty history that call returns at once, and OnEditUpdate must still set the
    // enabled state.
    OnSelChange();
    OnEditUpdate();
    return true;
}

void CSearchDialog::OnEditUpdate() {
    const bool several = IsMultiWordText(EncodeText(combo_->currentText()));
    for (int id : {IDC_SEARCH_MULTI_WORD_GROUP, IDC_SEARCH_ALL_WORDS, IDC_SEARCH_ANY_WORD})
        EnableControl(id, several);
}

void CSearchDialog::OnSelChange() {
    const std::optional<SearchHistoryEntry> entry = combo_->GetCurrentEntry();
    if (!entry)
        return;
    combo_->setEditText(DecodeText(entry->text));
    OnEditUpdate();
    // Any stored id but the selected-item one falls back to all items, so a damaged number still
    // checks a real button. The fields and multi-word choices below work the same way.
    const int scope = entry->scopeId == IDC_SEARCH_SELECTED_ITEM ? IDC_SEARCH_SELECTED_ITEM
                                                                 : IDC_SEARCH_ALL_ITEMS;
    CheckRadioButton(IDC_SEARCH_ALL_ITEMS, IDC_SEARCH_SELECTED_ITEM, scope);
    const int fields =
        entry->fieldsId == IDC_SEARCH_TITLES ? IDC_SEARCH_TITLES : IDC_SEARCH_TITLES_CAPTIONS;
    CheckRadioButton(IDC_SEARCH_TITLES, IDC_SEARCH_TITLES_CAPTIONS, fields);
    SetChecked(IDC_SEARCH_WHOLE_WORDS, entry->wholeWords != 0);
    SetChecked(IDC_SEARCH_MATCH_CASE, entry->matchCase != 0);
    const int multi =
        entry->multiWordId == IDC_SEARCH_ANY_WORD ? IDC_SEARCH_ANY_WORD : IDC_SEARCH_ALL_WORDS;
    CheckRadioButton(IDC_SEARCH_ALL_WORDS, IDC_SEARCH_ANY_WORD, multi);
}

void CSearchDialog::OnOK() {
    DoDataExchange(true);
    SearchOptions options;
    options.text = text_;
    options.words = SplitSearchText(text_);
    // Text can be non-empty and still give no words, as two quotes with nothing between them do.
    if (options.words.empty()) {
        AfxMessageBox(IDS_ENTER_WORDS, MsgIcon::Warning, MsgButtons::Ok, HELP_CONTEXT_130);
        GotoControl(IDC_SEARCH_TEXT);
        return;
    }
    const int scopeId = CheckedRadioButton(IDC_SEARCH_ALL_ITEMS, IDC_SEARCH_SELECTED_ITEM);
    const int fieldsId = CheckedRadioButton(IDC_SEARCH_TITLES, IDC_SEARCH_TITLES_CAPTIONS);
    const int multiWordId = CheckedRadioButton(IDC_SEARCH_ALL_WORDS, IDC_SEARCH_ANY_WORD);
    // Recorded before the search runs, so a query that finds nothing enters the history too.
    combo_->AddToHistory(text_, scopeId, fieldsId, wholeWords_, matchCase_, multiWordId);

    options.scope =
        scopeId == IDC_SEARCH_SELECTED_ITEM ? SearchScope::SelectedItem : SearchScope::AllItems;
    options.fields =
        fieldsId == IDC_SEARCH_TITLES ? SearchFields::Titles : SearchFields::TitlesAndCaptions;
    options.wholeWords = wholeWords_ != 0;
    options.matchCase = matchCase_ != 0;
    options.multiWord =
        multiWordId == IDC_SEARCH_ANY_WORD ? MultiWordMode::AnyWord : MultiWordMode::AllWords;
    options_ = options;
    {
        WaitCursor wait;
        RunSearch(tree_, options_, results_);
    }
    if (results_.empty()) {
        AfxMessageBox(IDS_NO_ITEMS_FOUND, MsgIcon::Information, MsgButtons::Ok, HELP_CONTEXT_131);
        GotoControl(IDC_SEARCH_TEXT);
        return;
    }
    EndDialog(IDOK);
}

void CSearchDialog::OnHelp() {
    OpenHelp(kSearchDialogHelpContext);
}

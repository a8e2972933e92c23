#pragma once
// The search text field with the last 20 searches below it. Each row is a query text and owns
// its history entry (the options used with it). The rows are read from the settings store
// when the search dialog opens and written back when it closes.

#include "SearchHistory.h"

#include <QComboBox>
#include <optional>
#include <string>
#include <vector>

class CSearchHistoryCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CSearchHistoryCombo(QWidget* parent = nullptr);
    // Writes the history when it has changed since it was last written.
    ~CSearchHistoryCombo() override;

    // Appends the stored queries as rows, newest first.
    void LoadHistory();
    // Makes the query the first row, selected: a row with exactly this text (byte for byte)
    // goes; at most 20 rows stay.
    void AddToHistory(const std::string& text, int scopeId, int fieldsId, int wholeWords,
                      int matchCase, int multiWordId);
    // The entry of the selected row, or of the first row when none is selected; none when
    // the list is empty or the row has no entry.
    std::optional<SearchHistoryEntry> GetCurrentEntry() const;
    // Writes rows 0 to 19 into the store.
    void SaveHistory();

    // The rows as they would be written.
    std::vector<SearchHistoryRow> Rows() const;

private:
    // The text a row stands for: its entry's bytes, else its string.
    std::string RowText(int row) const;

    bool unsaved_ = false;
};

/*
 * Keeps each query as a combo row that shows the decoded text and carries the whole entry, with
 * its original bytes, as user data. Rows come from the store through LoadHistory, change through
 * AddToHistory and go back through Rows and SaveHistory. Adding sets unsaved_, saving clears it,
 * and the destructor writes only while it is set.
 */
#include "SearchHistoryCombo.h"

#include "Text.h"

Q_DECLARE_METATYPE(SearchHistoryEntry)

namespace {
// addItem and insertItem keep their user data under Qt::UserRole, so itemData must ask for that
// role.
constexpr int kEntryRole = Qt::UserRole;
} // namespace

CSearchHistoryCombo::CSearchHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // With another policy, Enter in the field could add the typed text as a row without an entry.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kSearchHistorySize);
    // Typing in the field must not pick a row by its first letters: the text is the user's.
    setCompleter(nullptr);
}

CSearchHistoryCombo::~CSearchHistoryCombo() {
    if (unsaved_)
        SaveHistory();
}

void CSearchHistoryCombo::LoadHistory() {
    for (SearchHistoryEntry& e : ReadSearchHistory()) {
        // Decoded before the entry is moved into the variant, since e.text cannot be relied on
        // afterwards.
        const QString text = DecodeText(e.text);
        addItem(text, QVariant::fromValue(std::move(e)));
    }
}

std::string CSearchHistoryCombo::RowText(int row) const {
    const QVariant v = itemData(row, kEntryRole);
    // The entry's own bytes are preferred, so the comparison in AddToHistory does not depend on
    // decoding and encoding again.
    if (v.canConvert<SearchHistoryEntry>())
        return v.value<SearchHistoryEntry>().text;
    return EncodeText(itemText(row));
}

void CSearchHistoryCombo::AddToHistory(const std::string& text, int scopeId, int fieldsId,
                                       int wholeWords, int matchCase, int multiWordId) {
    for (int row = 0; row < count(); ++row) {
        if (RowText(row) == text) {
            removeItem(row);
            break;
        }
    }
    SearchHistoryEntry e;
    e.text = text;
    e.scopeId = scopeId;
    e.fieldsId = fieldsId;
    e.wholeWords = wholeWords;
    e.matchCase = matchCase;
    e.multiWordId = multiWordId;
    insertItem(0, DecodeText(text), QVariant::fromValue(std::move(e)));
    setCurrentIndex(0);
    // A new text on a full list makes 21 rows; the last one goes and the new one at row 0 stays.
    while (count() > kSearchHistorySize)
        removeItem(count() - 1);
    unsaved_ = true;
}

std::optional<SearchHistoryEntry> CSearchHistoryCombo::GetCurrentEntry() const {
    if (count() == 0)
        return std::nullopt;
    const int row = currentIndex() >= 0 ? currentIndex() : 0;
    const QVariant v = itemData(row, kEntryRole);
    if (!v.canConvert<SearchHistoryEntry>())
        return std::nullopt;
    return v.value<SearchHistoryEntry>();
}

std::vector<SearchHistoryRow> CSearchHistoryCombo::Rows() const {
    std::vector<SearchHistoryRow> rows;
    for (int row = 0; row < count(); ++row) {
        SearchHistoryRow r;
        r.text = EncodeText(itemText(row));
        const QVariant v = itemData(row, kEntryRole);
        if (v.canConvert<SearchHistoryEntry>())
            r.entry = v.value<SearchHistoryEntry>();
        rows.push_back(std::move(r));
    }
    return rows;
}

void CSearchHistoryCombo::SaveHistory() {
    WriteSearchHistory(Rows());
    unsaved_ = false;
}

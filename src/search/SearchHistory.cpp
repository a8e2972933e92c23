/*
 * Converts between history entries and the numbered text values of the settings store. Reading
 * goes from number to value name to stored string to parsed entry; writing formats the rows in
 * order and hands the values over together. The formatter and the parser must agree on the order
 * of the pieces, which is not the order of the struct's members.
 */
#include "SearchHistory.h"

#include "ProfileStore.h"

#include <climits>

std::string SearchHistoryValueName(int number) {
    return "MRUSearchItem" + std::to_string(number);
}

// The text must hold no line feed: one would make seven pieces, which ParseSearchHistoryValue
// rejects.
std::string FormatSearchHistoryValue(const SearchHistoryEntry& e) {
    std::string out = e.text;
    for (int n : {e.scopeId, e.fieldsId, e.wholeWords, e.matchCase, e.multiWordId}) {
        out += '\n';
        out += std::to_string(n);
    }
    return out;
}

int ParseHistoryNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Held at 2147483648, one above INT_MAX, so long input cannot overflow and a minus sign
        // still reaches INT_MIN: "-2147483649" is cut to 2147483648 and negated, while the same
        // digits without the sign end as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

std::optional<SearchHistoryEntry> ParseSearchHistoryValue(std::string_view value) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t lf; (lf = value.find('\n', start)) != std::string_view::npos; start = lf + 1) {
        pieces.push_back(value.substr(start, lf - start));
        if (pieces.size() > 6)
            return std::nullopt;
    }
    // Five line feeds give five pieces in the loop, and the last number, which has none after it,
    // becomes the sixth here.
    if (start < value.size())
        pieces.push_back(value.substr(start));
    if (pieces.size() != 6)
        return std::nullopt;
    SearchHistoryEntry e;
    e.text = std::string(pieces[0]);
    e.scopeId = ParseHistoryNumber(pieces[1]);
    e.fieldsId = ParseHistoryNumber(pieces[2]);
    e.wholeWords = ParseHistoryNumber(pieces[3]);
    e.matchCase = ParseHistoryNumber(pieces[4]);
    e.multiWordId = ParseHistoryNumber(pieces[5]);
    return e;
}

std::vector<SearchHistoryEntry> ReadSearchHistory() {
    std::vector<SearchHistoryEntry> entries;
    // A gap does not end the reading: if value 2 is malformed, value 3 becomes the second entry.
    for (int n = 1; n <= kSearchHistorySize; ++n) {
        const std::string value =
            GetProfileString(kSearchSection, SearchHistoryValueName(n).c_str(), {});
        if (value.empty())
            continue;
        if (auto e = ParseSearchHistoryValue(value))
            entries.push_back(std::move(*e));
    }
    return entries;
}

bool WriteSearchHistory(const std::vector<SearchHistoryRow>& rows) {
    std::vector<std::pair<std::string, std::string>> values;
    const std::size_t n = std::min<std::size_t>(rows.size(), kSearchHistorySize);
    for (std::size_t r = 0; r < n; ++r) {
        if (rows[r].text.empty() || !rows[r].entry)
            continue;
        // The number comes from the row, not from how many values were collected, so a skipped row
        // does not shift the later ones.
        values.emplace_back(SearchHistoryValueName(int(r) + 1),
                            FormatSearchHistoryValue(*rows[r].entry));
    }
    if (values.empty())
        return true;
    return WriteProfileStrings(kSearchSection, values);
}

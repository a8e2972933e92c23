#pragma once
// The last 20 searches with the options used for each, as the settings store keeps them:
// section "Search", text values "MRUSearchItem1" (the newest) to "MRUSearchItem20", each
// "text\nscope\nfields\nwhole words\nmatch case\nmulti-word" with the numbers in decimal.

#include "Ids.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kSearchHistorySize = 20;
constexpr const char* kSearchSection = "Search";

struct SearchHistoryEntry {
    std::string text; // the trimmed search text
    int scopeId = ids::IDC_SEARCH_ALL_ITEMS;
    int fieldsId = ids::IDC_SEARCH_TITLES_CAPTIONS;
    int multiWordId = ids::IDC_SEARCH_ALL_WORDS;
    int wholeWords = 0;
    int matchCase = 0;

    friend bool operator==(const SearchHistoryEntry&, const SearchHistoryEntry&) = default;
};

// "MRUSearchItem" and the 1-based number.
std::string SearchHistoryValueName(int number);

// The stored form; note the multi-word id comes last.
std::string FormatSearchHistoryValue(const SearchHistoryEntry& entry);
// A stored value: the text before each line feed is a piece (even when empty), what follows
// the last one is a piece when not empty. Exactly six pieces make an entry; anything else is
// nothing.
std::optional<SearchHistoryEntry> ParseSearchHistoryValue(std::string_view value);
// A number as the C runtime's ascii-to-integer reads it: leading white space, a sign, digits up
// to the first other character; none gives 0. Beyond 32 bits it stops at the nearest limit.
int ParseHistoryNumber(std::string_view text);

// The stored entries in order, newest first; absent, empty and malformed values are skipped.
std::vector<SearchHistoryEntry> ReadSearchHistory();

// One row of the history as the combo holds it: its text and, normally, its entry.
struct SearchHistoryRow {
    std::string text;
    std::optional<SearchHistoryEntry> entry;
};
// Writes rows 0 to 19 as values 1 to 20 in one store write; a row with an empty text or
// without an entry is skipped and its value keeps what it held. Values beyond the last row
// stay as they are.
bool WriteSearchHistory(const std::vector<SearchHistoryRow>& rows);

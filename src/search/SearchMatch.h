#pragma once
// The search: the typed text split into words and quoted phrases, and the walk over the
// outline that collects, in outline order, the items whose title (or caption) holds all the
// words or at least one of them.
//
// Texts are the outline's byte strings. White space and quotes are the ASCII ones. The letter
// test and the upper-casing work on characters, decoded by the one text rule (UTF-8 when
// valid, else Windows-1252), so an "é" typed in the query finds the byte E9 of an album
// written on Windows. The ASCII rules stay exact: an ASCII letter matches only its own two
// cases (a dotless i does not become I), and the ASCII letters are A-Z and a-z.

#include "Ids.h"
#include "ItemList.h"
#include "OutlineTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The choices keep the ids of their radio buttons: the history stores them in that form.
enum class SearchScope : int {
    AllItems = ids::IDC_SEARCH_ALL_ITEMS,
    SelectedItem = ids::IDC_SEARCH_SELECTED_ITEM,
};
enum class SearchFields : int {
    Titles = ids::IDC_SEARCH_TITLES,
    TitlesAndCaptions = ids::IDC_SEARCH_TITLES_CAPTIONS,
};
enum class MultiWordMode : int {
    AllWords = ids::IDC_SEARCH_ALL_WORDS,
    AnyWord = ids::IDC_SEARCH_ANY_WORD,
};

struct SearchOptions {
    std::string text;               // trimmed of white space at both ends
    std::vector<std::string> words; // SplitSearchText(text); never an empty word
    SearchScope scope = SearchScope::AllItems;
    SearchFields fields = SearchFields::TitlesAndCaptions;
    bool wholeWords = false;
    bool matchCase = false;
    MultiWordMode multiWord = MultiWordMode::AllWords;
};

// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSearchSpace(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}
std::string TrimSearchText(std::string_view text);

// Words are separated by white space outside quotes; a quoted phrase keeps its inner white
// space; a quote inside a word toggles quoting without splitting it; an unclosed quote keeps
// the rest as one word; empty quotes give nothing.
std::vector<std::string> SplitSearchText(std::string_view text);
// True when the trimmed text has white space outside quotes.
bool IsMultiWordText(std::string_view text);

// The words made ready once for many texts: decoded and, without match case, upper-cased.
class SearchMatcher {
public:
    SearchMatcher(const std::vector<std::string>& words, bool anyWord, bool wholeWords,
                  bool matchCase);

    // All the words (any word in any-word mode) occur in the text; an empty list never matches.
    bool Matches(std::string_view text) const;
    // Byte position of the first acceptable occurrence of word number `word`, or -1.
    int Find(std::string_view text, std::size_t word) const;

    std::size_t WordCount() const { return words_.size(); }

private:
    struct Word {
        std::u32string chars; // as compared: upper-cased without match case
        bool ascii = true;    // every character below 0x80: compared on the bytes
        std::string bytes;    // the characters as bytes, when ascii
        unsigned char firstMask = 0, lastMask = 0; // 0x20 where the first/last is a letter
    };
    class Text;
    // Byte position, or -1.
    long Find(Text& text, const Word& w) const;
    // On the bytes, for a word of ASCII characters: byte position, -1, or kUndecided when an
    // occurrence touches a character outside ASCII and whole words must decode it.
    long FindBytes(std::string_view text, const Word& w) const;
    long FindDecoded(const std::u32string& text, const Word& w) const;

    static constexpr long kUndecided = -2;

    std::vector<Word> words_;
    bool anyWord_;
    bool wholeWords_;
    bool matchCase_;
};

// Byte position in the text of the first acceptable occurrence of the word, or -1: with whole
// words, an occurrence must not touch a letter on either side.
int FindWord(std::string_view text, std::string_view word, bool wholeWords, bool matchCase);
bool MatchesWords(std::string_view text, const std::vector<std::string>& words, bool anyWord,
                  bool wholeWords, bool matchCase);

// Tests the item and everything below it, in outline pre-order (no recursion over the depth),
// and appends each match once: the title is tested, then (with captions) the caption.
void SearchBranch(const OutlineTree& tree, HTREEITEM item, const SearchMatcher& matcher,
                  bool includeCaptions, ItemList& found);

// Replaces the result list with the items found, in outline pre-order. Scope selected item
// with nothing selected finds nothing.
void RunSearch(const OutlineTree& tree, const SearchOptions& options, TrackedItemList& results);
// The same, into a plain list.
ItemList FindItems(const OutlineTree& tree, const SearchOptions& options);

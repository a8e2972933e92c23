#include "SearchMatch.h"

#include "Text.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace {

constexpr char32_t kQuote = U'"';

// Upper-casing of ASCII bytes; bytes from 0x80 stay (an ASCII text has none).
constexpr std::array<unsigned char, 256> MakeAsciiUpper() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
}
constexpr std::array<unsigned char, 256> MakeIdentity() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c);
    return t;
}
constexpr auto kAsciiUpper = MakeAsciiUpper();
constexpr auto kIdentity = MakeIdentity();

constexpr bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter, or a mark that belongs to the letter before it (an accent written apart).
bool IsLetterChar(char32_t c) {
    if (c < 0x80)
        return IsAsciiLetter(static_cast<unsigned char>(c));
    return QChar::isLetter(c) || QChar::isMark(c);
}

char32_t Upper(char32_t c) {
    if (c < 0x80)
        return kAsciiUpper[c];
    return QChar::toUpper(c);
}

bool IsAsciiBytes(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t block;
        std::memcpy(&block, p, 8);
        if (block & 0x8080808080808080ull)
            return false;
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

// Byte offset of character number `index` of a text that is not ASCII.
int ByteOffsetOf(std::string_view text, long index) {
    if (!IsUtf8(text))
        return int(index); // Windows-1252: one byte a character
    std::size_t i = 0;
    for (long k = 0; k < index && i < text.size(); ++k) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return int(i);
}

} // namespace

std::string TrimSearchText(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSearchSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsSearchSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> SplitSearchText(std::string_view input) {
    std::vector<std::string> words;
    const std::string text = TrimSearchText(input);
    unsigned quotes = 0;
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool space = IsSearchSpace(c);
        if (c == kQuote)
            ++quotes;
        else if (!space || (quotes % 2) == 1)
            word += char(c);
        if (((quotes % 2) == 0 && space) || i + 1 == text.size()) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

bool IsMultiWordText(std::string_view input) {
    const std::string text = TrimSearchText(input);
    unsigned quotes = 0;
    for (unsigned char c : text) {
        if (c == kQuote)
            ++quotes;
        else if (IsSearchSpace(c) && (quotes % 2) == 0)
            return true;
    }
    return false;
}

SearchMatcher::SearchMatcher(const std::vector<std::string>& words, bool anyWord, bool wholeWords,
                             bool matchCase)
    : anyWord_(anyWord), wholeWords_(wholeWords), matchCase_(matchCase) {
    words_.reserve(words.size());
    for (const std::string& text : words) {
        Word w;
        w.chars = DecodeCodePoints(text);
        if (!matchCase)
            for (char32_t& c : w.chars)
                c = Upper(c);
        w.ascii = std::all_of(w.chars.begin(), w.chars.end(), [](char32_t c) { return c < 0x80; });
        if (w.ascii) {
            w.bytes.assign(w.chars.begin(), w.chars.end());
            // Shifts by the text byte under the word's last one (folded like the word).
            const std::size_t m = w.bytes.size();
            const auto most = std::uint8_t(std::min<std::size_t>(std::max<std::size_t>(m, 1), 255));
            w.skip.fill(most);
            for (std::size_t k = 0; k + 1 < m; ++k)
                w.skip[static_cast<unsigned char>(w.bytes[k])] =
                    std::uint8_t(std::min<std::size_t>(m - 1 - k, 255));
        }
        words_.push_back(std::move(w));
    }
}

long SearchMatcher::FindAscii(std::string_view text, const Word& w) const {
    const std::size_t n = text.size(), m = w.bytes.size();
    if (m == 0 || m > n)
        return -1;
    const auto& fold = matchCase_ ? kIdentity : kAsciiUpper;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(w.bytes.data());
    const unsigned char lastWanted = p[m - 1];
    for (std::size_t i = 0; i + m <= n;) {
        const unsigned char last = fold[t[i + m - 1]];
        if (last == lastWanted) {
            std::size_t k = 0;
            while (k + 1 < m && fold[t[i + k]] == p[k])
                ++k;
            if (k + 1 >= m) {
                if (!wholeWords_)
                    return long(i);
                const bool startOk = i == 0 || !IsAsciiLetter(t[i - 1]);
                const bool endOk = i + m == n || !IsAsciiLetter(t[i + m]);
                if (startOk && endOk)
                    return long(i);
            }
        }
        i += w.skip[last];
    }
    return -1;
}

long SearchMatcher::FindDecoded(const std::u32string& text, const Word& w) const {
    const std::size_t n = text.size(), m = w.chars.size();
    if (m == 0 || m > n)
        return -1;
    const char32_t first = w.chars[0];
    for (std::size_t i = 0; i + m <= n; ++i) {
        if (text[i] != first || text.compare(i, m, w.chars) != 0)
            continue;
        if (!wholeWords_)
            return long(i);
        const bool startOk = i == 0 || !IsLetterChar(text[i - 1]);
        const bool endOk = i + m == n || !IsLetterChar(text[i + m]);
        if (startOk && endOk)
            return long(i);
    }
    return -1;
}

int SearchMatcher::Find(std::string_view text, std::size_t word) const {
    if (word >= words_.size() || text.empty())
        return -1;
    const Word& w = words_[word];
    if (IsAsciiBytes(text))
        return w.ascii ? int(FindAscii(text, w)) : -1;
    std::u32string chars = DecodeCodePoints(text);
    if (!matchCase_)
        for (char32_t& c : chars)
            c = Upper(c);
    const long at = FindDecoded(chars, w);
    return at < 0 ? -1 : ByteOffsetOf(text, at);
}

bool SearchMatcher::Matches(std::string_view text) const {
    if (words_.empty() || text.empty())
        return false;
    if (!IsAsciiBytes(text))
        return MatchesDecoded(text);
    // An ASCII text holds no character that a word outside ASCII could match.
    for (const Word& w : words_) {
        const bool found = w.ascii && FindAscii(text, w) >= 0;
        if (found && anyWord_)
            return true;
        if (!found && !anyWord_)
            return false;
    }
    return !anyWord_;
}

bool SearchMatcher::MatchesDecoded(std::string_view text) const {
    std::u32string chars = DecodeCodePoints(text);
    if (!matchCase_)
        for (char32_t& c : chars)
            c = Upper(c);
    for (const Word& w : words_) {
        const bool found = FindDecoded(chars, w) >= 0;
        if (found && anyWord_)
            return true;
        if (!found && !anyWord_)
            return false;
    }
    return !anyWord_;
}

int FindWord(std::string_view text, std::string_view word, bool wholeWords, bool matchCase) {
    if (text.empty() || word.empty())
        return -1;
    const SearchMatcher matcher({std::string(word)}, false, wholeWords, matchCase);
    return matcher.Find(text, 0);
}

bool MatchesWords(std::string_view text, const std::vector<std::string>& words, bool anyWord,
                  bool wholeWords, bool matchCase) {
    return SearchMatcher(words, anyWord, wholeWords, matchCase).Matches(text);
}

namespace {

bool ItemMatches(const SearchMatcher& matcher, bool includeCaptions, const std::string& title,
                 const CItemData* record) {
    if (matcher.Matches(title))
        return true;
    return includeCaptions && record && matcher.Matches(record->caption);
}

} // namespace

void SearchBranch(const OutlineTree& tree, HTREEITEM item, const SearchMatcher& matcher,
                  bool includeCaptions, ItemList& found) {
    if (item == TVI_NONE || !tree.IsValid(item))
        return;
    HTREEITEM h = item;
    for (;;) {
        if (ItemMatches(matcher, includeCaptions, tree.GetItemText(h), tree.GetItemData(h)))
            found.push_back(h);
        if (HTREEITEM child = tree.GetChildItem(h)) {
            h = child;
            continue;
        }
        // Up to the nearest level with a next sibling, never above the branch's top.
        for (;;) {
            if (h == item)
                return;
            if (HTREEITEM next = tree.GetNextSiblingItem(h)) {
                h = next;
                break;
            }
            h = tree.GetParentItem(h);
        }
    }
}

ItemList FindItems(const OutlineTree& tree, const SearchOptions& options) {
    ItemList found;
    const bool includeCaptions = options.fields == SearchFields::TitlesAndCaptions;
    const bool anyWord = options.multiWord == MultiWordMode::AnyWord && !options.words.empty();
    const SearchMatcher matcher(options.words, anyWord, options.wholeWords, options.matchCase);
    if (matcher.WordCount() == 0)
        return found;
    if (options.scope == SearchScope::AllItems) {
        // Every top-level branch in order: the whole outline in pre-order.
        tree.ForEachPreOrder(
            [&](HTREEITEM item, int, const std::string& title, const CItemData* record) {
                if (ItemMatches(matcher, includeCaptions, title, record))
                    found.push_back(item);
            });
    } else {
        SearchBranch(tree, tree.GetSelectedItem(), matcher, includeCaptions, found);
    }
    return found;
}

void RunSearch(const OutlineTree& tree, const SearchOptions& options, TrackedItemList& results) {
    results.clear();
    results.Replace(FindItems(tree, options));
}

/*
 * Splits the typed text into words, prepares them in a SearchMatcher and walks the outline,
 * testing titles and, if asked, captions. ASCII words are looked for on the raw bytes and other
 * words on decoded characters; the byte search hands over to the decoded one when whole words meet
 * a neighbour outside ASCII. A Text object holds the decoded form of one tested string, so the
 * words tried on it share that work. RunSearch collects the finds in a plain list first and then
 * puts them into the tracked one.
 */
#include "SearchMatch.h"

#include "Text.h"

#include <QChar>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char32_t kQuote = U'"';

// Upper-casing of ASCII bytes; bytes from 0x80 stay (an ASCII text has none).
constexpr std::array<unsigned char, 256> MakeAsciiUpper() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
}
// A table that changes nothing lets FindBytes use one comparison loop with and without match case.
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
    // Digits and the underscore are not letters here, so a whole-word search for "cat" finds it in
    // "cat5".
    if (c < 0x80)
        return IsAsciiLetter(static_cast<unsigned char>(c));
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Upper case of a character; an ASCII letter matches only its own two cases, so nothing
// outside ASCII becomes one (the dotless i stays as it is).
char32_t Upper(char32_t c) {
    if (c < 0x80)
        return kAsciiUpper[c];
    // The long s (U+017F) also stays, as its upper case is S. One character always gives one
    // character, so a position in the upper-cased text is also a position in the original, which
    // ByteOffsetOf depends on.
    const char32_t upper = QChar::toUpper(c);
    return upper < 0x80 ? c : upper;
}

bool IsAsciiBytes(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    // Tests the high bits of eight bytes at once. memcpy allows a read at any alignment, and the
    // mask is the same in each byte, so byte order does not matter.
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
    // Each step passes one lead byte and its continuation bytes (10xxxxxx). In UTF-8 "éa", index 1
    // gives offset 2, because é takes two bytes.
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
    // Bytes from 0x80 up are not search spaces, so trimming by bytes cannot cut a UTF-8 character
    // apart.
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
        // A word ends at white space outside quotes or at the last byte, even with a quote still
        // open. For a "b c" d the space after b is inside quotes (count 1) and is kept, the one
        // after the closing quote (count 2) ends the phrase, and the words are a, b c and d. Empty
        // words, from doubled spaces or empty quotes, are dropped.
        if (((quotes % 2) == 0 && space) || i + 1 == text.size()) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

bool IsMultiWordText(std::string_view input) {
    // Trimming keeps a trailing space, as in "cat " while typing, from counting as a second word.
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

// A text being matched: its bytes, and on demand whether they are ASCII and its characters
// as compared (decoded once, whichever word asks first).
class SearchMatcher::Text {
public:
    // Holds only a view, so the tested string must outlive this object.
    Text(std::string_view bytes, bool matchCase) : bytes_(bytes), matchCase_(matchCase) {}
    std::string_view Bytes() const { return bytes_; }
    bool IsAscii() {
        if (ascii_ < 0)
            ascii_ = IsAsciiBytes(bytes_) ? 1 : 0;
        return ascii_ == 1;
    }
    const std::u32string& Chars() {
        if (!decoded_) {
            decoded_ = true;
            chars_ = DecodeCodePoints(bytes_);
            if (!matchCase_)
                for (char32_t& c : chars_)
                    c = Upper(c);
        }
        return chars_;
    }

private:
    std::string_view bytes_;
    bool matchCase_;
    // -1 means not tested yet, 0 no, 1 yes.
    int ascii_ = -1;
    bool decoded_ = false;
    std::u32string chars_;
};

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
        // Upper does not move a character across the ASCII border, so testing after upper-casing
        // gives the same answer. An empty word counts as ASCII with no bytes, and FindBytes does
        // not find it.
        w.ascii = std::all_of(w.chars.begin(), w.chars.end(), [](char32_t c) { return c < 0x80; });
        if (w.ascii && !w.chars.empty()) {
            w.bytes.assign(w.chars.begin(), w.chars.end());
            // Without match case a letter's two cases differ in one bit only.
            const auto maskOf = [matchCase](char c) {
                return static_cast<unsigned char>(
                    !matchCase && IsAsciiLetter(static_cast<unsigned char>(c)) ? 0x20 : 0);
            };
            // For "Cat" without match case the mask is 0x20: 'C' (0x43) and 'c' (0x63) both become
            // 0x63 when it is set, and no other byte does. A digit or sign gets mask 0 and must be
            // equal.
            w.firstMask = maskOf(w.bytes.front());
            w.lastMask = maskOf(w.bytes.back());
        }
        words_.push_back(std::move(w));
    }
}

long SearchMatcher::FindBytes(std::string_view text, const Word& w) const {
    const std::size_t n = text.size(), m = w.bytes.size();
    if (m == 0 || m > n)
        return -1;
    const auto& fold = matchCase_ ? kIdentity : kAsciiUpper;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(w.bytes.data());
    const unsigned char first = p[0] | w.firstMask, last = p[m - 1] | w.lastMask;

    // An occurrence at i: the middle bytes, then the letters around it.
    auto accept = [&](std::size_t i) -> long {
        // The callers have already compared the first and last byte. Writing k + 1 < m instead of
        // k < m - 1 keeps the unsigned arithmetic from wrapping, and words of one or two bytes
        // skip the loop.
        for (std::size_t k = 1; k + 1 < m; ++k)
            if (fold[t[i + k]] != p[k])
                return -1;
        if (!wholeWords_)
            return long(i);
        // 0 stands for the edge of the text; it is neither a letter nor outside ASCII, so an edge
        // counts as a word border.
        const unsigned before = i == 0 ? 0 : t[i - 1];
        const unsigned after = i + m == n ? 0 : t[i + m];
        if (before >= 0x80 || after >= 0x80)
            return kUndecided; // a character outside ASCII: is it a letter?
        return IsAsciiLetter(static_cast<unsigned char>(before)) ||
                       IsAsciiLetter(static_cast<unsigned char>(after))
                   ? -1
                   : long(i);
    };

    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen starts at a time: the first and the last byte of the word must both fit.
    if (n >= m - 1 + 16) {
        const __m128i firstAll = _mm_set1_epi8(char(first)), lastAll = _mm_set1_epi8(char(last));
        const __m128i firstMask = _mm_set1_epi8(char(w.firstMask));
        const __m128i lastMask = _mm_set1_epi8(char(w.lastMask));
        // Blocks may overlap at the end so that no read passes the text. With n = 40 and m = 5
        // this is 20: the blocks start at 0, 16 and 20, and the last covers starts up to 35, which
        // is n - m.
        const std::size_t lastBlock = n - (m - 1) - 16; // the start of the last full block
        for (std::size_t block = 0;;) {
            const __m128i a = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + block)), firstMask);
            const __m128i b = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + block + m - 1)), lastMask);
            unsigned bits = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, firstAll), _mm_cmpeq_epi8(b, lastAll))));
            // In that example the third block has i = 32 and block = 20, so the low 12 bits,
            // starts 20 to 31, are cleared. The shift stays below 16, because a new block begins
            // after the previous one.
            bits &= ~0u << (i - block); // starts already looked at (the last block overlaps)
            // The lowest bit is taken first and then cleared, so candidates come in text order and
            // the first acceptable one is returned. kUndecided also ends the search here, since it
            // is not -1.
            for (; bits != 0; bits &= bits - 1) {
                const long at = accept(block + std::size_t(__builtin_ctz(bits)));
                if (at != -1)
                    return at;
            }
            i = block + 16;
            if (block == lastBlock)
                return -1;
            block = std::min(block + 16, lastBlock);
        }
    }
#endif
    // The block loop leaves only by returning, so this loop starts at 0: it serves texts too short
    // for one block and builds without SSE2.
    for (; i + m <= n; ++i) {
        if ((t[i] | w.firstMask) != first || (t[i + m - 1] | w.lastMask) != last)
            continue;
        const long at = accept(i);
        if (at != -1)
            return at;
    }
    return -1;
}

long SearchMatcher::FindDecoded(const std::u32string& text, const Word& w) const {
    const std::size_t n = text.size(), m = w.chars.size();
    if (m == 0 || m > n)
        return -1;
    const char32_t first = w.chars[0];
    for (std::size_t i = 0; i + m <= n; ++i) {
        // Both sides were upper-cased, or left alone, under the same matchCase_, so a plain
        // comparison is enough.
        if (text[i] != first || text.compare(i, m, w.chars) != 0)
            continue;
        if (!wholeWords_)
            return long(i);
        const bool startOk = i == 0 || !IsLetterChar(text[i - 1]);
        // A separate accent counts as part of its letter: "cafe" is refused when a combining
        // accent follows it, but accepted before a dash outside ASCII.
        const bool endOk = i + m == n || !IsLetterChar(text[i + m]);
        if (startOk && endOk)
            return long(i);
    }
    return -1;
}

long SearchMatcher::Find(Text& text, const Word& w) const {
    if (w.ascii) {
        // An ASCII word's characters are single bytes in either encoding, and no character
        // outside ASCII equals one of them: the bytes tell, unless whole words must look at
        // a neighbour outside ASCII.
        const long at = FindBytes(text.Bytes(), w);
        if (at != kUndecided)
            return at;
    } else if (text.IsAscii()) {
        return -1;
    }
    const long at = FindDecoded(text.Chars(), w);
    // Either way here the text holds a byte outside ASCII, so the character index must be turned
    // into a byte offset.
    return at < 0 ? -1 : ByteOffsetOf(text.Bytes(), at);
}

int SearchMatcher::Find(std::string_view bytes, std::size_t word) const {
    if (word >= words_.size() || bytes.empty())
        return -1;
    Text text(bytes, matchCase_);
    return int(Find(text, words_[word]));
}

bool SearchMatcher::Matches(std::string_view bytes) const {
    if (words_.empty() || bytes.empty())
        return false;
    Text text(bytes, matchCase_);
    for (const Word& w : words_) {
        const bool found = Find(text, w) >= 0;
        if (found && anyWord_)
            return true;
        if (!found && !anyWord_)
            return false;
    }
    // Reached in all-words mode when no word was missing, and in any-word mode when none was
    // found.
    return !anyWord_;
}

int FindWord(std::string_view text, std::string_view word, bool wholeWords, bool matchCase) {
    if (text.empty() || word.empty())
        return -1;
    // The word is taken as it stands, without splitting, so spaces and quotes in it must occur in
    // the text. A matcher is built on each call; for many texts, keep one SearchMatcher.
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
    // Title and caption are tested separately: with all words required, one word in the title and
    // the other in the caption is no match.
    return includeCaptions && record && matcher.Matches(record->caption);
}

} // namespace

void SearchBranch(const OutlineTree& tree, HTREEITEM item, const SearchMatcher& matcher,
                  bool includeCaptions, ItemList& found) {
    if (item == TVI_NONE || !tree.IsValid(item))
        return;
    // Passing item as the root keeps the walk inside its branch, so the siblings after it are not
    // visited.
    for (HTREEITEM h = item; h != TVI_NONE; h = tree.GetNextInBranch(h, item))
        if (ItemMatches(matcher, includeCaptions, tree.GetItemText(h), tree.GetItemData(h)))
            found.push_back(h);
}

ItemList FindItems(const OutlineTree& tree, const SearchOptions& options) {
    ItemList found;
    const bool includeCaptions = options.fields == SearchFields::TitlesAndCaptions;
    const bool anyWord = options.multiWord == MultiWordMode::AnyWord && !options.words.empty();
    const SearchMatcher matcher(options.words, anyWord, options.wholeWords, options.matchCase);
    // Without words there is nothing to look for, so the walk over the outline is spared.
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
        // With no selection the item is TVI_NONE, for which SearchBranch adds nothing.
        SearchBranch(tree, tree.GetSelectedItem(), matcher, includeCaptions, found);
    }
    return found;
}

void RunSearch(const OutlineTree& tree, const SearchOptions& options, TrackedItemList& results) {
    // A search without finds leaves the list empty, and that is what CSearchDialog::OnOK tests.
    results.clear();
    results.Replace(FindItems(tree, options));
}

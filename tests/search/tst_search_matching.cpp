// Splitting the search text into words and phrases, finding a word in a text, and the walk
// over the outline: which items a search finds, in which order.
#include "SearchMatch.h"

#include "Text.h"

#include <QChar>
#include <QString>
#include <QTest>

#include <memory>
#include <random>

// Checks the search from its text rules up to the outline walk. SplitSearchText makes words and
// phrases, FindWord looks for one of them in a text, MatchesWords combines the answers for a list,
// and RunSearch applies this to titles and captions and replaces a result list. Tables of cases
// fix the rules for single texts, and a slow reference search checks FindWord on random ones. The
// outline tests build small trees, where an item's place decides the order of the results.
// Positions are byte offsets, with -1 for not found.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// The test data columns need a real vector of strings, and a braced list of literals wouldn't be
// one. Words({}) gives an empty vector.
std::vector<std::string> Words(std::initializer_list<const char*> words) {
    return {words.begin(), words.end()};
}

// Adds an item together with its record, whose ownership passes to the tree. Without a parent the
// item goes to the top level.
HTREEITEM Add(OutlineTree& tree, const std::string& title, const std::string& caption = {},
              HTREEITEM parent = TVI_NONE) {
    const HTREEITEM h = tree.InsertItem(title, parent);
    tree.SetItemData(h, std::make_unique<CItemData>(caption, std::string()));
    return h;
}

// Trims before splitting, so words and text agree. Scope, fields and the multi-word mode keep
// their defaults, and tests change them on the returned value.
SearchOptions Options(const std::string& text, bool wholeWords = false, bool matchCase = false) {
    SearchOptions o;
    o.text = TrimSearchText(text);
    o.words = SplitSearchText(o.text);
    o.wholeWords = wholeWords;
    o.matchCase = matchCase;
    return o;
}

// The rule as written: characters decoded, upper-cased one by one (an ASCII letter only from
// its own lower case), compared at every start; letters and the marks written after them.
char32_t ReferenceUpper(char32_t c) {
    // Some characters outside ASCII have an ASCII capital: dotless i (U+0131) becomes "I". Keeping
    // such a character as it is stops "sk" plus dotless i from matching "SKI".
    const char32_t u = QChar::toUpper(c);
    return c >= 0x80 && u < 0x80 ? c : u;
}

// Slow on purpose of being plain: it tries the starts from left to right and returns the first one
// accepted, or -1. An empty text or word is never found.
int ReferenceFind(const std::string& text, const std::string& word, bool whole, bool matchCase) {
    std::u32string t = DecodeCodePoints(text), w = DecodeCodePoints(word);
    if (t.empty() || w.empty())
        return -1;
    // Changing case one character at a time keeps the length, so an index into t still names the
    // same character of the original text.
    if (!matchCase) {
        for (char32_t& c : t)
            c = ReferenceUpper(c);
        for (char32_t& c : w)
            c = ReferenceUpper(c);
    }
    auto letter = [](char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); };
    // Written as a sum because the sizes are unsigned: t.size() - w.size() would wrap to a huge
    // number for a word longer than the text.
    for (std::size_t i = 0; i + w.size() <= t.size(); ++i) {
        if (t.compare(i, w.size(), w) != 0)
            continue;
        // A touching letter rejects this start alone, and the loop goes on to the next. The two
        // ends of the text count as word borders.
        if (whole &&
            ((i > 0 && letter(t[i - 1])) || (i + w.size() < t.size() && letter(t[i + w.size()]))))
            continue;
        // The byte where character i starts.
        const QString before = QString::fromStdU32String(DecodeCodePoints(text).substr(0, i));
        // In UTF-8 the characters before the match are encoded again to count their bytes: for
        // "sea" after one "é", i is 1 but the result is 2. In other text one byte is one
        // character, so i is already the offset.
        return IsUtf8(text) ? int(before.toUtf8().size()) : int(i);
    }
    return -1;
}

// Gives the single-byte form of the test pieces. U+0153 needs its own case because its byte, 9C,
// differs from its code point. A character with no byte here, such as the combining accent U+0301,
// becomes "?".
std::string ToWindows1252(const std::string& utf8) {
    std::string out;
    for (char32_t c : DecodeCodePoints(utf8)) {
        if (c == 0x153)
            out += '\x9C'; // oe
        else if (c < 0x100)
            out += char(c);
        else
            out += '?';
    }
    return out;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row. The column names given to addColumn must match the variables named in QFETCH.
class TestSearchMatching : public QObject {
    Q_OBJECT
private slots:
    void splitsWordsAndPhrases_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::vector<std::string>>("words");
        QTest::newRow("phrase keeps its one space, runs of spaces split")
            << QByteArray("big  \"old dog\" ") << Words({"big", "old dog"});
        QTest::newRow("phrase keeps its inner run of spaces")
            << QByteArray("\"old   dog\"") << Words({"old   dog"});
        QTest::newRow("quoted phrase alone")
            << QByteArray("\"Windows 95\"") << Words({"Windows 95"});
        // Quotes switch white space splitting off and on and are dropped themselves. The space
        // after "c" falls between two quotes, so one word comes out.
        QTest::newRow("quote inside a word toggles without splitting")
            << QByteArray("ab\"c d\"e") << Words({"abc de"});
        QTest::newRow("unclosed quote keeps the rest")
            << QByteArray("\"big dog") << Words({"big dog"});
        // The text is passed untrimmed here. The two spaces inside the open phrase stay, while the
        // one at the end of the text is dropped.
        QTest::newRow("unclosed quote after a word")
            << QByteArray("sea \"big  dog ") << Words({"sea", "big  dog"});
        // No empty word may come out of this. FindWord never finds an empty word, so with all
        // words required it would keep every item from matching.
        QTest::newRow("two quotes only") << QByteArray("\"\"") << Words({});
        QTest::newRow("quotes and white space") << QByteArray(" \"\" \"\"\t") << Words({});
        QTest::newRow("empty") << QByteArray("") << Words({});
        QTest::newRow("white space only") << QByteArray(" \t\r\n\v\f") << Words({});
        QTest::newRow("every white space separates")
            << QByteArray("a\tb\nc\vd\fe\rf") << Words({"a", "b", "c", "d", "e", "f"});
        QTest::newRow("a quote at the end") << QByteArray("beach\"") << Words({"beach"});
        // A byte from 0x80 up may be part of a longer character: A0 is the second byte of "à" in
        // UTF-8. Splitting there would cut letters in two.
        QTest::newRow("bytes from 0x80 are not white space")
            << QByteArray("caf\xC3\xA9\xA0sea") << Words({"caf\xC3\xA9\xA0sea"});
    }
    void splitsWordsAndPhrases() {
        QFETCH(QByteArray, text);
        QFETCH(std::vector<std::string>, words);
        QCOMPARE(SplitSearchText(text.toStdString()), words);
    }

    // The answer follows the number of words after splitting, not the presence of a space: a
    // quoted phrase counts as one word even with spaces in it.
    void tellsTextOfSeveralWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("several");
        QTest::newRow("two words") << QByteArray("Windows 95") << true;
        QTest::newRow("quoted phrase alone") << QByteArray("\"Windows 95\"") << false;
        QTest::newRow("unclosed quote") << QByteArray("\"big dog") << false;
        QTest::newRow("one word with spaces around") << QByteArray("  beach \t") << false;
        QTest::newRow("phrase and a word") << QByteArray("\"old dog\" sea") << true;
        QTest::newRow("tab between words") << QByteArray("sea\tsand") << true;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void tellsTextOfSeveralWords() {
        QFETCH(QByteArray, text);
        QFETCH(bool, several);
        QCOMPARE(IsMultiWordText(text.toStdString()), several);
    }

    // The position column is a byte offset into the text as stored, or -1 when no acceptable
    // occurrence exists.
    void findsTheFirstAcceptableOccurrence_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("position");
        // A phrase with whole words against the four titles.
        QTest::newRow("phrase inside a title")
            << QByteArray("My Windows 95 setup") << QByteArray("Windows 95") << true << false << 3;
        QTest::newRow("a digit after is not a letter")
            << QByteArray("Windows 955") << QByteArray("Windows 95") << true << false << 0;
        QTest::newRow("a letter after")
            << QByteArray("Windows 95b") << QByteArray("Windows 95") << true << false << -1;
        QTest::newRow("a letter before")
            << QByteArray("XWindows 95") << QByteArray("Windows 95") << true << false << -1;
        QTest::newRow("upper case without match case")
            << QByteArray("BEACH") << QByteArray("beach") << false << false << 0;
        QTest::newRow("capital without match case")
            << QByteArray("Beach") << QByteArray("beach") << false << false << 0;
        QTest::newRow("upper case with match case")
            << QByteArray("BEACH") << QByteArray("beach") << false << true << -1;
        QTest::newRow("capital with match case")
            << QByteArray("Beach") << QByteArray("beach") << false << true << -1;
        QTest::newRow("Win in Win95")
            << QByteArray("Win95") << QByteArray("Win") << true << false << 0;
        // The neighbours decide, not the word's own characters. "95" starts with a digit, yet the
        // "s" before it is a letter and rejects it. In the row above, the "9" after "Win" is none,
        // so that word is accepted.
        QTest::newRow("95 in Windows95")
            << QByteArray("Windows95") << QByteArray("95") << true << false << -1;
        QTest::newRow("apostrophe ends a word")
            << QByteArray("cat's") << QByteArray("cat") << true << false << 0;
        QTest::newRow("brackets") << QByteArray("(cat)") << QByteArray("cat") << true << false << 1;
        QTest::newRow("plural") << QByteArray("cats") << QByteArray("cat") << true << false << -1;
        QTest::newRow("inside a word")
            << QByteArray("concatenate") << QByteArray("cat") << true << false << -1;
        QTest::newRow("inside a word, parts allowed")
            << QByteArray("concatenate") << QByteArray("cat") << false << false << 3;
        // The "cat" at 0 is followed by "s" and rejected. The search must go on from there and
        // reach the one at 9.
        QTest::newRow("the later whole occurrence")
            << QByteArray("cats and cat") << QByteArray("cat") << true << false << 9;
        QTest::newRow("underscore is not a letter")
            << QByteArray("snake_case") << QByteArray("snake") << true << false << 0;
        QTest::newRow("phrase needs its one space")
            << QByteArray("old  dog") << QByteArray("old dog") << false << false << -1;
        QTest::newRow("phrase with its one space")
            << QByteArray("an old dog") << QByteArray("old dog") << false << false << 3;
        QTest::newRow("empty text") << QByteArray("") << QByteArray("a") << false << false << -1;
        QTest::newRow("empty word") << QByteArray("abc") << QByteArray("") << false << false << -1;
        QTest::newRow("word longer than the text")
            << QByteArray("sea") << QByteArray("seas") << false << false << -1;
        QTest::newRow("punctuation is compared as it is")
            << QByteArray("a-b [c]") << QByteArray("[C]") << true << false << 4;
        // Characters outside ASCII, decoded by the text rule.
        QTest::newRow("typed é finds Windows-1252 E9")
            << QByteArray("Caf\xE9 du port") << QByteArray("caf\xC3\xA9") << false << false << 0;
        // A lone E9 byte is not valid UTF-8, so the text is read as Windows-1252, while the word
        // is UTF-8. The two are compared as characters, since their bytes differ even where the
        // letter is the same.
        QTest::newRow("typed É finds Windows-1252 e9 without match case")
            << QByteArray("Le caf\xE9") << QByteArray("CAF\xC3\x89") << false << false << 3;
        QTest::newRow("typed É and e9 differ with match case")
            << QByteArray("Le caf\xE9") << QByteArray("CAF\xC3\x89") << false << true << -1;
        QTest::newRow("typed é finds Windows-1252 E9 with match case")
            << QByteArray("Le caf\xE9") << QByteArray("caf\xC3\xA9") << false << true << 3;
        // The word starts at character 6 but at byte 7, because "è" takes two bytes. The letters
        // written as \x65 and \x45 keep the hex escape before them from swallowing a following "e"
        // or "E".
        QTest::newRow("UTF-8 text, position in bytes")
            << QByteArray("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65")
            << QByteArray("BR\xC3\x9BL\xC3\x89\x45") << true << false << 7;
        QTest::newRow("an accented letter touches the word (UTF-8)")
            << QByteArray("r\xC3\xA9sum\xC3\xA9") << QByteArray("sum") << true << false << -1;
        QTest::newRow("an accented letter touches the word (Windows-1252)")
            << QByteArray("na\xEFve") << QByteArray("na") << true << false << -1;
        QTest::newRow("Windows-1252 upper case letters")
            << QByteArray("\xC9T\xC9") << QByteArray("\xC3\xA9t\xC3\xA9") << true << false << 0;
        // Byte 8A is "Š" in Windows-1252, where its code point is U+0160. Taking the byte's value
        // as the code point would miss the typed "š".
        QTest::newRow("Windows-1252 s caron from its own table")
            << QByteArray("\x8A\x61rka") << QByteArray("\xC5\xA1\x41RKA") << true << false << 0;
        // The accent U+0301 follows the plain "e" as a character of its own. It counts as part of
        // a letter, so "cafe" doesn't end there as a whole word.
        QTest::newRow("an accent written apart belongs to its letter")
            << QByteArray("cafe\xCC\x81s") << QByteArray("cafe") << true << false << -1;
        // The non-breaking space takes bytes 3 and 4, which puts "sur" at 5.
        QTest::newRow("a non-breaking space is no letter")
            << QByteArray("vue\xC2\xA0sur") << QByteArray("sur") << true << false << 5;
        QTest::newRow("a letter outside ASCII in the word, ASCII text")
            << QByteArray("Cafe") << QByteArray("caf\xC3\xA9") << false << false << -1;
        QTest::newRow("an ASCII letter matches only its own two cases")
            << QByteArray("SKI") << QByteArray("sk\xC4\xB1") << false << false << -1;
        QTest::newRow("nor does a text character outside ASCII become one")
            << QByteArray("Sk\xC4\xB1 trip") << QByteArray("ski") << false << false << -1;
        // "é" takes bytes 0 and 1 and touches the "sea" at 2. The space at 5 frees the next one,
        // at 6.
        QTest::newRow("whole words beside an accented letter, a later occurrence")
            << QByteArray("\xC3\xA9sea sea") << QByteArray("sea") << true << false << 6;
        // The opening curly quote is three bytes long and no letter, so the word is accepted at 3.
        QTest::newRow("whole words beside a sign outside ASCII")
            << QByteArray("\xE2\x80\x9Csea\xE2\x80\x9D") << QByteArray("SEA") << true << false << 3;
        QTest::newRow("long text, occurrence in the last bytes")
            << QByteArray(std::string(70, 'x').c_str()) + "Beach" << QByteArray("beach") << false
            << false << 70;
        // The word covers bytes 15 to 19, so it starts just before the 16-byte boundary and ends
        // past it.
        QTest::newRow("long text, occurrence at a block's edge")
            << QByteArray(std::string(15, '-').c_str()) + "beach" + QByteArray(40, '-')
            << QByteArray("BEACH") << true << false << 15;
        // The last "b", at 30, has four bytes left for a word of five. The search must end there
        // without reading past the text.
        QTest::newRow("long text, only a partial occurrence")
            << QByteArray(std::string(30, 'b').c_str()) + "beac" << QByteArray("beach") << false
            << false << -1;
    }
    void findsTheFirstAcceptableOccurrence() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, word);
        QFETCH(bool, wholeWords);
        QFETCH(bool, matchCase);
        QFETCH(int, position);
        QCOMPARE(FindWord(text.toStdString(), word.toStdString(), wholeWords, matchCase), position);
    }

    // The fast search gives what the plain character-by-character rule gives, on texts of
    // every length, in both encodings, with letters, accents, digits and punctuation.
    void sameResultsAsTheCharacterByCharacterRule() {
        // A small set of pieces makes short words turn up often in the texts. It mixes both cases,
        // accented letters, a combining accent, a space, a sign and a digit, which together reach
        // the case and whole-word rules.
        const std::vector<std::string> pieces = {
            "a",        "A",        "b",        "B",        " ",  "-", "1",
            "\xC3\xA9", "\xC3\x89", "\xC5\x93", "\xCC\x81", "ab", "BA"};
        // The fixed seed gives the same sequence on each run, so a failing text and word come up
        // again when the test is repeated.
        std::mt19937 random(99);
        auto pick = [&](int count) {
            std::string s;
            for (int i = 0; i < count; ++i)
                s += pieces[random() % pieces.size()];
            return s;
        };
        int checked = 0;
        for (int round = 0; round < 20000; ++round) {
            std::string text = pick(int(random() % 50));
            // Some of these byte sequences are valid UTF-8 by chance: C9 9C, the bytes of "É" and
            // "œ", also encode one other character. The reference decodes the bytes as they now
            // stand, so its answer fits what the text reads as, not what it was made from.
            if (round % 3 == 0) // written on Windows: the accents as single bytes
                text = ToWindows1252(text);
            const std::string word = pick(1 + int(random() % 3));
            const bool whole = random() % 2, matchCase = random() % 2;
            const int expected = ReferenceFind(text, word, whole, matchCase);
            const int actual = FindWord(text, word, whole, matchCase);
            // Both strings are shown in hex because the text may not be valid UTF-8. The last two
            // numbers are what FindWord gave and what the reference gave.
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("text %1, word %2, whole %3, case %4: %5, not %6")
                                     .arg(QByteArray::fromStdString(text).toHex(' '),
                                          QByteArray::fromStdString(word).toHex(' '))
                                     .arg(whole)
                                     .arg(matchCase)
                                     .arg(actual)
                                     .arg(expected)));
            checked += expected >= 0;
        }
        // If nearly all cases gave -1, two searches that find nothing would agree as well. The
        // count makes sure the comparison covers real positions.
        QVERIFY(checked > 2000); // many of them found something
    }

    void matchesAllOrAnyWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::vector<std::string>>("words");
        QTest::addColumn<bool>("anyWord");
        QTest::addColumn<bool>("matches");
        QTest::newRow("all found")
            << QByteArray("Sunset over the beach") << Words({"beach", "sunset"}) << false << true;
        QTest::newRow("one missing, all words")
            << QByteArray("Beach") << Words({"beach", "sunset"}) << false << false;
        QTest::newRow("one missing, any word")
            << QByteArray("Beach") << Words({"beach", "sunset"}) << true << true;
        QTest::newRow("none, any word")
            << QByteArray("Harbour") << Words({"beach", "sunset"}) << true << false;
        // Words are looked up independently, so one occurrence serves both copies.
        QTest::newRow("a word twice")
            << QByteArray("sea") << Words({"sea", "sea"}) << false << true;
        QTest::newRow("no words never match") << QByteArray("sea") << Words({}) << true << false;
        QTest::newRow("empty text") << QByteArray("") << Words({"sea"}) << true << false;
        QTest::newRow("all words in decoded text")
            << QByteArray("\xC9t\xE9 \xE0 la mer") << Words({"mer", "\xC3\xA9t\xC3\xA9"}) << false
            << true;
    }
    void matchesAllOrAnyWords() {
        QFETCH(QByteArray, text);
        QFETCH(std::vector<std::string>, words);
        QFETCH(bool, anyWord);
        QFETCH(bool, matches);
        QCOMPARE(MatchesWords(text.toStdString(), words, anyWord, false, false), matches);
    }

    // The quotes matter: without them the text would split into "Windows" and "95", two words that
    // may stand apart. "95b" and "XWindows" are left out for the letter that touches the phrase.
    void phraseWithWholeWordsAgainstTheFourTitles() {
        OutlineTree tree;
        const HTREEITEM setup = Add(tree, "My Windows 95 setup");
        const HTREEITEM w955 = Add(tree, "Windows 955");
        Add(tree, "Windows 95b");
        Add(tree, "XWindows 95");
        TrackedItemList results(tree);
        RunSearch(tree, Options("\"Windows 95\"", true), results);
        QCOMPARE(results.Items(), (ItemList{setup, w955}));
    }

    // The first item has "beach" in its title and "sunset" in its caption. With all words required
    // that is no match, because one of the two texts must hold them all.
    void titleAndCaptionAreTestedApart() {
        OutlineTree tree;
        const HTREEITEM beach = Add(tree, "Beach", "Sunset over the sea");
        const HTREEITEM both = Add(tree, "Beach at sunset", "Sunset on the beach");
        Add(tree, "Harbour", "Boats");
        TrackedItemList results(tree);
        SearchOptions o = Options("beach sunset");
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{both})); // and listed once, though both texts match
        o.multiWord = MultiWordMode::AnyWord;
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{beach, both}));
        o.fields = SearchFields::Titles;
        // Only the words change, while the text stays "beach sunset". "Beach" drops out of the
        // results, which shows that RunSearch goes by the words.
        o.words = Words({"sunset"});
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{both}));
    }

    void matchCaseOnTheOutline() {
        OutlineTree tree;
        const HTREEITEM upper = Add(tree, "BEACH");
        const HTREEITEM capital = Add(tree, "Beach");
        const HTREEITEM lower = Add(tree, "beach");
        TrackedItemList results(tree);
        RunSearch(tree, Options("beach"), results);
        QCOMPARE(results.Items(), (ItemList{upper, capital, lower}));
        RunSearch(tree, Options("beach", false, true), results);
        QCOMPARE(results.Items(), (ItemList{lower}));
    }

    // An item comes before its children, and a branch is finished before the next sibling. "Land
    // A3" is found through its caption.
    void resultsFollowOutlineOrderAndScope() {
        OutlineTree tree;
        const HTREEITEM a = Add(tree, "Sea A");
        const HTREEITEM a1 = Add(tree, "Sea A1", {}, a);
        const HTREEITEM a11 = Add(tree, "Sea A11", {}, a1);
        Add(tree, "Land A2", {}, a);
        const HTREEITEM a3 = Add(tree, "Land A3", "sea view", a);
        const HTREEITEM b = Add(tree, "Sea B");
        // An item without a record is still searched by its title.
        const HTREEITEM bare = tree.InsertItem("Sea without record", b);
        TrackedItemList results(tree);
        results.Replace({b}); // what an earlier search found goes

        SearchOptions o = Options("sea");
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{a, a1, a11, a3, b, bare}));

        // The selected item is searched along with everything under it, but not its siblings: from
        // A1 that gives A1 and A11.
        o.scope = SearchScope::SelectedItem;
        tree.SelectItem(a1);
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{a1, a11}));
        tree.SelectItem(a3);
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{a3}));
        // With nothing selected this scope covers no items. The search still replaces the earlier
        // results, so the list ends up empty instead of keeping A3.
        tree.SelectItem(TVI_NONE);
        RunSearch(tree, o, results);
        QVERIFY(results.empty());
    }

    // A walk that called itself once a level would need 100,000 nested calls here and could run
    // out of stack.
    void searchesAnOutlineOneHundredThousandLevelsDeep() {
        OutlineTree tree;
        constexpr int kDepth = 100000;
        HTREEITEM top = TVI_NONE, parent = TVI_NONE, deepest = TVI_NONE;
        for (int level = 1; level <= kDepth; ++level) {
            parent = Add(tree, level == kDepth ? "the needle" : "level", {}, parent);
            if (level == 1)
                top = parent;
            deepest = parent;
        }
        // This item sits at the top level after the deep branch, so the walk must climb back from
        // the deepest item to reach it. The search from the selected top item below must leave it
        // out.
        const HTREEITEM after = Add(tree, "needle after the deep branch");
        TrackedItemList results(tree);
        RunSearch(tree, Options("needle"), results);
        QCOMPARE(results.Items(), (ItemList{deepest, after}));

        SearchOptions o = Options("needle");
        o.scope = SearchScope::SelectedItem;
        tree.SelectItem(top);
        RunSearch(tree, o, results);
        QCOMPARE(results.Items(), (ItemList{deepest}));

        ItemList found;
        // Calls the branch walk directly. The deepest item is titled "the needle", so 99,999 of
        // the 100,000 items match "level".
        SearchBranch(tree, top, SearchMatcher(Words({"level"}), false, false, false), false, found);
        QCOMPARE(found.size(), std::size_t(kDepth - 1));
    }
};

QTEST_GUILESS_MAIN(TestSearchMatching)
#include "tst_search_matching.moc"

// The search history as the settings store keeps it: the stored form byte for byte, values
// that are read or skipped, and what a write leaves alone.
#include "FreshStore.h"
#include "SearchHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

// Lets the optional travel in a QVariant, which addColumn and QFETCH use for the table of
// readsStoredValues. It has to stay at global scope and ahead of that first use.
Q_DECLARE_METATYPE(std::optional<SearchHistoryEntry>)

namespace {

// The five numbers stand in the stored order, with the multi-word id last. They are all plain
// ints, so two swapped arguments still compile and only the byte comparisons would show it.
SearchHistoryEntry Entry(const char* text, int scope, int fields, int whole, int matchCase,
                         int multi) {
    SearchHistoryEntry e;
    e.text = text;
    e.scopeId = scope;
    e.fieldsId = fields;
    e.wholeWords = whole;
    e.matchCase = matchCase;
    e.multiWordId = multi;
    return e;
}

// A file that cannot be opened reads as empty. Checks that a name is absent would pass on that, so
// the write test also looks for lines that must be present.
QByteArray StoreFile() {
    QFile f(qEnvironmentVariable("ALBUMORA_PROFILE"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest calls init and cleanup around each test function and each row of a data table, so no test
// sees values another one wrote.
class TestSearchHistory : public QObject {
    Q_OBJECT
    FreshStore store_;

private slots:
    void init() { store_.Open(); }
    void cleanup() { store_.Close(); }

    void storedFormByteForByte() {
        // beach, all items, titles and captions, whole words off, match case off, all words.
        QCOMPARE(FormatSearchHistoryValue(Entry("beach", 1062, 1012, 0, 0, 1053)),
                 std::string("beach\n1062\n1012\n0\n0\n1053"));
        // The multi-word id comes last, after whole words and match case.
        QCOMPARE(FormatSearchHistoryValue(Entry("\"old dog\" sea", 1063, 1011, 1, 1, 1054)),
                 std::string("\"old dog\" sea\n1063\n1011\n1\n1\n1054"));
        QCOMPARE(SearchHistoryValueName(20), std::string("MRUSearchItem20"));
    }

    void readsStoredValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<SearchHistoryEntry>>("entry");
        QTest::newRow("six parts") << QByteArray("beach\n1062\n1012\n0\n1\n1054")
                                   << std::optional(Entry("beach", 1062, 1012, 0, 1, 1054));
        // Empty text is accepted on reading as long as the count of parts is right; it is the
        // write that skips rows without text.
        QTest::newRow("six parts, empty text") << QByteArray("\n1062\n1012\n0\n0\n1053")
                                               << std::optional(Entry("", 1062, 1012, 0, 0, 1053));
        // The closing newline does make a sixth part, but an empty last part rejects the value. An
        // empty part in the middle reads as 0 instead, as in "unparsable numbers".
        QTest::newRow("empty sixth part")
            << QByteArray("beach\n1062\n1012\n0\n0\n") << std::optional<SearchHistoryEntry>();
        QTest::newRow("five parts")
            << QByteArray("beach\n1062\n1012\n0\n0") << std::optional<SearchHistoryEntry>();
        // A newline inside the text adds a part, and the value is then refused rather than joined
        // up again.
        QTest::newRow("seven parts")
            << QByteArray("be\nach\n1062\n1012\n0\n0\n1053") << std::optional<SearchHistoryEntry>();
        QTest::newRow("text only") << QByteArray("beach") << std::optional<SearchHistoryEntry>();
        // Digits count up to the first character that does not fit: abc and the empty part give 0,
        // 7x gives 7, and the blanks around -2 and +1054 do no harm.
        QTest::newRow("unparsable numbers") << QByteArray("dune\nabc\n\n7x\n -2\n+1054 ")
                                            << std::optional(Entry("dune", 0, 0, 7, -2, 1054));
        // Numbers out of range stop at the limits of int and do not wrap.
        QTest::newRow("beyond 32 bits")
            << QByteArray("dune\n99999999999\n-99999999999\n0\n0\n1053")
            << std::optional(Entry("dune", INT_MAX, INT_MIN, 0, 0, 1053));
        // One sign is allowed after the white space. In --1 the second sign comes where a digit is
        // due, so the result is 0.
        QTest::newRow("leading white space and signs")
            << QByteArray("dune\n\t 1063\n-0\n--1\n\v+3\n1054")
            << std::optional(Entry("dune", 1063, 0, 0, 3, 1054));
    }
    void readsStoredValues() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<SearchHistoryEntry>, entry);
        QCOMPARE(ParseSearchHistoryValue(value.toStdString()), entry);
    }

    void readsTheStoreNewestFirstSkippingWhatIsNotAnEntry() {
        QVERIFY(WriteProfileString("Search", "MRUSearchItem1", "sea\n1062\n1012\n0\n0\n1053"));
        QVERIFY(WriteProfileString("Search", "MRUSearchItem3", "broken\n1062"));
        QVERIFY(WriteProfileString("Search", "MRUSearchItem4", "dune\n1063\n1011\n1\n1\n1054"));
        // Well formed on purpose, so that only its number, past 20, can keep it out.
        QVERIFY(WriteProfileString("Search", "MRUSearchItem21", "too far\n1062\n1012\n0\n0\n1053"));
        const std::vector<SearchHistoryEntry> entries = ReadSearchHistory();
        // The missing value 2 and the broken value 3 are passed over without ending the read, so
        // value 4 becomes entries[1].
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0], Entry("sea", 1062, 1012, 0, 0, 1053));
        QCOMPARE(entries[1], Entry("dune", 1063, 1011, 1, 1, 1054));
    }

    void writesTwentyRowsAtMostAndSkipsRowsWithoutText() {
        QVERIFY(WriteProfileString("Search", "MRUSearchItem2", "kept\n1062\n1012\n0\n0\n1053"));
        QVERIFY(WriteProfileString("Search", "MRUSearchItem22", "beyond"));
        std::vector<SearchHistoryRow> rows;
        // Row i - 1 carries the text q<i>, so each text names the value its row belongs to:
        // rows[1] is MRUSearchItem2 and rows[2] is MRUSearchItem3.
        for (int i = 1; i <= 25; ++i) {
            const std::string text = "q" + std::to_string(i);
            rows.push_back({text, Entry(text.c_str(), 1062, 1012, 0, 0, 1053)});
        }
        rows[1] = {"", Entry("", 1062, 1012, 0, 0, 1053)}; // an empty text
        rows[2].entry.reset();                             // a row without an entry
        QVERIFY(WriteSearchHistory(rows));

        QCOMPARE(GetProfileString("Search", "MRUSearchItem1"),
                 std::string("q1\n1062\n1012\n0\n0\n1053"));
        // A skipped row neither clears its value nor moves later rows up: the old value 2 stays,
        // and q20 is still found under 20.
        QCOMPARE(GetProfileString("Search", "MRUSearchItem2"),
                 std::string("kept\n1062\n1012\n0\n0\n1053"));
        QCOMPARE(GetProfileString("Search", "MRUSearchItem3", "absent"), std::string("absent"));
        QCOMPARE(GetProfileString("Search", "MRUSearchItem20"),
                 std::string("q20\n1062\n1012\n0\n0\n1053"));
        const QByteArray file = StoreFile();
        QVERIFY(!file.contains("MRUSearchItem21"));
        QVERIFY(!file.contains("MRUSearchItem23"));
        QVERIFY(file.contains("MRUSearchItem22=s:beyond\n")); // beyond the rows: untouched
        // In the file a newline within a value is a backslash and an n, which keeps each value on
        // one line. The equals sign keeps MRUSearchItem10 to 19 from matching.
        QVERIFY(file.contains("MRUSearchItem1=s:q1\\n1062\\n1012\\n0\\n0\\n1053\n"));
    }
};

QTEST_GUILESS_MAIN(TestSearchHistory)
#include "tst_search_history.moc"

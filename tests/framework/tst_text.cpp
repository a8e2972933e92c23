// The outline's text rule on its own: which bytes are UTF-8, what every other string reads as,
// and what an edit stores. Links Qt Core only.
#include "Text.h"

#include <QSet>
#include <QTest>

namespace {
// Reads up to the terminating zero, so a text with a NUL inside cannot go through here; that row
// passes its length to fromUtf16 instead.
QString Utf16(const char16_t* text) {
    return QString::fromUtf16(text);
}
} // namespace

class TestText : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void windows1252Table();
    void everyByteKeepsItsCharacter();
    void editedText_data();
    void editedText();
};

// Each row gives the stored bytes, whether they count as UTF-8, and the text they must read as.
// Where the flag is false, the text is the Windows-1252 reading, one character for each byte.
void TestText::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ascii") << QByteArray("Beach 2004") << true << QStringLiteral("Beach 2004");
    QTest::newRow("nul inside") << QByteArray("a\0b", 3) << true << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("utf-8 two bytes") << QByteArray("Caf\xC3\xA9") << true << Utf16(u"Café");
    QTest::newRow("utf-8 three bytes") << QByteArray("\xE2\x82\xAC 5") << true << Utf16(u"€ 5");
    // One code point but two UTF-16 units, so this row tells a count of characters from a count of
    // QChars.
    QTest::newRow("utf-8 four bytes")
        << QByteArray("\xF0\x9F\x93\xB7") << true << QString::fromUcs4(U"\U0001F4F7", 1);
    QTest::newRow("utf-8 highest")
        << QByteArray("\xF4\x8F\xBF\xBF") << true << QString::fromUcs4(U"\U0010FFFF", 1);
    // Valid UTF-8 wins, even where Windows-1252 would also make sense of it.
    QTest::newRow("utf-8 that reads as 1252 too") << QByteArray("\xC3\xA9") << true << Utf16(u"é");
    QTest::newRow("1252 letter") << QByteArray("Caf\xE9") << false << Utf16(u"Café");
    QTest::newRow("1252 euro and quotes")
        << QByteArray("\x80 \x93x\x94") << false << Utf16(u"€ “x”");
    // One string, one encoding: a valid sequence in a string that is not UTF-8 is 1252 too.
    QTest::newRow("mixed is 1252 as a whole")
        << QByteArray("\xC3\xA9\xE9") << false << Utf16(u"Ã©é");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false << Utf16(u"a€");
    // C0 AF would be "/" spread over two bytes. UTF-8 allows only the shortest form, so the bytes
    // are read singly as À and ¯.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false << Utf16(u"À¯");
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false << Utf16(u"à€¯");
    // Decoded by the bit pattern alone this would be U+D800, half of a surrogate pair, which UTF-8
    // does not allow.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false << Utf16(u"í\u00A0€");
    // The same pattern as the highest valid code point but one step further: it would be U+110000.
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << false << Utf16(u"ô\u0090€€");
    QTest::newRow("cut sequence") << QByteArray("ab\xC3") << false << Utf16(u"abÃ");
    // Windows-1252 gives 0x81 no character. It reads as the control character of the same number,
    // so the byte is not lost.
    QTest::newRow("1252 unassigned")
        << QByteArray("a\x81") << false << (QStringLiteral("a") + QChar(0x81));
}

void TestText::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(IsUtf8(view), utf8);
    QCOMPARE(DecodeText(view), text);
    // toUcs4 joins surrogate pairs, so it gives the whole code points that DecodeCodePoints has to
    // return.
    const QList<uint> ucs4 = text.toUcs4();
    const std::u32string points = DecodeCodePoints(view);
    QCOMPARE(QList<uint>(points.begin(), points.end()), ucs4);
    // Bytes that are not UTF-8 come out converted: a lone E9 becomes C3 A9. Bytes that are valid
    // already must pass through unchanged, which the last check asks for.
    QCOMPARE(QByteArray::fromStdString(ToUtf8(view)), text.toUtf8());
    QCOMPARE(QByteArray::fromStdString(EncodeText(text)), text.toUtf8());
    if (utf8)
        QCOMPARE(QByteArray::fromStdString(ToUtf8(view)), bytes);
}

void TestText::windows1252Table() {
    // From 0x80 to 0x9F Windows-1252 differs from Latin-1; five of these 32 bytes are unassigned
    // and keep their number. From 0xA0 on the two agree. Both strings begin with a continuation
    // byte, so neither can be taken for UTF-8.
    QByteArray high;
    for (int b = 0x80; b <= 0x9F; ++b)
        high += char(b);
    const QString expected = Utf16(u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    QCOMPARE(DecodeText(high.toStdString()), expected);
    QByteArray latin;
    for (int b = 0xA0; b <= 0xFF; ++b)
        latin += char(b);
    QCOMPARE(DecodeText(latin.toStdString()), QString::fromLatin1(latin));
}

void TestText::everyByteKeepsItsCharacter() {
    // No two bytes read as the same character, so nothing of an old album is lost.
    QSet<QChar> seen;
    for (int b = 0; b < 256; ++b) {
        // A single byte below 0x80 is ASCII and so valid UTF-8. One from 0x80 up cannot stand
        // alone in UTF-8, so it takes the Windows-1252 way.
        const QString text = DecodeText(std::string(1, char(b)));
        QCOMPARE(text.size(), 1);
        seen.insert(text.front());
    }
    QCOMPARE(seen.size(), 256);
}

void TestText::editedText_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("new text") << QByteArray("Old") << Utf16(u"Été")
                              << QByteArray("\xC3\x89t\xC3\xA9");
    QTest::newRow("emptied") << QByteArray("Old") << QString() << QByteArray();
    // Opening and closing an edit without a change must not convert the string: if the edited text
    // equals what the original reads as, the original bytes are stored.
    QTest::newRow("unchanged 1252 keeps its bytes")
        << QByteArray("Caf\xE9") << Utf16(u"Café") << QByteArray("Caf\xE9");
    // A change converts the whole string and not just the new part: the old E9 becomes C3 A9 along
    // with the added "!".
    QTest::newRow("changed 1252 becomes utf-8")
        << QByteArray("Caf\xE9") << Utf16(u"Café!") << QByteArray("Caf\xC3\xA9!");
    // Encoding this text afresh would give six bytes, C3 83 C2 A9 C3 A9, so getting the three
    // original ones back shows that they were kept.
    QTest::newRow("unchanged mixed keeps its bytes")
        << QByteArray("\xC3\xA9\xE9") << Utf16(u"Ã©é") << QByteArray("\xC3\xA9\xE9");
    QTest::newRow("unchanged utf-8")
        << QByteArray("\xC3\xA9") << Utf16(u"é") << QByteArray("\xC3\xA9");
}

void TestText::editedText() {
    QFETCH(QByteArray, original);
    QFETCH(QString, edited);
    QFETCH(QByteArray, stored);
    QCOMPARE(QByteArray::fromStdString(EncodeEditedText(original.toStdString(), edited)), stored);
}

// Needs no GUI application, in keeping with a test that links Qt Core only.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"

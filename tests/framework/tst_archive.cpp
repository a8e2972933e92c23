/*
 * Checks the byte format in which strings and 32-bit numbers are written, and that the reader gets
 * the same values back from it. Strings are written behind a length prefix of 1, 3 or 7 bytes and
 * compared as hex before they are read again. Hand-made input covers what the writer does not
 * produce here: wide strings and data that is cut short. The last tests write through a QIODevice,
 * which must give the same bytes as writing to memory and must report a device that refuses them.
 */
#include "Archive.h"

#include <QBuffer>
#include <QTest>

namespace {
std::string Hex(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' ').toStdString();
}
std::string Bytes(const char* hex) {
    return QByteArray::fromHex(hex).toStdString();
}
} // namespace

class TestArchive : public QObject {
    Q_OBJECT
private slots:
    // Up to 254 the length is one byte. ff announces a 16-bit length, low byte first, so 65533 is
    // ff fd ff. 65534 would be ff fe ff, which marks a wide string, so from there on ff ff ff and
    // a 32-bit length are used: 70000 is 0x11170, stored as 70 11 01 00.
    void stringPrefix_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("empty") << 0 << "00";
        QTest::newRow("254") << 254 << "fe";
        QTest::newRow("255") << 255 << "ff ff 00";
        QTest::newRow("65533") << 65533 << "ff fd ff";
        QTest::newRow("65534") << 65534 << "ff ff ff fe ff 00 00";
        QTest::newRow("70000") << 70000 << "ff ff ff 70 11 01 00";
    }
    void stringPrefix() {
        QFETCH(int, length);
        QFETCH(QString, prefix);
        std::string text(std::size_t(length), '\0');
        // The letters repeat only every 26 characters, so text shifted by a few bytes would not
        // compare equal.
        for (int i = 0; i < length; ++i)
            text[std::size_t(i)] = char('a' + i % 26);
        std::string out;
        {
            // The writer lives in its own block, so it is finished before out is examined.
            ArchiveWriter ar(out);
            ar.WriteString(text);
        }
        // The bytes are separated by single spaces: "ff ff 00" has two and so means three bytes.
        std::size_t prefixSize = std::size_t(prefix.count(' ') + 1);
        QCOMPARE(out.size(), prefixSize + text.size());
        QCOMPARE(Hex(out.substr(0, prefixSize)), prefix.toStdString());
        QVERIFY(out.compare(prefixSize, std::string::npos, text) == 0);

        ArchiveReader in(out);
        // The old content must be replaced, also when the string read is empty.
        std::string back = "stale";
        QVERIFY(in.ReadString(back));
        QCOMPARE(back, text);
        QCOMPARE(in.Remaining(), std::size_t(0));
    }

    // Four bytes, the lowest first, negative numbers in two's complement.
    void int32_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("zero") << 0 << "00 00 00 00";
        QTest::newRow("one") << 1 << "01 00 00 00";
        QTest::newRow("minus one") << -1 << "ff ff ff ff";
        QTest::newRow("mixed") << 0x12345678 << "78 56 34 12";
        QTest::newRow("most negative") << int(0x80000000u) << "00 00 00 80";
    }
    void int32() {
        QFETCH(int, value);
        QFETCH(QString, bytes);
        std::string out;
        ArchiveWriter(out).WriteInt32(value);
        QCOMPARE(Hex(out), bytes.toStdString());
        ArchiveReader in(out);
        std::int32_t back = 7;
        QVERIFY(in.ReadInt32(back));
        QCOMPARE(back, value);
    }

    // Wide strings come from other writers; they are read as UTF-8.
    void wideString_data() {
        // After the marker ff fe ff comes a length of the usual form, which counts UTF-16 units
        // and not bytes: 03 is followed by six bytes.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray::fromHex("fffeff03610062006300") << QByteArray("abc");
        QTest::newRow("e acute") << QByteArray::fromHex("fffeff02e9004100")
                                 << QByteArray::fromHex("c3a941");
        QTest::newRow("empty") << QByteArray::fromHex("fffeff00") << QByteArray();
        QTest::newRow("euro, 3-byte prefix")
            << QByteArray::fromHex("fffeffff0100ac20") << QByteArray::fromHex("e282ac");
        // The two units D83D and DE00 form one character, U+1F600, which takes four bytes in
        // UTF-8. Converted one by one they would give two invalid characters.
        QTest::newRow("surrogate pair, 7-byte prefix")
            << QByteArray::fromHex("fffeffffffff020000003dd800de")
            << QByteArray::fromHex("f09f9880");
        // Half a pair cannot be written in UTF-8, so the replacement character U+FFFD is read and
        // the string does not fail.
        QTest::newRow("lone surrogate")
            << QByteArray::fromHex("fffeff0100d8") << QByteArray::fromHex("efbfbd");
    }
    void wideString() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, utf8);
        input.append("\x01", 1); // a following byte stays unread
        ArchiveReader in(std::string_view(input.constData(), std::size_t(input.size())));
        std::string value;
        QVERIFY(in.ReadString(value));
        QCOMPARE(QByteArray::fromStdString(value), utf8);
        QCOMPARE(in.Remaining(), std::size_t(1));
    }

    void shortData_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("nothing") << QByteArray();
        // The cut leaves 03 61 62: three characters are announced and two are there.
        QTest::newRow("string short by one") << QByteArray::fromHex("03616263").left(3);
        QTest::newRow("cut 16-bit prefix") << QByteArray::fromHex("ff10");
        QTest::newRow("3-byte prefix, short body") << QByteArray::fromHex("ff0001") + "abc";
        QTest::newRow("cut 32-bit prefix") << QByteArray::fromHex("ffffff000001");
        QTest::newRow("4 GiB announced") << QByteArray::fromHex("ffffffffffffff") + "abcd";
        QTest::newRow("wide, short body") << QByteArray::fromHex("fffeff036100");
        // 0x7fffffff units are 4294967294 bytes, too many for a signed 32-bit number, so the size
        // must not be computed in one.
        QTest::newRow("wide, 2 G units announced") << QByteArray::fromHex("fffeffffffffffffff7f");
        // After the marker a length has to follow; a second marker is an error.
        QTest::newRow("wide marker twice") << QByteArray::fromHex("fffefffffeff0100");
    }
    void shortData() {
        QFETCH(QByteArray, input);
        ArchiveReader in(std::string_view(input.constData(), std::size_t(input.size())));
        std::string value = "kept";
        QVERIFY(!in.ReadString(value));
        QVERIFY(in.Failed());
        // A failed read leaves the caller's string as it was, with no part of the data in it.
        QCOMPARE(value, std::string("kept"));
        std::int32_t n = 0;
        QVERIFY(!in.ReadInt32(n)); // a failed reader stays failed
    }

    void skipString() {
        std::string out;
        {
            ArchiveWriter ar(out);
            // 300 characters need the 3-byte prefix, so the three strings skipped below have three
            // different prefixes.
            ar.WriteString(std::string(300, 'x'));
            ar.WriteString("ab");
            ar.WriteInt32(42);
        }
        out.insert(0, Bytes("fffeff0261006200")); // a wide string first
        ArchiveReader in(out);
        QVERIFY(in.SkipString());
        QVERIFY(in.SkipString());
        QVERIFY(in.SkipString());
        std::int32_t n = 0;
        QVERIFY(in.ReadInt32(n));
        QCOMPARE(n, 42);
        // The number was the last entry, so there is nothing left to skip.
        QVERIFY(!in.SkipString());
    }

    // The device writer gives the same bytes as the memory writer, across its buffer's size.
    void deviceWriter() {
        std::string expected;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            ArchiveWriter memory(expected);
            ArchiveWriter device(&buffer);
            for (int i = 0; i < 20000; ++i) {
                // Lengths from 0 to 299 use the 1-byte and the 3-byte prefix; the 100000
                // characters at every 5000th step need the 7-byte one.
                std::string text(std::size_t(i % 300), char('a' + i % 26));
                if (i % 5000 == 0)
                    text.assign(100000, char('A' + i % 26));
                memory.WriteInt32(i);
                memory.WriteString(text);
                device.WriteInt32(i);
                device.WriteString(text);
            }
            // Flush hands over what is still buffered, so it has to come before the comparison.
            QVERIFY(device.Flush());
        }
        // Makes sure that the data fills the buffer several times; if the buffer is made larger,
        // this fails and asks for more data.
        QVERIFY(expected.size() > 3 * ArchiveWriter::kBufferSize);
        QCOMPARE(buffer.data().toStdString(), expected);
    }

    void deviceRefuses() {
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly); // every write fails
        ArchiveWriter ar(&buffer);
        ar.WriteInt32(1);
        ar.WriteString("abc");
        // The writes return nothing that is checked here, and a small amount may wait in the
        // buffer, so Flush is where the refusal must show at the latest.
        QVERIFY(!ar.Flush());
        QVERIFY(ar.Failed());
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"

/*
 * Checks how an outline tree is written to bytes and read back: the exact layout, the handling of
 * odd levels and broken input, and the different ways bytes can enter and leave an archive. The
 * helpers at the top turn a compact "level:title" text into a tree or raw bytes and a tree back
 * into that text, so a test can compare whole outlines as one string. Tests of well-formed input
 * mostly build a tree, write it, read the bytes into a second tree and compare both the shape and
 * the rewritten bytes. The file-making helpers bypass the outline writer, which lets tests state
 * counts and levels that no tree would produce. The later tests run the same outline through a
 * string, a device, a sink, an owned block and a file view, and expect the same result each time.
 */
#include "Archive.h"
#include "LargeBlock.h"
#include "OutlineFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes are compared as hex so that a failure prints readably even when they hold zeros or control
// characters.
std::string Hex(std::string_view bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex().toStdString();
}

// An outline written as "level:title level:title ...", each record's caption and location
// derived from the title so that they travel too.
void Build(OutlineTree& tree, const QString& outline) {
    // Holds the latest item of each level above the current one. Before an insert it is cut to
    // level - 1 entries, so its last entry is the parent: in "1:a 2:b 1:c" the path is emptied at
    // c, which therefore goes to the top level. Levels must start at 1 and go down by at most one
    // step at a time, because a larger jump would pad the path with null handles. Titles can't
    // contain spaces, as these separate the entries.
    std::vector<HTREEITEM> path;
    for (const QString& entry : outline.split(' ', Qt::SkipEmptyParts)) {
        int level = entry.section(':', 0, 0).toInt();
        std::string title = entry.section(':', 1).toStdString();
        path.resize(std::size_t(level - 1));
        HTREEITEM h = tree.InsertItem(title, path.empty() ? TVI_NONE : path.back());
        tree.SetItemData(h, std::make_unique<CItemData>("c." + title, "l." + title));
        path.push_back(h);
    }
}

// Pre-order "level:title" of the tree, checking the records on the way.
QString Dump(const OutlineTree& tree) {
    // The walk uses child, sibling and parent links instead of recursion, and counts the level
    // itself as it goes down and up. It therefore reports the real depth in the tree, which can
    // differ from the level stored in a file.
    QStringList out;
    int level = 1;
    HTREEITEM h = tree.GetRootItem();
    while (h) {
        const std::string& title = tree.GetItemText(h);
        const CItemData* r = tree.GetItemData(h);
        // The record's own title must stay empty, since the title is held as the item's text. A
        // mismatch adds a text to the output that no expected outline contains, so the caller's
        // comparison fails without a separate check here.
        if (!r || r->caption != "c." + title || r->location != "l." + title || !r->title.empty())
            out << "bad record";
        out << QString::number(level) + ":" + QString::fromStdString(title);
        if (HTREEITEM child = tree.GetChildItem(h)) {
            h = child;
            ++level;
            continue;
        }
        // Climbs until an item with a following sibling is found. After the last item the climb
        // runs past the top level, h becomes null and the outer loop ends.
        while (h && !tree.GetNextSiblingItem(h)) {
            h = tree.GetParentItem(h);
            --level;
        }
        if (h)
            h = tree.GetNextSiblingItem(h);
    }
    return out.join(' ');
}

std::string Write(const OutlineTree& tree) {
    std::string bytes;
    ArchiveWriter ar(bytes);
    WriteOutline(tree, ar);
    return bytes;
}

// Callers often pass a view of a temporary string that is gone once their statement ends, and look
// at the tree afterwards. Reading this way must therefore leave nothing in the tree that points
// into the bytes.
OutlineReadResult Read(OutlineTree& tree, std::string_view bytes) {
    ArchiveReader ar(bytes);
    return ReadOutline(tree, ar);
}

// A file made entry by entry: count, then (level, title) with derived record texts.
std::string File(std::int32_t count, const std::vector<std::pair<int, std::string>>& entries) {
    // The count is written as given and is not checked against the entries, so callers can
    // announce more, fewer or a negative number of them. Levels are equally free.
    std::string bytes;
    ArchiveWriter ar(bytes);
    ar.WriteInt32(count);
    for (const auto& [level, title] : entries) {
        ar.WriteInt32(level);
        ar.WriteString(title);
        ar.WriteString("c." + title);
        ar.WriteString("l." + title);
        // Each entry ends with three 32-bit zeros, 12 bytes in all, which the outline writer also
        // produces.
        for (int i = 0; i < 3; ++i)
            ar.WriteInt32(0);
    }
    return bytes;
}

// One entry, field by field: count 1, level 1, a length byte 3 with "abc", an empty caption, an
// empty location, and the 12 closing zero bytes. That makes 4 + 4 + 4 + 1 + 1 + 12 = 26 bytes.
// Integers are stored with the low byte first.
const char* kExample = "01000000"
                       "01000000"
                       "03616263"
                       "00"
                       "00"
                       "000000000000000000000000";

} // namespace

// Qt Test runs each private slot as a test. A slot with a partner ending in _data runs once per
// row of that partner, and QFETCH takes the row's values by column name, so the names and types in
// both must match.
class TestOutlineFile : public QObject {
    Q_OBJECT
private slots:
    void exampleByteForByte() {
        OutlineTree tree;
        HTREEITEM abc = tree.InsertItem("abc");
        tree.SetItemData(abc, std::make_unique<CItemData>());
        std::string bytes = Write(tree);
        QCOMPARE(bytes.size(), std::size_t(26));
        QCOMPARE(Hex(bytes), std::string(kExample));

        OutlineTree back;
        // Reads the fixed text and not the bytes just written, so a matching error in writer and
        // reader can't hide.
        QCOMPARE(Read(back, QByteArray::fromHex(kExample).toStdString()), OutlineReadResult::Ok);
        QCOMPARE(back.GetCount(), std::size_t(1));
        HTREEITEM item = back.GetRootItem();
        QCOMPARE(back.GetItemText(item), std::string("abc"));
        QVERIFY(back.GetItemData(item));
        QVERIFY(back.GetItemData(item)->caption.empty());
        QVERIFY(back.GetItemData(item)->location.empty());
        // A successful read selects the first top-level item and leaves the item collapsed.
        QCOMPARE(back.GetSelectedItem(), item);
        QVERIFY(!back.GetExpandedFlag(item));
    }

    void emptyOutline() {
        OutlineTree tree;
        QCOMPARE(Hex(Write(tree)), std::string("00000000"));
        // No bytes at all count as an empty outline, just like a stored count of 0. A count that
        // is only partly there is an error instead.
        QCOMPARE(Read(tree, ""), OutlineReadResult::Ok);
        QCOMPARE(tree.GetCount(), std::size_t(0));
        QCOMPARE(tree.GetSelectedItem(), TVI_NONE);
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("outline");
        QTest::newRow("one item") << "1:a";
        QTest::newRow("three levels") << "1:a 2:b 3:c 3:d 2:e 1:f 2:g";
        QTest::newRow("top-level after third level") << "1:a 2:b 3:c 1:d 2:e 3:f 3:g 1:h";
        QTest::newRow("empty titles") << "1: 2: 1:";
        QString chain;
        for (int level = 1; level <= 150; ++level)
            chain += QString("%1:n%1 ").arg(level);
        // The jump from level 150 straight back to 1 checks that a new top-level item, and a child
        // below it, find the right parent after a deep chain.
        QTest::newRow("150 levels") << chain + "1:last 2:below";
    }
    void roundTrip() {
        QFETCH(QString, outline);
        OutlineTree tree;
        Build(tree, outline);
        std::string bytes = Write(tree);
        OutlineTree back;
        QCOMPARE(Read(back, bytes), OutlineReadResult::Ok);
        QCOMPARE(Dump(back), outline.trimmed());
        QCOMPARE(back.GetCount(), tree.GetCount());
        QCOMPARE(back.GetSelectedItem(), back.GetRootItem());
        // Writing the second tree again also catches differences that the dump can't show, such as
        // a changed closing field.
        QCOMPARE(Write(back), bytes);
    }

    // Texts of every prefix size, and line breaks, come back byte for byte.
    void textsByteForByte_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF") << QByteArray("line one\r\nline two\r\n\r\n<b>end</b>");
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc");
        QTest::newRow("zero bytes and 8-bit") << QByteArray("a\0b\xe9\xff", 5);
        // The lengths lie on both sides of each step in the length prefix: 254 still fits the
        // single byte and 255 needs three bytes, while 65533 is the last length for three bytes
        // and 65534 needs seven.
        for (int n : {254, 255, 65533, 65534})
            QTest::newRow(qPrintable(QString::number(n))) << QByteArray(n, 'x');
    }
    void textsByteForByte() {
        QFETCH(QByteArray, text);
        std::string t = text.toStdString();
        OutlineTree tree;
        HTREEITEM h = tree.InsertItem(t);
        // The location is one byte longer than the title and caption, so with 254 or 65533 bytes
        // one entry holds texts on both sides of a prefix step.
        tree.SetItemData(h, std::make_unique<CItemData>(t, t + "!"));
        OutlineTree back;
        QCOMPARE(Read(back, Write(tree)), OutlineReadResult::Ok);
        HTREEITEM b = back.GetRootItem();
        QCOMPARE(back.GetItemText(b), t);
        QCOMPARE(back.GetItemData(b)->caption, t);
        QCOMPARE(back.GetItemData(b)->location, t + "!");
    }

    // Levels as other writers may have left them.
    void levels_data() {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QString>("tree");
        // An entry goes under the latest entry whose stored level is one less, and to the top
        // level if there has been none. Here b asks for a level 2 that never came, so it lands
        // beside a.
        QTest::newRow("jump with no level 2 before") << "1:a 3:b"
                                                     << "1:a 1:b";
        // The level 1 entry c doesn't make the reader forget b, so d still goes under b although c
        // came in between. The dump shows d before c because it follows the tree, not the file.
        QTest::newRow("jump under latest level 2") << "1:a 2:b 1:c 3:d"
                                                   << "1:a 2:b 3:d 1:c";
        // Parents are found by stored level, not by depth in the tree. The level 4 entry a becomes
        // top-level, b with level 5 still finds it as parent, and c with level 2 finds no level 1
        // entry.
        QTest::newRow("first entry deep") << "4:a 5:b 2:c"
                                          << "1:a 2:b 1:c";
        QTest::newRow("beyond a hundred") << "1:a 101:b 102:c"
                                          << "1:a 1:b 2:c";
        // A level can be any positive 32-bit number, so storage sized by the level itself would
        // need billions of slots here. The parent of c is still found from the stored level
        // 2000000000.
        QTest::newRow("far jump") << "1:a 2000000000:b 2000000001:c 3:d"
                                  << "1:a 1:b 2:c 1:d";
    }
    void levels() {
        QFETCH(QString, levels);
        QFETCH(QString, tree);
        std::vector<std::pair<int, std::string>> entries;
        for (const QString& e : levels.split(' '))
            entries.emplace_back(e.section(':', 0, 0).toInt(), e.section(':', 1).toStdString());
        OutlineTree back;
        QCOMPARE(Read(back, File(int(entries.size()), entries)), OutlineReadResult::Ok);
        QCOMPARE(Dump(back), tree);
    }

    void formatError_data() {
        QTest::addColumn<QByteArray>("bytes");
        std::string good = File(3, {{1, "a"}, {2, "b"}, {1, "c"}});
        // Levels start at 1, so 0 is refused even after a good entry; unlike a level that is too
        // deep, it isn't moved to the top.
        QTest::newRow("level 0") << QByteArray::fromStdString(File(2, {{1, "a"}, {0, "b"}}));
        QTest::newRow("level -1") << QByteArray::fromStdString(File(1, {{-1, "a"}}));
        QTest::newRow("count beyond entries")
            << QByteArray::fromStdString(File(4, {{1, "a"}, {2, "b"}, {1, "c"}}));
        // The count comes from the file and can't be used to reserve memory up front: three
        // entries follow an announced 2147483647, and the read has to end in a format error.
        QTest::newRow("huge count")
            << QByteArray::fromStdString(File(0x7FFFFFFF, {{1, "a"}, {2, "b"}, {1, "c"}}));
        // The entry has level 1 and a length byte of 9, but only three bytes of text follow.
        QTest::newRow("short string")
            << QByteArray::fromStdString(File(1, {})) + QByteArray::fromHex("0100000009") + "abc";
        // The whole file has 4 + 3 * 26 = 82 bytes. Cuts at 1 and 3 fall inside the count, 4 is
        // just after it, 8 just after the first level, 12 inside the first caption, and 81 lacks
        // one byte of the last closing zeros.
        for (std::size_t cut : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(8),
                                std::size_t(12), good.size() - 1})
            QTest::newRow(qPrintable(QString("cut at %1").arg(cut)))
                << QByteArray::fromStdString(good.substr(0, cut));
    }
    void formatError() {
        QFETCH(QByteArray, bytes);
        OutlineTree tree;
        QCOMPARE(Read(tree, bytes.toStdString()), OutlineReadResult::FormatError);
        // Nothing may be selected after a failed read, whether or not entries were read before the
        // error.
        QCOMPARE(tree.GetSelectedItem(), TVI_NONE);
    }

    void everyTruncationIsAnError() {
        std::string good = File(3, {{1, "a"}, {2, "b"}, {1, "c"}});
        // Starts at 1 because zero bytes are a valid empty outline.
        for (std::size_t cut = 1; cut < good.size(); ++cut) {
            OutlineTree tree;
            QVERIFY2(Read(tree, good.substr(0, cut)) == OutlineReadResult::FormatError,
                     qPrintable(QString::number(cut)));
        }
    }

    void noCountReadsNothing() {
        OutlineTree tree;
        // A count of 0 ends the read at once, so the two entries and the text behind them aren't
        // looked at.
        QCOMPARE(Read(tree, File(0, {{1, "a"}, {1, "b"}}) + "trailing"), OutlineReadResult::Ok);
        QCOMPARE(tree.GetCount(), std::size_t(0));
    }

    // Saving such a file would overwrite something that is not an album.
    void aNegativeCountIsNotAnOutline_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("-5") << QByteArray::fromStdString(File(-5, {{1, "a"}}));
        // Read with the low byte first, the opening bytes ff d8 ff e0 give 0xE0FFD8FF, which is
        // negative as a signed 32-bit number. The sign of the count is thus enough to refuse the
        // picture.
        QTest::newRow("a JPEG") << QByteArray::fromHex("ffd8ffe000104a4649460001");
    }
    void aNegativeCountIsNotAnOutline() {
        QFETCH(QByteArray, bytes);
        OutlineTree tree;
        QCOMPARE(Read(tree, bytes.toStdString()), OutlineReadResult::FormatError);
        QCOMPARE(tree.GetCount(), std::size_t(0));
    }

    void bytesAfterLastEntryIgnored() {
        OutlineTree tree;
        // The count decides where reading stops, not the end of the data: the second entry is
        // complete and still left out.
        QCOMPARE(Read(tree, File(1, {{1, "a"}, {1, "b"}})), OutlineReadResult::Ok);
        QCOMPARE(Dump(tree), QString("1:a"));
    }

    void wideTitleReadAsUtf8() {
        // The marker ff fe ff announces a text in 16-bit units, and the length 3 after it counts
        // units, not bytes. The six bytes become four in UTF-8, as "é" turns into c3 a9.
        std::string bytes = QByteArray::fromHex("01000000"
                                                "01000000"
                                                "fffeff03"
                                                "63006100e900" // "caé"
                                                "00"
                                                "00"
                                                "000000000000000000000000")
                                .toStdString();
        OutlineTree tree;
        QCOMPARE(Read(tree, bytes), OutlineReadResult::Ok);
        QCOMPARE(Hex(tree.GetItemText(tree.GetRootItem())), std::string("6361c3a9"));
    }

    // Entries of every size in one outline, an item without a record among them, written into
    // memory and through a device: the same bytes as writing each field on its own.
    void entriesOfEverySizeInOrder() {
        // Sizes alternate so that small entries follow big ones: the first takes 38 bytes, the
        // second 210,041. A writer that treats large texts separately from small ones must still
        // keep them in order.
        const std::vector<std::pair<int, std::string>> items{{1, "small"},
                                                             {2, std::string(70000, 'h')},
                                                             {2, "after the huge one"},
                                                             {3, std::string(40000, 'm')},
                                                             {1, "without a record"},
                                                             {1, "last"}};
        OutlineTree tree;
        std::vector<HTREEITEM> path;
        std::string expected;
        {
            ArchiveWriter ar(expected);
            ar.WriteInt32(std::int32_t(items.size()));
            for (const auto& [level, title] : items) {
                path.resize(std::size_t(level - 1));
                HTREEITEM h = tree.InsertItem(title, path.empty() ? TVI_NONE : path.back());
                path.push_back(h);
                bool record = title != "without a record";
                if (record)
                    tree.SetItemData(h, std::make_unique<CItemData>("c." + title, "l." + title));
                ar.WriteInt32(level);
                ar.WriteString(title);
                // An item without a record is written like one whose caption and location are
                // empty, so the file doesn't tell the two apart.
                ar.WriteString(record ? "c." + title : "");
                ar.WriteString(record ? "l." + title : "");
                for (int i = 0; i < 3; ++i)
                    ar.WriteInt32(0);
            }
        }
        QCOMPARE(Write(tree), expected);
        // A string with enough room from the start must end up with the same bytes as one that has
        // to grow.
        std::string reserved;
        reserved.reserve(expected.size());
        {
            ArchiveWriter ar(reserved);
            WriteOutline(tree, ar);
        }
        QCOMPARE(reserved, expected);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            ArchiveWriter ar(&buffer);
            WriteOutline(tree, ar);
            // Flush has to come before the buffer is read, since the writer may still be holding
            // bytes back; its result also tells whether the device took them all.
            QVERIFY(ar.Flush());
        }
        QCOMPARE(buffer.data().toStdString(), expected);
    }

    void writesThroughDevice() {
        OutlineTree tree;
        Build(tree, "1:a 2:b 3:c 1:d");
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            ArchiveWriter ar(&buffer);
            WriteOutline(tree, ar);
            QVERIFY(ar.Flush());
        }
        QCOMPARE(buffer.data().toStdString(), Write(tree));
    }

    // The program reads a file from a block that the outline then keeps, laying the texts down
    // in it as it goes. Whatever the mix of short, long and wide texts, the outline is the one
    // a plain read gives, it writes back the same bytes, and a broken file is refused the same.
    void readFromKeptBytes_data() {
        using Entries = std::vector<std::array<std::string, 4>>; // level, title, caption, location
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        // A negative count stands for the real number of entries; another value is written as it
        // is, which lets a row announce too many.
        auto file = [](const Entries& entries, std::int32_t count = -1) {
            std::string bytes;
            ArchiveWriter ar(bytes);
            ar.WriteInt32(count < 0 ? std::int32_t(entries.size()) : count);
            for (const auto& [level, title, caption, location] : entries) {
                ar.WriteInt32(std::stoi(level));
                ar.WriteString(title);
                ar.WriteString(caption);
                ar.WriteString(location);
                for (int i = 0; i < 3; ++i)
                    ar.WriteInt32(0);
            }
            return QByteArray::fromStdString(bytes);
        };
        const std::string longText(40, 'L'), longer(300, 'M'), huge(70000, 'H');
        QTest::newRow("short title before long texts")
            << file({{"1", "Beach", longText, longText + ".jpg"}, {"2", "Dunes", longer, "x.jpg"}})
            << true;
        QTest::newRow("long title, short texts")
            << file({{"1", longText, "c", ""}, {"1", longer, "", "C:\\a.jpg"}}) << true;
        // In libstdc++ a std::string keeps up to 15 bytes inside the object and needs outside
        // storage from 16 on. Both lengths appear in each text position.
        QTest::newRow("fifteen and sixteen bytes")
            << file({{"1", std::string(15, 'a'), std::string(16, 'b'), std::string(15, 'c')},
                     {"2", std::string(16, 'd'), std::string(15, 'e'), std::string(16, 'f')}})
            << true;
        QTest::newRow("seven-byte prefix")
            << file({{"1", "t", huge, longText}, {"1", "u", "", ""}}) << true;
        QTest::newRow("empty texts") << file({{"1", "", "", ""}, {"2", "", longText, ""}}) << true;
        QByteArray wide = QByteArray::fromHex("02000000"
                                              "01000000"
                                              "fffeff03"
                                              "63006100e900" // "caé", longer as UTF-8
                                              "03616263"
                                              "00"
                                              "000000000000000000000000");
        // mid(4) drops the count of the generated file, so its single entry can follow the
        // handwritten one, whose count of 2 already includes it.
        wide += file({{"2", longText, longer, "w"}}).mid(4);
        // Read and written back as UTF-8, which a second read keeps byte for byte.
        QTest::newRow("wide title") << wide << true;
        // The last entry ends with a 300-byte location and 12 zero bytes. Taking 200 bytes off the
        // end removes the zeros and 188 bytes of that text, after the first entry has been given
        // in full.
        QTest::newRow("cut inside a text")
            << file({{"1", "a", longText, longText}, {"1", "b", longer, longer}}).chopped(200)
            << false;
        QTest::newRow("count beyond entries") << file({{"1", longText, longText, "l"}}, 2) << false;
    }
    void readFromKeptBytes() {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        OutlineTree plain;
        // The plain read serves as the reference for both the result and the tree, including
        // whatever a refused file leaves behind.
        const OutlineReadResult expected = Read(plain, std::string_view(file.data(), file.size()));
        QCOMPARE(expected == OutlineReadResult::Ok, ok);

        LargeBlock block(std::size_t(file.size()));
        std::memcpy(block.data(), file.data(), std::size_t(file.size()));
        OutlineTree kept;
        // The block is moved into the reader, so it must be filled before this and not used here
        // afterwards. The size is passed as well, giving the length of the file's bytes.
        ArchiveReader ar(std::move(block), std::size_t(file.size()));
        QCOMPARE(ReadOutline(kept, ar), expected);
        QCOMPARE(kept.GetCount(), plain.GetCount());
        QCOMPARE(Write(kept), Write(plain));
        // A wide text is written back as UTF-8, so a file with the wide marker can't come out
        // unchanged and is left out of this check.
        if (ok && !file.contains(QByteArray::fromHex("fffeff")))
            QCOMPARE(QByteArray::fromStdString(Write(kept)), file);
        // The kept texts stay good while the tree changes around them and are freed with it.
        if (HTREEITEM root = kept.GetRootItem()) {
            // A copy of its own, so that the checks below compare against text that doesn't depend
            // on the block.
            const std::string caption = kept.GetItemData(root)->caption;
            kept.InsertItem(std::string(100, 'n'));
            kept.SetItemText(root, "renamed");
            QCOMPARE(kept.GetItemData(root)->caption, caption);
            // A record taken out of the tree must keep its texts after all items are deleted, so
            // deleting the items may not release bytes that the record still uses.
            std::unique_ptr<CItemData> taken = kept.TakeItemData(root);
            kept.DeleteAllItems();
            QCOMPARE(taken->caption, caption);
        }

        // From a view of a file that holds these bytes (a large album opens so): the texts stay
        // where the file has them, and the outline is the same.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("viewed.abm"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(file), file.size());
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // The descriptor is closed right after the view is made and before anything is read from
        // it, so the view has to stay valid without it.
        LargeBlock view;
        QVERIFY(LargeBlock::ViewFile(fd, std::size_t(file.size()), view));
        ::close(fd);
        OutlineTree viewed;
        ArchiveReader fromView(std::move(view), std::size_t(file.size()));
        QCOMPARE(ReadOutline(viewed, fromView), expected);
        QCOMPARE(viewed.GetCount(), plain.GetCount());
        QCOMPARE(Write(viewed), Write(plain));
        if (HTREEITEM root = viewed.GetRootItem()) {
            const std::string caption = viewed.GetItemData(root)->caption;
            // Renaming an item must replace its title alone and leave the caption, which came from
            // the same view, as it was.
            viewed.SetItemText(root, "renamed");
            QCOMPARE(viewed.GetItemData(root)->caption, caption);
            QCOMPARE(viewed.GetItemText(root), std::string("renamed"));
        }
    }

    // Written through a sink (the save writes the file as it goes): the same bytes, handed over
    // in buffers; a sink that refuses makes the writer fail and is not called again.
    void writesThroughSink() {
        OutlineTree tree;
        Build(tree, "1:a 2:b 3:c 1:d");
        // This title fills the sink buffer three times over, so it can't be passed on in a single
        // buffer's worth. The 20,000 children have captions of 0 to 299 bytes, which makes entries
        // meet the end of the buffer at many different points.
        HTREEITEM big = tree.InsertItem(std::string(3 * ArchiveWriter::kSinkBufferSize, 'x'));
        tree.SetItemData(big, std::make_unique<CItemData>(std::string(70000, 'c'), "l"));
        for (int i = 0; i < 20000; ++i)
            tree.SetItemData(tree.InsertItem("item " + std::to_string(i), big),
                             std::make_unique<CItemData>(std::string(i % 300, 'c'), "l"));
        std::string streamed;
        int calls = 0;
        {
            ArchiveWriter ar([&](const char* data, std::size_t size) {
                ++calls;
                streamed.append(data, size);
                return true;
            });
            WriteOutline(tree, ar);
            QVERIFY(ar.Flush());
        }
        QCOMPARE(streamed, Write(tree));
        // More than one call shows that data is handed over along the way and not gathered up
        // until the final Flush.
        QVERIFY(calls > 1);
        int refused = 0;
        // The outline would need many calls, yet the sink may be asked just once. The writer has
        // to remember the refusal through the rest of WriteOutline and report it from Flush.
        ArchiveWriter failing([&](const char*, std::size_t) {
            ++refused;
            return false;
        });
        WriteOutline(tree, failing);
        QVERIFY(!failing.Flush());
        QCOMPARE(refused, 1);
    }

    // 100,000 levels: written, read back and deleted without running out of stack.
    void deepChain() {
        const int depth = 100000;
        OutlineTree tree;
        HTREEITEM parent = TVI_NONE;
        for (int i = 0; i < depth; ++i) {
            parent = tree.InsertItem("x", parent);
            tree.SetItemData(parent, std::make_unique<CItemData>("c.x", "l.x"));
        }
        std::string bytes = Write(tree);
        // Each entry takes 4 bytes for the level, 2 for "x", 4 each for "c.x" and "l.x", and 12
        // for the zeros: 26 bytes. With the count, 100,000 entries give 2,600,004 bytes.
        QCOMPARE(bytes.size(), std::size_t(4 + depth * (4 + 2 + 4 + 4 + 12)));
        // The deepest entry carries level 100,000.
        QCOMPARE(Hex(bytes.substr(bytes.size() - 26, 4)), std::string("a0860100"));
        OutlineTree back;
        QCOMPARE(Read(back, bytes), OutlineReadResult::Ok);
        QCOMPARE(back.GetCount(), std::size_t(depth));
        HTREEITEM h = back.GetRootItem();
        int levels = 0;
        // Following first children alone must meet every item, which proves that the tree is still
        // a single chain.
        for (; h; h = back.GetChildItem(h))
            ++levels;
        QCOMPARE(levels, depth);
        QCOMPARE(Write(back), bytes);
        back.DeleteAllItems();
        QCOMPARE(back.GetCount(), std::size_t(0));
        // The two trees are emptied in different ways, one by deleting all items and this one by
        // deleting the root with everything below it. Both have to cope with the full depth.
        tree.DeleteItem(tree.GetRootItem());
        QCOMPARE(tree.GetCount(), std::size_t(0));
    }
};

// Starts the tests with a QCoreApplication, so they run without a display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and must be known before
// that point.
QTEST_GUILESS_MAIN(TestOutlineFile)
#include "tst_outline_file.moc"

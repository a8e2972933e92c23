#include "OutlineFile.h"

#include "Archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// level, three strings of at least their prefix byte, three reserved words
constexpr std::size_t kSmallestEntry = 4 + 3 + 12;

// The most recent item read at each level. Levels have no upper bound: ordinary depths live in
// a vector that grows with the file, while a level far beyond what the file could have built
// (a jump to 2,000,000,000) goes into a map, so a few bytes never cost gigabytes.
class LevelTable {
public:
    using Node = std::uint32_t;
    static constexpr Node kNone = 0xFFFFFFFFu;

    Node Get(std::int64_t level) const {
        if (level < std::int64_t(dense_.size()))
            return dense_[std::size_t(level)];
        if (sparse_.empty())
            return kNone;
        auto it = sparse_.find(level);
        return it == sparse_.end() ? kNone : it->second;
    }

    // entriesRead bounds how far the vector may grow.
    void Set(std::int64_t level, Node item, std::size_t entriesRead) {
        if (level >= std::int64_t(dense_.size()) && level <= std::int64_t(entriesRead) * 2 + 128)
            Grow(std::size_t(level) + 1);
        if (level < std::int64_t(dense_.size()))
            dense_[std::size_t(level)] = item;
        else
            sparse_[level] = item;
    }

private:
    void Grow(std::size_t size) {
        std::size_t newSize = std::max(size, dense_.size() * 2);
        dense_.resize(newSize, kNone);
        for (auto it = sparse_.begin(); it != sparse_.end();) {
            if (it->first < std::int64_t(newSize)) {
                dense_[std::size_t(it->first)] = it->second;
                it = sparse_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<Node> dense_ = std::vector<Node>(128, kNone);
    std::unordered_map<std::int64_t, Node> sparse_;
};

// A text in the file: its length prefix, then its bytes.
std::size_t TextSize(std::size_t length) {
    return (length < 255 ? 1 : length < 0xFFFE ? 3 : 7) + length;
}

// Entries are assembled in place in a block of their own and handed to the archive a block at
// a time, so that an entry costs one size check and its copies, not a call per field.
class EntryWriter {
public:
    explicit EntryWriter(ArchiveWriter& ar) : ar_(ar) {}
    ~EntryWriter() { Flush(); }
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    void Write(std::int32_t level, std::string_view title, const CItemData* record) {
        const std::string_view caption = record ? record->caption.view() : std::string_view();
        const std::string_view location = record ? record->location.view() : std::string_view();
        // Level, three prefixes of at most 7 bytes, the texts, three reserved words.
        std::size_t most = 4 + 3 * 7 + title.size() + caption.size() + location.size() + 12;
        if (most > std::size_t(end_ - p_)) {
            Flush();
            if (most > kBlockSize) {
                WriteLarge(level, title, caption, location);
                return;
            }
            block_ = p_ = ar_.BeginBlock(kBlockSize);
            end_ = block_ + kBlockSize;
        }
        char* p = p_;
        p += ArchiveWriter::EncodeInt32(level, p);
        p = Text(p, title);
        p = Text(p, caption);
        p = Text(p, location);
        std::memset(p, 0, 12);
        p_ = p + 12;
    }

    void Flush() {
        if (block_)
            ar_.EndBlock(std::size_t(p_ - block_));
        block_ = p_ = end_ = nullptr;
    }

private:
    static constexpr std::size_t kBlockSize = ArchiveWriter::kBufferSize;

    static char* Text(char* p, std::string_view text) {
        p += ArchiveWriter::EncodeLength(text.size(), p); // below 4 GiB here: fits a block
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }

    // An entry larger than a block goes field by field; the archive refuses a text no prefix
    // can say.
    void WriteLarge(std::int32_t level, std::string_view title, std::string_view caption,
                    std::string_view location) {
        ar_.WriteInt32(level);
        ar_.WriteString(title);
        ar_.WriteString(caption);
        ar_.WriteString(location);
        ar_.WriteInt32(0);
        ar_.WriteInt32(0);
        ar_.WriteInt32(0);
    }

    // Entries are assembled in the archive's own buffer, in a block it lends.
    ArchiveWriter& ar_;
    char* block_ = nullptr;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

} // namespace

struct OutlineReaderAccess {
    static_assert(OutlineTree::kNoNode == LevelTable::kNone);
    static std::uint32_t Append(OutlineTree& tree, std::uint32_t parent, std::string_view title,
                                std::string_view caption, std::string_view location, bool kept) {
        return tree.AppendItemWithTexts(parent, title, caption, location, kept);
    }
    static HTREEITEM ItemOf(const OutlineTree& tree, std::uint32_t node) {
        return tree.ItemOfNode(node);
    }
    static void Keep(OutlineTree& tree, LargeBlock&& bytes) { tree.KeepBytes(std::move(bytes)); }
    static void Reserve(OutlineTree& tree, std::size_t items, std::size_t textBytes) {
        tree.ReserveForReading(items, textBytes);
    }
    static void End(OutlineTree& tree) { tree.EndReading(); }
};

void WriteOutline(const OutlineTree& tree, ArchiveWriter& ar) {
    // Into memory with no room made yet (saving a document): count the bytes first, so that the
    // string is allocated once instead of growing, and copied, a dozen times.
    if (!ar.HasRoom(4 + tree.GetCount() * kSmallestEntry)) {
        std::size_t bytes = 4;
        tree.ForEachPreOrder([&bytes](HTREEITEM, int, const ItemText& title,
                                      const CItemData* record) {
            bytes += 4 + TextSize(title.size()) + 12;
            bytes +=
                record ? TextSize(record->caption.size()) + TextSize(record->location.size()) : 2;
        });
        ar.Reserve(bytes);
    }
    ar.WriteInt32(std::int32_t(tree.GetCount()));
    EntryWriter entries(ar);
    tree.ForEachPreOrder(
        [&entries](HTREEITEM, int level, const ItemText& title, const CItemData* record) {
            entries.Write(std::int32_t(level), title, record);
        });
    entries.Flush();
}

OutlineReadResult ReadOutline(OutlineTree& tree, ArchiveReader& ar) {
    if (ar.Remaining() == 0 && !ar.Failed())
        return OutlineReadResult::Ok; // a file of no bytes is an empty outline
    std::int32_t count = 0;
    if (!ar.ReadInt32(count))
        return OutlineReadResult::FormatError;
    // No writer stores a negative count; a file that starts with one is something else (a JPEG
    // starts FF D8 FF), and taking it for an empty outline would let Save overwrite it.
    if (count < 0)
        return OutlineReadResult::FormatError;
    if (count == 0)
        return OutlineReadResult::Ok;
    // A count the bytes cannot hold would fail part-way anyway; refuse it before any work.
    if (std::size_t(count) > ar.Remaining() / kSmallestEntry)
        return OutlineReadResult::FormatError;

    OutlineReadResult result = OutlineReadResult::Ok;
    LevelTable levels;
    std::uint32_t first = LevelTable::kNone;
    // Texts are views of the bytes read from until the tree keeps them; wide ones are
    // turned into UTF-8 here first.
    std::string_view title, caption, location;
    std::string wideTitle, wideCaption, wideLocation;
    // A reader that holds its bytes hands them to the tree: each entry's texts move down to the
    // end of the texts before them (never past the bytes still to be read), and the tree keeps
    // the block, with no copy of its own.
    LargeBlock* held = ar.HeldBytes();
    // A view of the file itself is not written to: its texts stay where they are.
    const bool viewing = held && held->IsFileView();
    const char* heldStart = held ? held->data() : nullptr;
    const char* heldEnd = held ? held->data() + held->size() : nullptr;
    char* laid = held ? held->data() : nullptr;
    auto inHeld = [&](std::string_view text) {
        return text.empty() || (text.data() >= heldStart && text.data() < heldEnd);
    };
    // Short texts are kept inside the items' texts: they are set aside first, as laying a
    // longer text of the same entry may write over their bytes.
    char aside[3][ItemText::kInPlace];
    auto setAside = [&aside](std::string_view& text, int i) {
        if (text.empty() || text.size() > ItemText::kInPlace)
            return;
        std::memcpy(aside[i], text.data(), text.size());
        text = std::string_view(aside[i], text.size());
    };
    auto lay = [&laid](std::string_view& text) {
        if (text.size() <= ItemText::kInPlace)
            return;
        std::memmove(laid, text.data(), text.size());
        text = std::string_view(laid, text.size());
        laid += text.size();
    };
    // The count is bounded by the bytes above; the texts, by the bytes themselves.
    OutlineReaderAccess::Reserve(tree, std::size_t(count), held ? 0 : ar.Remaining());
    tree.BeginBulkChange();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t level = 0;
        if (!ar.ReadInt32(level) || level <= 0 || !ar.ReadText(title, wideTitle) ||
            !ar.ReadText(caption, wideCaption) || !ar.ReadText(location, wideLocation) ||
            !ar.Skip(12) ||
            std::max({title.size(), caption.size(), location.size()}) > ItemText::max_size()) {
            result = OutlineReadResult::FormatError;
            break;
        }
        // An entry with a wide text is copied by the tree instead: its UTF-8 may be longer
        // than the bytes it came from.
        const bool kept = held && inHeld(title) && inHeld(caption) && inHeld(location);
        if (kept && !viewing) {
            setAside(title, 0);
            setAside(caption, 1);
            setAside(location, 2);
            lay(title);
            lay(caption);
            lay(location);
        }
        // The parent is the latest item of the level above; with none, the top level. Every
        // item goes last under its parent, which is where "after the previous item" lands too.
        const std::uint32_t parent =
            level == 1 ? LevelTable::kNone : levels.Get(std::int64_t(level) - 1);
        const std::uint32_t item =
            OutlineReaderAccess::Append(tree, parent, title, caption, location, kept);
        levels.Set(level, item, std::size_t(i));
        if (item == LevelTable::kNone)
            continue; // could not be inserted: skipped, with no record
        if (first == LevelTable::kNone)
            first = item;
    }
    if (held) {
        // What lies beyond the laid texts goes back; the reader reads no more.
        LargeBlock bytes = ar.TakeHeldBytes();
        if (!viewing)
            bytes.Shrink(std::size_t(laid - bytes.data()));
        else
            bytes.LetViewPagesGo(); // read again where a text is shown or searched
        OutlineReaderAccess::Keep(tree, std::move(bytes));
    }
    OutlineReaderAccess::End(tree);
    tree.EndBulkChange();
    if (result == OutlineReadResult::Ok && first != LevelTable::kNone)
        tree.SelectItem(OutlineReaderAccess::ItemOf(tree, first));
    return result;
}

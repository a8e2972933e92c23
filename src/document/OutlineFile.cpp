#include "OutlineFile.h"

#include "Archive.h"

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
    HTREEITEM Get(std::int64_t level) const {
        if (level < std::int64_t(dense_.size()))
            return dense_[std::size_t(level)];
        if (sparse_.empty())
            return TVI_NONE;
        auto it = sparse_.find(level);
        return it == sparse_.end() ? TVI_NONE : it->second;
    }

    // entriesRead bounds how far the vector may grow.
    void Set(std::int64_t level, HTREEITEM item, std::size_t entriesRead) {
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
        dense_.resize(newSize, TVI_NONE);
        for (auto it = sparse_.begin(); it != sparse_.end();) {
            if (it->first < std::int64_t(newSize)) {
                dense_[std::size_t(it->first)] = it->second;
                it = sparse_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<HTREEITEM> dense_ = std::vector<HTREEITEM>(128, TVI_NONE);
    std::unordered_map<std::int64_t, HTREEITEM> sparse_;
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

    void Write(std::int32_t level, const std::string& title, const CItemData* record) {
        static const std::string none;
        const std::string& caption = record ? record->caption : none;
        const std::string& location = record ? record->location : none;
        // Level, three prefixes of at most 7 bytes, the texts, three reserved words.
        std::size_t most = 4 + 3 * 7 + title.size() + caption.size() + location.size() + 12;
        if (most > sizeof block_ - used_) {
            Flush();
            if (most > sizeof block_) {
                WriteLarge(level, title, caption, location);
                return;
            }
        }
        char* p = block_ + used_;
        p += ArchiveWriter::EncodeInt32(level, p);
        p = Text(p, title);
        p = Text(p, caption);
        p = Text(p, location);
        std::memset(p, 0, 12);
        used_ = std::size_t(p + 12 - block_);
    }

    void Flush() {
        if (used_ != 0)
            ar_.WriteBytes(std::string_view(block_, used_));
        used_ = 0;
    }

private:
    static char* Text(char* p, const std::string& text) {
        p += ArchiveWriter::EncodeLength(text.size(), p); // below 4 GiB here: fits a block
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }

    // An entry larger than a block goes field by field; the archive refuses a text no prefix
    // can say.
    void WriteLarge(std::int32_t level, const std::string& title, const std::string& caption,
                    const std::string& location) {
        ar_.WriteInt32(level);
        ar_.WriteString(title);
        ar_.WriteString(caption);
        ar_.WriteString(location);
        ar_.WriteInt32(0);
        ar_.WriteInt32(0);
        ar_.WriteInt32(0);
    }

    ArchiveWriter& ar_;
    std::size_t used_ = 0;
    char block_[64 * 1024];
};

} // namespace

struct OutlineReaderAccess {
    static HTREEITEM Append(OutlineTree& tree, std::string& title, HTREEITEM parent,
                            std::string& caption, std::string& location) {
        return tree.AppendItemWithTexts(std::move(title), parent, caption, location);
    }
};

void WriteOutline(const OutlineTree& tree, ArchiveWriter& ar) {
    // Into memory with no room made yet (saving a document): count the bytes first, so that the
    // string is allocated once instead of growing, and copied, a dozen times.
    if (!ar.HasRoom(4 + tree.GetCount() * kSmallestEntry)) {
        std::size_t bytes = 4;
        tree.ForEachPreOrder([&bytes](HTREEITEM, int, const std::string& title,
                                      const CItemData* record) {
            bytes += 4 + TextSize(title.size()) + 12;
            bytes +=
                record ? TextSize(record->caption.size()) + TextSize(record->location.size()) : 2;
        });
        ar.Reserve(bytes);
    }
    ar.WriteInt32(std::int32_t(tree.GetCount()));
    auto entries = std::make_unique<EntryWriter>(ar);
    tree.ForEachPreOrder(
        [&entries](HTREEITEM, int level, const std::string& title, const CItemData* record) {
            entries->Write(std::int32_t(level), title, record);
        });
    entries->Flush();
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
    HTREEITEM first = TVI_NONE;
    std::string title, caption, location;
    tree.BeginBulkChange();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t level = 0;
        if (!ar.ReadInt32(level) || level <= 0 || !ar.ReadString(title) ||
            !ar.ReadString(caption) || !ar.ReadString(location) || !ar.Skip(12)) {
            result = OutlineReadResult::FormatError;
            break;
        }
        // The parent is the latest item of the level above; with none, the top level. Every
        // item goes last under its parent, which is where "after the previous item" lands too.
        HTREEITEM parent = level == 1 ? TVI_NONE : levels.Get(std::int64_t(level) - 1);
        HTREEITEM item = OutlineReaderAccess::Append(tree, title, parent, caption, location);
        levels.Set(level, item, std::size_t(i));
        if (item == TVI_NONE)
            continue; // could not be inserted: skipped, with no record
        if (first == TVI_NONE)
            first = item;
        title.clear();
        caption.clear();
        location.clear();
    }
    tree.EndBulkChange();
    if (result == OutlineReadResult::Ok && first != TVI_NONE)
        tree.SelectItem(first);
    return result;
}

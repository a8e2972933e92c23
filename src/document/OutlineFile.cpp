#include "OutlineFile.h"

#include "Archive.h"

#include <cstring>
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

void WriteEntry(ArchiveWriter& ar, std::int32_t level, const std::string& title,
                const CItemData* record) {
    static const std::string none;
    const std::string& caption = record ? record->caption : none;
    const std::string& location = record ? record->location : none;
    // An ordinary entry is assembled here and handed over in one piece.
    char entry[512];
    if (title.size() + caption.size() + location.size() <= sizeof entry - 4 - 3 * 7 - 12) {
        char* p = entry;
        p += ArchiveWriter::EncodeInt32(level, p);
        for (const std::string* text : {&title, &caption, &location}) {
            p += ArchiveWriter::EncodeLength(text->size(), p);
            std::memcpy(p, text->data(), text->size());
            p += text->size();
        }
        std::memset(p, 0, 12);
        p += 12;
        ar.WriteBytes(std::string_view(entry, std::size_t(p - entry)));
        return;
    }
    ar.WriteInt32(level);
    ar.WriteString(title);
    ar.WriteString(caption);
    ar.WriteString(location);
    ar.WriteInt32(0);
    ar.WriteInt32(0);
    ar.WriteInt32(0);
}

} // namespace

void WriteOutline(const OutlineTree& tree, ArchiveWriter& ar) {
    ar.WriteInt32(std::int32_t(tree.GetCount()));
    tree.ForEachPreOrder(
        [&ar](HTREEITEM, int level, const std::string& title, const CItemData* record) {
            WriteEntry(ar, std::int32_t(level), title, record);
        });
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
        HTREEITEM item = tree.InsertItem(std::move(title), parent, TVI_LAST);
        levels.Set(level, item, std::size_t(i));
        if (item == TVI_NONE)
            continue; // could not be inserted: skipped, with no record
        tree.SetItemData(item,
                         std::make_unique<CItemData>(std::move(caption), std::move(location)));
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

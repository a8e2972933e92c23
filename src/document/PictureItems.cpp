#include "PictureItems.h"

#include "Drives.h"
#include "OutlineEdits.h"
#include "Text.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

bool IsAcceptedDropPath(std::string_view path) {
    static constexpr std::array<std::string_view, 6> kAccepted = {".JPG", ".GIF", ".BMP",
                                                                  ".PNG", ".WMF", ".EPS"};
    if (path.size() < 4)
        return false;
    std::string last(path.substr(path.size() - 4));
    for (char& c : last)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return std::find(kAccepted.begin(), kAccepted.end(), last) != kAccepted.end();
}

std::vector<std::string> PictureLocations(const std::vector<std::string>& hostPaths,
                                          const DriveTable& drives) {
    std::vector<std::string> locations;
    locations.reserve(hostPaths.size());
    for (const std::string& path : hostPaths) {
        std::string location = drives.ToLocation(path);
        if (!location.empty())
            locations.push_back(std::move(location));
    }
    return locations;
}

std::vector<std::string> PictureLocations(const std::vector<std::string>& hostPaths) {
    // One table for the whole list: making it reads the mounts and the store.
    return PictureLocations(hostPaths, DriveTable::Current());
}

void SortPicturePaths(std::vector<std::string>& paths) {
    const std::size_t n = paths.size();
    if (n < 2)
        return;
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Each text is made comparable once, so the sort itself only compares keys.
    if (collator.locale().language() == QLocale::C) {
        // The C locale compares by characters without case; its sort keys would keep case.
        std::vector<QString> keys;
        keys.reserve(n);
        for (const std::string& path : paths)
            keys.push_back(DecodeText(path).toCaseFolded());
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c < 0 : paths[a] < paths[b];
        });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (const std::string& path : paths)
            keys.push_back(collator.sortKey(DecodeText(path)));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c < 0 : paths[a] < paths[b];
        });
    }
    std::vector<std::string> sorted;
    sorted.reserve(n);
    for (std::size_t i : order)
        sorted.push_back(std::move(paths[i]));
    paths = std::move(sorted);
}

bool CanIndentPictures(const OutlineTree& tree) {
    const HTREEITEM selected = tree.GetSelectedItem();
    return selected != TVI_NONE && !tree.IsItemExpanded(selected);
}

ItemPlace PicturePlace(const OutlineTree& tree, HTREEITEM selected, bool indent) {
    if (!tree.IsValid(selected))
        return kLastTopLevel;
    if (indent)
        return {selected, TVI_LAST};
    return {tree.GetParentItem(selected), selected};
}

bool CanDropOn(const OutlineTree& tree, HTREEITEM dragged, HTREEITEM target) {
    return tree.IsValid(dragged) && tree.IsValid(target) && !IsWithinBranch(tree, target, dragged);
}

bool DropAsksAboveOrBelow(const OutlineTree& tree, HTREEITEM target) {
    return target != TVI_NONE && target == tree.GetRootItem();
}

ItemPlace DropPlace(const OutlineTree& tree, HTREEITEM dragged, HTREEITEM target, bool aboveFirst) {
    if (aboveFirst)
        return kFirstTopLevel;
    if (tree.IsItemExpanded(target))
        return {target, TVI_FIRST};
    // Dropped on the sibling just above it, an item moves above that sibling.
    if (tree.GetNextSiblingItem(target) == dragged)
        return PlaceOf(tree, target);
    return {tree.GetParentItem(target), target};
}

// The operations of the document's edits that bring pictures in and drag a branch.

namespace {
// Up to this many picture items are told to the outline's observers one by one; more come as
// one change of the whole outline, which costs a view about as much as a few single inserts.
constexpr std::size_t kPictureItemsOneByOne = 4;
} // namespace

OutlineEdit OutlineEdits::ImportPictures(HTREEITEM selected, bool indent,
                                         const std::vector<std::string>& locations) {
    return CreatePictureItems("Import Pictures", selected, indent, locations);
}

OutlineEdit OutlineEdits::DropPictures(HTREEITEM selected, bool indent,
                                       const std::vector<std::string>& locations) {
    return CreatePictureItems("Drop Pictures", selected, indent, locations);
}

OutlineEdit OutlineEdits::CreatePictureItems(std::string name, HTREEITEM selected, bool indent,
                                             const std::vector<std::string>& locations) {
    const ItemPlace first = PicturePlace(tree_, selected, indent);
    std::vector<HTREEITEM> created;
    OutlineEdit edit = Insert(std::move(name), [&](OutlineTree& tree) -> InsertedItems {
        // Many new items reach the views as one change: told one by one, a view would lay out
        // the whole outline again for each.
        struct Bulk {
            OutlineTree& tree;
            explicit Bulk(OutlineTree& t) : tree(t) { tree.BeginBulkChange(); }
            ~Bulk() { tree.EndBulkChange(); }
            Bulk(const Bulk&) = delete;
            Bulk& operator=(const Bulk&) = delete;
        };
        std::optional<Bulk> bulk;
        if (locations.size() > kPictureItemsOneByOne)
            bulk.emplace(tree);
        const auto make = [&](const std::string& location, HTREEITEM after) {
            const HTREEITEM item = tree.InsertItem(location, first.parent, after);
            if (item != TVI_NONE)
                tree.SetItemData(item, std::make_unique<CItemData>(std::string_view(), location));
            return item; // a failed one is skipped
        };
        // Each item goes directly after the one before. At the end of a level that is an
        // append; elsewhere the last one is made first and each of the others in front of it,
        // right at the first place, so the rows behind them are not counted again for every item.
        if (first.after == TVI_LAST) {
            for (const std::string& location : locations)
                if (const HTREEITEM item = make(location, TVI_LAST))
                    created.push_back(item);
        } else {
            for (auto location = locations.rbegin(); location != locations.rend(); ++location)
                if (const HTREEITEM item = make(*location, first.after))
                    created.push_back(item);
            std::reverse(created.begin(), created.end());
        }
        bulk.reset();
        if (created.empty())
            return {};
        // Selecting the first shows it; as the selected item's child it opens that item.
        tree.SelectItem(created.front());
        RevealItem(tree, created.front());
        return {created.front(), created.size()};
    });
    if (edit.changed) {
        edit.created = std::move(created);
        edit.after = first;
        edit.branchItems = edit.created.size();
    }
    return edit;
}

OutlineEdit OutlineEdits::Drag(HTREEITEM item, ItemPlace place) {
    return Move("Move", item, place);
}

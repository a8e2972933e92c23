#include "PictureItems.h"

#include "Drives.h"
#include "Ids.h"
#include "OutlineEdits.h"
#include "ResourceStrings.h"
#include "Text.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view lowerEnd) {
    if (text.size() < lowerEnd.size())
        return false;
    const std::string_view end = text.substr(text.size() - lowerEnd.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = end[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerEnd[i])
            return false;
    }
    return true;
}

} // namespace

bool IsAcceptedDropPath(std::string_view path) {
    return std::any_of(std::begin(kDroppedPictureExtensions), std::end(kDroppedPictureExtensions),
                       [&](std::string_view ext) { return EndsWithNoCase(path, ext); });
}

QString PictureFileFilter() {
    QString filter = LoadResString(ids::IDS_PICTURE_FILTER);
    while (filter.endsWith(QLatin1Char('|')))
        filter.chop(1);
    QStringList patterns;
    for (std::string_view ext : kChooserPictureExtensions)
        patterns << QLatin1Char('*') + QString::fromLatin1(ext.data(), qsizetype(ext.size()));
    return filter + QStringLiteral("|All Picture Files|") + patterns.join(QLatin1Char(';')) +
           QStringLiteral("||");
}

int PictureFilterEntry(int storedIndex) {
    constexpr int kAllPictureFiles = 8;
    return storedIndex == 0 ? kAllPictureFiles : storedIndex;
}

std::string PictureTitle(std::string_view location, bool fileNameTitles,
                         const DriveTable& drives) {
    if (!fileNameTitles)
        return drives.ToShownLocation(location);
    const std::size_t slash = location.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? location : location.substr(slash + 1);
    // ".hidden" has no extension: a name is more than its extension.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::vector<std::string> PictureTitles(const std::vector<std::string>& locations,
                                       bool fileNameTitles) {
    const DriveTable drives = DriveTable::Current();
    std::vector<std::string> titles;
    titles.reserve(locations.size());
    for (const std::string& location : locations)
        titles.push_back(PictureTitle(location, fileNameTitles, drives));
    return titles;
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

InsertEdit OutlineEdits::ImportPictures(HTREEITEM selected, bool indent,
                                        const std::vector<std::string>& locations,
                                        const std::vector<std::string>& titles) {
    return CreatePictureItems("Import Pictures", selected, indent, locations, titles);
}

InsertEdit OutlineEdits::DropPictures(HTREEITEM selected, bool indent,
                                      const std::vector<std::string>& locations,
                                      const std::vector<std::string>& titles) {
    return CreatePictureItems("Drop Pictures", selected, indent, locations, titles);
}

InsertEdit OutlineEdits::CreatePictureItems(std::string name, HTREEITEM selected, bool indent,
                                            const std::vector<std::string>& locations,
                                            const std::vector<std::string>& titles) {
    const ItemPlace first = PicturePlace(tree_, selected, indent);
    std::vector<HTREEITEM> created;
    InsertEdit edit = Insert(std::move(name), [&](OutlineTree& tree) -> InsertedItems {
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
        const auto make = [&](std::size_t i, HTREEITEM after) {
            const std::string& location = locations[i];
            const HTREEITEM item =
                tree.InsertItem(i < titles.size() ? titles[i] : location, first.parent, after);
            if (item != TVI_NONE)
                tree.SetItemData(item, std::make_unique<CItemData>(std::string_view(), location));
            return item; // a failed one is skipped
        };
        // Each item goes directly after the one before. At the end of a level that is an
        // append; elsewhere the last one is made first and each of the others in front of it,
        // right at the first place, so the rows behind them are not counted again for every item.
        if (first.after == TVI_LAST) {
            for (std::size_t i = 0; i < locations.size(); ++i)
                if (const HTREEITEM item = make(i, TVI_LAST))
                    created.push_back(item);
        } else {
            for (std::size_t i = locations.size(); i-- > 0;)
                if (const HTREEITEM item = make(i, first.after))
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

MoveEdit OutlineEdits::Drag(HTREEITEM item, ItemPlace place) {
    return Move("Move", item, place);
}

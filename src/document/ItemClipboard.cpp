#include "ItemClipboard.h"

#include "BranchCopy.h"

#include <utility>

// The children move to a work list of their own, one level at a time, so each node is
// destroyed with no children left and nothing recurses.
CClipItem::~CClipItem() {
    if (children.empty())
        return;
    std::vector<CClipItem> pending = std::move(children);
    while (!pending.empty()) {
        CClipItem node = std::move(pending.back());
        pending.pop_back();
        for (CClipItem& child : node.children)
            pending.push_back(std::move(child));
        node.children.clear();
    }
}

namespace {

void TakeTexts(const OutlineTree& tree, HTREEITEM item, const CItemData* record, CClipItem& node) {
    node.record.title = tree.GetItemText(item);
    if (record) {
        node.record.caption = record->caption;
        node.record.location = record->location;
    }
    node.hasRecord = record != nullptr;
    node.children.reserve(std::size_t(tree.GetChildCount(item)));
}

// A clipboard node among its siblings, for the branch walk; false past the last one.
struct ClipCursor {
    const CClipItem* at;
    const CClipItem* end;
    explicit operator bool() const { return at != end; }
    ClipCursor Children() const {
        const CClipItem* first = at->children.data();
        return {first, first + at->children.size()};
    }
    ClipCursor Next() const { return {at + 1, end}; }
};

} // namespace

CClipItem SnapshotBranch(const OutlineTree& tree, HTREEITEM item, bool keepBare) {
    CClipItem root;
    if (!tree.IsValid(item))
        return root;
    const CItemData* record = tree.GetItemData(item);
    if (!record && !keepBare)
        return root; // one empty node
    TakeTexts(tree, item, record, root);

    // Only the deepest node's children grow, so the nodes on the walk's path stay where they are.
    CopyBranchBelow(
        item, &root, [&tree](HTREEITEM i) { return tree.GetChildItem(i); },
        [&tree](HTREEITEM i) { return tree.GetNextSiblingItem(i); },
        [&](HTREEITEM child, CClipItem* parent) -> CClipItem* {
            const CItemData* childRecord = tree.GetItemData(child);
            if (!childRecord && !keepBare)
                return nullptr; // left out with its branch
            CClipItem& node = parent->children.emplace_back();
            TakeTexts(tree, child, childRecord, node);
            return &node;
        });
    return root;
}

std::size_t CountNodes(const CClipItem& root) {
    std::size_t count = 0;
    std::vector<const CClipItem*> pending{&root};
    while (!pending.empty()) {
        const CClipItem* node = pending.back();
        pending.pop_back();
        ++count;
        for (const CClipItem& child : node->children)
            pending.push_back(&child);
    }
    return count;
}

HTREEITEM InsertClipBranch(OutlineTree& tree, const CClipItem& root, ItemPlace place) {
    auto newRecord = [](const CClipItem& node) {
        return std::make_unique<CItemData>(node.record.caption, node.record.location);
    };
    return tree.InsertBranch(root.record.title, place.parent, place.after, [&](HTREEITEM top) {
        if (root.hasRecord)
            tree.SetItemData(top, newRecord(root));
        CopyBranchBelow(
            ClipCursor{&root, &root + 1}, top, [](ClipCursor c) { return c.Children(); },
            [](ClipCursor c) { return c.Next(); },
            [&](ClipCursor c, HTREEITEM parent) {
                const CClipItem& child = *c.at;
                const HTREEITEM item = tree.InsertItem(child.record.title, parent, TVI_LAST);
                // The outline is full: this branch stays out.
                if (item != TVI_NONE && child.hasRecord)
                    tree.SetItemData(item, newRecord(child));
                return item;
            });
    });
}

void CItemClipboard::CopyBranch(const OutlineTree& tree, HTREEITEM item) {
    root_.reset();
    root_ = std::make_unique<CClipItem>(SnapshotBranch(tree, item, false));
    root_->hasRecord = true; // a pasted item always gets a record, empty for an empty node
}

HTREEITEM CItemClipboard::PasteBranch(OutlineTree& tree, ItemPlace place) const {
    if (!root_)
        return TVI_NONE;
    const HTREEITEM top = InsertClipBranch(tree, *root_, place);
    if (top != TVI_NONE)
        tree.SelectItem(top);
    return top;
}

#include "ItemClipboard.h"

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

} // namespace

CClipItem SnapshotBranch(const OutlineTree& tree, HTREEITEM item, bool keepBare) {
    CClipItem root;
    if (!tree.IsValid(item))
        return root;
    const CItemData* record = tree.GetItemData(item);
    if (!record && !keepBare)
        return root; // one empty node
    TakeTexts(tree, item, record, root);

    // The path from the root down to the node being filled; only the deepest node's children
    // grow, so the nodes named on the path stay where they are.
    struct Frame {
        CClipItem* node;
        HTREEITEM next; // the next child of the node's item to copy
    };
    std::vector<Frame> path{{&root, tree.GetChildItem(item)}};
    while (!path.empty()) {
        Frame& frame = path.back();
        const HTREEITEM child = frame.next;
        if (child == TVI_NONE) {
            path.pop_back();
            continue;
        }
        frame.next = tree.GetNextSiblingItem(child);
        const CItemData* childRecord = tree.GetItemData(child);
        if (!childRecord && !keepBare)
            continue; // left out with its branch
        CClipItem& node = frame.node->children.emplace_back();
        TakeTexts(tree, child, childRecord, node);
        if (const HTREEITEM first = tree.GetChildItem(child))
            path.push_back({&node, first});
    }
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
        struct Frame {
            const CClipItem* node;
            std::size_t next; // index of the next child to insert
            HTREEITEM item;   // the node's new item
        };
        std::vector<Frame> path{{&root, 0, top}};
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.node->children.size()) {
                path.pop_back();
                continue;
            }
            const CClipItem& child = frame.node->children[frame.next++];
            const HTREEITEM item = tree.InsertItem(child.record.title, frame.item, TVI_LAST);
            if (item == TVI_NONE)
                continue; // the outline is full: this branch stays out
            if (child.hasRecord)
                tree.SetItemData(item, newRecord(child));
            if (!child.children.empty())
                path.push_back({&child, 0, item});
        }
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

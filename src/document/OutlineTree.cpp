#include "OutlineTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Layout. Nodes live in chunks and are named inside the tree by a 32-bit node index, so that a
// node costs little beyond its label and record. A paged table turns a handle into a node index;
// a page is released once every handle in it is gone. A parent's children are a vector of
// handles with a cached row in each child; rows behind a middle insert or removal are renumbered
// on the next question, so positions are constant time amortised.

namespace {

constexpr unsigned kHandlePageBits = 10;
constexpr std::uint32_t kHandlePageSize = 1u << kHandlePageBits;
constexpr unsigned kNodeChunkBits = 12;
constexpr std::uint32_t kNodeChunkSize = 1u << kNodeChunkBits;
constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
// Handles stop below the special insert positions, so no item is ever named like them.
constexpr HTREEITEM kLastHandle = TVI_FIRST - 1;

const std::string kEmptyText;

struct Node {
    std::string label;
    CItemData* record = nullptr;
    HTREEITEM parent = TVI_NONE;   // while free: the next free node index
    std::uint32_t kids = kNoIndex; // children block, or none
    std::uint32_t row : 31 = 0;
    std::uint32_t expanded : 1 = 0;
    HTREEITEM handle = TVI_NONE;
};

// The children of one parent: up to four handles in place, more in an array of their own. Most
// parents have few children, and a block in place costs neither an allocation nor a cache miss.
class Handles {
public:
    static constexpr std::uint32_t kInPlace = 4;
    Handles() {}
    ~Handles() { Release(); }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const HTREEITEM* data() const { return capacity_ > kInPlace ? heap_ : inPlace_; }
    HTREEITEM* data() { return capacity_ > kInPlace ? heap_ : inPlace_; }
    HTREEITEM operator[](std::size_t i) const { return data()[i]; }
    HTREEITEM front() const { return data()[0]; }
    HTREEITEM back() const { return data()[size_ - 1]; }

    void push_back(HTREEITEM h) {
        if (size_ == capacity_)
            Grow();
        data()[size_++] = h;
    }
    void insert(std::size_t at, HTREEITEM h) {
        if (size_ == capacity_)
            Grow();
        HTREEITEM* p = data();
        std::memmove(p + at + 1, p + at, (size_ - at) * sizeof(HTREEITEM));
        p[at] = h;
        ++size_;
    }
    void erase(std::size_t at) {
        HTREEITEM* p = data();
        std::memmove(p + at, p + at + 1, (size_ - at - 1) * sizeof(HTREEITEM));
        --size_;
    }
    void Release() {
        if (capacity_ > kInPlace)
            delete[] heap_;
        capacity_ = kInPlace;
        size_ = 0;
    }

    std::uint32_t cleanRows = 0; // rows below this index are known to be right; free: next free

private:
    void Grow() {
        std::uint32_t capacity = std::max<std::uint32_t>(8, capacity_ + capacity_ / 2);
        HTREEITEM* bigger = new HTREEITEM[capacity];
        std::memcpy(bigger, data(), size_ * sizeof(HTREEITEM));
        if (capacity_ > kInPlace)
            delete[] heap_;
        heap_ = bigger;
        capacity_ = capacity;
    }
    union {
        HTREEITEM inPlace_[kInPlace];
        HTREEITEM* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInPlace;
};
using Kids = Handles;
constexpr unsigned kKidsChunkBits = 10;
constexpr std::uint32_t kKidsChunkSize = 1u << kKidsChunkBits;

struct HandlePage {
    std::uint32_t live = 0;
    std::uint32_t node[kHandlePageSize] = {}; // node index + 1; 0 for no item
};

} // namespace

struct OutlineTree::Impl {
    std::vector<std::unique_ptr<Node[]>> chunks;
    std::uint32_t nodeCapacity = 0;
    std::uint32_t freeNode = kNoIndex;

    std::vector<std::unique_ptr<HandlePage>> pages; // by handle >> kHandlePageBits
    HTREEITEM nextHandle = 1;

    std::vector<std::unique_ptr<Kids[]>> kidsChunks;
    std::uint32_t kidsCapacity = 0;
    std::uint32_t freeKids = kNoIndex; // free blocks chain through cleanRows
    Kids top;

    std::size_t count = 0;
    HTREEITEM selected = TVI_NONE;
    DeletionNotice notice;
    OutlineObserver* observer = nullptr;
    int bulkDepth = 0;
    HTREEITEM selectedBeforeBulk = TVI_NONE;
    std::vector<HTREEITEM> work; // branch being destroyed

    OutlineObserver* Told() const { return bulkDepth == 0 ? observer : nullptr; }

    Node& NodeAt(std::uint32_t index) const {
        return chunks[index >> kNodeChunkBits][index & (kNodeChunkSize - 1)];
    }

    Node* Find(HTREEITEM h) const {
        if (h == TVI_NONE || h >= nextHandle)
            return nullptr;
        const auto& page = pages[h >> kHandlePageBits];
        if (!page)
            return nullptr;
        std::uint32_t slot = page->node[h & (kHandlePageSize - 1)];
        return slot ? &NodeAt(slot - 1) : nullptr;
    }

    Kids& KidsAt(std::uint32_t index) const {
        return kidsChunks[index >> kKidsChunkBits][index & (kKidsChunkSize - 1)];
    }
    Kids* KidsOf(const Node& n) const { return n.kids == kNoIndex ? nullptr : &KidsAt(n.kids); }

    // The children of a parent (TVI_NONE: the top level); null for an invalid parent.
    const Kids* ChildrenOf(HTREEITEM parent) const {
        if (parent == TVI_NONE)
            return &top;
        const Node* n = Find(parent);
        if (!n)
            return nullptr;
        static const Kids none;
        const Kids* k = KidsOf(*n);
        return k ? k : &none;
    }

    int RowOf(Kids& k, Node& n) const {
        if (n.row < k.cleanRows)
            return int(n.row);
        for (std::uint32_t i = k.cleanRows; i < k.size(); ++i)
            Find(k[i])->row = i;
        k.cleanRows = std::uint32_t(k.size());
        return int(n.row);
    }

    Kids& SiblingsOf(const Node& n) {
        if (n.parent == TVI_NONE)
            return top;
        return KidsAt(Find(n.parent)->kids);
    }

    std::uint32_t NewNodeIndex() {
        if (freeNode != kNoIndex) {
            std::uint32_t index = freeNode;
            freeNode = NodeAt(index).parent;
            NodeAt(index).parent = TVI_NONE;
            return index;
        }
        if (nodeCapacity >> kNodeChunkBits >= chunks.size()) {
            chunks.emplace_back(new Node[kNodeChunkSize]);
        }
        return nodeCapacity++;
    }

    void FreeNode(std::uint32_t index) {
        Node& n = NodeAt(index);
        std::string().swap(n.label);
        n.record = nullptr;
        n.kids = kNoIndex;
        n.row = 0;
        n.expanded = 0;
        n.handle = TVI_NONE;
        n.parent = freeNode;
        freeNode = index;
    }

    std::uint32_t NewKids() {
        if (freeKids != kNoIndex) {
            std::uint32_t index = freeKids;
            freeKids = KidsAt(index).cleanRows;
            KidsAt(index).cleanRows = 0;
            return index;
        }
        if (kidsCapacity >> kKidsChunkBits >= kidsChunks.size())
            kidsChunks.emplace_back(new Kids[kKidsChunkSize]);
        return kidsCapacity++;
    }

    void FreeKids(std::uint32_t index) {
        KidsAt(index).Release();
        KidsAt(index).cleanRows = freeKids;
        freeKids = index;
    }

    void Unmap(HTREEITEM h) {
        auto& page = pages[h >> kHandlePageBits];
        page->node[h & (kHandlePageSize - 1)] = 0;
        // A page whose handles have all been handed out and are all gone is of no more use.
        if (--page->live == 0 &&
            ((h >> kHandlePageBits) + 1) * std::uint64_t(kHandlePageSize) <= nextHandle)
            page.reset();
    }

    // Frees a detached branch: one notice per item, then its record. No recursion: the
    // children vectors serve as the work list.
    void DestroyBranch(HTREEITEM root, bool& selectionLost) {
        work.assign(1, root);
        while (!work.empty()) {
            HTREEITEM h = work.back();
            work.pop_back();
            Node* n = Find(h);
            if (Kids* k = KidsOf(*n)) {
                for (std::size_t i = k->size(); i-- > 0;)
                    work.push_back((*k)[i]);
                FreeKids(n->kids);
            }
            if (h == selected) {
                selected = TVI_NONE;
                selectionLost = true;
            }
            CItemData* record = n->record;
            n->record = nullptr;
            if (notice)
                notice(h, record);
            delete record;
            FreeNode(IndexOf(h));
            Unmap(h);
            --count;
        }
    }

    std::uint32_t IndexOf(HTREEITEM h) const {
        return pages[h >> kHandlePageBits]->node[h & (kHandlePageSize - 1)] - 1;
    }

    // With nothing left, the storage goes back too (closing a large document).
    void ReleaseIfEmpty() {
        if (count != 0)
            return;
        chunks.clear();
        nodeCapacity = 0;
        freeNode = kNoIndex;
        kidsChunks.clear();
        kidsCapacity = 0;
        freeKids = kNoIndex;
        top.Release();
        top.cleanRows = 0;
        for (auto& page : pages)
            if (page && page->live == 0 && &page != &pages.back())
                page.reset();
    }
};

OutlineTree::OutlineTree() : d(std::make_unique<Impl>()) {}

OutlineTree::~OutlineTree() {
    // The owner is going away too: records are freed without telling anyone.
    d->observer = nullptr;
    d->notice = nullptr;
    DeleteAllItems();
}

HTREEITEM OutlineTree::GetRootItem() const {
    return d->top.empty() ? TVI_NONE : d->top.front();
}

HTREEITEM OutlineTree::GetChildItem(HTREEITEM item) const {
    const Node* n = d->Find(item);
    const Kids* k = n ? d->KidsOf(*n) : nullptr;
    return k && !(*k).empty() ? (*k).front() : TVI_NONE;
}

HTREEITEM OutlineTree::GetNextSiblingItem(HTREEITEM item) const {
    Node* n = d->Find(item);
    if (!n)
        return TVI_NONE;
    Kids& k = d->SiblingsOf(*n);
    std::size_t row = std::size_t(d->RowOf(k, *n)) + 1;
    return row < k.size() ? k[row] : TVI_NONE;
}

HTREEITEM OutlineTree::GetPrevSiblingItem(HTREEITEM item) const {
    Node* n = d->Find(item);
    if (!n)
        return TVI_NONE;
    Kids& k = d->SiblingsOf(*n);
    int row = d->RowOf(k, *n);
    return row > 0 ? k[std::size_t(row) - 1] : TVI_NONE;
}

HTREEITEM OutlineTree::GetParentItem(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n ? n->parent : TVI_NONE;
}

HTREEITEM OutlineTree::GetLastChildItem(HTREEITEM item) const {
    const Kids* k = d->ChildrenOf(item);
    return k && !(*k).empty() ? (*k).back() : TVI_NONE;
}

int OutlineTree::GetChildCount(HTREEITEM parent) const {
    const Kids* k = d->ChildrenOf(parent);
    return k ? int((*k).size()) : 0;
}

HTREEITEM OutlineTree::GetChildAt(HTREEITEM parent, int row) const {
    const Kids* k = d->ChildrenOf(parent);
    if (!k || row < 0 || std::size_t(row) >= (*k).size())
        return TVI_NONE;
    return (*k)[std::size_t(row)];
}

int OutlineTree::GetItemRow(HTREEITEM item) const {
    Node* n = d->Find(item);
    return n ? d->RowOf(d->SiblingsOf(*n), *n) : -1;
}

bool OutlineTree::IsValid(HTREEITEM item) const {
    return d->Find(item) != nullptr;
}

std::size_t OutlineTree::GetCount() const {
    return d->count;
}

HTREEITEM OutlineTree::InsertItem(std::string label, HTREEITEM parent, HTREEITEM insertAfter) {
    Node* parentNode = nullptr;
    if (parent != TVI_NONE) {
        parentNode = d->Find(parent);
        if (!parentNode)
            return TVI_NONE;
    }
    if (d->nextHandle > kLastHandle || d->count >= 0x7FFFFFFFu)
        return TVI_NONE;

    std::size_t size =
        parentNode ? (d->KidsOf(*parentNode) ? d->KidsOf(*parentNode)->size() : 0) : d->top.size();
    std::size_t row = size;
    if (insertAfter == TVI_FIRST) {
        row = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != TVI_NONE) {
        Node* after = d->Find(insertAfter);
        if (after && after->parent == parent)
            row = std::size_t(d->RowOf(d->SiblingsOf(*after), *after)) + 1;
    }

    if (OutlineObserver* o = d->Told())
        o->BeforeInsert(parent, int(row));

    HTREEITEM h = d->nextHandle++;
    auto& page = d->pages.size() > (h >> kHandlePageBits) ? d->pages[h >> kHandlePageBits]
                                                          : d->pages.emplace_back();
    if (!page)
        page = std::make_unique<HandlePage>();
    std::uint32_t index = d->NewNodeIndex();
    // Chunks may have grown; look the parent up again.
    parentNode = parent != TVI_NONE ? d->Find(parent) : nullptr;
    page->node[h & (kHandlePageSize - 1)] = index + 1;
    ++page->live;

    Node& n = d->NodeAt(index);
    n.label = std::move(label);
    n.parent = parent;
    n.handle = h;
    n.row = std::uint32_t(row);

    Kids* k = &d->top;
    if (parentNode) {
        if (parentNode->kids == kNoIndex) {
            std::uint32_t kids = d->NewKids();
            parentNode->kids = kids;
        }
        k = &d->KidsAt(parentNode->kids);
    }
    if (row == (*k).size()) {
        bool clean = k->cleanRows == (*k).size();
        (*k).push_back(h);
        if (clean)
            k->cleanRows = std::uint32_t((*k).size());
    } else {
        k->insert(row, h);
        k->cleanRows = std::min(k->cleanRows, std::uint32_t(row));
    }
    ++d->count;

    if (OutlineObserver* o = d->Told())
        o->AfterInsert(h);
    return h;
}

const std::string& OutlineTree::GetItemText(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n ? n->label : kEmptyText;
}

void OutlineTree::SetItemText(HTREEITEM item, std::string label) {
    Node* n = d->Find(item);
    if (!n)
        return;
    n->label = std::move(label);
    if (OutlineObserver* o = d->Told())
        o->LabelChanged(item);
}

CItemData* OutlineTree::GetItemData(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n ? n->record : nullptr;
}

void OutlineTree::SetItemData(HTREEITEM item, std::unique_ptr<CItemData> record) {
    Node* n = d->Find(item);
    if (!n)
        return; // the record is destroyed here, as nobody owns it
    CItemData* old = n->record;
    n->record = record.release();
    if (old != n->record)
        delete old;
}

std::unique_ptr<CItemData> OutlineTree::TakeItemData(HTREEITEM item) {
    Node* n = d->Find(item);
    if (!n)
        return nullptr;
    std::unique_ptr<CItemData> record(n->record);
    n->record = nullptr;
    return record;
}

bool OutlineTree::ItemHasChildren(HTREEITEM item) const {
    const Node* n = d->Find(item);
    const Kids* k = n ? d->KidsOf(*n) : nullptr;
    return k && !(*k).empty();
}

bool OutlineTree::IsItemExpanded(HTREEITEM item) const {
    return ItemHasChildren(item) && GetExpandedFlag(item);
}

bool OutlineTree::GetExpandedFlag(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n && n->expanded;
}

void OutlineTree::Expand(HTREEITEM item, bool expand) {
    Node* n = d->Find(item);
    if (!n || bool(n->expanded) == expand)
        return;
    n->expanded = expand ? 1 : 0;
    if (OutlineObserver* o = d->Told())
        o->ExpandedChanged(item, expand);
}

HTREEITEM OutlineTree::GetSelectedItem() const {
    return d->selected;
}

bool OutlineTree::SelectItem(HTREEITEM item) {
    if (item != TVI_NONE && !d->Find(item))
        return false;
    HTREEITEM old = d->selected;
    if (old == item)
        return true;
    d->selected = item;
    if (OutlineObserver* o = d->Told())
        o->SelectionChanged(old, item);
    return true;
}

bool OutlineTree::DeleteItem(HTREEITEM item) {
    Node* n = d->Find(item);
    if (!n)
        return false;
    HTREEITEM parent = n->parent;
    Kids& k = d->SiblingsOf(*n);
    int row = d->RowOf(k, *n);
    if (OutlineObserver* o = d->Told())
        o->BeforeRemove(parent, row);

    k.erase(std::size_t(row));
    k.cleanRows = std::min(k.cleanRows, std::uint32_t(row));
    if (parent != TVI_NONE && k.empty()) {
        Node* p = d->Find(parent);
        d->FreeKids(p->kids);
        p->kids = kNoIndex;
    }

    HTREEITEM oldSelected = d->selected;
    bool selectionLost = false;
    d->DestroyBranch(item, selectionLost);
    d->ReleaseIfEmpty();

    if (OutlineObserver* o = d->Told()) {
        o->AfterRemove();
        if (selectionLost)
            o->SelectionChanged(oldSelected, TVI_NONE);
    }
    return true;
}

void OutlineTree::DeleteAllItems() {
    OutlineObserver* o = d->Told();
    if (o)
        o->BeforeReset();
    HTREEITEM oldSelected = d->selected;
    bool selectionLost = false;
    // Detach the whole top level first, so that notices see a consistent (shrinking) tree.
    std::vector<HTREEITEM> tops(d->top.data(), d->top.data() + d->top.size());
    d->top.Release();
    d->top.cleanRows = 0;
    for (HTREEITEM h : tops)
        d->DestroyBranch(h, selectionLost);
    d->ReleaseIfEmpty();
    if (o) {
        o->AfterReset();
        if (selectionLost)
            o->SelectionChanged(oldSelected, TVI_NONE);
    }
}

void OutlineTree::SetDeletionNotice(DeletionNotice notice) {
    d->notice = std::move(notice);
}

void OutlineTree::BeginBulkChange() {
    if (d->bulkDepth++ == 0) {
        d->selectedBeforeBulk = d->selected;
        if (d->observer)
            d->observer->BeforeReset();
    }
}

void OutlineTree::EndBulkChange() {
    if (d->bulkDepth == 0 || --d->bulkDepth != 0)
        return;
    if (d->observer) {
        d->observer->AfterReset();
        if (d->selected != d->selectedBeforeBulk)
            d->observer->SelectionChanged(d->selectedBeforeBulk, d->selected);
    }
}

void OutlineTree::SetObserver(OutlineObserver* observer) {
    d->observer = observer;
}

void OutlineTree::VisitPreOrder(PreOrderVisit visit, void* context) const {
    // One frame per level on a heap stack, so depth costs memory, not call stack.
    struct Frame {
        const Kids* kids;
        std::size_t next;
    };
    std::vector<Frame> stack{{&d->top, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == (*frame.kids).size()) {
            stack.pop_back();
            continue;
        }
        HTREEITEM h = (*frame.kids)[frame.next++];
        const Node* n = d->Find(h);
        visit(context, h, int(stack.size()), n->label, n->record);
        if (const Kids* k = d->KidsOf(*n); k && !(*k).empty())
            stack.push_back({k, 0});
    }
}

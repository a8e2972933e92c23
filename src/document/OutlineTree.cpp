#include "OutlineTree.h"

#include "LargeBlock.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Layout. Each item is one node, and the node holds the item's record in place: a record costs
// no allocation of its own, and an item is read or written from one place. Nodes live in chunks
// that never move, so a record pointer stays good while its item lives. The texts of items read
// from a file are kept together in a text store beside the nodes (short ones inside the node's
// texts); a text owns bytes of its own only once it is changed. Reading a file makes room for
// its nodes and texts in a few large blocks at once. Inside the tree nodes
// name each other by 32-bit node index (parent, children); handles appear only at the surface,
// through a paged table from handle to node index, whose page is released once every handle in
// it is gone. A parent's children are an array of node indices with a cached row in each child;
// rows behind a middle insert or removal are renumbered on the next question, so positions are
// constant time amortised.

namespace {

constexpr unsigned kHandlePageBits = 10;
constexpr std::uint32_t kHandlePageSize = 1u << kHandlePageBits;
// 512 nodes, 32 KiB, whole pages: chunks made one at a time come from the ordinary heap; a file's
// reader makes its chunks side by side in one large block.
constexpr unsigned kNodeChunkBits = 9;
constexpr std::uint32_t kNodeChunkSize = 1u << kNodeChunkBits;
constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
// Handles stop below the special insert positions, so no item is ever named like them.
constexpr HTREEITEM kLastHandle = TVI_FIRST - 1;
// Rows are kept in 30 bits. An outline this large would need well over 100 GB anyway.
constexpr std::size_t kMostItems = (std::size_t(1) << 30) - 1;

const ItemText kEmptyText;

void Release(ItemText& s) {
    s.clear();
}

struct Node {
    CItemData record; // the item's record; all empty while it has none
    ItemText label;
    std::uint32_t parent = kNoIndex; // node index, kNoIndex at the top; free: the next free node
    std::uint32_t kids = kNoIndex;   // children block, or none
    std::uint32_t row : 30 = 0;
    std::uint32_t hasRecord : 1 = 0;
    std::uint32_t expanded : 1 = 0;
    HTREEITEM handle = TVI_NONE;
};
static_assert(sizeof(Node) == sizeof(CItemData) + sizeof(ItemText) + 16, "no padding");

// The children of one parent as node indices: up to four in place, more in an array of their
// own. Most parents have few children, and a block in place costs neither an allocation nor a
// cache miss. The array's capacity shares the place of the in-place indices, so a block is 24
// bytes; whether the array is in use follows from the size alone.
class Kids {
public:
    static constexpr std::uint32_t kInPlace = 4;
    Kids() {}
    ~Kids() { Release(); }
    Kids(const Kids&) = delete;
    Kids& operator=(const Kids&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* data() const { return size_ > kInPlace ? heap_.items : inPlace_; }
    std::uint32_t* data() { return size_ > kInPlace ? heap_.items : inPlace_; }
    std::uint32_t operator[](std::size_t i) const { return data()[i]; }
    std::uint32_t front() const { return data()[0]; }
    std::uint32_t back() const { return data()[size_ - 1]; }

    void insert(std::size_t at, std::uint32_t index) {
        std::uint32_t* p;
        if (size_ < kInPlace) {
            p = inPlace_;
        } else if (size_ == kInPlace) {
            p = new std::uint32_t[8];
            std::memcpy(p, inPlace_, sizeof inPlace_);
            heap_.items = p;
            heap_.capacity = 8;
        } else {
            p = heap_.items;
            if (size_ == heap_.capacity) {
                std::uint32_t capacity = heap_.capacity + heap_.capacity / 2;
                std::uint32_t* bigger = new std::uint32_t[capacity];
                std::memcpy(bigger, p, size_ * sizeof *p);
                delete[] p;
                p = heap_.items = bigger;
                heap_.capacity = capacity;
            }
        }
        std::memmove(p + at + 1, p + at, (size_ - at) * sizeof *p);
        p[at] = index;
        ++size_;
    }
    void push_back(std::uint32_t index) { insert(size_, index); }
    void erase(std::size_t at) {
        std::uint32_t* p = data();
        std::memmove(p + at, p + at + 1, (size_ - at - 1) * sizeof *p);
        if (--size_ == kInPlace) {
            std::uint32_t last[kInPlace];
            std::memcpy(last, p, sizeof last);
            delete[] p;
            std::memcpy(inPlace_, last, sizeof last);
        }
    }
    void Release() {
        if (size_ > kInPlace)
            delete[] heap_.items;
        size_ = 0;
    }

    std::uint32_t cleanRows = 0; // rows below this index are known to be right; free: next free

private:
    union {
        std::uint32_t inPlace_[kInPlace];
        struct {
            std::uint32_t* items;
            std::uint32_t capacity;
        } heap_;
    };
    std::uint32_t size_ = 0;
};
constexpr unsigned kKidsChunkBits = 10;
constexpr std::uint32_t kKidsChunkSize = 1u << kKidsChunkBits;

struct HandlePage {
    std::uint32_t live = 0;
    std::uint32_t node[kHandlePageSize] = {}; // node index + 1; 0 for no item
};

// The bytes of the texts that the items view: appended in blocks, never moved, given back
// when the outline is emptied. A text that is changed or removed leaves its bytes until then.
class TextStore {
public:
    // Texts longer than fit inside an item's text.
    std::string_view Keep(std::string_view text) {
        if (std::size_t(end_ - next_) < text.size())
            NewBlock(std::max(text.size(), kBlockSize));
        std::memcpy(next_, text.data(), text.size());
        std::string_view kept(next_, text.size());
        next_ += text.size();
        return kept;
    }
    // A short text is kept inside the item's text, a longer one here.
    void Put(ItemText& slot, std::string_view text) {
        if (text.size() <= ItemText::kInPlace)
            slot = text;
        else
            slot.SetView(Keep(text));
    }
    void Reserve(std::size_t bytes) {
        if (std::size_t(end_ - next_) < bytes)
            NewBlock(bytes);
    }
    // The unused end of the latest block goes back.
    void Trim() {
        if (blocks_.empty())
            return;
        LargeBlock& last = blocks_.back();
        last.Shrink(std::size_t(next_ - last.data()));
        end_ = next_;
    }
    void Clear() {
        blocks_.clear();
        kept_.clear();
        next_ = end_ = nullptr;
    }
    // Bytes written elsewhere (a file's texts, laid out in the block it was read into).
    void Adopt(LargeBlock&& block) { kept_.push_back(std::move(block)); }

private:
    static constexpr std::size_t kBlockSize = 256 * 1024;
    void NewBlock(std::size_t bytes) {
        Trim();
        blocks_.emplace_back(bytes);
        next_ = blocks_.back().data();
        end_ = next_ + bytes;
    }
    std::vector<LargeBlock> blocks_;
    std::vector<LargeBlock> kept_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

} // namespace

// Raw room for a chunk of nodes. A node is built when it is first handed out, so memory is
// touched once, by the insert that fills it, and a chunk never needs more than it has used.
struct NodeChunk {
    alignas(Node) unsigned char bytes[sizeof(Node) * kNodeChunkSize];
    void* place(std::uint32_t i) { return bytes + sizeof(Node) * i; }
    Node* at(std::uint32_t i) { return std::launder(static_cast<Node*>(place(i))); }
};

struct OutlineTree::Impl {
    std::vector<NodeChunk*> chunks;     // in the blocks below
    std::vector<LargeBlock> nodeBlocks; // one chunk each, or many side by side
    std::uint32_t nodeCapacity = 0; // nodes built so far, in use or free
    std::uint32_t freeNode = kNoIndex;
    TextStore texts;

    std::vector<std::unique_ptr<HandlePage>> pages; // by handle >> kHandlePageBits
    HTREEITEM nextHandle = 1;

    std::vector<std::unique_ptr<Kids[]>> kidsChunks;
    std::uint32_t kidsCapacity = 0;
    std::uint32_t freeKids = kNoIndex; // free blocks chain through cleanRows
    Kids top;

    std::size_t count = 0;
    std::size_t expandedFlags = 0;
    HTREEITEM selected = TVI_NONE;
    std::vector<OutlineObserver*> observers;
    int bulkDepth = 0;
    int branchDepth = 0; // inside InsertBranch: inserts are told once, for the branch
    HTREEITEM selectedBeforeBulk = TVI_NONE;
    std::vector<std::uint32_t> work; // branch being destroyed

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { DestroyNodes(); }

    // Tells every observer, except during a bulk change (they get one reset for it).
    template <class F> void Tell(F&& f) const {
        if (bulkDepth == 0 && branchDepth == 0)
            TellAlways(f);
    }
    template <class F> void TellAlways(F&& f) const {
        for (OutlineObserver* o : observers)
            f(*o);
    }

    Node& NodeAt(std::uint32_t index) const {
        return *chunks[index >> kNodeChunkBits]->at(index & (kNodeChunkSize - 1));
    }

    // Ends every node built so far (their texts go with them) and the chunks under them.
    void DestroyNodes() {
        for (std::uint32_t i = 0; i < nodeCapacity; ++i)
            std::destroy_at(&NodeAt(i));
        chunks.clear();
        nodeBlocks.clear();
        nodeCapacity = 0;
        freeNode = kNoIndex;
        texts.Clear();
    }

    void AddChunks(std::size_t count) {
        LargeBlock& block = nodeBlocks.emplace_back(count * sizeof(NodeChunk));
        for (std::size_t i = 0; i < count; ++i)
            chunks.push_back(reinterpret_cast<NodeChunk*>(block.data() + i * sizeof(NodeChunk)));
    }

    // Room for this many nodes more, in one block, so that a large read touches few pages.
    void ReserveNodes(std::size_t more) {
        const std::size_t free = chunks.size() * kNodeChunkSize - nodeCapacity;
        if (more <= free)
            return;
        AddChunks((more - free + kNodeChunkSize - 1) / kNodeChunkSize);
        // The reader fills the block from end to end straight away.
        nodeBlocks.back().TakePagesNow();
    }

    // Chunks that no node reached go back (from the last block only: the others are full).
    void TrimNodes() {
        if (nodeBlocks.empty())
            return;
        const std::size_t used = (std::size_t(nodeCapacity) + kNodeChunkSize - 1) / kNodeChunkSize;
        LargeBlock& last = nodeBlocks.back();
        const std::size_t inLast = last.size() / sizeof(NodeChunk);
        const std::size_t firstInLast = chunks.size() - inLast;
        if (used >= chunks.size())
            return;
        if (used <= firstInLast) { // no node reached the last block (a read that failed early)
            chunks.resize(firstInLast);
            nodeBlocks.pop_back();
            return;
        }
        chunks.resize(used);
        last.Shrink((used - firstInLast) * sizeof(NodeChunk));
    }
    HTREEITEM HandleAt(std::uint32_t index) const { return NodeAt(index).handle; }

    std::uint32_t IndexOf(HTREEITEM h) const {
        if (h == TVI_NONE || h >= nextHandle)
            return kNoIndex;
        const auto& page = pages[h >> kHandlePageBits];
        return page ? page->node[h & (kHandlePageSize - 1)] - 1 : kNoIndex;
    }
    Node* Find(HTREEITEM h) const {
        std::uint32_t index = IndexOf(h);
        return index == kNoIndex ? nullptr : &NodeAt(index);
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

    Kids& SiblingsOf(const Node& n) {
        return n.parent == kNoIndex ? top : KidsAt(NodeAt(n.parent).kids);
    }

    int RowOf(Kids& k, const Node& n) const {
        if (n.row < k.cleanRows)
            return int(n.row);
        const std::uint32_t* items = k.data();
        for (std::uint32_t i = k.cleanRows; i < k.size(); ++i)
            NodeAt(items[i]).row = i;
        k.cleanRows = std::uint32_t(k.size());
        return int(n.row);
    }

    static CItemData* RecordOf(Node& n) { return n.hasRecord ? &n.record : nullptr; }

    static void ClearRecord(Node& n) {
        Release(n.record.title);
        Release(n.record.caption);
        Release(n.record.location);
        n.hasRecord = 0;
    }

    std::uint32_t NewNodeIndex() {
        if (freeNode != kNoIndex) {
            std::uint32_t index = freeNode;
            freeNode = NodeAt(index).parent;
            NodeAt(index).parent = kNoIndex;
            return index;
        }
        if (nodeCapacity >> kNodeChunkBits >= chunks.size())
            AddChunks(1);
        ::new (chunks[nodeCapacity >> kNodeChunkBits]->place(nodeCapacity & (kNodeChunkSize - 1)))
            Node;
        return nodeCapacity++;
    }

    void FreeNode(std::uint32_t index) {
        Node& n = NodeAt(index);
        Release(n.label);
        ClearRecord(n);
        n.kids = kNoIndex;
        n.row = 0;
        expandedFlags -= n.expanded;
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

    // Frees a detached branch: one notice per item, then its texts. No recursion: the
    // children arrays serve as the work list.
    void DestroyBranch(std::uint32_t root, bool& selectionLost) {
        work.assign(1, root);
        while (!work.empty()) {
            std::uint32_t index = work.back();
            work.pop_back();
            Node& n = NodeAt(index);
            if (Kids* k = KidsOf(n)) {
                const std::uint32_t* items = k->data();
                for (std::size_t i = k->size(); i-- > 0;)
                    work.push_back(items[i]);
                FreeKids(n.kids);
                n.kids = kNoIndex;
            }
            HTREEITEM h = n.handle;
            if (h == selected) {
                selected = TVI_NONE;
                selectionLost = true;
            }
            for (OutlineObserver* o : observers)
                o->ItemDeleted(h, RecordOf(n));
            FreeNode(index);
            Unmap(h);
            --count;
        }
    }

    // With nothing left, the storage goes back too (closing a large document).
    void ReleaseIfEmpty() {
        if (count != 0)
            return;
        DestroyNodes();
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

// The owner is going away too: every item goes without notices.
OutlineTree::~OutlineTree() {
    d->observers.clear();
    DeleteAllItems();
}

HTREEITEM OutlineTree::GetRootItem() const {
    return d->top.empty() ? TVI_NONE : d->HandleAt(d->top.front());
}

HTREEITEM OutlineTree::GetChildItem(HTREEITEM item) const {
    const Node* n = d->Find(item);
    const Kids* k = n ? d->KidsOf(*n) : nullptr;
    return k && !k->empty() ? d->HandleAt(k->front()) : TVI_NONE;
}

HTREEITEM OutlineTree::GetNextSiblingItem(HTREEITEM item) const {
    Node* n = d->Find(item);
    if (!n)
        return TVI_NONE;
    Kids& k = d->SiblingsOf(*n);
    std::size_t row = std::size_t(d->RowOf(k, *n)) + 1;
    return row < k.size() ? d->HandleAt(k[row]) : TVI_NONE;
}

HTREEITEM OutlineTree::GetPrevSiblingItem(HTREEITEM item) const {
    Node* n = d->Find(item);
    if (!n)
        return TVI_NONE;
    Kids& k = d->SiblingsOf(*n);
    int row = d->RowOf(k, *n);
    return row > 0 ? d->HandleAt(k[std::size_t(row) - 1]) : TVI_NONE;
}

HTREEITEM OutlineTree::GetParentItem(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n && n->parent != kNoIndex ? d->HandleAt(n->parent) : TVI_NONE;
}

HTREEITEM OutlineTree::GetNextInBranch(HTREEITEM item, HTREEITEM top, int* levelChange) const {
    int change = 1;
    HTREEITEM next = GetChildItem(item);
    if (next == TVI_NONE) {
        // Up to the nearest level with a next sibling, never above top.
        change = 0;
        while (item != TVI_NONE && item != top) {
            next = GetNextSiblingItem(item);
            if (next != TVI_NONE)
                break;
            item = GetParentItem(item);
            --change;
        }
    }
    if (levelChange)
        *levelChange = change;
    return next;
}

HTREEITEM OutlineTree::GetLastChildItem(HTREEITEM item) const {
    const Kids* k = d->ChildrenOf(item);
    return k && !k->empty() ? d->HandleAt(k->back()) : TVI_NONE;
}

int OutlineTree::GetChildCount(HTREEITEM parent) const {
    const Kids* k = d->ChildrenOf(parent);
    return k ? int(k->size()) : 0;
}

HTREEITEM OutlineTree::GetChildAt(HTREEITEM parent, int row) const {
    const Kids* k = d->ChildrenOf(parent);
    if (!k || row < 0 || std::size_t(row) >= k->size())
        return TVI_NONE;
    return d->HandleAt((*k)[std::size_t(row)]);
}

void OutlineTree::AppendChildItems(HTREEITEM parent, std::vector<HTREEITEM>& out) const {
    const Kids* k = d->ChildrenOf(parent);
    if (!k || k->empty())
        return;
    const std::uint32_t* items = k->data();
    const std::size_t n = k->size();
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(d->HandleAt(items[i]));
}

int OutlineTree::GetItemRow(HTREEITEM item) const {
    Node* n = d->Find(item);
    return n ? d->RowOf(d->SiblingsOf(*n), *n) : -1;
}

bool OutlineTree::IsValid(HTREEITEM item) const {
    return d->IndexOf(item) != kNoIndex;
}

std::size_t OutlineTree::GetCount() const {
    return d->count;
}

HTREEITEM OutlineTree::InsertItem(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter) {
    return Insert(label, parent, insertAfter, false);
}

HTREEITEM OutlineTree::BeginBranch(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter) {
    return Insert(label, parent, insertAfter, true);
}

void OutlineTree::EndBranch(HTREEITEM item) {
    --d->branchDepth;
    d->Tell([&](OutlineObserver& o) { o.AfterInsert(item); });
}

HTREEITEM OutlineTree::Insert(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter,
                              bool openBranch) {
    std::uint32_t parentIndex = kNoIndex;
    if (parent != TVI_NONE) {
        parentIndex = d->IndexOf(parent);
        if (parentIndex == kNoIndex)
            return TVI_NONE;
    }
    if (d->nextHandle > kLastHandle || d->count >= kMostItems)
        return TVI_NONE;

    // Nodes and children blocks never move, so these stay good while storage grows below.
    Node* parentNode = parentIndex != kNoIndex ? &d->NodeAt(parentIndex) : nullptr;
    const Kids* siblings = parentNode ? d->KidsOf(*parentNode) : &d->top;
    std::size_t size = siblings ? siblings->size() : 0;
    std::size_t row = size;
    if (insertAfter == TVI_FIRST) {
        row = 0;
    } else if (insertAfter != TVI_LAST && insertAfter != TVI_NONE) {
        Node* after = d->Find(insertAfter);
        if (after && after->parent == parentIndex)
            row = std::size_t(d->RowOf(d->SiblingsOf(*after), *after)) + 1;
    }

    d->Tell([&](OutlineObserver& o) { o.BeforeInsert(parent, int(row)); });

    HTREEITEM h = d->nextHandle++;
    auto& page = d->pages.size() > (h >> kHandlePageBits) ? d->pages[h >> kHandlePageBits]
                                                          : d->pages.emplace_back();
    if (!page)
        page = std::make_unique<HandlePage>();
    std::uint32_t index = d->NewNodeIndex();
    page->node[h & (kHandlePageSize - 1)] = index + 1;
    ++page->live;

    Node& n = d->NodeAt(index);
    n.label = label;
    n.parent = parentIndex;
    n.handle = h;
    n.row = std::uint32_t(row);

    Kids* k = &d->top;
    if (parentNode) {
        if (parentNode->kids == kNoIndex)
            parentNode->kids = d->NewKids();
        k = &d->KidsAt(parentNode->kids);
    }
    if (row == k->size()) {
        bool clean = k->cleanRows == k->size();
        k->push_back(index);
        if (clean)
            k->cleanRows = std::uint32_t(k->size());
    } else {
        k->insert(row, index);
        k->cleanRows = std::min(k->cleanRows, std::uint32_t(row));
    }
    ++d->count;

    if (openBranch)
        ++d->branchDepth; // AfterInsert comes with EndBranch, once the branch is built
    else
        d->Tell([&](OutlineObserver& o) { o.AfterInsert(h); });
    return h;
}

// InsertItem as the last child, without the questions a reader need not ask: the parent is a
// node just made, no observer is told (the reader runs in a bulk change), the row is the end.
std::uint32_t OutlineTree::AppendItemWithTexts(std::uint32_t parentNode, std::string_view label,
                                               std::string_view caption, std::string_view location,
                                               bool kept) {
    if (d->nextHandle > kLastHandle || d->count >= kMostItems)
        return kNoNode;
    const HTREEITEM h = d->nextHandle++;
    const std::size_t pageIndex = h >> kHandlePageBits;
    if (pageIndex >= d->pages.size())
        d->pages.emplace_back();
    auto& page = d->pages[pageIndex];
    if (!page)
        page = std::make_unique<HandlePage>();
    const std::uint32_t index = d->NewNodeIndex();
    page->node[h & (kHandlePageSize - 1)] = index + 1;
    ++page->live;

    Kids* k = &d->top;
    if (parentNode != kNoNode) {
        Node& parent = d->NodeAt(parentNode);
        if (parent.kids == kNoIndex)
            parent.kids = d->NewKids();
        k = &d->KidsAt(parent.kids);
    }
    Node& n = d->NodeAt(index);
    n.parent = parentNode;
    n.handle = h;
    n.row = std::uint32_t(k->size());
    n.hasRecord = 1;
    const bool clean = k->cleanRows == k->size();
    k->push_back(index);
    if (clean)
        k->cleanRows = std::uint32_t(k->size());
    ++d->count;

    if (kept) {
        auto put = [](ItemText& slot, std::string_view text) {
            if (text.size() <= ItemText::kInPlace)
                slot = text;
            else
                slot.SetView(text);
        };
        put(n.label, label);
        put(n.record.caption, caption);
        put(n.record.location, location);
    } else {
        d->texts.Put(n.label, label);
        d->texts.Put(n.record.caption, caption);
        d->texts.Put(n.record.location, location);
    }
    return index;
}

HTREEITEM OutlineTree::ItemOfNode(std::uint32_t node) const {
    return node == kNoNode ? TVI_NONE : d->HandleAt(node);
}

void OutlineTree::KeepBytes(LargeBlock&& bytes) {
    d->texts.Adopt(std::move(bytes));
}

void OutlineTree::ReserveForReading(std::size_t items, std::size_t textBytes) {
    d->ReserveNodes(items);
    d->texts.Reserve(textBytes);
}

void OutlineTree::EndReading() {
    d->TrimNodes();
    d->texts.Trim();
}

const ItemText& OutlineTree::GetItemText(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n ? n->label : kEmptyText;
}

void OutlineTree::SetItemText(HTREEITEM item, std::string_view label) {
    Node* n = d->Find(item);
    if (!n)
        return;
    n->label = label;
    d->Tell([&](OutlineObserver& o) { o.LabelChanged(item); });
}

CItemData* OutlineTree::GetItemData(HTREEITEM item) const {
    Node* n = d->Find(item);
    return n ? Impl::RecordOf(*n) : nullptr;
}

void OutlineTree::SetItemData(HTREEITEM item, std::unique_ptr<CItemData> record) {
    Node* n = d->Find(item);
    if (!n)
        return; // the record is destroyed here, as nobody owns it
    if (!record) {
        Impl::ClearRecord(*n);
        NoteRecordChanged(item);
        return;
    }
    if (record.get() == &n->record) {
        record.release(); // the item's own record handed back: it stays as it is
        n->hasRecord = 1;
        NoteRecordChanged(item);
        return;
    }
    // The texts move into the item; the given record leaves with the old ones and frees them.
    n->record.title.SwapInPlace(record->title);
    n->record.caption.SwapInPlace(record->caption);
    n->record.location.SwapInPlace(record->location);
    n->hasRecord = 1;
    NoteRecordChanged(item);
}

void OutlineTree::NoteRecordChanged(HTREEITEM item) {
    d->Tell([&](OutlineObserver& o) { o.RecordChanged(item); });
}

std::unique_ptr<CItemData> OutlineTree::TakeItemData(HTREEITEM item) {
    Node* n = d->Find(item);
    if (!n || !n->hasRecord)
        return nullptr;
    // The record leaves the outline: texts that view the outline's store are copied.
    auto record = std::make_unique<CItemData>();
    record->title = std::move(n->record.title);
    record->caption = std::move(n->record.caption);
    record->location = std::move(n->record.location);
    Impl::ClearRecord(*n);
    NoteRecordChanged(item);
    return record;
}

bool OutlineTree::ItemHasChildren(HTREEITEM item) const {
    const Node* n = d->Find(item);
    const Kids* k = n ? d->KidsOf(*n) : nullptr;
    return k && !k->empty();
}

bool OutlineTree::IsItemExpanded(HTREEITEM item) const {
    return ItemHasChildren(item) && GetExpandedFlag(item);
}

bool OutlineTree::GetExpandedFlag(HTREEITEM item) const {
    const Node* n = d->Find(item);
    return n && n->expanded;
}

std::size_t OutlineTree::GetExpandedFlagCount() const {
    return d->expandedFlags;
}

void OutlineTree::Expand(HTREEITEM item, bool expand) {
    Node* n = d->Find(item);
    if (!n || bool(n->expanded) == expand)
        return;
    n->expanded = expand ? 1 : 0;
    if (expand)
        ++d->expandedFlags;
    else
        --d->expandedFlags;
    d->Tell([&](OutlineObserver& o) { o.ExpandedChanged(item, expand); });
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
    d->Tell([&](OutlineObserver& o) { o.SelectionChanged(old, item); });
    return true;
}

bool OutlineTree::DeleteItem(HTREEITEM item) {
    std::uint32_t index = d->IndexOf(item);
    if (index == kNoIndex)
        return false;
    Node& n = d->NodeAt(index);
    std::uint32_t parentIndex = n.parent;
    Kids& k = d->SiblingsOf(n);
    int row = d->RowOf(k, n);
    d->Tell([&](OutlineObserver& o) { o.BeforeRemove(parentIndex == kNoIndex ? TVI_NONE : d->HandleAt(parentIndex), row); });

    k.erase(std::size_t(row));
    k.cleanRows = std::min(k.cleanRows, std::uint32_t(row));
    if (parentIndex != kNoIndex && k.empty()) {
        Node& p = d->NodeAt(parentIndex);
        d->FreeKids(p.kids);
        p.kids = kNoIndex;
    }

    HTREEITEM oldSelected = d->selected;
    bool selectionLost = false;
    d->DestroyBranch(index, selectionLost);
    d->ReleaseIfEmpty();

    d->Tell([&](OutlineObserver& o) {
        o.AfterRemove();
        if (selectionLost)
            o.SelectionChanged(oldSelected, TVI_NONE);
    });
    return true;
}

void OutlineTree::DeleteAllItems() {
    d->Tell([](OutlineObserver& o) { o.BeforeReset(); });
    HTREEITEM oldSelected = d->selected;
    bool selectionLost = false;
    // Detach the whole top level first, so that notices see a consistent (shrinking) tree.
    std::vector<std::uint32_t> tops(d->top.data(), d->top.data() + d->top.size());
    d->top.Release();
    d->top.cleanRows = 0;
    for (std::uint32_t index : tops)
        d->DestroyBranch(index, selectionLost);
    d->ReleaseIfEmpty();
    d->Tell([&](OutlineObserver& o) {
        o.AfterReset();
        if (selectionLost)
            o.SelectionChanged(oldSelected, TVI_NONE);
    });
}

void OutlineTree::BeginBulkChange() {
    if (d->bulkDepth++ == 0) {
        d->selectedBeforeBulk = d->selected;
        d->TellAlways([](OutlineObserver& o) { o.BeforeReset(); });
    }
}

void OutlineTree::EndBulkChange() {
    if (d->bulkDepth == 0 || --d->bulkDepth != 0)
        return;
    d->TellAlways([&](OutlineObserver& o) {
        o.AfterReset();
        if (d->selected != d->selectedBeforeBulk)
            o.SelectionChanged(d->selectedBeforeBulk, d->selected);
    });
}

void OutlineTree::AddObserver(OutlineObserver* observer) {
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) ==
                        d->observers.end())
        d->observers.push_back(observer);
}

void OutlineTree::RemoveObserver(OutlineObserver* observer) {
    d->observers.erase(std::remove(d->observers.begin(), d->observers.end(), observer),
                       d->observers.end());
}

void OutlineTree::VisitPreOrder(PreOrderVisit visit, void* context) const {
    // One frame per level on a heap stack, so depth costs memory, not call stack. The visitor
    // leaves the tree alone, so the children arrays stay where they are during the walk.
    struct Frame {
        const std::uint32_t* next;
        const std::uint32_t* end;
    };
    std::vector<Frame> stack;
    stack.reserve(64);
    stack.push_back({d->top.data(), d->top.data() + d->top.size()});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.end) {
            stack.pop_back();
            continue;
        }
        std::uint32_t index = *frame.next++;
        Node& n = d->NodeAt(index);
        visit(context, n.handle, int(stack.size()), n.label, Impl::RecordOf(n));
        if (n.kids != kNoIndex) {
            const Kids& k = d->KidsAt(n.kids);
            stack.push_back({k.data(), k.data() + k.size()});
        }
    }
}

#pragma once
// The outline: an ordered tree of items named by 32-bit handles, each owning one record.
// Handles are never reused within a process, so a stale handle in a list is recognised
// (IsValid is false) and never followed. Zero names no item.

#include "ItemData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using HTREEITEM = std::uint32_t;
constexpr HTREEITEM TVI_NONE = 0;   // no item; as a parent: the top level
constexpr HTREEITEM TVI_FIRST = 0xFFFF0001u;
constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;

// Told about every change so that a view or a list can follow the tree without copying it.
// Rows are positions among the parent's children; parent TVI_NONE is the top level. Any
// number of observers may listen; each overrides what it needs.
class OutlineObserver {
public:
    virtual ~OutlineObserver() = default;
    virtual void BeforeInsert(HTREEITEM /*parent*/, int /*row*/) {}
    virtual void AfterInsert(HTREEITEM /*item*/) {}
    // The item at row and its branch; the removal ends with AfterRemove.
    virtual void BeforeRemove(HTREEITEM /*parent*/, int /*row*/) {}
    virtual void AfterRemove() {}
    virtual void BeforeReset() {} // bulk change or delete all; ends with AfterReset
    virtual void AfterReset() {}
    virtual void LabelChanged(HTREEITEM /*item*/) {}
    virtual void ExpandedChanged(HTREEITEM /*item*/, bool /*expanded*/) {}
    virtual void SelectionChanged(HTREEITEM /*oldItem*/, HTREEITEM /*newItem*/) {}
    // The item's record was set, taken, or had its texts changed in place.
    virtual void RecordChanged(HTREEITEM /*item*/) {}
    // Once for every removed item, children included, before its record is destroyed (null
    // when it has none); also during a bulk change.
    virtual void ItemDeleted(HTREEITEM /*item*/, CItemData* /*record*/) {}
};

class OutlineTree {
public:
    OutlineTree();
    ~OutlineTree(); // frees every record without notices: the owner is going away too
    OutlineTree(const OutlineTree&) = delete;
    OutlineTree& operator=(const OutlineTree&) = delete;

    // Navigation; each returns TVI_NONE when there is no such item.
    HTREEITEM GetRootItem() const;                     // first top-level item
    HTREEITEM GetChildItem(HTREEITEM item) const;      // first child
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;     // TVI_NONE for a top-level item
    HTREEITEM GetLastChildItem(HTREEITEM item) const;  // item TVI_NONE: last top-level item
    // The item after this one in pre-order that is still in top's branch (top TVI_NONE: the
    // whole outline), TVI_NONE at its end: the walk of a branch without recursion over the
    // depth. levelChange, when given, is how many levels the step went down (1) or up (0, -1, ...).
    HTREEITEM GetNextInBranch(HTREEITEM item, HTREEITEM top, int* levelChange = nullptr) const;

    // Positions, for a model over the tree: constant time, amortised over changes.
    int GetChildCount(HTREEITEM parent) const;         // parent TVI_NONE: top-level count
    HTREEITEM GetChildAt(HTREEITEM parent, int row) const;
    int GetItemRow(HTREEITEM item) const;              // -1 when not valid
    // Appends the parent's children to out, first to last (parent TVI_NONE: the top level);
    // nothing for an invalid parent. One pass over the children, without a lookup per item.
    void AppendChildItems(HTREEITEM parent, std::vector<HTREEITEM>& out) const;

    bool IsValid(HTREEITEM item) const;
    std::size_t GetCount() const;                      // items at all levels, constant time

    // Inserts as the parent's first or last child, or directly after a sibling; a sibling that
    // is not a child of the parent appends. Returns the new handle, TVI_NONE on failure
    // (an invalid parent).
    HTREEITEM InsertItem(std::string_view label, HTREEITEM parent = TVI_NONE,
                         HTREEITEM insertAfter = TVI_LAST);

    // Inserts an item and builds its whole branch before observers hear of it: fill(item) adds
    // the descendants (InsertItem, SetItemData) and observers get one insert notice for the
    // branch, as if it had been inserted at once. Nothing but inserts below item and records
    // may change inside fill. Returns the new item, TVI_NONE on failure (fill is not called).
    template <class F>
    HTREEITEM InsertBranch(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter, F&& fill) {
        const HTREEITEM item = BeginBranch(label, parent, insertAfter);
        if (item == TVI_NONE)
            return TVI_NONE;
        struct End {
            OutlineTree* tree;
            HTREEITEM item;
            ~End() { tree->EndBranch(item); }
        } end{this, item};
        fill(item);
        return item;
    }

    const ItemText& GetItemText(HTREEITEM item) const; // empty for an invalid item
    void SetItemText(HTREEITEM item, std::string_view label);

    // The item owns its record, kept with the item: the pointer stays good while the item lives
    // and has a record. Set takes the given record's texts and frees it; Take hands the texts
    // over in a new record (the item is left without one), which owns its bytes.
    CItemData* GetItemData(HTREEITEM item) const;
    void SetItemData(HTREEITEM item, std::unique_ptr<CItemData> record);
    std::unique_ptr<CItemData> TakeItemData(HTREEITEM item);
    // Tells the observers that the item's record texts were changed through GetItemData.
    void NoteRecordChanged(HTREEITEM item);

    bool ItemHasChildren(HTREEITEM item) const;
    bool IsItemExpanded(HTREEITEM item) const;         // has children and the flag is set
    bool GetExpandedFlag(HTREEITEM item) const;        // the flag alone
    std::size_t GetExpandedFlagCount() const;          // items whose flag is set, constant time
    void Expand(HTREEITEM item, bool expand);

    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM item);                   // TVI_NONE clears the selection

    // Removes the item and its whole branch; the deletion notice runs once for every item,
    // children included, before its record is destroyed. No recursion over the depth.
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();


    // Many inserts in a row (reading a file): observers get one reset instead of a notice each.
    void BeginBulkChange();
    void EndBulkChange();

    // Observers are told in the order they were added; they must leave before the tree goes.
    void AddObserver(OutlineObserver* observer);
    void RemoveObserver(OutlineObserver* observer);

    // Visits every item in pre-order with its level (1 for the top level), its label and its
    // record. Faster than walking by handles; the visitor must not change the tree.
    template <class F> void ForEachPreOrder(F&& visit) const {
        using Visitor = std::remove_reference_t<F>;
        VisitPreOrder(
            [](void* f, HTREEITEM item, int level, const ItemText& label, const CItemData* record) {
                (*static_cast<Visitor*>(f))(item, level, label, record);
            },
            const_cast<void*>(static_cast<const void*>(&visit)));
    }
    using PreOrderVisit = void (*)(void* context, HTREEITEM item, int level, const ItemText& label,
                                   const CItemData* record);
    void VisitPreOrder(PreOrderVisit visit, void* context) const;

private:
    // The two halves of InsertBranch: observers hear BeforeInsert at the start and AfterInsert
    // at the end; inserts in between are not told.
    HTREEITEM BeginBranch(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter);
    void EndBranch(HTREEITEM item);
    HTREEITEM Insert(std::string_view label, HTREEITEM parent, HTREEITEM insertAfter, bool openBranch);

    // The file reader gives each new item its texts directly (no record to hand over), kept
    // with the outline's own texts. It first makes room for at most this many items and bytes
    // of text (what the file can hold), and gives back what it did not use when it is done.
    // Items are named by their node (see NodeOfItem) while reading. Texts marked kept lie in
    // bytes that the tree is handed by KeepBytes before the reading ends.
    friend struct OutlineReaderAccess;
    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
    std::uint32_t AppendItemWithTexts(std::uint32_t parentNode, std::string_view label,
                                      std::string_view caption, std::string_view location,
                                      bool kept);
    HTREEITEM ItemOfNode(std::uint32_t node) const;
    void ReserveForReading(std::size_t items, std::size_t textBytes);
    void KeepBytes(class LargeBlock&& bytes);
    void EndReading();

    struct Impl;
    std::unique_ptr<Impl> d;
};

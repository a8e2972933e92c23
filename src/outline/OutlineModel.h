#pragma once
// The item model over the outline tree. It reads the tree directly (an index's internal id is
// the item's handle) and turns the tree's change notices into the model's signals. Labels are
// shown and edited through the outline's text rule (Text.h).

#include "OutlineTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <string>

class OutlineModel : public QAbstractItemModel, public OutlineObserver {
    Q_OBJECT
public:
    // The icon index (0..5) of an item, for tests and delegates.
    static constexpr int IconIndexRole = Qt::UserRole + 1;

    explicit OutlineModel(OutlineTree& tree, QObject* parent = nullptr);
    ~OutlineModel() override;

    OutlineTree& Tree() const { return tree_; }
    // Where a label typed in place goes (the document's Rename); without one the tree's label
    // is set directly. Told for every commit, also of an unchanged text.
    using RenameHandler = std::function<void(HTREEITEM item, std::string label)>;
    void SetRenameHandler(RenameHandler rename) { rename_ = std::move(rename); }
    HTREEITEM ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOf(HTREEITEM item) const; // invalid for TVI_NONE or a stale handle

    // Open book 0, closed book 2, page 4; the selected item's image is one more.
    int IconIndex(HTREEITEM item) const;
    static const QIcon& TreeIcon(int index);

    // While one lives, the tree's expanded flags change without the model's signals: the view
    // that opens many branches at once shows them itself and redraws once.
    class QuietExpansion {
    public:
        explicit QuietExpansion(OutlineModel& model) : model_(model) { ++model_.quietExpansion_; }
        ~QuietExpansion() { --model_.quietExpansion_; }
        QuietExpansion(const QuietExpansion&) = delete;
        QuietExpansion& operator=(const QuietExpansion&) = delete;

    private:
        OutlineModel& model_;
    };

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The tree's own expanded flag or selection changed (not the view's).
    void itemExpandedChanged(const QModelIndex& index, bool expanded);
    void treeSelectionChanged(HTREEITEM oldItem, HTREEITEM newItem);

private:
    void BeforeInsert(HTREEITEM parent, int row) override;
    void AfterInsert(HTREEITEM item) override;
    void BeforeRemove(HTREEITEM parent, int row) override;
    void AfterRemove() override;
    void BeforeReset() override;
    void AfterReset() override;
    void LabelChanged(HTREEITEM item) override;
    void ExpandedChanged(HTREEITEM item, bool expanded) override;
    void SelectionChanged(HTREEITEM oldItem, HTREEITEM newItem) override;

    void IconChanged(HTREEITEM item);

    OutlineTree& tree_;
    HTREEITEM changingParent_ = TVI_NONE; // parent of the rows being inserted or removed
    int quietExpansion_ = 0;
    RenameHandler rename_;
};

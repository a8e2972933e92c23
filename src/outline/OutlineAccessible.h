#pragma once
// What assistive technology sees of the outline's item view: a tree whose children are the rows
// shown, top to bottom, each a tree item with the title, its state and place. Row objects are
// made when asked for and kept only for the most recently asked rows, so an outline of a million
// items costs no more than a small one. The view sends its notices through the functions below,
// and only while assistive technology listens.

#include "OutlineTree.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <cstddef>
#include <list>
#include <unordered_map>

class COutlineItemView;
class QItemSelection;

namespace outline_accessible {

// Makes the item view's interface the one Qt hands out; once per process, cheap after.
void Install();

// The notices of the view's changes, in shown rows. Callers check QAccessible::isActive().
void RowsInserted(COutlineItemView* view, std::size_t first, std::size_t count);
void RowsRemoved(COutlineItemView* view, std::size_t first, std::size_t count);
void RowsReset(COutlineItemView* view);
void ExpandedChanged(COutlineItemView* view, HTREEITEM item);
void CurrentChanged(COutlineItemView* view, HTREEITEM item);
void SelectionChanged(COutlineItemView* view, const QItemSelection& selected,
                      const QItemSelection& deselected);
void TitleChanged(COutlineItemView* view, HTREEITEM item);

} // namespace outline_accessible

// The pane: role Tree, one child per shown row, and the table interface screen readers use to
// read a row's position and the selection.
class COutlineAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The row objects kept at most; older ones are let go (as on a change of the rows).
    static constexpr std::size_t kKeptRows = 1024;

    explicit COutlineAccessible(COutlineItemView* view);
    ~COutlineAccessible() override;

    bool isValid() const override;
    QAccessible::Role role() const override { return QAccessible::Tree; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The row object of a shown item (made or found), null for none.
    QAccessibleInterface* RowInterface(HTREEITEM item) const;

private:
    COutlineItemView* View() const;
    void ForgetGone(); // the rows of items no longer in the outline

    using Kept = std::list<std::pair<HTREEITEM, QAccessible::Id>>; // most recently asked first
    mutable Kept kept_;
    mutable std::unordered_map<HTREEITEM, Kept::iterator> keptByItem_;
};

#pragma once
// The item view under the outline pane: a tree of one column over OutlineModel that keeps the
// rows it shows as a flat list of handles (4 bytes a row) and follows each change of the model
// or of an expanded flag by changing only the rows concerned. Which branches are open is the
// tree's own expanded flags; the view keeps no state per open branch. It draws, scrolls,
// selects and edits like the standard tree view, and offers the same-named members for what
// the pane and its callers use of one (isExpanded, expand, collapse, expanded, header, ...).
// Assistive technology sees it as a tree of its shown rows (OutlineAccessible).

#include "OutlineTree.h"

#include <QAbstractItemView>
#include <cstddef>
#include <vector>

class OutlineModel;
class QHeaderView;

class COutlineItemView : public QAbstractItemView {
    Q_OBJECT
public:
    // The view shows items down to this level (top level 1). Deeper branches keep their flags in
    // the tree but stay closed here.
    static constexpr int kMaxOpenLevel = 1000;

    explicit COutlineItemView(QWidget* parent = nullptr);
    ~COutlineItemView() override;

    // An OutlineModel, or null.
    void setModel(QAbstractItemModel* model) override;

    // Open: the item has children, its tree flag is set and it is above the deepest level.
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expand);
    void expand(const QModelIndex& index);
    void collapse(const QModelIndex& index);

    int indentation() const;
    void setIndentation(int indentation);
    // Holds the width of the one column; never shown.
    QHeaderView* header() const { return header_; }
    void setHeaderHidden(bool) {}
    void setRootIsDecorated(bool show);
    bool rootIsDecorated() const { return rootDecorated_; }
    void setItemsExpandable(bool enable) { itemsExpandable_ = enable; }
    bool itemsExpandable() const { return itemsExpandable_; }
    void setUniformRowHeights(bool) {} // every row is as high as the first
    void setAnimated(bool) {}

    QModelIndex indexAbove(const QModelIndex& index) const;
    QModelIndex indexBelow(const QModelIndex& index) const;

    // The rows shown, top to bottom.
    std::size_t VisibleRowCount() const;
    HTREEITEM VisibleRowAt(std::size_t row) const;
    // The row of a shown item, -1 for one that does not show.
    long long VisibleRowOf(HTREEITEM item) const;

    // A change of many flags at once (a pass over many items) is shown with one rebuild of the
    // rows: either later (scheduled) or now.
    void scheduleDelayedItemsLayout();
    void executeDelayedItemsLayout();
    // The rows made again from the tree's flags (after flags changed without notices).
    void ShowTreeFlags();

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    void reset() override;
    void doItemsLayout() override;

signals:
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

    // One row: its background, branch marks and the item (option.rect spans the viewport).
    virtual void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    OutlineTree* Tree() const;
    HTREEITEM ItemAt(const QModelIndex& index) const;
    QModelIndex IndexAt(HTREEITEM item) const;
    int DepthOf(HTREEITEM item) const; // 0 for the top level, at most kMaxOpenLevel
    bool OpensAt(HTREEITEM item, int level) const; // its children show when it shows
    bool IsShown(HTREEITEM item) const;
    // The first item after the item's branch in the order shown, TVI_NONE at the end.
    HTREEITEM Follower(HTREEITEM item) const;
    // The same for the parent's children up to row last.
    HTREEITEM FollowerOfRows(HTREEITEM parent, int last) const;
    long long FindRow(HTREEITEM item) const; // -1 when not in the list
    std::size_t RowOrEnd(HTREEITEM item) const; // TVI_NONE: the end
    // Appends the item and what shows of its branch.
    void AppendShown(HTREEITEM top, int level, std::vector<HTREEITEM>& out) const;
    void Rebuild();
    void EnsureRows() const;
    void OnExpandedChanged(const QModelIndex& index, bool expand);
    // Shows or hides the item's children to match its flag; the item shows at row.
    void FollowItem(HTREEITEM item, std::size_t row);
    int RowHeight() const;
    int ItemAtCoordinate(int y) const; // the row at a viewport height, -1 for none
    int CoordinateForRow(std::size_t row) const;
    int IndentationFor(HTREEITEM item) const;
    QRect DecorationRect(const QModelIndex& index) const; // the expand mark, empty for none
    int DecorationAt(const QPoint& pos) const; // the row whose mark is at pos, -1 for none
    bool ToggleAt(const QPoint& pos);

    OutlineModel* outline_ = nullptr;
    QHeaderView* header_ = nullptr;
    std::vector<HTREEITEM> rows_;
    mutable std::size_t hint_ = 0; // where the last lookup found its row
    mutable int rowHeight_ = 0;
    bool layoutPending_ = false;
    bool itemsExpandable_ = true;
    bool rootDecorated_ = true;
    int indent_ = -1; // -1: the style's
    QPersistentModelIndex pressedIndex_;
    bool moveUpdatedView_ = false;
    QString search_;
    qint64 searchTime_ = -1;
};

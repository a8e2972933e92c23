/*
 * Shows the tree of an OutlineModel as one column of equally high rows. rows_ lists the shown
 * items flat, top to bottom, so painting, hit tests, scrolling and keyboard moves convert between
 * rows and pixels with one shared row height. Opening or closing a branch sets a flag in the tree,
 * and the model's signal then leads to OnExpandedChanged, which splices the branch's rows in or
 * out. Insertions and removals patch rows_ in a similar way; where that can't be done,
 * layoutPending_ marks the rows as stale. Entry points such as indexAt, visualRect and paintEvent
 * call EnsureRows first, which makes stale rows again from the tree. While accessibility is
 * active, row, current item, selection and title changes are passed on to outline_accessible.
 */
#include "OutlineItemView.h"

#include "OutlineAccessible.h"
#include "OutlineModel.h"

#include <QAccessible>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <limits>

// The header is never shown but still matters: its section 0 is the column width used by
// visualRect, indexAt, drawRow and the horizontal scroll range. That is why a resized section
// recomputes the geometry and repaints.
COutlineItemView::COutlineItemView(QWidget* parent) : QAbstractItemView(parent) {
    outline_accessible::Install();
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->hide();
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

COutlineItemView::~COutlineItemView() = default;

// A model that is not an OutlineModel casts to null, and the view then has no model at all. The
// outline_ pointer and the cached rows, hint and height are replaced before the base call, because
// the base resets the view from inside setModel and reset() already builds rows from outline_.
void COutlineItemView::setModel(QAbstractItemModel* model) {
    if (outline_)
        disconnect(outline_, nullptr, this, nullptr);
    outline_ = qobject_cast<OutlineModel*>(model);
    rows_.clear();
    hint_ = 0;
    rowHeight_ = 0;
    layoutPending_ = false;
    QAbstractItemView::setModel(outline_);
    header_->setModel(outline_);
    if (outline_) {
        connect(outline_, &OutlineModel::itemExpandedChanged, this,
                &COutlineItemView::OnExpandedChanged);
        // The tree has no moves or layout changes of its own; any that come are followed whole.
        connect(outline_, &QAbstractItemModel::rowsMoved, this, [this] { ShowTreeFlags(); });
        connect(outline_, &QAbstractItemModel::layoutChanged, this, [this] { ShowTreeFlags(); });
        Rebuild();
    }
    updateGeometries();
    viewport()->update();
}

// Null while no OutlineModel is set. Helpers such as DepthOf, OpensAt and FollowItem dereference
// it unchecked, so their callers establish first that there is a tree.
OutlineTree* COutlineItemView::Tree() const { return outline_ ? &outline_->Tree() : nullptr; }

// TVI_NONE comes back for an invalid index, for an index of another model and when there is no
// model. Callers that take a parent index read the same value as "the top level".
HTREEITEM COutlineItemView::ItemAt(const QModelIndex& index) const {
    return outline_ && index.isValid() && index.model() == outline_ ? outline_->ItemOf(index)
                                                                    : TVI_NONE;
}

QModelIndex COutlineItemView::IndexAt(HTREEITEM item) const {
    return outline_ ? outline_->IndexOf(item) : QModelIndex();
}

// Counts the steps up to the root: a top-level item gives 0, its grandchild 2. The climb stops at
// kMaxOpenLevel, so a deeper item reports that value and not its true depth. TVI_NONE gives -1.
int COutlineItemView::DepthOf(HTREEITEM item) const {
    // Counted no further than the deepest shown level: below it nothing opens or shows.
    int level = -1;
    for (; item != TVI_NONE && level < kMaxOpenLevel; item = Tree()->GetParentItem(item))
        ++level;
    return level;
}

// The one test for whether a branch's children have rows: flag set, children present, and the
// children's level still below kMaxOpenLevel. With a limit of 3, for instance, levels 0 and 1
// could open and level 2 would be the deepest shown. IsShown counts ancestors against the same
// limit, and the two must stay in step or rows_ and IsShown would disagree.
bool COutlineItemView::OpensAt(HTREEITEM item, int level) const {
    const OutlineTree& tree = *Tree();
    return level + 1 < kMaxOpenLevel && tree.GetExpandedFlag(item) && tree.ItemHasChildren(item);
}

bool COutlineItemView::IsShown(HTREEITEM item) const {
    if (!Tree() || !Tree()->IsValid(item))
        return false;
    const OutlineTree& tree = *Tree();
    // Every branch above it is open, and it is no deeper than the deepest shown level.
    int above = 0;
    for (HTREEITEM p = tree.GetParentItem(item); p != TVI_NONE; p = tree.GetParentItem(p)) {
        if (!tree.GetExpandedFlag(p) || ++above >= kMaxOpenLevel)
            return false;
    }
    return true;
}

bool COutlineItemView::isExpanded(const QModelIndex& index) const {
    const HTREEITEM item = ItemAt(index);
    // The flag and child tests come before DepthOf, which has to climb the tree, so a closed item
    // or a leaf is answered quickly.
    if (item == TVI_NONE || !Tree()->IsValid(item) || !Tree()->GetExpandedFlag(item) ||
        !Tree()->ItemHasChildren(item))
        return false;
    return OpensAt(item, DepthOf(item));
}

void COutlineItemView::setExpanded(const QModelIndex& index, bool expand) {
    if (expand)
        this->expand(index);
    else
        collapse(index);
}

// Changes the tree's flag and leaves rows_ alone. A leaf, an open branch and an item whose
// children would lie too deep are left as they are, so the flag is not set where it could show
// nothing.
void COutlineItemView::expand(const QModelIndex& index) {
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE || !Tree()->ItemHasChildren(item) || isExpanded(index) ||
        DepthOf(item) + 1 >= kMaxOpenLevel)
        return;
    // The rows follow from the tree's notice (OnExpandedChanged).
    Tree()->Expand(item, true);
}

void COutlineItemView::collapse(const QModelIndex& index) {
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE || !isExpanded(index))
        return;
    Tree()->Expand(item, false);
}

// Here a changed flag becomes changed rows. A branch that isn't shown itself needs no row work:
// its flag is read later, when a branch above it opens and AppendShown walks through it.
void COutlineItemView::OnExpandedChanged(const QModelIndex& index, bool expand) {
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE)
        return;
    if (layoutPending_ || !updatesEnabled()) {
        // A pass over many branches: the rows are made once afterwards.
        scheduleDelayedItemsLayout();
    } else if (IsShown(item)) {
        // The item counts as shown, yet its row may be missing if rows_ and the tree have drifted
        // apart. Patching would then need a position that doesn't exist, so a full rebuild is
        // scheduled.
        const long long row = FindRow(item);
        if (row >= 0)
            FollowItem(item, std::size_t(row));
        else
            scheduleDelayedItemsLayout(); // the rows are made again from the tree
        updateGeometries();
        viewport()->update();
    }
    if (QAccessible::isActive() && !layoutPending_)
        outline_accessible::ExpandedChanged(this, item);
    // The expanded signal is held back if the flag is set but the branch can't open, because it
    // has no children or lies too deep. The collapsed signal needs no such test.
    if (expand && isExpanded(index))
        emit expanded(index);
    else if (!expand)
        emit collapsed(index);
}

// Brings the rows below one item in line with its open state. It compares what rows_ holds with
// what the tree says, so a call when both agree changes nothing. The given row must be the item's
// own.
void COutlineItemView::FollowItem(HTREEITEM item, std::size_t row) {
    const OutlineTree& tree = *Tree();
    const HTREEITEM first = tree.GetChildItem(item);
    // In an open branch the first child stands directly after its parent, so looking at one row
    // tells whether the children are listed.
    const bool shown = row + 1 < rows_.size() && first != TVI_NONE && rows_[row + 1] == first;
    const int level = DepthOf(item);
    const bool open = OpensAt(item, level);
    if (open && !shown) {
        // The new rows are gathered first and inserted in one go, so the rows after them shift
        // once and not once per child.
        std::vector<HTREEITEM> add;
        for (HTREEITEM child = first; child != TVI_NONE; child = tree.GetNextSiblingItem(child))
            AppendShown(child, level + 1, add);
        rows_.insert(rows_.begin() + std::ptrdiff_t(row + 1), add.begin(), add.end());
        if (QAccessible::isActive())
            outline_accessible::RowsInserted(this, row + 1, add.size());
    } else if (!open && shown) {
        // The branch's rows end where the next item outside it begins. With the item at row 4 and
        // its follower at row 9, rows 5 to 8 go and the report names row 5 and a count of 4. The
        // max keeps the range from running backwards.
        const std::size_t end = std::max(RowOrEnd(Follower(item)), row + 1);
        rows_.erase(rows_.begin() + std::ptrdiff_t(row + 1), rows_.begin() + std::ptrdiff_t(end));
        if (QAccessible::isActive())
            outline_accessible::RowsRemoved(this, row + 1, end - row - 1);
    }
}

// Finds the item that comes after the whole subtree of this one: its next sibling, or else the
// next sibling of the nearest ancestor that has one. TVI_NONE means that the subtree reaches the
// end of the tree.
HTREEITEM COutlineItemView::Follower(HTREEITEM item) const {
    const OutlineTree& tree = *Tree();
    for (; item != TVI_NONE; item = tree.GetParentItem(item))
        if (const HTREEITEM next = tree.GetNextSiblingItem(item); next != TVI_NONE)
            return next;
    return TVI_NONE;
}

// Finds the item after children up to position last, subtrees included. If no child follows, the
// search goes on after the parent; at the top level nothing can follow.
HTREEITEM COutlineItemView::FollowerOfRows(HTREEITEM parent, int last) const {
    // By position: the rows after a change need no renumbering to be found.
    if (const HTREEITEM next = Tree()->GetChildAt(parent, last + 1); next != TVI_NONE)
        return next;
    return parent == TVI_NONE ? TVI_NONE : Follower(parent);
}

// Searches in widening steps, first down and then up from hint_. With hint 1000 it looks at rows
// 1000 to 1063, then 936 to 999, then 1064 to 1191, then 808 to 935. An item without a row costs a
// scan of the whole list, which is why callers such as visualRect and VisibleRowOf ask IsShown
// first.
long long COutlineItemView::FindRow(HTREEITEM item) const {
    const std::size_t n = rows_.size();
    if (n == 0 || item == TVI_NONE)
        return -1;
    // Outward from the last row found: the rows asked for are mostly near each other.
    std::size_t lo = std::min(hint_, n - 1);
    std::size_t hi = lo;
    std::size_t step = 64;
    const auto* data = rows_.data();
    while (lo > 0 || hi < n) {
        const std::size_t newHi = std::min(n, hi + step);
        if (const auto* it = std::find(data + hi, data + newHi, item); it != data + newHi) {
            hint_ = std::size_t(it - data);
            return (long long)hint_;
        }
        hi = newHi;
        const std::size_t newLo = lo > step ? lo - step : 0;
        if (const auto* it = std::find(data + newLo, data + lo, item); it != data + lo) {
            hint_ = std::size_t(it - data);
            return (long long)hint_;
        }
        lo = newLo;
        step *= 2;
    }
    return -1;
}

// Gives an insert position or the end of a range: an item that is missing or has no row counts as
// the end of the list.
std::size_t COutlineItemView::RowOrEnd(HTREEITEM item) const {
    if (item == TVI_NONE)
        return rows_.size();
    const long long row = FindRow(item);
    return row < 0 ? rows_.size() : std::size_t(row);
}

// Lists top and everything shown below it in display order. It walks by child, sibling and parent
// links without recursion, and carries the level along so that OpensAt needs no climb for each
// item. The level passed in must be top's own depth.
void COutlineItemView::AppendShown(HTREEITEM top, int level, std::vector<HTREEITEM>& out) const {
    const OutlineTree& tree = *Tree();
    HTREEITEM item = top;
    for (;;) {
        out.push_back(item);
        if (OpensAt(item, level)) {
            item = tree.GetChildItem(item);
            ++level;
            continue;
        }
        // On to the next sibling, or up, never above top.
        for (;;) {
            // The test comes before the sibling step, so the walk ends with top's subtree and
            // doesn't run on into top's siblings.
            if (item == top)
                return;
            if (const HTREEITEM next = tree.GetNextSiblingItem(item); next != TVI_NONE) {
                item = next;
                break;
            }
            // Climbing out of a finished branch undoes the ++level made on entering it. Without
            // this, later siblings would be measured too deep and stay closed.
            item = tree.GetParentItem(item);
            --level;
        }
    }
}

// Makes rows_ afresh from the tree's flags. The pending mark is cleared first, so that EnsureRows
// calls made during the layout that follows don't start another one. The row height is dropped
// too, since the first item may be a different one now.
void COutlineItemView::Rebuild() {
    layoutPending_ = false;
    rows_.clear();
    hint_ = 0;
    rowHeight_ = 0;
    const OutlineTree* tree = Tree();
    if (!tree) {
        if (QAccessible::isActive())
            outline_accessible::RowsReset(this);
        return;
    }
    if (tree->GetExpandedFlagCount() == 0) {
        // Nothing open (a file just read): only the top level, without a look at each item.
        tree->AppendChildItems(TVI_NONE, rows_);
    } else {
        for (HTREEITEM top = tree->GetRootItem(); top != TVI_NONE;
             top = tree->GetNextSiblingItem(top))
            AppendShown(top, 0, rows_);
    }
    rows_.shrink_to_fit();
    if (QAccessible::isActive())
        outline_accessible::RowsReset(this);
}

// Brings a postponed layout forward when rows are needed now. The cast lets const readers such as
// indexAt and visualRect do this; they change the cached rows, not the model.
void COutlineItemView::EnsureRows() const {
    if (layoutPending_)
        const_cast<COutlineItemView*>(this)->doItemsLayout();
}

// The mark is what tells the row handlers to stop patching: while it is set, rowsInserted and
// rowsAboutToBeRemoved leave rows_ alone, as the rebuild will read the finished tree anyway.
void COutlineItemView::scheduleDelayedItemsLayout() {
    layoutPending_ = true;
    QAbstractItemView::scheduleDelayedItemsLayout();
}

// If a reader has already forced the layout through EnsureRows, the mark is clear and the rows are
// not built a second time here.
void COutlineItemView::executeDelayedItemsLayout() {
    if (layoutPending_)
        doItemsLayout();
    QAbstractItemView::executeDelayedItemsLayout();
}

void COutlineItemView::ShowTreeFlags() {
    Rebuild();
    updateGeometries();
    viewport()->update();
}

void COutlineItemView::doItemsLayout() {
    Rebuild();
    QAbstractItemView::doItemsLayout();
}

// The rows are made before the base reset, so that code it calls back in this view finds rows_ in
// line with the model and not filled with items from before.
void COutlineItemView::reset() {
    Rebuild();
    QAbstractItemView::reset();
    // The rows are made: the layout the base view has scheduled for later (shown or not)
    // would only make them again.
    QAbstractItemView::doItemsLayout();
}

// The model already holds the new children here, while rows_ still shows the state before. Items
// under a closed or unshown parent get no rows. A parent without a row of its own leads to a
// rebuild instead of a patch.
void COutlineItemView::rowsInserted(const QModelIndex& parentIndex, int start, int end) {
    const OutlineTree* tree = Tree();
    const HTREEITEM parent = ItemAt(parentIndex);
    if (!layoutPending_ && tree && (parent == TVI_NONE || IsShown(parent))) {
        std::size_t at = 0;
        bool open = true;
        int level = 0;
        if (parent != TVI_NONE) {
            const long long row = FindRow(parent);
            level = DepthOf(parent) + 1;
            open = row >= 0 && OpensAt(parent, level - 1);
            if (row < 0)
                scheduleDelayedItemsLayout(); // the rows are made again from the tree
            if (open) {
                at = std::size_t(row) + 1;
                // The row after an open parent belongs to its child if its children were already
                // listed. If not, these are the first ones, and FollowItem adds the branch as a
                // whole; inserting them below as well would list them twice.
                const bool childrenShown = at < rows_.size() && tree->GetParentItem(rows_[at]) == parent;
                if (!childrenShown) {
                    // Its first children: the whole branch shows now.
                    FollowItem(parent, std::size_t(row));
                    open = false;
                }
            }
        }
        if (open) {
            // New children that don't come first go in front of whatever follows them. With the
            // parent at row 2, children at rows 3 to 5 and two more appended, the follower is the
            // item at row 6, so the new rows start at 6. Children inserted at position 0 go right
            // after the parent, or to row 0 at the top level.
            if (start > 0)
                at = RowOrEnd(FollowerOfRows(parent, end));
            std::vector<HTREEITEM> add;
            for (int r = start; r <= end; ++r)
                if (const HTREEITEM child = tree->GetChildAt(parent, r); child != TVI_NONE)
                    AppendShown(child, level, add);
            rows_.insert(rows_.begin() + std::ptrdiff_t(at), add.begin(), add.end());
            if (QAccessible::isActive())
                outline_accessible::RowsInserted(this, at, add.size());
        }
        // The row height is measured on the first top-level item, which has just changed.
        if (parent == TVI_NONE && start == 0)
            rowHeight_ = 0;
    }
    QAbstractItemView::rowsInserted(parentIndex, start, end);
    updateGeometries();
    viewport()->update();
}

// Works before the removal because it needs the doomed items and their siblings still in the tree,
// to find where their rows begin and end.
void COutlineItemView::rowsAboutToBeRemoved(const QModelIndex& parentIndex, int start, int end) {
    const OutlineTree* tree = Tree();
    const HTREEITEM parent = ItemAt(parentIndex);
    if (!layoutPending_ && tree && (parent == TVI_NONE || isExpanded(parentIndex)) &&
        (parent == TVI_NONE || IsShown(parent))) {
        const HTREEITEM first = tree->GetChildAt(parent, start);
        const long long from = FindRow(first);
        if (from < 0)
            scheduleDelayedItemsLayout(); // the rows are made again from the tree
        if (from >= 0) {
            // The range runs to the first item after the removed ones, so the rows of open
            // branches below them go as well. Leaving those would keep handles of deleted items in
            // rows_.
            const std::size_t to = std::max(RowOrEnd(FollowerOfRows(parent, end)), std::size_t(from));
            rows_.erase(rows_.begin() + std::ptrdiff_t(from), rows_.begin() + std::ptrdiff_t(to));
            if (QAccessible::isActive())
                outline_accessible::RowsRemoved(this, std::size_t(from), to - std::size_t(from));
        }
        if (parent == TVI_NONE && start == 0)
            rowHeight_ = 0;
    }
    QAbstractItemView::rowsAboutToBeRemoved(parentIndex, start, end);
    viewport()->update();
}

void COutlineItemView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The whole row, its branch marks included, shows the change.
    for (const QModelIndex& index : {previous, current}) {
        // visualRect starts at the item's indentation, so the rectangle is widened to both edges
        // of the viewport. An index that has no row gives an invalid rectangle and is skipped.
        QRect row = visualRect(index);
        if (row.isValid()) {
            row.setLeft(0);
            row.setRight(viewport()->width());
            viewport()->update(row);
        }
    }
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive())
        outline_accessible::CurrentChanged(this, ItemAt(current));
}

void COutlineItemView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    if (QAccessible::isActive())
        outline_accessible::SelectionChanged(this, selected, deselected);
}

void COutlineItemView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // An empty role list means in Qt that anything may have changed, so it counts as a title
    // change too. A change that spans several items is not announced.
    if (QAccessible::isActive() && topLeft == bottomRight &&
        (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
        outline_accessible::TitleChanged(this, ItemAt(topLeft));
}

std::size_t COutlineItemView::VisibleRowCount() const {
    EnsureRows();
    return rows_.size();
}

HTREEITEM COutlineItemView::VisibleRowAt(std::size_t row) const {
    EnsureRows();
    return row < rows_.size() ? rows_[row] : TVI_NONE;
}

// Gives -1 for an item inside a closed branch. IsShown climbs a few ancestors and so spares
// FindRow a fruitless scan of the whole list.
long long COutlineItemView::VisibleRowOf(HTREEITEM item) const {
    EnsureRows();
    return IsShown(item) ? FindRow(item) : -1;
}

// A negative indent_ stands for "use the style's value". setIndentation stores nothing below 0, so
// once it has been called the style is no longer asked.
int COutlineItemView::indentation() const {
    return indent_ >= 0 ? indent_ : style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

void COutlineItemView::setIndentation(int indentation) {
    indent_ = std::max(0, indentation);
    updateGeometries();
    viewport()->update();
}

void COutlineItemView::setRootIsDecorated(bool show) {
    rootDecorated_ = show;
    viewport()->update();
}

// Measured once and kept until something sets rowHeight_ back to 0, such as a rebuild, a font
// change or updateGeometries. The result is 0 without a model, items or delegate, and callers must
// check for that before dividing; a measured height is at least 1.
int COutlineItemView::RowHeight() const {
    if (rowHeight_ > 0)
        return rowHeight_;
    const OutlineTree* tree = Tree();
    if (!tree || tree->GetRootItem() == TVI_NONE || !itemDelegate())
        return 0;
    // Every row is as high as the first top-level item's.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect.setWidth(-1);
    const QModelIndex first = IndexAt(tree->GetRootItem());
    rowHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    return rowHeight_;
}

// Turns a viewport y into a row, or -1 if no row lies there. It reads rows_ as it stands, so
// callers run EnsureRows first.
int COutlineItemView::ItemAtCoordinate(int y) const {
    const int height = RowHeight();
    if (rows_.empty() || height <= 0)
        return -1;
    long long row;
    if (verticalScrollMode() == ScrollPerPixel) {
        row = (static_cast<long long>(y) + verticalScrollBar()->value()) / height;
    } else {
        // Integer division rounds towards zero, which would put a y just above the viewport into
        // the first visible row. With height 20, y = -1 becomes -20 and gives one row up; y = -21
        // becomes -40 and gives two.
        if (y < 0)
            y -= height - 1;
        row = verticalScrollBar()->value() + y / height;
    }
    return row < 0 || row >= (long long)rows_.size() ? -1 : int(row);
}

// The inverse of ItemAtCoordinate, giving the top edge of a row. For row 10 and height 20, a
// scroll value of 50 pixels gives 150, and a scroll value of 7 rows gives 60.
int COutlineItemView::CoordinateForRow(std::size_t row) const {
    const long long height = RowHeight();
    const long long y = verticalScrollMode() == ScrollPerPixel
                            ? (long long)row * height - verticalScrollBar()->value()
                            : height * ((long long)row - verticalScrollBar()->value());
    // A long outline can exceed the int range in pixels. Clamping to half of it leaves room for
    // callers to add a height or width without overflow.
    return int(std::clamp<long long>(y, std::numeric_limits<int>::min() / 2,
                                     std::numeric_limits<int>::max() / 2));
}

// Decorated top-level items need one extra step for their own mark. With an indentation of 20, an
// item at depth 2 starts at 60, or at 40 without root decoration.
int COutlineItemView::IndentationFor(HTREEITEM item) const {
    return (DepthOf(item) + (rootDecorated_ ? 1 : 0)) * indentation();
}

int COutlineItemView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int COutlineItemView::verticalOffset() const {
    return verticalScrollMode() == ScrollPerItem ? verticalScrollBar()->value() * RowHeight()
                                                 : verticalScrollBar()->value();
}

bool COutlineItemView::isIndexHidden(const QModelIndex&) const { return false; }

// Covers the item from its indentation to the end of the column, without the branch marks. A row
// scrolled out of view still gets a rectangle, outside the viewport; an empty one means that the
// item has no row.
QRect COutlineItemView::visualRect(const QModelIndex& index) const {
    EnsureRows();
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE || !IsShown(item))
        return {};
    const long long row = FindRow(item);
    if (row < 0)
        return {};
    const int indent = IndentationFor(item);
    return QRect(-horizontalOffset() + indent, CoordinateForRow(std::size_t(row)),
                 header_->sectionSize(0) - indent, RowHeight());
}

// The whole width of the column counts as a hit, the indentation included; mouse code uses
// DecorationAt to tell the branch mark apart. The row found becomes the hint, since the next
// lookup is likely to be near it.
QModelIndex COutlineItemView::indexAt(const QPoint& point) const {
    EnsureRows();
    const int row = ItemAtCoordinate(point.y());
    if (row < 0)
        return {};
    const int x = point.x() + horizontalOffset();
    if (x < 0 || x >= header_->sectionSize(0))
        return {};
    hint_ = std::size_t(row);
    return IndexAt(rows_[std::size_t(row)]);
}

QModelIndex COutlineItemView::indexAbove(const QModelIndex& index) const {
    EnsureRows();
    const long long row = IsShown(ItemAt(index)) ? FindRow(ItemAt(index)) : -1;
    return row > 0 ? IndexAt(rows_[std::size_t(row - 1)]) : QModelIndex();
}

QModelIndex COutlineItemView::indexBelow(const QModelIndex& index) const {
    EnsureRows();
    const long long row = IsShown(ItemAt(index)) ? FindRow(ItemAt(index)) : -1;
    return row >= 0 && std::size_t(row) + 1 < rows_.size() ? IndexAt(rows_[std::size_t(row + 1)])
                                                          : QModelIndex();
}

// Sets both scroll ranges from the number of rows and the column width. The height is measured
// again here, so callers needn't drop it themselves after a change that affects it.
void COutlineItemView::updateGeometries() {
    EnsureRows();
    rowHeight_ = 0;
    QSize viewportSize = viewport()->size();
    if (!viewportSize.isValid())
        viewportSize = QSize(0, 0);
    // The header has no height but the full viewport width, so its sections are laid out against
    // the width really available.
    header_->setGeometry(QRect(viewport()->geometry().topLeft(), QSize(viewportSize.width(), 0)));

    const long long count = (long long)rows_.size();
    const int height = RowHeight();
    QScrollBar* vbar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        int inViewport = height <= 0 ? int(std::min<long long>(count, INT_MAX)) : viewportSize.height() / height;
        // The range is counted in rows here. With 100 rows of 20 pixels in a 210 pixel viewport,
        // 10 whole rows fit and the last scroll value is 90. At least one row counts as fitting,
        // so that a very low viewport still has a page step.
        if (count > 0)
            inViewport = std::max(1, inViewport);
        vbar->setRange(0, int(std::max<long long>(0, count - inViewport)));
        vbar->setPageStep(inViewport);
        vbar->setSingleStep(1);
    } else {
        // The range is counted in pixels here: the same 100 rows make 2000 pixels and a last value
        // of 1790. The product is formed in long long and then clamped, as it may not fit an int.
        const long long content = count * height;
        vbar->setSingleStep(std::max(1, height));
        vbar->setPageStep(viewportSize.height());
        vbar->setRange(0, int(std::clamp<long long>(content - viewportSize.height(), 0, INT_MAX)));
    }

    const int length = header_->sectionSize(0);
    const QSize maxSize = maximumViewportSize();
    // If the column fits the viewport as it would be without scroll bars, and no vertical
    // scrolling is needed, that larger size counts. Otherwise a bar about to vanish would still
    // narrow the width and keep the horizontal bar in place.
    if (maxSize.width() >= length && vbar->maximum() <= 0)
        viewportSize = maxSize;
    QScrollBar* hbar = horizontalScrollBar();
    const int width = viewportSize.width();
    hbar->setPageStep(width);
    hbar->setRange(0, std::max(length - width, 0));
    hbar->setSingleStep(std::max(width / 2, 2));
    QAbstractItemView::updateGeometries();
}

void COutlineItemView::scrollContentsBy(int dx, int dy) {
    if (dy != 0 && verticalScrollMode() == ScrollPerItem) {
        // In per-item mode dy counts rows, but the base scrolls pixels: -3 rows of 20 pixels
        // become -60. The product is long long because a jump through a long outline can exceed an
        // int.
        const long long pixels = (long long)dy * RowHeight();
        // After a jump of a full viewport or more, nothing on screen can be reused. All of it is
        // repainted, and open editors are placed anew because they were not moved along with the
        // contents.
        if (std::llabs(pixels) >= viewport()->height()) {
            viewport()->update();
            dy = 0;
            QAbstractItemView::scrollContentsBy(dx, 0);
            updateEditorGeometries();
            return;
        }
        dy = int(pixels);
    }
    QAbstractItemView::scrollContentsBy(dx, dy);
}

void COutlineItemView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE || !Tree()->IsValid(item))
        return;
    EnsureRows();
    // The branches above it open (as the user would have to).
    for (QModelIndex parent = index.parent(); parent.isValid() && state() == NoState &&
                                              itemsExpandable_;
         parent = parent.parent())
        // By its flag alone: an open one needs nothing, and expand() keeps to the deepest level.
        if (!Tree()->GetExpandedFlag(ItemAt(parent)))
            expand(parent);
    // While updates are off or a layout is pending, the expansions above have only marked the rows
    // as stale. They must be made before the row is looked up and the scroll range set, or the
    // target could lie beyond the old maximum.
    EnsureRows();
    updateGeometries();
    const long long found = IsShown(item) ? FindRow(item) : -1;
    if (found < 0)
        return;
    const int row = int(std::min<long long>(found, INT_MAX));
    QScrollBar* vbar = verticalScrollBar();
    const int height = std::max(1, RowHeight());
    const QRect area = viewport()->rect();
    if (verticalScrollMode() == ScrollPerItem) {
        const int top = vbar->value();
        const int bottom = top + vbar->pageStep();
        if (hint == EnsureVisible && row >= top && row < bottom) {
            // already on screen
        } else if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
            vbar->setValue(row);
        } else {
            // Counts back from the target to the row that must be on top. In a 210 pixel viewport
            // with rows of 20, bringing row 50 to the bottom takes ten steps to 10 pixels left,
            // and the eleventh goes below zero, so row 41 comes on top. Centring starts from 105 +
            // 19 = 124 pixels and ends at row 45.
            int y = hint == PositionAtCenter ? area.height() / 2 + height - 1 : area.height();
            int first = row;
            if (y > height) {
                while (first >= 0) {
                    y -= height;
                    if (y < 0) {
                        ++first;
                        break;
                    }
                    --first;
                }
            }
            vbar->setValue(std::max(0, first));
        }
    } else {
        // In per-pixel mode the position follows directly from the row. EnsureVisible moves the
        // view just as far as needed, to the top edge for a row above and to the bottom edge for
        // one below.
        const long long y = (long long)row * height;
        const int top = vbar->value();
        if (hint == PositionAtTop || (hint == EnsureVisible && y < top))
            vbar->setValue(int(y));
        else if (hint == PositionAtBottom || (hint == EnsureVisible && y + height > top + area.height()))
            vbar->setValue(int(y + height - area.height()));
        else if (hint == PositionAtCenter)
            vbar->setValue(int(y - (area.height() - height) / 2));
    }
    // Sideways: the column's start, as the standard tree view does.
    const int viewportWidth = viewport()->width();
    const int offset = horizontalOffset();
    const int cellWidth = header_->sectionSize(0);
    if (hint == PositionAtCenter) {
        horizontalScrollBar()->setValue(-(viewportWidth - cellWidth) / 2);
    } else if (-offset < 0 || cellWidth > viewportWidth) {
        horizontalScrollBar()->setValue(0);
    } else if (-offset + cellWidth > viewportWidth) {
        horizontalScrollBar()->setValue(cellWidth - viewportWidth);
    }
}

// Returns the index that should become current. Left and right may instead open or close a branch
// or scroll sideways; these cases return the current index unchanged, and moveUpdatedView_ tells
// keyPressEvent that a branch was toggled.
QModelIndex COutlineItemView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    EnsureRows();
    moveUpdatedView_ = false;
    const QModelIndex current = currentIndex();
    if (rows_.empty())
        return {};
    const long long found = IsShown(ItemAt(current)) ? FindRow(ItemAt(current)) : -1;
    if (!current.isValid())
        return IndexAt(rows_.front());
    // A current item inside a closed branch has no row, and movement then starts from row 0. The
    // branch actions below test found again, so that they don't toggle row 0 in its place.
    const std::size_t row = std::size_t(std::max<long long>(0, found));
    const std::size_t last = rows_.size() - 1;
    if (isRightToLeft()) {
        if (cursorAction == MoveLeft)
            cursorAction = MoveRight;
        else if (cursorAction == MoveRight)
            cursorAction = MoveLeft;
    }
    switch (cursorAction) {
    case MoveNext:
    case MoveDown:
        return IndexAt(rows_[std::min(row + 1, last)]);
    case MovePrevious:
    case MoveUp:
        return IndexAt(rows_[row > 0 ? row - 1 : 0]);
    case MovePageUp: {
        // A page past either end lands on no row. The result is then the first or the last row, so
        // page keys do reach the ends of the outline.
        const int at = ItemAtCoordinate(CoordinateForRow(row) - viewport()->height());
        return IndexAt(rows_[at < 0 ? 0 : std::size_t(at)]);
    }
    case MovePageDown: {
        const int at = ItemAtCoordinate(CoordinateForRow(row) + viewport()->height());
        return IndexAt(rows_[at < 0 ? last : std::size_t(at)]);
    }
    case MoveHome:
        return IndexAt(rows_.front());
    case MoveEnd:
        return IndexAt(rows_[last]);
    case MoveLeft: {
        QScrollBar* sb = horizontalScrollBar();
        const HTREEITEM item = rows_[row];
        // Left closes an open branch only when the view is scrolled fully to the start; before
        // that, the key moves to the parent or scrolls back, depending on the style.
        if (found >= 0 && OpensAt(item, DepthOf(item)) && itemsExpandable_ &&
            sb->value() == sb->minimum()) {
            collapse(IndexAt(item));
            moveUpdatedView_ = true;
        } else {
            bool descend = style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren,
                                              nullptr, this);
            if (descend) {
                const QModelIndex parent = current.parent();
                if (parent.isValid())
                    return parent;
                descend = false;
            }
            if (!descend)
                sb->setValue(sb->value() - sb->singleStep());
        }
        updateGeometries();
        viewport()->update();
        break;
    }
    case MoveRight: {
        const HTREEITEM item = rows_[row];
        // The depth test mirrors the one in expand(). Without it, a branch at the deepest level
        // would swallow the key: nothing would open, yet the move would count as done.
        if (found >= 0 && !OpensAt(item, DepthOf(item)) && itemsExpandable_ &&
            Tree()->ItemHasChildren(item) && DepthOf(item) + 1 < kMaxOpenLevel) {
            expand(IndexAt(item));
            moveUpdatedView_ = true;
        } else {
            bool descend = style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren,
                                              nullptr, this);
            if (descend) {
                // The next row is a child of the current item exactly when its branch is open, so
                // this steps inside without asking for the flag.
                if (row + 1 < rows_.size() &&
                    Tree()->GetParentItem(rows_[row + 1]) == ItemAt(current))
                    return IndexAt(rows_[row + 1]);
                descend = false;
            }
            if (!descend) {
                QScrollBar* sb = horizontalScrollBar();
                sb->setValue(sb->value() + sb->singleStep());
            }
        }
        updateGeometries();
        viewport()->update();
        break;
    }
    }
    return current;
}

void COutlineItemView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || rect.isNull())
        return;
    EnsureRows();
    const QRect r = rect.normalized();
    const QPoint topLeft(isRightToLeft() ? r.right() : r.left(), r.top());
    const QPoint bottomRight(isRightToLeft() ? r.left() : r.right(), r.bottom());
    // A corner outside the column or the rows gives -1. If just one corner misses, the selection
    // runs on to the first or the last row on that side.
    long long top = indexAt(topLeft).isValid() ? ItemAtCoordinate(topLeft.y()) : -1;
    long long bottom = indexAt(bottomRight).isValid() ? ItemAtCoordinate(bottomRight.y()) : -1;
    if (top < 0 && bottom < 0) {
        // Nothing under the rectangle: a selection that was to be replaced goes.
        if (command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = (long long)rows_.size() - 1;
    QItemSelection selection;
    // Each row gets its own range, because a selection range can span siblings of one parent only,
    // while neighbouring rows often have different parents.
    for (long long row = top; row <= bottom; ++row) {
        const QModelIndex index = IndexAt(rows_[std::size_t(row)]);
        selection.select(index, index);
    }
    selectionModel()->select(selection, command);
}

QRegion COutlineItemView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect viewportRect = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        const QRect top = visualRect(range.topLeft());
        const QRect bottom = visualRect(range.bottomRight());
        // The ends of a range are siblings, so the united rectangle also takes in the rows of open
        // branches between them. It is invalid when the range lies in a closed branch.
        QRect combined = top | bottom;
        if (!combined.isValid())
            continue;
        // The whole row: the selection shows under the branch marks too.
        combined.setX(-horizontalOffset());
        if (viewportRect.intersects(combined))
            region += combined;
    }
    return region;
}

void COutlineItemView::keyboardSearch(const QString& search) {
    EnsureRows();
    if (rows_.empty())
        return;
    // Typed letters in quick succession make one text; the first shown item below the current
    // one (then from the top) whose title starts with it becomes current.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A negative searchTime_ means that nothing has been typed yet. Within the system's keyboard
    // interval the letters are joined, otherwise the text starts afresh.
    const bool continued = !search.isEmpty() && searchTime_ >= 0 &&
                           now - searchTime_ <= QApplication::keyboardInputInterval();
    searchTime_ = now;
    bool skipCurrent = false;
    if (continued) {
        search_ += search;
    } else {
        search_ = search;
        // A new search steps past the current item, so that one key moves on. A continued one
        // starts at the current item, which may still match the longer text: after "a" has found
        // "abc", adding "b" stays there.
        skipCurrent = currentIndex().isValid();
    }
    QString text = search_;
    // Typing "a" twice gives "aa", which is cut back to "a" and moves on to the next title with
    // that letter. A title that really starts with "aa" is therefore not sought as such.
    if (text.size() > 1 && text.count(text.back()) == text.size()) {
        // The same key again and again steps through the items starting with it.
        text = text.left(1);
        skipCurrent = true;
    }
    if (text.isEmpty())
        return;
    const long long current = IsShown(ItemAt(currentIndex())) ? FindRow(ItemAt(currentIndex())) : -1;
    std::size_t start = current < 0 ? 0 : std::size_t(current) + (skipCurrent ? 1 : 0);
    const std::size_t n = rows_.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Wraps round to the top. With the last row current and skipped, start equals n and the
        // search begins at row 0; the current row itself comes last.
        const std::size_t row = (start + k) % n;
        const QModelIndex index = IndexAt(rows_[row]);
        if (outline_->data(index, Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            return;
        }
    }
}

void COutlineItemView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        rowHeight_ = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(e);
}

// The mark sits in the indentation step just left of the item: at depth 1 with steps of 20 and
// root decoration, the item starts at 40 and the mark's cell is 20 to 40. The style decides how
// much of this cell responds. Leaves, and top-level items without root decoration, have no mark.
QRect COutlineItemView::DecorationRect(const QModelIndex& index) const {
    const HTREEITEM item = ItemAt(index);
    if (item == TVI_NONE || (!rootDecorated_ && Tree()->GetParentItem(item) == TVI_NONE) ||
        !Tree()->ItemHasChildren(item))
        return {};
    const long long row = FindRow(item);
    if (row < 0)
        return {};
    const int indent = IndentationFor(item);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(-horizontalOffset() + indent - indentation(), CoordinateForRow(std::size_t(row)),
                        indentation(), RowHeight());
    return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
}

// Returns the row whose branch mark lies under the point, or -1. The mouse handlers use it to keep
// clicks on a mark away from selection.
int COutlineItemView::DecorationAt(const QPoint& pos) const {
    EnsureRows();
    const int x = pos.x() + horizontalOffset();
    if (x < 0 || x >= header_->sectionSize(0))
        return -1;
    const int row = ItemAtCoordinate(pos.y());
    if (row < 0)
        return -1;
    return DecorationRect(IndexAt(rows_[std::size_t(row)])).contains(pos) ? row : -1;
}

// True means that the click is used up. That includes a point outside the viewport and a view busy
// with something like a drag, where nothing is toggled but the press must not go on to select
// either.
bool COutlineItemView::ToggleAt(const QPoint& pos) {
    if ((state() != NoState && state() != EditingState) || !viewport()->rect().contains(pos))
        return true;
    const int row = DecorationAt(pos);
    if (row < 0 || !itemsExpandable_)
        return false;
    const QModelIndex index = IndexAt(rows_[std::size_t(row)]);
    if (isExpanded(index))
        collapse(index);
    else
        expand(index);
    updateGeometries();
    viewport()->update();
    return true;
}

void COutlineItemView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    bool handled = false;
    if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
        QEvent::MouseButtonPress)
        handled = ToggleAt(pos);
    // ToggleAt may just have shifted the rows, so the mark is not looked up again once it has
    // handled the press. A press on a mark doesn't reach the base class and so changes neither the
    // current item nor the selection.
    if (!handled && DecorationAt(pos) == -1) {
        pressedIndex_ = indexAt(pos);
        QAbstractItemView::mousePressEvent(e);
    } else {
        pressedIndex_ = QPersistentModelIndex();
    }
}

void COutlineItemView::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (DecorationAt(pos) == -1) {
        QAbstractItemView::mouseReleaseEvent(e);
        return;
    }
    // The base doesn't see this release, so a drag or drag selection that ends over a mark has to
    // be ended here. Otherwise the state would persist, and ToggleAt refuses to work in it.
    if (state() == DragSelectingState || state() == DraggingState)
        setState(NoState);
    if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
        QEvent::MouseButtonRelease)
        ToggleAt(pos);
}

// Runs in a fixed order: the signal, then editing, then activation, then toggling the branch.
// Clicks on a mark are left out at the start, since toggling here as well would undo what the
// press did.
void COutlineItemView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (state() != NoState || !viewport()->rect().contains(pos))
        return;
    if (DecorationAt(pos) != -1)
        return; // the press has opened or closed it already
    if (ItemAtCoordinate(pos.y()) < 0)
        return; // outside the items
    // Kept persistent because slots connected to doubleClicked or activated may change the model.
    // The index is tested again after each signal before it is used.
    const QPersistentModelIndex persistent = indexAt(pos);
    // The two clicks hit different items, so this one counts as an ordinary press on the new item.
    if (pressedIndex_ != persistent) {
        mousePressEvent(e);
        return;
    }
    emit doubleClicked(persistent);
    if (!persistent.isValid())
        return;
    if (edit(persistent, DoubleClicked, e) || state() != NoState)
        return; // the double click began editing
    if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
        emit activated(persistent);
    // A double click opens or closes a branch.
    if (itemsExpandable_ && persistent.isValid() && Tree()->ItemHasChildren(ItemAt(persistent))) {
        if (isExpanded(persistent))
            collapse(persistent);
        else
            expand(persistent);
    }
}

void COutlineItemView::keyPressEvent(QKeyEvent* e) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && itemsExpandable_) {
        switch (e->key()) {
        case Qt::Key_Plus:
            expand(current);
            break;
        case Qt::Key_Minus:
            collapse(current);
            break;
        default:
            break;
        }
    }
    moveUpdatedView_ = false;
    QAbstractItemView::keyPressEvent(e);
    // When a branch was toggled the current index stayed the same, so to the base class the key
    // seems to have done nothing. Accepting the event keeps it from travelling on to the parent
    // widget.
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && moveUpdatedView_)
        e->accept();
}

// Draws from the row at the top of the dirty area until one starts below it, so the cost depends
// on the area and not on the length of the outline.
void COutlineItemView::paintEvent(QPaintEvent* e) {
    EnsureRows();
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const int height = RowHeight();
    if (rows_.empty() || height <= 0 || !itemDelegate())
        return;
    const QRect area = e->rect();
    const int viewportWidth = viewport()->width();
    const OutlineTree& tree = *Tree();
    int row = ItemAtCoordinate(std::max(0, area.top()));
    if (row < 0)
        return;
    for (std::size_t r = std::size_t(row); r < rows_.size(); ++r) {
        const int y = CoordinateForRow(r);
        if (y > area.bottom())
            break;
        const HTREEITEM item = rows_[r];
        const bool children = tree.ItemHasChildren(item);
        const bool open = children && OpensAt(item, DepthOf(item));
        option.rect = QRect(0, y, viewportWidth, height);
        option.state = state | (open ? QStyle::State_Open : QStyle::State_None) |
                       (children ? QStyle::State_Children : QStyle::State_None) |
                       (tree.GetNextSiblingItem(item) != TVI_NONE ? QStyle::State_Sibling
                                                                  : QStyle::State_None);
        drawRow(&painter, option, IndexAt(item));
    }
}

// Paints one row in layers: the background under the branch marks, the item's background, the
// marks, and last the delegate's content. The order matters, as each layer may cover the one
// before.
void COutlineItemView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    const int y = option.rect.y();
    const int height = option.rect.height();
    const QModelIndex current = currentIndex();
    const bool reverse = isRightToLeft();
    const QStyle::State state = opt.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const bool widgetHasFocus = hasFocus();

    // While the row's label is edited in place, the row shows as active.
    bool editorHasFocus = false;
    if (current == index) {
        if (QWidget* editor = indexWidget(index)) {
            QWidget* focus = QApplication::focusWidget();
            editorHasFocus = focus && (focus == editor || editor->isAncestorOf(focus));
        }
    }

    const int position = -horizontalOffset();
    const int width = header_->sectionSize(0);
    opt.state = state;
    opt.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    if (editorHasFocus)
        opt.state |= QStyle::State_Active;
    if (selectionModel() && selectionModel()->isSelected(index))
        opt.state |= QStyle::State_Selected;
    if (widgetHasFocus && current == index)
        opt.state |= QStyle::State_HasFocus;
    // The hover state is dropped, so rows look the same with and without the mouse over them.
    opt.state &= ~QStyle::State_MouseOver;
    if (enabled) {
        QPalette::ColorGroup group;
        if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
            opt.state &= ~QStyle::State_Enabled;
            group = QPalette::Disabled;
        } else if (opt.state & QStyle::State_Active) {
            group = QPalette::Active;
        } else {
            group = QPalette::Inactive;
        }
        opt.palette.setCurrentColorGroup(group);
    }

    const int indent = IndentationFor(ItemAt(index));
    // The marks take the indentation on the reading side. With a column of 300 and an indent of
    // 60, they cover 0 to 60, or 240 to 300 from right to left, before scrolling.
    const QRect branches(reverse ? position + width - indent : position, y, indent, height);
    // A deep item in a narrow column can be indented by more than the column's width. Clipping
    // then keeps the marks from spilling past it.
    const bool clip = branches.width() > width;
    if (clip) {
        painter->save();
        painter->setClipRect(QRect(position, y, width, height));
    }
    // The branch area's background (the selection and alternate rows), then the item's.
    opt.rect = branches;
    if (style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this))
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
    const QStyle::State oldState = opt.state;
    // The item's background is drawn without the selected state, which is put back right after
    // because the delegate needs it to paint its own highlight.
    opt.state &= ~QStyle::State_Selected;
    opt.rect.setRect(reverse ? position : indent + position, y, width - indent, height);
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
    opt.state = oldState;
    if (indentation() != 0)
        drawBranches(painter, branches, index);
    if (clip)
        painter->restore();
    itemDelegateForIndex(index)->paint(painter, opt, index);
}

// Draws one cell per level, from the item outwards. At depth 2 with steps of 20 and root
// decoration, the item's own mark is at 40, its parent's line at 20 and its grandparent's at 0.
// From right to left the cells run the other way.
void COutlineItemView::drawBranches(QPainter* painter, const QRect& rect,
                                    const QModelIndex& index) const {
    const OutlineTree& tree = *Tree();
    const bool reverse = isRightToLeft();
    const int indent = indentation();
    // Without root decoration level 0 has no cell of its own, so both the item's mark and the
    // ancestor lines stop at level 1.
    const int outer = rootDecorated_ ? 0 : 1;
    const HTREEITEM item = ItemAt(index);
    int level = DepthOf(item);
    QRect primitive(reverse ? rect.left() : rect.right() + 1, rect.top(), indent, rect.height());

    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QStyle::State extraFlags = QStyle::State_None;
    if (isEnabled())
        extraFlags |= QStyle::State_Enabled;
    if (hasFocus())
        extraFlags |= QStyle::State_Active;
    const QPoint oldOrigin = painter->brushOrigin();
    // Styles may draw the lines with a dotted brush. Moving its origin with the scroll position
    // keeps the pattern continuous between rows painted at different times.
    if (verticalScrollMode() == ScrollPerPixel)
        painter->setBrushOrigin(QPoint(0, verticalOffset()));
    if (selectionModel() && selectionModel()->isSelected(index))
        extraFlags |= QStyle::State_Selected;

    if (level >= outer) {
        // The item's own mark first, then the lines of the levels above it.
        primitive.moveLeft(reverse ? primitive.left() : primitive.left() - indent);
        opt.rect = primitive;
        const bool children = tree.ItemHasChildren(item);
        const bool open = children && OpensAt(item, level);
        opt.state = QStyle::State_Item | extraFlags |
                    (tree.GetNextSiblingItem(item) != TVI_NONE ? QStyle::State_Sibling
                                                               : QStyle::State_None) |
                    (children ? QStyle::State_Children : QStyle::State_None) |
                    (open ? QStyle::State_Open : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
    }
    HTREEITEM ancestor = tree.GetParentItem(item);
    // An ancestor's cell gets a line through it when that ancestor has a later sibling further
    // down. Level and ancestor have to move up together, or lines would land in the wrong cell;
    // that is why ancestor also advances when a cell is skipped as out of view.
    for (--level; level >= outer && ancestor != TVI_NONE; --level) {
        primitive.moveLeft(reverse ? primitive.left() + indent : primitive.left() - indent);
        // Only what can show: a branch's lines left of the viewport are not drawn.
        if (primitive.right() >= 0 || reverse) {
            opt.rect = primitive;
            opt.state = extraFlags;
            if (tree.GetNextSiblingItem(ancestor) != TVI_NONE)
                opt.state |= QStyle::State_Sibling;
            style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
        }
        ancestor = tree.GetParentItem(ancestor);
    }
    painter->setBrushOrigin(oldOrigin);
}

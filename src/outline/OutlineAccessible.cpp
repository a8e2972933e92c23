/*
 * Presents the outline's view to assistive technology as a tree with one child per shown row, and
 * reports changes to those rows. Qt gets the pane's interface from the factory, and the pane makes
 * a row object when a row is first asked for by number, by point or as the focus. A row object
 * holds an item handle and looks up its index, text and place on every call. The pane keeps row
 * objects in a list with a map into it, and both must change together. Notices name rows by
 * number; a removal or reset comes back through modelChange, which drops the rows of vanished
 * items.
 */
#include "OutlineAccessible.h"

#include "OutlineItemView.h"
#include "OutlineModel.h"

#include <QAccessible>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>

namespace {

// The cap comes before the cast, or a count past INT_MAX could turn negative: 3,000,000,000 gives
// 2,147,483,647.
int ClampRow(std::size_t row) { return int(std::min<std::size_t>(row, INT_MAX)); }

// Null for a null view and for a view whose model is of another class. A non-null result therefore
// proves the view as well, so callers test only the model.
OutlineModel* ModelOf(const COutlineItemView* view) {
    return view ? qobject_cast<OutlineModel*>(view->model()) : nullptr;
}

// One shown row: made on demand, valid while its item is in the outline. It knows its item, not
// its row number, so it stays right while rows come and go above it.
class COutlineRowAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    COutlineRowAccessible(COutlineItemView* view, HTREEITEM item) : view_(view), item_(item) {}

    HTREEITEM Item() const { return item_; }
    const COutlineItemView* View() const { return view_; }

    // Index() goes through the model without a check, so the methods that need an index ask this
    // first. It turns false when the view is destroyed or the item leaves the tree, even while a
    // client still holds the row.
    bool isValid() const override {
        const OutlineModel* model = ModelOf(view_);
        return model && model->Tree().IsValid(item_);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        // The view gives the rectangle relative to its viewport, while accessibility wants screen
        // coordinates. Only the corner moves: a row at (0, 40) in a viewport placed at (300, 200)
        // is reported at (300, 240) with its size unchanged.
        QRect r = view_->visualRect(Index());
        if (r.isNull())
            return {};
        r.moveTopLeft(view_->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const QModelIndex index = Index();
        const QItemSelectionModel* selection = view_->selectionModel();
        st.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
        st.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection ||
                             view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        st.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        st.selected = selection && selection->isSelected(index);
        st.focusable = true;
        // The current row is the focused one, as in the standard item views.
        st.focused = selection && selection->currentIndex() == index;
        const bool children = ModelOf(view_)->Tree().ItemHasChildren(item_);
        // An item without children is neither expanded nor collapsed, so a reader does not
        // announce a leaf as closed.
        st.expandable = children;
        st.expanded = children && view_->isExpanded(index);
        st.collapsed = children && !st.expanded;
        if (!view_->isEnabled() || !(index.flags() & Qt::ItemIsEnabled))
            st.disabled = true;
        const QRect r = rect();
        // In screen coordinates, to match rect(). A row scrolled out of this area is both
        // invisible and offscreen, while a row inside it in a hidden view is only invisible.
        const QRect area(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
        if (r.isNull() || !area.intersects(r) || !view_->isVisible())
            st.invisible = true;
        if (r.isNull() || !area.intersects(r))
            st.offscreen = true;
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result travels as a void pointer, so the cast to the exact base must happen here:
        // each base of this class sits at its own address within the object.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(Index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override {
        if (!isValid())
            return -1;
        // Asked afresh on each call, since rows above may have come or gone. An item inside a
        // closed branch is valid but has no row, which also gives -1.
        const long long row = view_->VisibleRowOf(item_);
        return row < 0 ? -1 : ClampRow(std::size_t(row));
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Focus makes the item current (and selected), as a click on it would.
    QStringList actionNames() const override {
        return isValid() ? QStringList{setFocusAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // The item must have a row as well as exist; for one hidden in a closed branch the action
        // does nothing.
        if (name == setFocusAction() && isValid() && view_->VisibleRowOf(item_) >= 0)
            view_->setCurrentIndex(Index());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Call only after isValid(), since the model pointer is used unchecked.
    QModelIndex Index() const { return ModelOf(view_)->IndexOf(item_); }

    // Becomes null by itself when the widget is destroyed, which isValid() and parent() rely on.
    QPointer<COutlineItemView> view_;
    HTREEITEM item_;
};

// Qt tries the factories with the object's class name and then with those of its base classes.
// Null means "not mine" and lets Qt go on looking. Qt takes over the interface returned and
// deletes it with the object.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("COutlineItemView"))
        return nullptr;
    if (auto* view = qobject_cast<COutlineItemView*>(object))
        return new COutlineAccessible(view);
    return nullptr;
}

void SendModelChange(COutlineItemView* view, QAccessibleTableModelChangeEvent::ModelChangeType type,
                     std::size_t first, std::size_t count) {
    QAccessibleTableModelChangeEvent event(view, type);
    // A reset concerns the whole table, so its row numbers are left unset and the zeros passed for
    // it are not used.
    if (type != QAccessibleTableModelChangeEvent::ModelReset) {
        event.setFirstRow(ClampRow(first));
        // The last row is inclusive: 3 rows from row 5 are rows 5 to 7. A count of 0 would wrap
        // below zero when first is 0, so RowsInserted and RowsRemoved send nothing for it.
        event.setLastRow(ClampRow(first + count - 1));
        event.setFirstColumn(0);
        event.setLastColumn(0);
    }
    // For a table model change Qt also calls modelChange on the pane's table interface, and that
    // is where kept row objects are let go. Items must have left the tree by now for their rows to
    // be recognised as gone.
    QAccessible::updateAccessibility(&event);
}

// The row's number for an event about it, -1 when it does not show.
int ShownRow(COutlineItemView* view, HTREEITEM item) {
    const long long row = item == TVI_NONE ? -1 : view->VisibleRowOf(item);
    // A row past INT_MAX counts as not shown here instead of being capped, because a capped number
    // would name a different row.
    return row < 0 || row > INT_MAX ? -1 : int(row);
}

} // namespace

namespace outline_accessible {

void Install() {
    // The static's initialiser runs on the first call only, so later calls do not add the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void RowsInserted(COutlineItemView* view, std::size_t first, std::size_t count) {
    if (count > 0)
        SendModelChange(view, QAccessibleTableModelChangeEvent::RowsInserted, first, count);
}

void RowsRemoved(COutlineItemView* view, std::size_t first, std::size_t count) {
    if (count > 0)
        SendModelChange(view, QAccessibleTableModelChangeEvent::RowsRemoved, first, count);
}

void RowsReset(COutlineItemView* view) {
    SendModelChange(view, QAccessibleTableModelChangeEvent::ModelReset, 0, 0);
}

void ExpandedChanged(COutlineItemView* view, HTREEITEM item) {
    const int row = ShownRow(view, item);
    // An event whose child is -1 would speak of the pane itself, so an item without a row sends
    // nothing.
    if (row < 0)
        return;
    // These flags say which states changed, not their new values; the listener reads those from
    // the row's state(). Both are set because opening or closing an item flips the two together.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(view, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void CurrentChanged(COutlineItemView* view, HTREEITEM item) {
    // As the standard views: only a view with the keyboard focus moves the reader's focus.
    const int row = ShownRow(view, item);
    if (row < 0 || !view->hasFocus())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void SelectionChanged(COutlineItemView* view, const QItemSelection& selected,
                      const QItemSelection& deselected) {
    const OutlineModel* model = ModelOf(view);
    if (!model)
        return;
    // One item for another (the pane's usual case): one notice of the new selection. A change of
    // many rows is one notice on the pane rather than one per row.
    const QModelIndexList added = selected.indexes();
    const QModelIndexList removed = deselected.indexes();
    constexpr qsizetype kRowNotices = 16;
    // Both lists count: 10 rows added and 7 removed make 17, so one SelectionWithin goes out in
    // place of 17 notices.
    if (added.size() + removed.size() > kRowNotices) {
        QAccessibleEvent event(view, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
        return;
    }
    const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
    for (const QModelIndex& index : removed) {
        // Moving from row 3 to row 5 sends only the Selection notice for row 5. When nothing is
        // added, the loop goes on and the removal is announced.
        if (single && !added.isEmpty())
            break; // the new selection's notice says it
        if (const int row = ShownRow(view, model->ItemOf(index)); row >= 0) {
            QAccessibleEvent event(view, QAccessible::SelectionRemove);
            event.setChild(row);
            QAccessible::updateAccessibility(&event);
        }
    }
    for (const QModelIndex& index : added) {
        if (const int row = ShownRow(view, model->ItemOf(index)); row >= 0) {
            // Selection tells the reader that this row replaces the earlier selection,
            // SelectionAdd that it joins the rows already selected.
            QAccessibleEvent event(view, single ? QAccessible::Selection : QAccessible::SelectionAdd);
            event.setChild(row);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TitleChanged(COutlineItemView* view, HTREEITEM item) {
    const int row = ShownRow(view, item);
    if (row < 0)
        return;
    QAccessibleEvent event(view, QAccessible::NameChanged);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

} // namespace outline_accessible

COutlineAccessible::COutlineAccessible(COutlineItemView* view)
    : QAccessibleWidget(view, QAccessible::Tree) {}

COutlineAccessible::~COutlineAccessible() {
    // Row objects have no QObject whose end would release them, so they are deleted here by their
    // ids.
    for (const auto& [item, id] : kept_)
        QAccessible::deleteAccessibleInterface(id);
}

COutlineItemView* COutlineAccessible::View() const {
    return qobject_cast<COutlineItemView*>(object());
}

bool COutlineAccessible::isValid() const { return QAccessibleWidget::isValid() && View(); }

int COutlineAccessible::childCount() const {
    const COutlineItemView* view = View();
    return view && view->model() ? ClampRow(view->VisibleRowCount()) : 0;
}

// Finds the kept object of an item or makes one. Validity is checked first, so a handle no longer
// in the tree gets null even if its old object is still kept.
QAccessibleInterface* COutlineAccessible::RowInterface(HTREEITEM item) const {
    COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    if (!model || !model->Tree().IsValid(item))
        return nullptr;
    if (const auto found = keptByItem_.find(item); found != keptByItem_.end()) {
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(found->second->second)) {
            // Splicing moves the node to the front without copying it, so the iterator stored in
            // the map stays right.
            kept_.splice(kept_.begin(), kept_, found->second);
            return iface;
        }
        // Let go by someone else (the application's end): made again.
        kept_.erase(found->second);
        keptByItem_.erase(found);
    }
    auto* iface = new COutlineRowAccessible(view, item);
    // Registering hands the object to Qt, which from then on owns it under this id. It must be
    // deleted through the id and not directly.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
    kept_.emplace_front(item, id);
    keptByItem_.emplace(item, kept_.begin());
    // With 1024 rows kept, the next new one makes 1025 and the least recently asked goes. The new
    // row is at the front, so it is not the one dropped. The map entry is erased first, while the
    // list node still holds its key.
    while (kept_.size() > kKeptRows) {
        keptByItem_.erase(kept_.back().first);
        QAccessible::deleteAccessibleInterface(kept_.back().second);
        kept_.pop_back();
    }
    return iface;
}

QAccessibleInterface* COutlineAccessible::child(int index) const {
    const COutlineItemView* view = View();
    // The negative test must come first, since -1 cast to size_t would become a huge number.
    if (!view || index < 0 || std::size_t(index) >= view->VisibleRowCount())
        return nullptr;
    return RowInterface(view->VisibleRowAt(std::size_t(index)));
}

int COutlineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The caller may pass any interface, so the type is tested at run time. A row of another
    // outline view is refused too, as its number would mean nothing here.
    const auto* row = dynamic_cast<const COutlineRowAccessible*>(child);
    if (!row || row->View() != View() || !row->isValid())
        return -1;
    return row->rowIndex();
}

QAccessibleInterface* COutlineAccessible::focusChild() const {
    const COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    if (!model)
        return nullptr;
    const HTREEITEM current = model->ItemOf(view->currentIndex());
    // A current item without a row gives null, so the focus stays with the pane as a whole.
    return current != TVI_NONE && view->VisibleRowOf(current) >= 0 ? RowInterface(current) : nullptr;
}

QAccessibleInterface* COutlineAccessible::childAt(int x, int y) const {
    const COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    if (!model)
        return nullptr;
    const QPoint pos = view->viewport()->mapFromGlobal(QPoint(x, y));
    // The point comes in screen coordinates. One over a scroll bar or the frame lies outside the
    // viewport and hits no row.
    if (!view->viewport()->rect().contains(pos))
        return nullptr;
    const QModelIndex index = view->indexAt(pos);
    return index.isValid() ? RowInterface(model->ItemOf(index)) : nullptr;
}

void* COutlineAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* COutlineAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

// Counts only selected items that have a row, so it agrees with the list from selectedRows().
int COutlineAccessible::selectedCellCount() const { return int(selectedRows().size()); }

QList<QAccessibleInterface*> COutlineAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows())
        if (QAccessibleInterface* cell = child(row))
            cells.append(cell);
    return cells;
}

QList<int> COutlineAccessible::selectedRows() const {
    const COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    QList<int> rows;
    if (!model || !view->selectionModel())
        return rows;
    // Only the selected items that show; the pane selects one item at a time.
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        const long long row = view->VisibleRowOf(model->ItemOf(index));
        if (row >= 0)
            rows.append(ClampRow(std::size_t(row)));
    }
    // The selection model promises no order, while readers expect the rows from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool COutlineAccessible::isRowSelected(int row) const {
    const COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    if (!model || !view->selectionModel() || row < 0 || std::size_t(row) >= view->VisibleRowCount())
        return false;
    // The selection is kept by model index, so the row number goes to its item first and from
    // there to the index.
    return view->selectionModel()->isSelected(model->IndexOf(view->VisibleRowAt(std::size_t(row))));
}

bool COutlineAccessible::selectRow(int row) {
    COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    if (!model || !view->selectionModel() || row < 0 || std::size_t(row) >= view->VisibleRowCount())
        return false;
    const QModelIndex index = model->IndexOf(view->VisibleRowAt(std::size_t(row)));
    switch (view->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        // As a click: the item becomes current and the one selected.
        view->setCurrentIndex(index);
        return true;
    default:
        // In the modes that allow several rows this one is added to the selection, and the current
        // row stays where it is.
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
}

bool COutlineAccessible::unselectRow(int row) {
    COutlineItemView* view = View();
    const OutlineModel* model = ModelOf(view);
    // With one item selected at a time the selection moves rather than goes.
    if (!model || !view->selectionModel() || row < 0 || std::size_t(row) >= view->VisibleRowCount() ||
        view->selectionMode() == QAbstractItemView::SingleSelection ||
        view->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    const QModelIndex index = model->IndexOf(view->VisibleRowAt(std::size_t(row)));
    view->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void COutlineAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // The rows kept know their items, not their numbers: only those of items gone are let go.
    if (kept_.empty())
        return;
    switch (event->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::ModelReset:
    // Insertions need no work here. Items that merely lost their row are still valid in the tree,
    // so their objects survive a removal.
    case QAccessibleTableModelChangeEvent::RowsRemoved:
        ForgetGone();
        break;
    default:
        break;
    }
}

void COutlineAccessible::ForgetGone() {
    const OutlineModel* model = ModelOf(View());
    // Without a model no item can be checked, so every kept row goes. The map entry is erased
    // before the node that holds its key, and the list's erase gives the next position to continue
    // from.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (model && model->Tree().IsValid(it->first)) {
            ++it;
            continue;
        }
        keptByItem_.erase(it->first);
        QAccessible::deleteAccessibleInterface(it->second);
        it = kept_.erase(it);
    }
}

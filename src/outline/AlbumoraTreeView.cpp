#include "AlbumoraTreeView.h"

#include "Ids.h"
#include "OutlineCommands.h"
#include "OutlineDrag.h"
#include "OutlineEdits.h"
#include "PictureFileCommands.h"
#include "ResourceStrings.h"
#include "PictureImport.h"
#include "Shell.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The item and its branch in pre-order with their levels (the item at the given level), without
// recursion over the depth.
template <class F>
void ForEachInBranch(const OutlineTree& tree, HTREEITEM top, int level, F&& visit) {
    int change = 0;
    for (HTREEITEM item = top; item != TVI_NONE; item = tree.GetNextInBranch(item, top, &change)) {
        level += change;
        visit(item, level);
    }
}

// Every item in pre-order with its level (1 for the top level), without recursion over the depth.
template <class F> void ForEachItem(const OutlineTree& tree, F&& visit) {
    for (HTREEITEM top = tree.GetRootItem(); top != TVI_NONE; top = tree.GetNextSiblingItem(top))
        ForEachInBranch(tree, top, 1, visit);
}

// The item's level, counting no further than limit + 1.
int LevelOf(const OutlineTree& tree, HTREEITEM item, int limit) {
    int level = 0;
    for (; item != TVI_NONE && level <= limit; item = tree.GetParentItem(item))
        ++level;
    return level;
}

bool IsInBranch(const OutlineTree& tree, HTREEITEM item, HTREEITEM branch) {
    for (HTREEITEM p = tree.GetParentItem(item); p != TVI_NONE; p = tree.GetParentItem(p))
        if (p == branch)
            return true;
    return false;
}

} // namespace

CAlbumoraTreeView::CAlbumoraTreeView(OutlineTree& tree, QWidget* parent)
    : COutlineItemView(parent), tree_(tree) {
    model_ = std::make_unique<OutlineModel>(tree_);

    // Connected before the view's own handlers, so that the view's moves of the current index
    // while rows go away are known not to be the user's.
    connect(model_.get(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { ++changing_; });
    connect(model_.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++changing_; });
    connect(model_.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++changing_; });

    setModel(model_.get());

    connect(model_.get(), &QAbstractItemModel::rowsInserted, this,
            [this] {
                --changing_;
                FollowTreeSelection();
            });
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, [this] {
        --changing_;
        FollowTreeSelection();
    });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] {
        --changing_;
        FollowTreeSelection();
    });
    connect(model_.get(), &OutlineModel::treeSelectionChanged, this,
            [this](HTREEITEM, HTREEITEM newItem) { OnTreeSelectionChanged(newItem); });
    connect(model_.get(), &OutlineModel::itemExpandedChanged, this,
            &CAlbumoraTreeView::OnTreeExpandedChanged);

    setUniformRowHeights(true);
    // Titles wider than the pane scroll sideways; the column's width is ours to keep.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_.get(), signal, this, [this] { FitColumnLater(); });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { FitColumnLater(); });
    connect(model_.get(), &QAbstractItemModel::dataChanged, this, [this] { FitColumnLater(); });
    connect(this, &COutlineItemView::expanded, this, [this] { FitColumnLater(); });
    connect(this, &COutlineItemView::collapsed, this, [this] { FitColumnLater(); });
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A slow second click on the selected item renames it; F2 belongs to the Edit command.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    // Items are dragged by the pane's own drag, not the item view's.
    setDragEnabled(false);
    drag_ = std::make_unique<COutlineDrag>(*this);
    // Picture files dropped from the file manager.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setIconSize(QSize(18, 18));
}

CAlbumoraTreeView::~CAlbumoraTreeView() {
    // The tree outlives the pane: letting go of the model is not the user's choice of item,
    // and the picture pane may be gone already.
    showPage_ = nullptr;
    applyingSelection_ = true;
    setModel(nullptr);
}

void CAlbumoraTreeView::OnInitialUpdate() { viewport()->update(); }

void CAlbumoraTreeView::ShowSelectedItem() {
    if (!showPage_)
        return;
    const HTREEITEM item = tree_.GetSelectedItem();
    if (item == TVI_NONE) {
        showPage_({}, {}, {});
        return;
    }
    // An item without a record leaves the page as it is.
    if (const CItemData* record = tree_.GetItemData(item))
        showPage_(tree_.GetItemText(item), record->caption, record->location);
}

void CAlbumoraTreeView::SetEdits(OutlineEdits* edits) {
    commands_ = edits ? std::make_unique<COutlineCommands>(*this, *edits) : nullptr;
    import_ = edits ? std::make_unique<CPictureImport>(*this, *edits) : nullptr;
    drag_->SetEdits(edits);
    if (edits)
        model_->SetRenameHandler(
            [edits](HTREEITEM item, std::string label) { edits->Rename(item, std::move(label)); });
    else
        model_->SetRenameHandler({});
}

void CAlbumoraTreeView::SetPictureFileEdits(LocationEdits* edits) {
    pictureFiles_ = edits ? std::make_unique<CPictureFileCommands>(*this, *edits) : nullptr;
}

QLineEdit* CAlbumoraTreeView::LabelEditor() const {
    if (state() != EditingState)
        return nullptr;
    return qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
}

bool CAlbumoraTreeView::OnCmdMsg(int id, CmdUI* ui) {
    // While a label is being typed, Undo and Redo are the typing's own.
    if (id == ids::ID_EDIT_UNDO || id == ids::ID_EDIT_REDO) {
        if (QLineEdit* editor = LabelEditor()) {
            const bool undo = id == ids::ID_EDIT_UNDO;
            if (ui) {
                ui->Enable(undo ? editor->isUndoAvailable() : editor->isRedoAvailable());
                ui->SetText(LoadResString(undo ? ids::IDS_UNDO_MENU : ids::IDS_REDO_MENU));
            } else if (undo) {
                editor->undo();
            } else {
                editor->redo();
            }
            return true;
        }
    }
    if (HandleOwn(id, ui))
        return true;
    if (commands_ && commands_->OnCmdMsg(id, ui))
        return true;
    if (pictureFiles_ && pictureFiles_->OnCmdMsg(id, ui))
        return true;
    if (import_ && import_->OnCmdMsg(id, ui))
        return true;
    for (CommandTarget* feature : features_)
        if (feature->OnCmdMsg(id, ui))
            return true;
    return document_ && document_->OnCmdMsg(id, ui);
}

void CAlbumoraTreeView::ExpandAll() {
    WaitCursor wait;
    // Every flag in the tree first; the model's icons are redrawn with the rows made once
    // afterwards, so the flags change without a signal each.
    {
        OutlineModel::QuietExpansion quiet(*model_);
        ForEachItem(tree_, [this](HTREEITEM item, int) {
            if (tree_.ItemHasChildren(item))
                tree_.Expand(item, true);
        });
    }
    ShowTreeFlags();
    FitColumnLater();
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

void CAlbumoraTreeView::ExpandBranch(HTREEITEM item) {
    if (tree_.IsValid(item))
        ExpandBranches(item, std::numeric_limits<int>::max());
}

void CAlbumoraTreeView::expandRecursively(const QModelIndex& index, int depth) {
    const HTREEITEM item = ItemOf(index);
    if (!tree_.IsValid(item))
        return;
    const int level = LevelOf(tree_, item, std::numeric_limits<int>::max() - 1);
    const int maxLevel = depth < 0 || depth > std::numeric_limits<int>::max() - level
                             ? std::numeric_limits<int>::max()
                             : level + depth;
    ExpandBranches(item, maxLevel);
}

void CAlbumoraTreeView::ExpandBranches(HTREEITEM top, int maxLevel) {
    WaitCursor wait;
    // With a layout pending, each flag is only recorded; the view makes its rows once.
    scheduleDelayedItemsLayout();
    auto open = [this, maxLevel](HTREEITEM item, int level) {
        if (level <= maxLevel && tree_.ItemHasChildren(item))
            tree_.Expand(item, true);
    };
    if (top == TVI_NONE)
        ForEachItem(tree_, open);
    else
        ForEachInBranch(tree_, top, LevelOf(tree_, top, std::numeric_limits<int>::max() - 1), open);
    executeDelayedItemsLayout();
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

void CAlbumoraTreeView::CollapseAll() {
    WaitCursor wait;
    scheduleDelayedItemsLayout();
    ForEachItem(tree_, [this](HTREEITEM item, int) { tree_.Expand(item, false); });
    executeDelayedItemsLayout();
    // A selection inside a closed branch moves up to the branch's top-level item.
    HTREEITEM top = tree_.GetSelectedItem();
    while (top != TVI_NONE && tree_.GetParentItem(top) != TVI_NONE)
        top = tree_.GetParentItem(top);
    if (top != TVI_NONE)
        tree_.SelectItem(top);
}

void CAlbumoraTreeView::FitColumnLater() {
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        FitColumnToRowsOnScreen();
    });
}

void CAlbumoraTreeView::FitColumnToRowsOnScreen() {
    const int paneWidth = viewport()->width();
    int widest = paneWidth;
    const int bottom = viewport()->height();
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
        const QRect row = visualRect(index);
        if (row.top() >= bottom)
            break;
        // Where the row starts (its indentation) plus what its icon and text need.
        const int needed = row.left() + horizontalOffset() + sizeHintForIndex(index).width() + 4;
        widest = std::max(widest, needed);
    }
    if (header()->sectionSize(0) != widest)
        header()->resizeSection(0, widest);
}

void CAlbumoraTreeView::resizeEvent(QResizeEvent* e) {
    COutlineItemView::resizeEvent(e);
    FitColumnLater();
}

void CAlbumoraTreeView::scrollContentsBy(int dx, int dy) {
    COutlineItemView::scrollContentsBy(dx, dy);
    if (dy != 0)
        FitColumnLater();
}

bool CAlbumoraTreeView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        // A title cut off at the pane's edge shows whole in a tooltip.
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QRect row = visualRect(index);
            const int needed = row.left() + sizeHintForIndex(index).width();
            if (needed > viewport()->width() || row.left() < 0) {
                QToolTip::showText(help->globalPos(), model()->data(index).toString(), this,
                                   row);
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return COutlineItemView::viewportEvent(e);
}

bool CAlbumoraTreeView::event(QEvent* e) {
    // F1 here is the outline's help, ahead of any window shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    return COutlineItemView::event(e);
}

namespace {

// Keeps the item view from opening a branch itself while it handles one event.
class NoOpeningBy {
public:
    NoOpeningBy(COutlineItemView& view, bool active)
        : view_(view), restore_(active && view.itemsExpandable()) {
        if (restore_)
            view_.setItemsExpandable(false);
    }
    ~NoOpeningBy() {
        if (restore_)
            view_.setItemsExpandable(true);
    }
    NoOpeningBy(const NoOpeningBy&) = delete;
    NoOpeningBy& operator=(const NoOpeningBy&) = delete;

private:
    COutlineItemView& view_;
    bool restore_;
};

} // namespace

void CAlbumoraTreeView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        OpenHelpTopics();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
        // Delete on the outline deletes the selected item, asking first, as Alt+Delete does.
        // A label being edited has the key itself: this is the tree's key only.
        RunCommand(ids::ID_OUTLINE_DELETE);
        e->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    if (e->key() == Qt::Key_Asterisk && current.isValid() && itemsExpandable()) {
        // The item view would open the whole depth at once; the program's own walk keeps to
        // the deepest level. The key then goes on as typed text, as it would have.
        ExpandBranch(ItemOf(current));
        QAbstractItemView::keyPressEvent(e);
        return;
    }
    // Right and "+" open the item shown for the current one, unless it is at the deepest level.
    NoOpeningBy guard(*this, current.isValid() && !Openable(ShownItem(ItemOf(current))));
    COutlineItemView::keyPressEvent(e);
}

void CAlbumoraTreeView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !drag_->IsDragging()) {
        // A press on an item's row (not on its expander) may begin a drag: like the system's
        // tree, the item is selected at the release, and a drag leaves the selection alone.
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid() && pos.x() >= visualRect(index).left() && state() != EditingState) {
            pendingPress_.reset(e->clone());
            pressItem_ = ItemOf(index);
            e->accept();
            return;
        }
        pendingPress_.reset();
    }
    if (e->button() != Qt::RightButton) {
        // A click on the expander of an item at the deepest level selects it instead.
        NoOpeningBy guard(*this, !Openable(ItemOf(indexAt(e->position().toPoint()))));
        COutlineItemView::mousePressEvent(e);
        return;
    }
    // The right button selects the item under the mouse, as a left click would; on empty
    // space the selection stays. Then the menu opens at the click.
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && index != currentIndex())
        setCurrentIndex(index);
    e->accept();
    ShowContextMenu(pos);
}

void CAlbumoraTreeView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (drag_->IsDragging()) {
        drag_->MouseMove(pos);
        e->accept();
        return;
    }
    if (pendingPress_) {
        if (!(e->buttons() & Qt::LeftButton)) {
            pendingPress_.reset(); // the release went elsewhere
        } else if ((pos - pendingPress_->position().toPoint()).manhattanLength() >=
                   QApplication::startDragDistance()) {
            pendingPress_.reset();
            if (tree_.IsValid(pressItem_)) {
                drag_->Begin(pressItem_);
                drag_->MouseMove(pos);
            }
        }
        e->accept();
        return;
    }
    COutlineItemView::mouseMoveEvent(e);
}

void CAlbumoraTreeView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && drag_->IsDragging()) {
        drag_->ButtonUp(e->position().toPoint());
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && pendingPress_) {
        // No drag began: the press selects now, as a plain click does.
        const std::unique_ptr<QMouseEvent> press = std::move(pendingPress_);
        NoOpeningBy guard(*this, !Openable(ItemOf(indexAt(press->position().toPoint()))));
        COutlineItemView::mousePressEvent(press.get());
    }
    NoOpeningBy guard(*this, !Openable(ItemOf(indexAt(e->position().toPoint()))));
    COutlineItemView::mouseReleaseEvent(e);
}

void CAlbumoraTreeView::keyReleaseEvent(QKeyEvent* e) {
    // Escape ends a drag with a drop on the current target; it does not cancel the move.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat() && drag_->IsDragging())
        drag_->EscapeReleased();
    COutlineItemView::keyReleaseEvent(e);
}

void CAlbumoraTreeView::dragEnterEvent(QDragEnterEvent* e) {
    if (import_ && CPictureImport::HasDroppedFiles(*e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CAlbumoraTreeView::dragMoveEvent(QDragMoveEvent* e) {
    // Where the files are dropped plays no part.
    if (import_ && CPictureImport::HasDroppedFiles(*e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CAlbumoraTreeView::dropEvent(QDropEvent* e) {
    if (!import_ || !CPictureImport::HasDroppedFiles(*e->mimeData())) {
        e->ignore();
        return;
    }
    std::vector<std::string> paths = CPictureImport::DroppedPicturePaths(*e->mimeData());
    e->acceptProposedAction();
    // The file manager is let go first; the question and the new items come after.
    QTimer::singleShot(0, this, [this, paths = std::move(paths)] {
        if (import_)
            import_->DropFiles(paths);
    });
}

void CAlbumoraTreeView::SetDropHighlight(HTREEITEM item) {
    if (dropHighlight_ == item)
        return;
    dropHighlight_ = item;
    viewport()->update();
}

void CAlbumoraTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (dropHighlight_ == TVI_NONE) {
        COutlineItemView::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem row = option;
    if (ItemOf(index) == dropHighlight_) {
        row.state |= QStyle::State_Selected;
    } else {
        // The selection's own highlight gives way to the target's.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            row.palette.setColor(group, QPalette::Highlight,
                                 row.palette.color(group, QPalette::Base));
            row.palette.setColor(group, QPalette::HighlightedText,
                                 row.palette.color(group, QPalette::Text));
        }
    }
    COutlineItemView::drawRow(painter, row, index);
}

void CAlbumoraTreeView::mouseDoubleClickEvent(QMouseEvent* e) {
    NoOpeningBy guard(*this, !Openable(ItemOf(indexAt(e->position().toPoint()))));
    COutlineItemView::mouseDoubleClickEvent(e);
}

void CAlbumoraTreeView::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    if (e->reason() == QContextMenuEvent::Mouse)
        return; // the right button press has shown it already
    const QRect rect = visualRect(currentIndex());
    ShowContextMenu(rect.isValid() ? rect.center() : QPoint(0, 0));
}

void CAlbumoraTreeView::ShowContextMenu(const QPoint& viewportPos) {
    if (contextMenu_)
        contextMenu_->exec(viewport()->mapToGlobal(viewportPos));
}

void CAlbumoraTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    COutlineItemView::currentChanged(current, previous);
    if (changing_ > 0 || applyingSelection_)
        return;
    tree_.SelectItem(ItemOf(current));
}

void CAlbumoraTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
    // Icons follow the expanded flags and the selection; finding the row of an item that
    // may be hidden in a large outline costs more than repainting what shows.
    const bool iconsOnly =
        !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) {
            return role == Qt::DecorationRole || role == OutlineModel::IconIndexRole;
        });
    if (iconsOnly) {
        viewport()->update();
        return;
    }
    COutlineItemView::dataChanged(topLeft, bottomRight, roles);
}

void CAlbumoraTreeView::commitData(QWidget* editor) {
    // Only a label that really changed makes the album modified; with the document's edits
    // the rename marks it itself.
    const HTREEITEM item = ItemOf(currentIndex());
    const std::string before = tree_.GetItemText(item);
    COutlineItemView::commitData(editor);
    if (modified_ && !commands_ && tree_.GetItemText(item) != before)
        modified_();
}

void CAlbumoraTreeView::OnTreeSelectionChanged(HTREEITEM) {
    if (changing_ > 0)
        return; // followed once the change is complete
    FollowTreeSelection();
    ShowSelectedItem();
}

void CAlbumoraTreeView::OnTreeExpandedChanged(const QModelIndex& index, bool expanded) {
    // The rows have followed the flag already (the item view hears of it first). Closing a
    // branch that holds the selection selects the branch.
    const HTREEITEM item = ItemOf(index);
    if (!expanded && IsInBranch(tree_, tree_.GetSelectedItem(), item))
        tree_.SelectItem(item);
}

void CAlbumoraTreeView::FollowTreeSelection() {
    const QModelIndex index = IndexOf(tree_.GetSelectedItem());
    // Scrolling to the item may open the branches above it; the tree hears of those.
    applyingSelection_ = true;
    if (!index.isValid()) {
        if (currentIndex().isValid() || selectionModel()->hasSelection())
            selectionModel()->clear();
    } else if (currentIndex() != index || !selectionModel()->isSelected(index)) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    }
    applyingSelection_ = false;
    if (index.isValid())
        scrollTo(index);
}

bool CAlbumoraTreeView::Openable(HTREEITEM item) const {
    return LevelOf(tree_, item, kMaxOpenLevel) < kMaxOpenLevel;
}

HTREEITEM CAlbumoraTreeView::ShownItem(HTREEITEM item) const {
    // The topmost ancestor that is closed, or too deep to open, shows in its place. One walk
    // up: asking the view whether each ancestor is open would count each one's depth again.
    std::vector<HTREEITEM> above;
    for (HTREEITEM p = tree_.GetParentItem(item); p != TVI_NONE; p = tree_.GetParentItem(p))
        above.push_back(p);
    HTREEITEM shown = item;
    for (std::size_t i = 0; i < above.size(); ++i) {
        const std::size_t level = above.size() - 1 - i;
        if (!tree_.GetExpandedFlag(above[i]) || level + 1 >= std::size_t(kMaxOpenLevel))
            shown = above[i];
    }
    return shown;
}

void CAlbumoraTreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // An item below the deepest level the view opens is shown by its ancestor at that level.
    HTREEITEM item = ItemOf(index);
    int level = LevelOf(tree_, item, std::numeric_limits<int>::max() - 1);
    if (level <= kMaxOpenLevel) {
        COutlineItemView::scrollTo(index, hint);
        return;
    }
    for (; level > kMaxOpenLevel; --level)
        item = tree_.GetParentItem(item);
    COutlineItemView::scrollTo(IndexOf(item), hint);
}

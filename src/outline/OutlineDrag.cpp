/*
 * Runs the drag of an outline item up to its drop. Begin grabs the mouse, sets the drag cursor and
 * starts two timers. Mouse moves choose the target, while one timer opens a closed branch under a
 * resting pointer and the other scrolls when the pointer is above or below the pane. ButtonUp
 * passes an allowed move to the document's edits and finishes through End, which gives back the
 * mouse and the cursor.
 */
#include "OutlineDrag.h"

#include "AlbumoraTreeView.h"
#include "DropDialog.h"
#include "Ids.h"
#include "OutlineEdits.h"
#include "PictureItems.h"
#include "Resources.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScrollBar>

COutlineDrag::COutlineDrag(CAlbumoraTreeView& pane) : pane_(pane) {
    expandTimer_.setInterval(kExpandInterval);
    scrollTimer_.setInterval(kScrollInterval);
    connect(&expandTimer_, &QTimer::timeout, this, &COutlineDrag::OnExpandTick);
    connect(&scrollTimer_, &QTimer::timeout, this, &COutlineDrag::OnScrollTick);
}

// The override cursor belongs to the application, so one left from an unfinished drag would
// outlive this object.
COutlineDrag::~COutlineDrag() {
    if (cursorSet_)
        QGuiApplication::restoreOverrideCursor();
}

QCursor COutlineDrag::DragCursor() {
    res::InitResources();
    return QCursor(QPixmap(QStringLiteral(":/cursors/163.png")), 1, 1);
}

bool COutlineDrag::InClientArea(const QPoint& pos) const {
    return pane_.viewport()->rect().contains(pos);
}

HTREEITEM COutlineDrag::ItemAt(const QPoint& pos) const {
    // Outside the client area the view would name rows scrolled out of sight.
    if (!InClientArea(pos))
        return TVI_NONE;
    return pane_.ItemOf(pane_.indexAt(pos));
}

void COutlineDrag::Capture() {
    pane_.viewport()->grabMouse();
}

void COutlineDrag::ReleaseCapture() {
    // Another widget may hold the mouse by now, and its grab must stay.
    if (QWidget::mouseGrabber() == pane_.viewport())
        pane_.viewport()->releaseMouse();
}

void COutlineDrag::Begin(HTREEITEM item) {
    // A second Begin during a drag would push another override cursor, while End pops only one.
    if (dragging_ || !pane_.Tree().IsValid(item))
        return;
    expandTimer_.start();
    scrollTimer_.start();
    dragging_ = true;
    dragged_ = item;
    target_ = TVI_NONE;
    lastHovered_ = TVI_NONE;
    scrollArmed_ = false;
    QGuiApplication::setOverrideCursor(DragCursor());
    cursorSet_ = true;
    Capture();
}

void COutlineDrag::MouseMove(const QPoint& pos) {
    if (!dragging_ || dropping_)
        return;
    // Replaces the top override cursor instead of pushing a new one, so the single restore in End
    // is enough.
    if (cursorSet_)
        QGuiApplication::changeOverrideCursor(InClientArea(pos) ? DragCursor()
                                                                : QCursor(Qt::ForbiddenCursor));
    // Over empty space or outside, the last target stays.
    if (const HTREEITEM item = ItemAt(pos); item != TVI_NONE && item != target_) {
        target_ = item;
        pane_.SetDropHighlight(item);
    }
}

void COutlineDrag::OnExpandTick() {
    if (!dragging_ || dropping_)
        return;
    OutlineTree& tree = pane_.Tree();
    const HTREEITEM item = ItemAt(pane_.viewport()->mapFromGlobal(QCursor::pos()));
    // A branch opens only when two ticks in a row find the pointer on the same item, so sweeping
    // across the tree leaves branches closed.
    if (item != TVI_NONE && item == lastHovered_ && tree.ItemHasChildren(item) &&
        !tree.IsItemExpanded(item))
        tree.Expand(item, true);
    lastHovered_ = item;
}

void COutlineDrag::OnScrollTick() {
    if (!dragging_ || dropping_)
        return;
    // The pane's whole window, frame and scroll bars included, on the screen.
    const QRect window(pane_.mapToGlobal(QPoint(0, 0)), pane_.size());
    const QPoint at = QCursor::pos();
    if (window.contains(at)) {
        scrollArmed_ = false;
        return;
    }
    if (at.x() < window.left() || at.x() > window.right())
        return; // beside the zones: neither scrolls nor disarms
    // The first tick above or below the pane only arms, and later ones scroll a single step each:
    // three ticks outside move the pane two steps. Coming back inside disarms.
    if (scrollArmed_)
        pane_.verticalScrollBar()->triggerAction(at.y() < window.top()
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
    scrollArmed_ = true;
}

void COutlineDrag::ButtonUp(const QPoint& pos) {
    if (!dragging_ || dropping_)
        return;
    expandTimer_.stop();
    scrollTimer_.stop();
    OutlineTree& tree = pane_.Tree();
    // Local copies, because End clears the members and other events can run while the question is
    // open.
    const HTREEITEM dragged = dragged_;
    const HTREEITEM target = target_;
    // A release outside the client area changes nothing. Over empty space inside it, the last item
    // passed is still the target.
    if (InClientArea(pos) && CanDropOn(tree, dragged, target)) {
        // Holds off moves, timer ticks and a second release while the question's event loop runs.
        dropping_ = true;
        bool go = true;
        bool above = false;
        if (DropAsksAboveOrBelow(tree, target)) {
            // The question gets the mouse and the normal pointer while it is open.
            ReleaseCapture();
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            CDropDialog dialog;
            go = dialog.DoModal() == ids::IDOK;
            above = !dialog.below;
            QGuiApplication::restoreOverrideCursor();
            Capture();
            // The tree may have changed while the question was open, so the drop is tested again.
            go = go && CanDropOn(tree, dragged, target);
        }
        if (go && edits_)
            edits_->Drag(dragged, DropPlace(tree, dragged, target, above));
        dropping_ = false;
    }
    End();
}

void COutlineDrag::End() {
    if (cursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    ReleaseCapture();
    dragging_ = false;
    dragged_ = TVI_NONE;
    target_ = TVI_NONE;
    lastHovered_ = TVI_NONE;
    scrollArmed_ = false;
    pane_.SetDropHighlight(TVI_NONE);
}

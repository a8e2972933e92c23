#pragma once
// Dragging an item inside the outline pane with the left button: the item and its branch move
// to where it is dropped. While dragging, the row under the pointer shows the drop highlight,
// a collapsed item opens when the pointer rests on it for two ticks of the expand timer, and
// the outline scrolls while the pointer is held above or below the pane. The pane holds the
// mouse until the drag ends; Escape ends it with a drop on the current target.

#include "OutlineTree.h"

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QTimer>

class CAlbumoraTreeView;
class OutlineEdits;

class COutlineDrag : public QObject {
    Q_OBJECT
public:
    static constexpr int kExpandInterval = 500; // ms
    static constexpr int kScrollInterval = 100; // ms

    explicit COutlineDrag(CAlbumoraTreeView& pane);
    ~COutlineDrag() override;

    // The move goes through the document's edits; without them a drop moves nothing.
    void SetEdits(OutlineEdits* edits) { edits_ = edits; }

    bool IsDragging() const { return dragging_; }
    HTREEITEM DraggedItem() const { return dragged_; }
    HTREEITEM DropTarget() const { return target_; }
    const QTimer& ExpandTimer() const { return expandTimer_; }
    const QTimer& ScrollTimer() const { return scrollTimer_; }

    // The pointer while an item is dragged over the pane (cursor resource 163, hot spot 1,1).
    static QCursor DragCursor();

    // The user started dragging item with the left button. The selection stays as it is.
    void Begin(HTREEITEM item);
    // Points are in the coordinates of the pane's client area (its viewport).
    void MouseMove(const QPoint& pos);
    // Ends the drag: a drop on the target when the point is inside the client area.
    void ButtonUp(const QPoint& pos);
    // Escape released while dragging: a button release at the client area's origin, so the
    // drop goes to the current target.
    void EscapeReleased() { ButtonUp(QPoint(0, 0)); }

    // One tick of each timer; the timers call them, tests may too.
    void OnExpandTick();
    void OnScrollTick();

private:
    bool InClientArea(const QPoint& pos) const;
    HTREEITEM ItemAt(const QPoint& pos) const; // the item whose row lies under a client point
    void Capture();
    void ReleaseCapture();
    void End();

    CAlbumoraTreeView& pane_;
    OutlineEdits* edits_ = nullptr;
    bool dragging_ = false;
    bool dropping_ = false; // the drop is running (its question may be open)
    HTREEITEM dragged_ = TVI_NONE;
    HTREEITEM target_ = TVI_NONE;
    HTREEITEM lastHovered_ = TVI_NONE; // under the pointer at the previous expand tick
    bool scrollArmed_ = false;         // in a scroll zone at the previous scroll tick
    bool cursorSet_ = false;
    QTimer expandTimer_;
    QTimer scrollTimer_;
};

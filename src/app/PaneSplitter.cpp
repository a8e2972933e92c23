/*
 * Lays the panes side by side, offers commands to them in column order and lets the divider be
 * moved by keyboard or pointer. AddPane fills two parallel lists, and active_ remembers the pane
 * that last had the focus. StartTracking filters the whole application's events and grabs the
 * mouse; eventFilter then steers the divider until StopTracking undoes both. The same filter on
 * the first pane records its last width with both panes showing.
 */
#include "PaneSplitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitterHandle>

CPaneSplitter::CPaneSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("splitter"));
    setChildrenCollapsible(true);
    setOpaqueResize(true);
    connect(qApp, &QApplication::focusChanged, this, &CPaneSplitter::FocusChanged);
}

CPaneSplitter::~CPaneSplitter() {
    if (tracking_)
        qApp->removeEventFilter(this);
}

void CPaneSplitter::AddPane(QWidget* pane, CommandTarget* target) {
    addWidget(pane);
    if (panes_.isEmpty())
        pane->installEventFilter(this);
    panes_.append(pane);
    targets_.append(target);
    if (active_ < 0)
        active_ = 0;
}

QWidget* CPaneSplitter::Pane(int column) const {
    return column >= 0 && column < panes_.size() ? panes_[column] : nullptr;
}

// A null target is skipped, so a pane can be added without one. The splitter's own handlers come
// last.
bool CPaneSplitter::OnCmdMsg(int id, CmdUI* ui) {
    for (CommandTarget* t : targets_)
        if (t && t->OnCmdMsg(id, ui))
            return true;
    return HandleOwn(id, ui);
}

int CPaneSplitter::PaneClientWidth(int column) const {
    QWidget* p = Pane(column);
    return p ? p->width() : -1;
}

void CPaneSplitter::SetColumnWidths(int outline, int picture) {
    // A negative width counts as 0. QSplitter keeps its total width and shares out any surplus or
    // shortage in proportion.
    setSizes({qMax(0, outline), qMax(0, picture)});
}

// Climbs the parent chain, because the focus is often in a child of the pane. A null widget, or
// one outside the panes, gives -1.
int CPaneSplitter::ColumnOf(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        for (int i = 0; i < panes_.size(); ++i)
            if (panes_[i] == w)
                return i;
    return -1;
}

bool CPaneSplitter::FocusInPane(int column) const {
    // The check on column matters: ColumnOf gives -1 for a focus outside the panes, which would
    // otherwise match a column of -1.
    return ColumnOf(QApplication::focusWidget()) == column && column >= 0;
}

void CPaneSplitter::FocusChanged(QWidget*, QWidget* now) {
    // The signal covers the whole application. Focus moving to a toolbar or dialog gives -1 and
    // leaves active_ alone, so the next pane is still counted from the one last used.
    int c = ColumnOf(now);
    if (c >= 0)
        active_ = c;
}

void CPaneSplitter::ActivateNextPane(bool previous) {
    if (active_ < 0 || panes_.isEmpty())
        return;
    int n = int(panes_.size());
    // Stepping back adds n - 1 so the sum never goes negative: with two panes and active_ 0, (0 +
    // 1) % 2 gives 1.
    int next = (active_ + (previous ? n - 1 : 1)) % n;
    active_ = next;
    panes_[next]->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void CPaneSplitter::StartTracking() {
    if (tracking_ || count() < 2)
        return;
    tracking_ = true;
    savedSizes_ = sizes();
    if (QSplitterHandle* h = handle(1)) {
        h->setAutoFillBackground(true);
        h->setBackgroundRole(QPalette::Highlight);
        // The divider follows the pointer, so the pointer starts on it; otherwise the first small
        // movement would make the divider jump.
        QCursor::setPos(h->mapToGlobal(h->rect().center()));
    }
    setMouseTracking(true);
    grabMouse(Qt::SplitHCursor);
    // Filtering the application catches keys that would go to whichever widget has the focus.
    qApp->installEventFilter(this);
}

void CPaneSplitter::StopTracking(bool keep) {
    if (!tracking_)
        return;
    tracking_ = false;
    qApp->removeEventFilter(this);
    releaseMouse();
    setMouseTracking(false);
    if (QSplitterHandle* h = handle(1))
        h->setBackgroundRole(QPalette::Window);
    if (!keep)
        setSizes(savedSizes_);
}

void CPaneSplitter::MoveDividerTo(int left) {
    QList<int> s = sizes();
    const int total = s.value(0) + s.value(1);
    // With a total of 1000, a step of 8 left from 4 asks for -4 and gives 0 and 1000.
    left = qBound(0, left, total);
    setSizes({left, total - left});
    if (QSplitterHandle* h = handle(1))
        QCursor::setPos(h->mapToGlobal(h->rect().center()));
}

bool CPaneSplitter::eventFilter(QObject* watched, QEvent* event) {
    // Every change of the split (the divider, the layout commands, the window's size) resizes
    // the outline pane; a pane shrunk to nothing leaves the last split with both showing.
    if (event->type() == QEvent::Resize && !panes_.isEmpty() && watched == panes_.first()) {
        const QList<int> s = sizes();
        // Sizes count only while the splitter is visible, since earlier ones do not come from a
        // real layout.
        if (s.size() == 2 && s[0] > 0 && s[1] > 0 && isVisible())
            keptOutlineWidth_ = s[0];
    }
    if (!tracking_)
        return QSplitter::eventFilter(watched, event);
    // Another window coming forward (a dialog, another program) ends the move, as Escape would.
    if (event->type() == QEvent::WindowDeactivate && watched == window()) {
        StopTracking(false);
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // Events for other windows, and for objects that are not widgets, pass through untouched.
    if (!w || w->window() != window())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const int step = (k->modifiers() & Qt::ControlModifier) ? 1 : 8;
        switch (k->key()) {
        case Qt::Key_Left:
            MoveDividerTo(sizes().value(0) - step);
            return true;
        case Qt::Key_Right:
            MoveDividerTo(sizes().value(0) + step);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            StopTracking(true);
            return true;
        case Qt::Key_Escape:
            StopTracking(false);
            return true;
        default:
            return true;  // other keys are swallowed while the divider moves
        }
    }
    case QEvent::ShortcutOverride:
        event->accept();  // the keys go to the divider, not to the accelerators
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseMove: {
        // The divider follows the pointer.
        const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        QList<int> s = sizes();
        const int total = s.value(0) + s.value(1);
        // Half the handle is taken off to get its left edge: with a handle 5 wide, a pointer at
        // 302 gives 300.
        const int left = qBound(0, at.x() - handleWidth() / 2, total);
        setSizes({left, total - left});
        return true;
    }
    case QEvent::MouseButtonPress:
        StopTracking(true);
        return true;
    // Painting, timers and the like must go through, or the window would stop updating during the
    // move.
    default:
        return false;
    }
}

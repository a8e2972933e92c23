/*
 * Stands in for the picture pane until there is one: the document, the first update and the page
 * asked for are kept in members, and Pane() hands them to the new pane in that order; later calls
 * go straight through. StartOnceDrawn() leads to Pane() by way of an event filter on the top-level
 * window, then on its native handle, and a zero timer. A command or a caller may reach Pane()
 * earlier, so each step on the way checks for, or tolerates, a pane already made.
 */
#include "PicturePaneHost.h"

#include "AlbumoraHtmlView.h"
#include "EngineSurface.h"
#include "Ids.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// What the empty page shows: the browser's own page colour.
const QColor kEmptyPageColour(Qt::white);
} // namespace

CPicturePaneHost::CPicturePaneHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picturePaneHost"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is made ready for the engine's drawing, so that the engine's coming in later
    // does not make it anew.
    PrepareEngineSurface(this);

    // These two handlers serve only while there is no pane: OnCmdMsg() sends everything to the
    // pane once it exists. Calling Pane() here makes it, and the command is then passed on to it.
    OnCommand(ids::ID_FILE_PAGESETUP,
              [this] { Pane()->OnCmdMsg(ids::ID_FILE_PAGESETUP, nullptr); });
    OnCommand(ids::ID_FILE_PRINT, [this] { Pane()->OnCmdMsg(ids::ID_FILE_PRINT, nullptr); });
}

CPicturePaneHost::~CPicturePaneHost() {
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

CAlbumoraHtmlView* CPicturePaneHost::Pane() {
    // While the pane is being made, a nested call must not make a second one. It gets pane_ as it
    // stands: null until the constructor has returned, then the pane still being set up.
    if (pane_ || starting_)
        return pane_;
    starting_ = true;
    pane_ = new CAlbumoraHtmlView(this);
    // The document comes before the first update and the page, so the pane has it when those run.
    pane_->SetDocument(document_);
    layout()->addWidget(pane_);
    // Read before the proxy is set, since hasFocus() follows the proxy and would then answer for
    // the pane.
    const bool hadFocus = hasFocus();
    setFocusProxy(pane_);
    if (hadFocus)
        pane_->setFocus(Qt::OtherFocusReason);
    if (initialUpdate_)
        pane_->OnInitialUpdate();
    if (pending_) {
        // Moved out and cleared before the call, so the kept page is handed over once and no copy
        // stays behind.
        const Page page = std::move(*pending_);
        pending_.reset();
        pane_->ShowItemPage(page.title, page.caption, page.location);
    }
    starting_ = false;
    emit paneMade(pane_);
    return pane_;
}

void CPicturePaneHost::StartOnceDrawn() {
    if (pane_)
        return;
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    if (handle && handle->isExposed()) {
        // The timer is bound to this widget, so it lapses if the widget is destroyed first.
        // Several may be posted: Pane() returns the existing pane to the later ones.
        QTimer::singleShot(0, this, [this] { Pane(); });
        return;
    }
    // The window's handle exists once it shows; its exposure is watched from then on.
    QObject* watched = handle ? static_cast<QObject*>(handle) : top;
    // One object is watched at a time. Without a handle it is the top-level widget; the call
    // posted by its Show event then moves the filter to the handle.
    if (watchedWindow_ == watched)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = watched;
    watched->installEventFilter(this);
}

bool CPicturePaneHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && !pane_) {
        // A QWindow gets Show events too; comparing with window() lets only the top-level widget's
        // count here.
        if (event->type() == QEvent::Show && watched == window()) {
            // The handle is there now: its exposure tells when the window is drawn.
            QTimer::singleShot(0, this, [this] { StartOnceDrawn(); });
        } else if (event->type() == QEvent::Expose) {
            auto* handle = qobject_cast<QWindow*>(watched);
            // An Expose event also comes when a window stops being exposed, so the state is asked
            // for. The filter is then dropped, and later exposures post nothing more.
            if (handle && handle->isExposed()) {
                watchedWindow_->removeEventFilter(this);
                watchedWindow_ = nullptr;
                // The exposure is drawn before the next turn of the loop.
                QTimer::singleShot(0, this, [this] { Pane(); });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPicturePaneHost::paintEvent(QPaintEvent*) {
    if (pane_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), kEmptyPageColour);
}

// The flag outlasts the call, so an update asked for before the pane exists is run by Pane(); two
// early calls still give one update.
void CPicturePaneHost::OnInitialUpdate() {
    initialUpdate_ = true;
    if (pane_)
        pane_->OnInitialUpdate();
}

void CPicturePaneHost::ShowItemPage(const std::string& title, const std::string& caption,
                                    const std::string& location) {
    if (pane_) {
        pane_->ShowItemPage(title, caption, location);
        return;
    }
    pending_ = Page{title, caption, location};
}

void CPicturePaneHost::SetDocument(CommandTarget* document) {
    // Kept even when the pane has it too: Pane() needs it for a pane made later, and OnCmdMsg()
    // until then. Null is allowed, and commands without a handler here then go unhandled.
    document_ = document;
    if (pane_)
        pane_->SetDocument(document);
}

bool CPicturePaneHost::OnCmdMsg(int id, CmdUI* ui) {
    if (pane_)
        return pane_->OnCmdMsg(id, ui);
    // The widget's own handlers come first, so that Page Setup and Print reach the pane they make
    // and not the document.
    if (HandleOwn(id, ui))
        return true;
    return document_ && document_->OnCmdMsg(id, ui);
}

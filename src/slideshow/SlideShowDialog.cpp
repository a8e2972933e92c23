#include "SlideShowDialog.h"

#include "Ids.h"
#include "MainWindow.h"
#include "ResourceStrings.h"
#include "Settings.h"
#include "SlidePictureArea.h"
#include "Text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// The frame's width on each side of a shown window; nothing while the window manager has not
// told it yet.
QMargins FrameMargins(const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

} // namespace

// Sees every key of the program before it is delivered, and passes it on untouched: F2 to F7
// reaching the dialog run their operation, and F3 anywhere is remembered for the next tick.
class CSlideShowDialog::KeyWatcher : public QObject {
public:
    explicit KeyWatcher(CSlideShowDialog* dialog) : dialog_(dialog) {
        qApp->installEventFilter(this);
    }
    ~KeyWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3)
            dialog_->stopKeyPressed_ = true;
        if (type == QEvent::KeyPress && !(key->modifiers() & Qt::AltModifier)) {
            auto* receiver = qobject_cast<QWidget*>(watched);
            if (receiver && dialog_->IsFirstReceiver(receiver)) {
                // The picture viewer's keys are the show's alone: they neither scroll the
                // picture nor press the button that has the focus.
                const Qt::KeyboardModifiers others =
                    key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
                if (!others && dialog_->ViewerKey(key->key()))
                    return true;
                dialog_->FunctionKey(key->key());
            }
        }
        return false;
    }

private:
    CSlideShowDialog* dialog_;
};

CSlideShowDialog::CSlideShowDialog(const OutlineTree& tree, const ItemList& items, HTREEITEM start,
                                   QWidget* parent)
    : Dialog(ids::IDD_SLIDE_SHOW, parent), tree_(tree), state_(items, start) {
    state_.SetHost(this);

    // A sizing frame and a maximise box; never smaller than the template.
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(false);

    // The hidden button holds the keyboard focus, so that neither the picture nor a visible
    // button keeps it: it is there, without size, behind the picture.
    if (QWidget* sink = Control(ids::IDC_FOCUS_SINK)) {
        sink->setFocusPolicy(Qt::NoFocus);
        sink->setGeometry(0, 0, 0, 0);
        sink->show();
        sink->lower();
    }

    OnCommand(ids::IDC_SHOW_PLAY, [this] { state_.Play(); });
    OnCommand(ids::IDC_SHOW_STOP, [this] { state_.Stop(); });
    OnCommand(ids::IDC_SHOW_FIRST, [this] { state_.First(); });
    OnCommand(ids::IDC_SHOW_PREVIOUS, [this] { state_.Previous(); });
    OnCommand(ids::IDC_SHOW_NEXT, [this] { state_.Next(); });
    OnCommand(ids::IDC_SHOW_LAST, [this] { state_.Last(); });

    area_ = new CSlidePictureArea(this);
    area_->setObjectName(QStringLiteral("ctl0"));
    connect(area_, &CSlidePictureArea::pageShown, this, &CSlideShowDialog::OnSlideShown);
    preload_.setSingleShot(true);
    preload_.setInterval(0);
    connect(&preload_, &QTimer::timeout, this, &CSlideShowDialog::PreloadNext);

    timer_.setObjectName(QStringLiteral("slideShowTimer"));
    connect(&timer_, &QTimer::timeout, this, &CSlideShowDialog::OnTimer);
    keys_ = std::make_unique<KeyWatcher>(this);
}

CSlideShowDialog::~CSlideShowDialog() {
    preload_.stop();
    keys_.reset();
    StopTimer();
    state_.SetHost(nullptr);
    // The picture goes while the dialog is whole: a pane closed before the browser engine
    // has set it up finishes setting up as it goes, and needs its window intact for that.
    // The keyboard leaves it first, so that no button takes it from a pane half gone.
    if (area_ && area_->isAncestorOf(QApplication::focusWidget())) {
        if (QWidget* sink = Control(ids::IDC_FOCUS_SINK))
            sink->setFocus(Qt::OtherFocusReason);
        if (area_->isAncestorOf(QApplication::focusWidget()))
            QApplication::focusWidget()->clearFocus();
    }
    delete area_;
    area_ = nullptr;
}

bool CSlideShowDialog::OnInitDialog() {
    Dialog::OnInitDialog();

    area_->show();
    // The buttons stay above the picture; the hidden button stays behind it.
    if (QWidget* sink = Control(ids::IDC_FOCUS_SINK))
        sink->lower();

    QWidget* owner = parentWidget() ? parentWidget()->window() : AfxGetMainWnd();
    if (settings::GetSlideShowFullScreen() != 0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            FitFrameTo(screen->geometry());
    } else if (owner && owner != this && owner->isVisible() && !owner->isMinimized()) {
        FitFrameTo(owner->frameGeometry());
    }

    LayOutPictureArea();
    state_.ShowCurrent();
    return true; // the first button that takes the focus gets it: Play
}

void CSlideShowDialog::OnTimer() {
    // A slide still on its way is not skipped: the tick waits for it, and the show's rhythm
    // starts again once it is on screen. A stop key pressed meanwhile still stops the show.
    if (state_.IsPlaying() && area_ && area_->IsLoading()) {
        if (TakeStopKeyPress()) {
            state_.Stop();
            return;
        }
        tickHeld_ = true;
        timer_.stop();
        return;
    }
    state_.Tick();
}

void CSlideShowDialog::OnSlideShown() {
    // Once the slide is on screen, the next one is readied behind it.
    preload_.start();
    if (!tickHeld_)
        return;
    tickHeld_ = false;
    if (state_.IsPlaying() && timerRunning_ && !timerByCaller_)
        timer_.start(timerInterval_);
}

void CSlideShowDialog::PreloadNext() {
    if (!area_ || area_->IsLoading() || state_.Count() < 2)
        return;
    int next = state_.CurrentIndex() + 1;
    if (next >= state_.Count()) {
        if (settings::GetSlideShowContinuousLoop() == 0)
            return;
        next = 0;
    }
    const HTREEITEM item = state_.Items()[static_cast<std::size_t>(next)];
    const CItemData* record = tree_.GetItemData(item);
    if (record)
        area_->Preload(tree_.GetItemText(item), record->caption, record->location);
}

void CSlideShowDialog::RefreshButtons() {
    if (QWidget* sink = Control(ids::IDC_FOCUS_SINK))
        sink->setFocus(Qt::OtherFocusReason);
    EnableControl(ids::IDC_SHOW_FIRST, state_.CanGoBack());
    EnableControl(ids::IDC_SHOW_PREVIOUS, state_.CanGoBack());
    EnableControl(ids::IDC_SHOW_NEXT, state_.CanGoForward());
    EnableControl(ids::IDC_SHOW_LAST, state_.CanGoForward());
    EnableControl(ids::IDC_SHOW_PLAY, !state_.IsPlaying());
    EnableControl(ids::IDC_SHOW_STOP, state_.IsPlaying());
}

void CSlideShowDialog::ShowPicture(HTREEITEM item, int index, int count) {
    // An item without a record (or gone) leaves the caption and the picture as they were.
    const CItemData* record = tree_.GetItemData(item);
    if (!record || !area_)
        return;
    const std::string& title = tree_.GetItemText(item);
    setWindowTitle(
        FormatResString(ids::IDS_SLIDE_SHOW_CAPTION,
                        {DecodeText(title), QString::number(index + 1), QString::number(count)}));
    area_->ShowItemPage(title, record->caption, record->location);
}

void CSlideShowDialog::StartTimer(int milliseconds) {
    timerInterval_ = milliseconds;
    timerRunning_ = true;
    if (!timerByCaller_)
        timer_.start(milliseconds);
}

void CSlideShowDialog::StopTimer() {
    timer_.stop();
    timerRunning_ = false;
    tickHeld_ = false;
}

bool CSlideShowDialog::TakeStopKeyPress() {
    const bool pressed = stopKeyPressed_;
    stopKeyPressed_ = false;
    return pressed;
}

void CSlideShowDialog::FunctionKey(int key) {
    switch (key) {
    case Qt::Key_F2:
        state_.Play();
        break;
    case Qt::Key_F3:
        state_.Stop();
        break;
    case Qt::Key_F4:
        state_.First();
        break;
    case Qt::Key_F5:
        state_.Previous();
        break;
    case Qt::Key_F6:
        state_.Next();
        break;
    case Qt::Key_F7:
        state_.Last();
        break;
    default:
        break;
    }
}

bool CSlideShowDialog::ViewerKey(int key) {
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        state_.Next();
        return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        state_.Previous();
        return true;
    case Qt::Key_Space:
        if (state_.IsPlaying())
            state_.Stop();
        else
            state_.Play();
        return true;
    case Qt::Key_Home:
        state_.First();
        return true;
    case Qt::Key_End:
        state_.Last();
        return true;
    default:
        return false;
    }
}

bool CSlideShowDialog::IsFirstReceiver(const QWidget* receiver) const {
    if (!isVisible() || receiver->window() != this)
        return false;
    // Keys go first to the widget with the focus, or to the window when none of its widgets
    // has it; what comes after is the same key on its way on.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this)
        return receiver == focus;
    return receiver == this;
}

void CSlideShowDialog::LayOutPictureArea() {
    if (!area_)
        return;
    const QWidget* next = Control(ids::IDC_SHOW_NEXT);
    const int top = next ? next->geometry().bottom() + 1 : 0;
    area_->setGeometry(0, top, width(), std::max(0, height() - top));
    area_->update();
}

void CSlideShowDialog::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    LayOutPictureArea();
    FollowFit();
}

void CSlideShowDialog::moveEvent(QMoveEvent* event) {
    Dialog::moveEvent(event);
    FollowFit();
}

void CSlideShowDialog::hideEvent(QHideEvent* event) {
    // The show ends with its window.
    StopTimer();
    Dialog::hideEvent(event);
}

void CSlideShowDialog::FitFrameTo(const QRect& frame) {
    fitTarget_ = frame;
    fitTries_ = 0;
    ApplyFit();
}

void CSlideShowDialog::ApplyFit() {
    if (!fitTarget_.isValid())
        return;
    // Until the window manager has framed the dialog, its owner's frame is the best guess.
    QMargins margins = FrameMargins(this);
    if (margins.isNull()) {
        if (const QWidget* owner = AfxGetMainWnd(); owner && owner != this && owner->isVisible())
            margins = FrameMargins(owner);
    }
    const QRect client = fitTarget_.marginsRemoved(margins);
    setGeometry(QRect(client.topLeft(), client.size().expandedTo(minimumSize())));
}

void CSlideShowDialog::FollowFit() {
    if (!fitTarget_.isValid() || !isVisible())
        return;
    if (frameGeometry() == fitTarget_) {
        fitTarget_ = QRect();
        return;
    }
    if (FrameMargins(this).isNull())
        return; // not framed yet
    if (++fitTries_ > 3) {
        fitTarget_ = QRect(); // the window manager places it its own way
        return;
    }
    ApplyFit();
}

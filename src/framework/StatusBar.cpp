#include "StatusBar.h"

#include "KeyboardLocks.h"
#include "ResourceStrings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Strings 59137 to 59139 name the indicators.
constexpr int kIndicatorStringIds[4] = {0, 59137, 59138, 59139};
const char* const kIndicatorDefaults[4] = {"", "CAP", "NUM", "SCRL"};


} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("bar59393"));
    setProperty("controlId", 59393);
    setSizeGripEnabled(true);

    panes_[Message] = new QLabel(this);
    panes_[Message]->setObjectName(QStringLiteral("pane0"));
    panes_[Message]->setTextFormat(Qt::PlainText);
    panes_[Message]->setMinimumWidth(1);
    addWidget(panes_[Message], 1);

    for (int pane = CapsLock; pane <= ScrollLock; ++pane) {
        QString text = LoadResString(kIndicatorStringIds[pane]);
        if (text.isEmpty())
            text = QString::fromLatin1(kIndicatorDefaults[pane]);
        indicatorText_[pane] = text;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("pane%1").arg(pane));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Room for the text whether or not the lock is on, so the bar does not jump.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(text) + 12);
        panes_[pane] = l;
        addPermanentWidget(l);
    }
    // A lock key pressed anywhere in the program, or the program coming forward again,
    // reads the keyboard anew; so does a slow poll while the program is in front.
    qApp->installEventFilter(this);
    poll_.setInterval(700);
    connect(&poll_, &QTimer::timeout, this, &StatusBar::RefreshLocks);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    RefreshLocks();
                    if (reader_)
                        poll_.start();
                } else {
                    poll_.stop();
                }
            });
    SetLockReader(DisplayLockReader());
}

void StatusBar::SetLockReader(LockReader reader) {
    reader_ = std::move(reader);
    if (reader_ && QGuiApplication::applicationState() == Qt::ApplicationActive)
        poll_.start();
    else if (!reader_)
        poll_.stop();
    RefreshLocks();
}

void StatusBar::RefreshLocks() {
    bool caps = false, num = false, scroll = false;
    // Where the display server does not tell, blank rather than a guess.
    if (!reader_ || !reader_(caps, num, scroll))
        caps = num = scroll = false;
    SetLockState(CapsLock, caps);
    SetLockState(NumLock, num);
    SetLockState(ScrollLock, scroll);
}

StatusBar::~StatusBar() {
    if (qApp)
        qApp->removeEventFilter(this);
}

QLabel* StatusBar::label(int pane) const {
    return (pane >= 0 && pane < 4) ? panes_[pane] : nullptr;
}

void StatusBar::SetPaneText(int pane, const QString& text) {
    if (QLabel* l = label(pane))
        l->setText(text);
}

QString StatusBar::PaneText(int pane) const {
    const QLabel* l = label(pane);
    return l ? l->text() : QString();
}

void StatusBar::SetLockState(int pane, bool on) {
    if (pane < CapsLock || pane > ScrollLock)
        return;
    panes_[pane]->setText(on ? indicatorText_[pane] : QString());
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    // One key event reaches several objects on its way up; count it once, where it starts.
    QWidget* target = QApplication::focusWidget();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        (watched == target || (!target && static_cast<QWidget*>(watched)->isWindow()))) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (!key->isAutoRepeat() &&
            (k == Qt::Key_CapsLock || k == Qt::Key_NumLock || k == Qt::Key_ScrollLock)) {
            // The server changes the lock as the key goes down; read it once the event is done.
            QTimer::singleShot(0, this, &StatusBar::RefreshLocks);
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

#pragma once
// The frame's status bar: a stretching message pane, then the Caps Lock, Num Lock and
// Scroll Lock indicators, each showing its text while its lock is on.

#include <QStatusBar>
#include <QTimer>
#include <functional>

class QLabel;

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum Pane { Message = 0, CapsLock = 1, NumLock = 2, ScrollLock = 3 };

    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;

    // Shows a lock's indicator lit or dark.
    void SetLockState(int pane, bool on);

    // Reads the keyboard's Caps, Num and Scroll Lock states; false when the display server
    // does not tell, and the indicators stay blank. The X server's is used where there is one.
    using LockReader = std::function<bool(bool& caps, bool& num, bool& scroll)>;
    void SetLockReader(LockReader reader);
    // Shows what the keyboard says now.
    void RefreshLocks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(int pane) const;

    QLabel* panes_[4] = {};
    QString indicatorText_[4];
    LockReader reader_;
    QTimer poll_; // a lock may change while another window has the keyboard
};

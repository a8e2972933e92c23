#pragma once
// The slide show: a resizable modal dialog with seven buttons above a picture area. It shows
// a list of pictures one at a time, by the buttons, by F2 to F7, or by its timer; the state
// itself lives in CSlideShowState, and the pictures in two stacked picture panes
// (CSlidePictureArea), so a picture stays on screen until the next one can be shown.

#include "Dialog.h"
#include "ItemList.h"
#include "OutlineTree.h"
#include "SlideShowState.h"

#include <QRect>
#include <QTimer>
#include <memory>

class CSlidePictureArea;

class CSlideShowDialog : public Dialog, private SlideShowHost {
    Q_OBJECT
public:
    // Shows the items of the list (a copy is kept), starting at the start item's place; the
    // tree gives each item's title and record at the moment it is shown. Without a parent the
    // main window owns the dialog.
    CSlideShowDialog(const OutlineTree& tree, const ItemList& items, HTREEITEM start,
                     QWidget* parent = nullptr);
    ~CSlideShowDialog() override;

    const CSlideShowState& State() const { return state_; }
    // Made when the dialog first shows; null before.
    CSlidePictureArea* PictureArea() const { return area_; }

    // One tick of the show's timer. The tests call it themselves (see below). While the
    // slide asked for is still on its way the tick is held: the show waits for it.
    void OnTimer();
    // A tick is waiting for the slide on its way.
    bool IsTickHeld() const { return tickHeld_; }
    // The timer does not run by itself: it records what it was asked, and only OnTimer
    // moves the show, so a test decides when time passes.
    void SetTimerDrivenByCaller(bool byCaller) { timerByCaller_ = byCaller; }
    bool IsTimerRunning() const { return timerRunning_; }
    int TimerInterval() const { return timerInterval_; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class KeyWatcher;

    // What the state asks of its window.
    void RefreshButtons() override;
    void ShowPicture(HTREEITEM item, int index, int count) override;
    void StartTimer(int milliseconds) override;
    void StopTimer() override;
    bool TakeStopKeyPress() override;

    // F2 to F7 (not with Alt) run their button's operation; the key goes on as it came.
    void FunctionKey(int key);
    // The keys of every picture viewer: Right and Page Down step on, Left and Page Up back,
    // Space plays and stops, Home and End go to the first and the last picture. True when
    // the key is one of them; it is then used up.
    bool ViewerKey(int key);
    // Whether a key press now reaching this widget is the press itself, not its way on to
    // the parents (or the browser's handing back of a key it did not use).
    bool IsFirstReceiver(const QWidget* receiver) const;
    void LayOutPictureArea();
    void OnSlideShown();
    void PreloadNext();
    // Moves and sizes the dialog so that its frame covers the rectangle; once the window
    // manager has told the frame's size, the fit is made again with the real frame.
    void FitFrameTo(const QRect& frame);
    void ApplyFit();
    void FollowFit();

    const OutlineTree& tree_;
    CSlideShowState state_;
    CSlidePictureArea* area_ = nullptr;
    std::unique_ptr<KeyWatcher> keys_;
    bool stopKeyPressed_ = false;
    QTimer timer_;
    bool timerRunning_ = false;
    int timerInterval_ = 0;
    bool timerByCaller_ = false;
    bool tickHeld_ = false;
    QTimer preload_;
    QRect fitTarget_;
    int fitTries_ = 0;
};

#pragma once
// The slide show without its window: the pictures in showing order, the one shown, whether
// the show plays, and what Play, Stop, First, Previous, Next, Last and a timer tick do. The
// dialog is its host: it shows pictures, sets its buttons, runs the timer and tells whether
// the stop key was pressed since it last asked.

#include "ItemList.h"

class SlideShowHost {
public:
    virtual ~SlideShowHost() = default;
    // Enables the buttons as the state says (and takes the focus back from them).
    virtual void RefreshButtons() = 0;
    // Shows the picture of this item, the index-th (0-based) of count.
    virtual void ShowPicture(HTREEITEM item, int index, int count) = 0;
    virtual void StartTimer(int milliseconds) = 0;
    virtual void StopTimer() = 0;
    // True when the stop key was pressed since the last call; the call forgets the press.
    virtual bool TakeStopKeyPress() = 0;
};

class CSlideShowState {
public:
    // Its own copy of the list; the show starts at the start item's last place in it, or at
    // the first picture when the start item is none or not in the list.
    CSlideShowState(const ItemList& items, HTREEITEM start);

    void SetHost(SlideShowHost* host) { host_ = host; }

    const ItemList& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    int CurrentIndex() const { return index_; }
    HTREEITEM CurrentItem() const;
    bool IsPlaying() const { return playing_; }
    bool CanGoBack() const { return index_ > 0; }              // First and Previous
    bool CanGoForward() const { return index_ < Count() - 1; } // Next and Last

    // Refreshes the buttons and shows the picture at the current index.
    void ShowCurrent();

    // Shows the current picture, starts the timer at "SlideShowSeconds", forgets a stop key
    // pressed before, and moves on at once; nothing while playing.
    void Play();
    void Stop(); // nothing while stopped
    void First();
    void Previous();
    // Past the last picture: back to the first with "SlideShowContinuousLoop", else Stop.
    void Next();
    void Last();
    // The timer: nothing while stopped; a stop key pressed since the last tick stops the
    // show, otherwise Next.
    void Tick();

private:
    ItemList items_;
    int index_ = 0;
    bool playing_ = false;
    SlideShowHost* host_ = nullptr;
};

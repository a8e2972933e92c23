/*
 * Moves an index through a copied list of pictures and tells the host, when one is set, what to
 * show. The four moves set index_ and then go through ShowCurrent, which refreshes the buttons
 * before it hands over the picture. Play starts the host's timer; each tick then either stops the
 * show or goes on as Next does.
 */
#include "SlideShowState.h"

#include "Settings.h"

CSlideShowState::CSlideShowState(const ItemList& items, HTREEITEM start) : items_(items) {
    if (start == TVI_NONE)
        return;
    // Searching from the end lets the last duplicate win: for A, B, A and start A, index_ becomes
    // 2.
    for (int i = Count() - 1; i >= 0; --i) {
        if (items_[static_cast<std::size_t>(i)] == start) {
            index_ = i;
            return;
        }
    }
}

HTREEITEM CSlideShowState::CurrentItem() const {
    if (index_ < 0 || index_ >= Count())
        return TVI_NONE;
    return items_[static_cast<std::size_t>(index_)];
}

void CSlideShowState::ShowCurrent() {
    if (!host_)
        return;
    host_->RefreshButtons();
    if (const HTREEITEM item = CurrentItem())
        host_->ShowPicture(item, index_, Count());
}

void CSlideShowState::Play() {
    if (playing_)
        return;
    ShowCurrent();
    // Set before the Tick below, which would return at once while playing_ is false.
    playing_ = true;
    if (host_) {
        host_->StartTimer(settings::GetSlideShowSeconds() * 1000);
        host_->TakeStopKeyPress(); // a press before Play does not count
        host_->RefreshButtons();
    }
    Tick();
}

void CSlideShowState::Stop() {
    if (!playing_)
        return;
    playing_ = false;
    if (host_) {
        host_->StopTimer();
        host_->RefreshButtons();
    }
}

void CSlideShowState::First() {
    index_ = 0;
    ShowCurrent();
}

void CSlideShowState::Previous() {
    if (index_ - 1 < 0)
        return;
    --index_;
    ShowCurrent();
}

void CSlideShowState::Next() {
    if (index_ + 1 < Count()) {
        ++index_;
        ShowCurrent();
    } else if (settings::GetSlideShowContinuousLoop() != 0) {
        index_ = 0;
        ShowCurrent();
    } else {
        Stop();
    }
}

void CSlideShowState::Last() {
    index_ = Count() > 0 ? Count() - 1 : 0;
    ShowCurrent();
}

void CSlideShowState::Tick() {
    if (!playing_)
        return;
    if (host_ && host_->TakeStopKeyPress())
        Stop();
    else
        Next();
}

#pragma once
// The thumbnail sheet: the pictures of a branch at a glance, each with its title below it.
// A list view of its own over CBranchPicturesModel; only the rows on screen ask for their
// thumbnails, then the rest of the branch is made in the background, nearest first.

#include "BranchPicturesModel.h"
#include "OutlineTree.h"
#include "ThumbnailLoader.h"

#include <QListView>
#include <QTimer>
#include <QWidget>

class QProgressBar;

class CThumbnailSheet : public QWidget {
    Q_OBJECT
public:
    // Size choices: 128, 256 and 512 pixels, times the screen's device pixel ratio.
    static int SizeInPixels(int sizeChoice);

    explicit CThumbnailSheet(OutlineTree& tree, QWidget* parent = nullptr);
    ~CThumbnailSheet() override;

    // The sheet's branch: the selected item's, as the slide show takes it; kept while the
    // selection stays inside it, else taken again from the new selection.
    void FollowSelection();
    // Collects the branch again (after an edit that the outline's notices do not tell).
    void Refresh() { model_->Refresh(); }
    void RefreshItem(HTREEITEM item) { model_->RefreshItem(item); }
    // Stops following the outline and drops the work not yet started (the sheet is put away).
    void Stop();

    void SetSizeChoice(int sizeChoice);
    int SizeChoice() const { return sizeChoice_; }

    QListView* View() const { return view_; }
    CBranchPicturesModel* Model() const { return model_; }
    ThumbnailLoader* Loader() const { return loader_; }
    QProgressBar* Progress() const { return progress_; }
    // The item of the current thumbnail, TVI_NONE when none is current.
    HTREEITEM CurrentItem() const;
    // The rows on screen now (first, last); (-1, -1) when none.
    std::pair<int, int> VisibleRows() const;

signals:
    // A thumbnail became the current one by the user (click, keys).
    void itemChosen(HTREEITEM item);
    // Enter or a double click on a thumbnail.
    void itemOpened(HTREEITEM item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Delegate;
    void ApplySize();
    void ScheduleWanted();
    void ScheduleVisible();
    void AskForThumbnails();
    void AskForVisible();
    // The wish done: the rows a step further out.
    void WidenWish();
    void SelectRowOf(HTREEITEM item);
    // The row a moving key goes to from the current one; -1 for any other key.
    int RowAfterKey(int key) const;
    void ShowProgress(int outstanding);

    OutlineTree& tree_;
    ThumbnailLoader* loader_;
    CBranchPicturesModel* model_;
    QListView* view_;
    QProgressBar* progress_;
    Delegate* delegate_;
    QTimer wantedTimer_;  // the whole branch, nearest first, once the view rests
    QTimer visibleTimer_; // the rows on screen, at once
    int sizeChoice_ = 1;
    int progressTotal_ = 0;
    // How many rows each side of the screen the background wish covers; it grows each time the
    // wish is done, so the whole branch is made in steps that never hold the window up.
    int reach_ = 0;
    bool following_ = false;
};

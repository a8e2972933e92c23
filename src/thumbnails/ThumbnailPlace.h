#pragma once
// The picture pane's place in the main window: the selected item's page, or the thumbnail
// sheet of its branch (View > Thumbnails, Ctrl+T), as the settings store last kept it. The
// place is the picture column's command target: the sheet's commands here, and every other
// one (Print, Page Setup) for the picture pane, which keeps showing the selected item's page
// under the sheet so that it prints as before.

#include "CommandTarget.h"
#include "OutlineTree.h"

#include <QStackedWidget>

class CThumbnailSheet;

class CThumbnailPlace : public QStackedWidget, public CommandTarget {
    Q_OBJECT
public:
    // picture: the picture pane, taken in as the place's first page; target: its commands.
    CThumbnailPlace(OutlineTree& tree, QWidget* picture, CommandTarget* pictureTarget,
                    QWidget* parent = nullptr);
    ~CThumbnailPlace() override;

    // The sheet or the page, and the setting that brings it back at the next start.
    void ShowSheet(bool sheet);
    bool SheetShown() const;
    // The mode and size kept in the settings store.
    void RestoreFromSettings();

    // The selected item's page was shown (a new selection, an edit, an undo): the sheet
    // follows the selection and the branch.
    void PageShown();
    // The outline was edited: the sheet shows the change (its branch collected again).
    void Refresh();

    bool OnCmdMsg(int id, CmdUI* ui) override;

    CThumbnailSheet* Sheet() const { return sheet_; }
    QWidget* PicturePane() const { return picture_; }

private:
    void OnViewThumbnails() { ShowSheet(!SheetShown()); }
    void SetSize(int choice);
    void OnSlideShow();
    void OpenItem(HTREEITEM item);

    OutlineTree& tree_;
    QWidget* picture_;
    CommandTarget* pictureTarget_;
    CThumbnailSheet* sheet_;
};

/*
 * Stacks the picture pane and the thumbnail sheet, and keeps the page in front, the stored setting
 * and the outline's selection in step. A picture chosen in the sheet is selected in the tree. In
 * the other direction PageShown and Refresh carry the tree's changes to the sheet, and do nothing
 * while it is behind, because ShowSheet makes it follow the selection again before bringing it
 * forward. Commands are tried here first and then passed to the picture pane's target.
 */
#include "ThumbnailPlace.h"

#include "Ids.h"
#include "Settings.h"
#include "SlideShowDialog.h"
#include "ThumbnailSheet.h"

#include <QApplication>

CThumbnailPlace::CThumbnailPlace(OutlineTree& tree, QWidget* picture, CommandTarget* pictureTarget,
                                 QWidget* parent)
    : QStackedWidget(parent), tree_(tree), picture_(picture), pictureTarget_(pictureTarget) {
    setObjectName(QStringLiteral("picturePlace"));
    sheet_ = new CThumbnailSheet(tree_, this);
    addWidget(picture_);
    addWidget(sheet_);
    setCurrentWidget(picture_);
    setFocusProxy(picture_);

    // An item that is already selected is not selected again, so an echo of the tree's own
    // selection ends here.
    connect(sheet_, &CThumbnailSheet::itemChosen, this, [this](HTREEITEM item) {
        if (item != TVI_NONE && tree_.GetSelectedItem() != item)
            tree_.SelectItem(item);
    });
    connect(sheet_, &CThumbnailSheet::itemOpened, this, &CThumbnailPlace::OpenItem);

    OnCommand(
        ids::ID_VIEW_THUMBNAILS, [this] { OnViewThumbnails(); },
        [this](CmdUI& ui) {
            ui.Enable();
            ui.SetCheck(SheetShown() ? 1 : 0);
        });
    const int sizes[] = {ids::ID_VIEW_THUMBNAILS_SMALL, ids::ID_VIEW_THUMBNAILS_MEDIUM,
                         ids::ID_VIEW_THUMBNAILS_LARGE};
    // The loop's number is the sheet's size choice: 0, 1 and 2 stand for 128, 256 and 512 pixels.
    for (int choice = 0; choice < 3; ++choice)
        OnCommand(
            sizes[choice], [this, choice] { SetSize(choice); },
            [this, choice](CmdUI& ui) {
                ui.Enable();
                ui.SetCheck(sheet_->SizeChoice() == choice ? 1 : 0);
            });
}

CThumbnailPlace::~CThumbnailPlace() = default;

bool CThumbnailPlace::SheetShown() const {
    return currentWidget() == sheet_;
}

void CThumbnailPlace::RestoreFromSettings() {
    sheet_->SetSizeChoice(settings::GetThumbnailSize());
    ShowSheet(settings::GetThumbnailSheetShown());
}

void CThumbnailPlace::ShowSheet(bool sheet) {
    // Stored before the early return below, so the setting is right even when the wanted page is
    // already in front.
    if (sheet != settings::GetThumbnailSheetShown())
        settings::SetThumbnailSheetShown(sheet);
    if (sheet == SheetShown())
        return;
    // The keyboard stays in this column when it was here.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    if (sheet) {
        // The branch is collected before the sheet comes forward; its show event then asks for
        // thumbnails of rows that exist.
        sheet_->FollowSelection();
        setCurrentWidget(sheet_);
        setFocusProxy(sheet_);
    } else {
        setCurrentWidget(picture_);
        setFocusProxy(picture_);
        sheet_->Stop();
    }
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void CThumbnailPlace::SetSize(int choice) {
    sheet_->SetSizeChoice(choice);
    settings::SetThumbnailSize(choice);
}

void CThumbnailPlace::PageShown() {
    if (!SheetShown())
        return;
    // The item's own row is renewed first, since FollowSelection leaves the list alone while the
    // selection stays in the branch.
    sheet_->RefreshItem(tree_.GetSelectedItem());
    sheet_->FollowSelection();
}

void CThumbnailPlace::Refresh() {
    if (SheetShown())
        sheet_->Refresh();
}

void CThumbnailPlace::OpenItem(HTREEITEM item) {
    if (item == TVI_NONE || !tree_.IsValid(item))
        return;
    if (tree_.GetSelectedItem() != item)
        tree_.SelectItem(item);
    ShowSheet(false);
    // Given outright, because ShowSheet moves the focus only when it was already in this column.
    picture_->setFocus(Qt::OtherFocusReason);
}

void CThumbnailPlace::OnSlideShow() {
    // The sheet's own pictures, from the chosen one on.
    const ItemList pictures = sheet_->Model()->Items();
    CSlideShowDialog show(tree_, pictures, sheet_->CurrentItem());
    show.DoModal();
}

bool CThumbnailPlace::OnCmdMsg(int id, CmdUI* ui) {
    // Without a current picture in the sheet the slide show command goes on to the handlers below.
    // A non-null ui only asks for the command's state; a null one runs it.
    if (id == ids::ID_VIEW_SLIDESHOW && SheetShown() && sheet_->CurrentItem() != TVI_NONE &&
        !sheet_->Model()->Items().empty()) {
        if (ui)
            ui->Enable();
        else
            OnSlideShow();
        return true;
    }
    if (HandleOwn(id, ui))
        return true;
    return pictureTarget_ && pictureTarget_->OnCmdMsg(id, ui);
}

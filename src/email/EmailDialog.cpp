/*
 * Lets the user trim the list of pictures to be mailed. The constructor merges pending and new
 * items into items_, and OnInitDialog turns them into rows that carry their handles. From then on
 * the rows are what counts, and DoDataExchange(true) rebuilds items_ from them.
 */
#include "EmailDialog.h"

#include "Ids.h"
#include "MailMessage.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <unordered_set>

namespace {
constexpr int kItemRole = Qt::UserRole;
} // namespace

CEmailDialog::CEmailDialog(const OutlineTree& tree, const ItemList& newItems,
                           const ItemList& pending, QWidget* parent)
    : Dialog(ids::IDD_EMAIL, parent), tree_(tree) {
    WaitCursor wait;
    items_ = pending;
    // Pending entries keep their order and come first. Pending 5, 7 and new 7, 9 give 5, 7, 9, as
    // insert reports false for the second 7.
    std::unordered_set<HTREEITEM> listed(items_.begin(), items_.end());
    for (const HTREEITEM item : newItems) {
        if (listed.insert(item).second)
            items_.push_back(item);
    }

    OnCommand(ids::IDC_EMAIL_SEND, [this] { OnSend(); });
    OnCommand(ids::IDC_EMAIL_REMOVE, [this] { OnRemove(); });
    OnCommand(ids::IDC_EMAIL_REMOVE_ALL, [this] { OnRemoveAll(); });
    if (QListWidget* list = List())
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
}

QListWidget* CEmailDialog::List() const {
    return ControlAs<QListWidget>(ids::IDC_EMAIL_LIST);
}

bool CEmailDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QListWidget* list = List()) {
        // One row per entry that still has its item and record; a handle whose item is gone
        // is never followed, and such entries leave the list on OK.
        for (const HTREEITEM item : items_) {
            if (!tree_.GetItemData(item))
                continue;
            auto* row = new QListWidgetItem(EmailRowText(tree_, item), list);
            row->setData(kItemRole, QVariant::fromValue<quint32>(item));
        }
    }
    RefreshButtons();
    return true;
}

bool CEmailDialog::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate)
        return true;
    items_.clear();
    if (QListWidget* list = List()) {
        for (int i = 0; i < list->count(); ++i)
            items_.push_back(list->item(i)->data(kItemRole).value<quint32>());
    }
    return true;
}

// Disabling a button can move the focus, so it is noted first. The QPointer turns null if that
// widget is destroyed meanwhile.
void CEmailDialog::RefreshButtons() {
    QListWidget* list = List();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    EnableControl(ids::IDC_EMAIL_REMOVE, list && !list->selectedItems().isEmpty());
    // The focus goes back where it was; a button just disabled hands it to the list.
    if (focus && focus->window() == this && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    else if (list && isVisible())
        list->setFocus(Qt::OtherFocusReason);
    const bool rows = list && list->count() > 0;
    EnableControl(ids::IDC_EMAIL_REMOVE_ALL, rows);
    EnableControl(ids::IDC_EMAIL_SEND, rows);
    // Remove All or Send may have held the focus and been disabled only just now, as when Remove
    // All empties the list.
    if (focus && focus->window() == this && !focus->isEnabled() && list && isVisible())
        list->setFocus(Qt::OtherFocusReason);
}

void CEmailDialog::OnRemove() {
    QListWidget* list = List();
    if (!list)
        return;
    // Runs from the last row up, because takeItem shifts the rows below it; counting upwards would
    // skip the second of two adjacent selected rows. takeItem also gives up ownership, hence the
    // delete.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    }
    RefreshButtons();
}

void CEmailDialog::OnRemoveAll() {
    if (QListWidget* list = List())
        list->clear();
    RefreshButtons();
}

// The rows are read into items_ before the dialog ends with the Send code.
void CEmailDialog::OnSend() {
    DoDataExchange(true);
    EndDialog(ids::IDC_EMAIL_SEND);
}

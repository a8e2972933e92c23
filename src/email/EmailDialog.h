#pragma once
// The E-Mail Picture(s) dialog: the pictures waiting to be mailed, one row each, where the
// user removes pictures, keeps the list for later (OK), or sends it (Send E-Mail, result
// 1032). Cancel forgets what was changed.

#include "Dialog.h"
#include "ItemList.h"
#include "OutlineTree.h"

class QListWidget;

class CEmailDialog : public Dialog {
    Q_OBJECT
public:
    // The list: the pending entries, then each new item not in it yet. The tree gives each
    // row's title and picture when the dialog opens. Without a parent the main window owns it.
    CEmailDialog(const OutlineTree& tree, const ItemList& newItems, const ItemList& pending,
                 QWidget* parent = nullptr);

    // After OK or Send E-Mail: the rows left, in order; before: the list as built.
    const ItemList& Items() const { return items_; }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    QListWidget* List() const;
    void RefreshButtons();
    void OnRemove();
    void OnRemoveAll();
    void OnSend();

    const OutlineTree& tree_;
    ItemList items_;
};

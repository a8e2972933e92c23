#pragma once
// The Search Results dialog: one row per found item, by title. Go To Item (or a double click)
// selects the row's item in the outline; Slide Show and E-Mail take the rows' pictures; New
// Search opens the search dialog again once this one has closed.

#include "Dialog.h"
#include "ItemList.h"
#include "OutlineTree.h"

#include <QAbstractListModel>
#include <functional>
#include <vector>

class QLabel;
class QListView;

// What the results dialog hands on to the slide show and the e-mail dialog; the program
// connects them. A missing hook leaves its button without effect beyond its message.
struct SearchResultsHooks {
    // Shows the pictures as a slide show, from the start item (none: the first picture).
    std::function<void(const ItemList& pictures, HTREEITEM start)> showSlides;
    // Runs the e-mail dialog with the new pictures and the pending list; returns its result
    // (IDOK, IDCANCEL or ids::IDC_EMAIL_SEND, the Send E-Mail button) and, unless cancelled, the
    // list it ended with in `chosen`.
    std::function<int(const ItemList& newItems, const ItemList& pending, ItemList& chosen)>
        runEmailDialog;
    // Sends the pending pictures to the mail client.
    std::function<void()> sendPendingPictures;
};

// The rows: item handles, shown by title read from the outline when drawn. Every row has the
// same size, so a million rows need no measuring one by one.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    SearchResultsModel(const OutlineTree& tree, ItemList rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    HTREEITEM ItemAt(int row) const;
    const ItemList& Rows() const { return rows_; }
    // Every row's size; an invalid size lets the view's delegate decide.
    void SetRowSize(QSize size);

private:
    const OutlineTree& tree_;
    ItemList rows_;
    QSize rowSize_;
};

class CSearchResultsDialog : public Dialog {
    Q_OBJECT
public:
    // freshDisplay: the first row is selected; otherwise the row of the current result index.
    CSearchResultsDialog(bool freshDisplay, OutlineTree& tree, SearchResultList& results,
                         TrackedItemList& pendingEmail, SearchResultsHooks hooks = {},
                         QWidget* parent = nullptr);

    // Runs the dialog; after New Search the Search command is posted to the main window, so
    // the search dialog opens once this one has closed.
    int Run();

    QListView* List() const { return list_; }
    SearchResultsModel* Model() const { return model_; }
    // The width the horizontal scroll bar covers: the widest title and one "X".
    int ScrollWidth() const { return scrollWidth_; }

    // The widest of the texts followed by "X" in this font, in pixels: every row is added up
    // from its characters' advances, and the widest of them are measured whole.
    static int WidestRow(const OutlineTree& tree, const ItemList& rows, const QFont& font);

protected:
    bool OnInitDialog() override;
    void OnHelp() override;

private:
    int SelectedRow() const;
    void OnGoToItem();
    void OnSlideShow();
    void OnEmail();
    void OnNewSearch();
    // The rows' items with pictures, and the selected row's item.
    ItemList CollectPictures(HTREEITEM& start) const;

    OutlineTree& tree_;
    SearchResultList& results_;
    TrackedItemList& pending_;
    SearchResultsHooks hooks_;
    int initialRow_;
    QListView* list_ = nullptr;
    SearchResultsModel* model_ = nullptr;
    int scrollWidth_ = 0;
    bool newSearch_ = false;
};

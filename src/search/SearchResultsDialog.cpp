/*
 * Shows the found items in a list view and carries out the dialog's commands on them. OnInitDialog
 * copies the result handles into a SearchResultsModel, measures one common row size and selects
 * the starting row. Go To Item and New Search write the selected row back as the current result
 * index and close the dialog, while Slide Show and E-Mail hand the rows' pictures to the hooks and
 * leave it open. New Search only sets a flag, which Run reads after the modal loop has ended.
 */
#include "SearchResultsDialog.h"

#include "MainWindow.h"
#include "MessageBox.h"
#include "ResourceStrings.h"
#include "SearchDialog.h"
#include "SearchResults.h"
#include "Shell.h"
#include "Text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <queue>

using namespace ids;

// The tree is kept by reference and read again for each title drawn, so it must outlive the model.
// The rows are the model's own copy.
SearchResultsModel::SearchResultsModel(const OutlineTree& tree, ItemList rows, QObject* parent)
    : QAbstractListModel(parent), tree_(tree), rows_(std::move(rows)) {}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size())
        return {};
    const HTREEITEM item = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return DecodeText(tree_.GetItemText(item));
    case Qt::UserRole:
        return QVariant::fromValue(quint32(item));
    case Qt::SizeHintRole:
        // Without a size set, the empty variant makes the delegate work out its own size;
        // OnInitDialog relies on this to get the natural height.
        return rowSize_.isValid() ? QVariant(rowSize_) : QVariant();
    default:
        return {};
    }
}

HTREEITEM SearchResultsModel::ItemAt(int row) const {
    // A row of -1, meaning nothing selected, also gives TVI_NONE.
    return row >= 0 && std::size_t(row) < rows_.size() ? rows_[std::size_t(row)] : TVI_NONE;
}

// The change signal makes the view lay out its rows again with the new size. An empty list has no
// first or last index to name, so no signal is sent.
void SearchResultsModel::SetRowSize(QSize size) {
    rowSize_ = size;
    if (!rows_.empty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::SizeHintRole});
}

// Works in two passes: a cheap sum of character advances for each row, then a full measurement of
// the 32 rows with the largest sums. Laying out each title whole would be far slower on a long
// list.
int CSearchResultsDialog::WidestRow(const OutlineTree& tree, const ItemList& rows,
                                    const QFont& font) {
    if (rows.empty())
        return 0;
    const QFontMetricsF fm(font);
    double ascii[128];
    for (int c = 0; c < 128; ++c)
        ascii[c] = fm.horizontalAdvance(QChar(c));
    // Advances of characters outside ASCII, measured once each and keyed by UTF-16 unit; a
    // surrogate pair is added up as two halves.
    QHash<char16_t, double> others;
    const double x = ascii[int('X')];

    // The widest rows by their added-up advances, kept for measuring whole: kerning and
    // shaping make a text a little narrower or wider than its characters.
    constexpr std::size_t kMeasured = 32;
    using Candidate = std::pair<double, HTREEITEM>;
    // std::greater puts the narrowest kept row on top, so one comparison decides whether a new row
    // gets in. With 32 rows kept and 140 on top, a row of 150 replaces it and one of 130 is passed
    // over.
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> widest;
    double most = 0;
    for (HTREEITEM item : rows) {
        const std::string& title = tree.GetItemText(item);
        double w = x;
        bool isAscii = true;
        for (unsigned char c : title) {
            if (c >= 0x80) {
                isAscii = false;
                break;
            }
            w += ascii[c];
        }
        if (!isAscii) {
            // Bytes from 0x80 up are not characters by themselves, so the partial sum is dropped
            // and the decoded title is added up from the start.
            w = x;
            for (QChar c : DecodeText(title)) {
                auto it = others.find(c.unicode());
                if (it == others.end())
                    it = others.insert(c.unicode(), fm.horizontalAdvance(c));
                w += it.value();
            }
        }
        most = std::max(most, w);
        if (widest.size() < kMeasured) {
            widest.emplace(w, item);
        } else if (w > widest.top().first) {
            widest.pop();
            widest.emplace(w, item);
        }
    }
    for (; !widest.empty(); widest.pop()) {
        const QString text = DecodeText(tree.GetItemText(widest.top().second)) + QLatin1Char('X');
        // The measured width can only raise the result: if the largest sum is 200 and its text
        // measures 198, 200 stands.
        most = std::max(most, fm.horizontalAdvance(text));
    }
    // Rounded up so that a fraction of a pixel is not cut off.
    return int(std::ceil(most));
}

CSearchResultsDialog::CSearchResultsDialog(bool freshDisplay, OutlineTree& tree,
                                           SearchResultList& results, TrackedItemList& pendingEmail,
                                           SearchResultsHooks hooks, QWidget* parent)
    : Dialog(IDD_SEARCH_RESULTS, parent), tree_(tree), results_(results), pending_(pendingEmail),
      hooks_(std::move(hooks)), initialRow_(freshDisplay ? 0 : results.Current()) {
    auto* list = new QListView(this);
    // Lets the view take one item's size for all of them, which is why the model must give each
    // row the width of the widest title.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setTextElideMode(Qt::ElideNone);
    list_ = static_cast<QListView*>(ReplaceControl(IDC_RESULTS_LIST, list));
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnGoToItem(); });

    OnCommand(IDC_RESULTS_GO_TO_ITEM, [this] { OnGoToItem(); });
    OnCommand(IDC_RESULTS_SLIDE_SHOW, [this] { OnSlideShow(); });
    OnCommand(IDC_RESULTS_EMAIL, [this] { OnEmail(); });
    OnCommand(IDC_RESULTS_NEW_SEARCH, [this] { OnNewSearch(); });
}

bool CSearchResultsDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    ItemList rows;
    rows.reserve(results_.size());
    for (HTREEITEM item : results_)
        if (item != TVI_NONE)
            rows.push_back(item);
    model_ = new SearchResultsModel(tree_, std::move(rows), this);
    list_->setModel(model_);

    scrollWidth_ = WidestRow(tree_, model_->Rows(), list_->font());
    if (model_->rowCount() > 0) {
        // One size for every row: as tall as the delegate makes a row, as wide as the widest
        // title with the delegate's margins.
        QStyleOptionViewItem option;
        option.initFrom(list_);
        option.font = list_->font();
        // Must be asked before SetRowSize: once the model returns a size of its own, the delegate
        // would give that back instead of the natural height.
        const QSize natural = list_->itemDelegate()->sizeHint(option, model_->index(0));
        const int margin =
            2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
        // With a widest title of 300 and a focus frame margin of 2, the rows become 300 + 2 * (2 +
        // 1) = 306 wide.
        model_->SetRowSize(QSize(scrollWidth_ + margin, natural.height()));
    }

    results_.SetCurrent(initialRow_);
    // The current index may lie past the end or be negative; then no row starts out selected.
    if (initialRow_ >= 0 && initialRow_ < model_->rowCount()) {
        const QModelIndex index = model_->index(initialRow_);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(index);
    }

    auto* label = ControlAs<QLabel>(IDC_RESULTS_COUNT);
    label->setBuddy(list_); // "&I" moves to the list
    label->setText(FormatResString(IDS_ITEMS_FOUND, {QString::number(model_->rowCount())}));
    return true;
}

int CSearchResultsDialog::Run() {
    const int result = DoModal();
    if (newSearch_) {
        QWidget* main = AfxGetMainWnd();
        if (auto* target = dynamic_cast<CommandTarget*>(main)) {
            QPointer<QWidget> guard(main);
            // Queued, so the command runs from the event loop and not inside this call. The main
            // window may be gone by then; target points into the same object, so the guard covers
            // both.
            QMetaObject::invokeMethod(
                main,
                [guard, target] {
                    if (guard)
                        target->RunCommand(ID_SEARCH_SEARCH);
                },
                Qt::QueuedConnection);
        }
    }
    return result;
}

int CSearchResultsDialog::SelectedRow() const {
    // The view has no selection model until OnInitDialog sets the model.
    if (!list_->selectionModel())
        return -1;
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CSearchResultsDialog::OnGoToItem() {
    const int row = SelectedRow();
    // With no row selected the outline keeps its selection, but the dialog still closes and -1 is
    // passed on as the current index.
    if (row >= 0)
        tree_.SelectItem(model_->ItemAt(row));
    results_.SetCurrent(row);
    EndDialog(IDOK);
}

// The pictures come from all rows, not just the selected one. The start item is the selected row's
// whether or not it has a picture, and TVI_NONE when no row is selected.
ItemList CSearchResultsDialog::CollectPictures(HTREEITEM& start) const {
    const int selected = SelectedRow();
    start = selected >= 0 ? model_->ItemAt(selected) : TVI_NONE;
    return CollectResultPictures(tree_, model_->Rows());
}

void CSearchResultsDialog::OnSlideShow() {
    HTREEITEM start = TVI_NONE;
    const ItemList pictures = CollectPictures(start);
    if (pictures.empty()) {
        AfxMessageBox(IDS_NO_PICTURES_TO_DISPLAY, MsgIcon::Warning);
        return;
    }
    if (hooks_.showSlides)
        hooks_.showSlides(pictures, start);
}

void CSearchResultsDialog::OnEmail() {
    HTREEITEM start = TVI_NONE;
    const ItemList pictures = CollectPictures(start);
    if (pictures.empty()) {
        AfxMessageBox(IDS_NO_PICTURES_TO_EMAIL, MsgIcon::Warning);
        return;
    }
    if (!hooks_.runEmailDialog)
        return;
    ItemList chosen;
    const int result = hooks_.runEmailDialog(pictures, pending_.Items(), chosen);
    if (result != IDOK && result != IDC_EMAIL_SEND)
        return;
    // The edited list is kept on IDOK as well as on send. It must be stored before sending,
    // because the send hook is given no list and works on the pending one.
    pending_.Replace(std::move(chosen));
    if (result == IDC_EMAIL_SEND && hooks_.sendPendingPictures)
        hooks_.sendPendingPictures();
}

void CSearchResultsDialog::OnNewSearch() {
    // Keeps the selected row as the current result, as Go To Item does, but leaves the outline's
    // selection alone.
    results_.SetCurrent(SelectedRow());
    newSearch_ = true;
    EndDialog(IDOK);
}

void CSearchResultsDialog::OnHelp() {
    OpenHelp(kSearchResultsHelpContext);
}

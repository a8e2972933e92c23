/*
 * Shows the pictures of the selected item's branch as a grid and decides which thumbnails are
 * made, and in what order. FollowSelection gives the model its root; the model's reset then marks
 * the selected item's row and schedules a wish. Two timers turn the rows on screen into requests:
 * AskForVisible puts those rows in front at once, and AskForThumbnails replaces the whole wish
 * once scrolling rests. When the loader has nothing outstanding, WidenWish reaches further from
 * the screen until the whole branch is covered. Choices made by the user go out as signals, while
 * following_ keeps selections made by the code silent.
 */
#include "ThumbnailSheet.h"

#include "Ids.h"
#include "PictureCollections.h"
#include "ResourceStrings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMargin = 8;       // around the picture, inside its cell
constexpr int kFewMissing = 8;   // progress shows while more are missing
constexpr int kReachStep = 600;  // rows added to each side of the background wish at a time

using Kind = CBranchPicturesModel::Kind;

// The marks drawn in place of a thumbnail: a page for a picture that cannot be read (torn)
// or whose file is missing (a question mark), a globe for a web picture.
void DrawMark(QPainter& p, const QRectF& box, Kind kind, const QPalette& palette) {
    // The mark takes half of the box's shorter side: in a 256 pixel box it is 128 wide with a pen
    // of about 5.3. The pen never gets thinner than 1.5.
    const qreal side = std::min(box.width(), box.height()) * 0.5;
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette.color(QPalette::Text), std::max<qreal>(1.5, side / 24));
    p.setPen(pen);
    if (kind == Kind::Pending) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.color(QPalette::Midlight));
        // Inset by an eighth of the box's shorter side, so a 256 pixel box gets a block of 192.
        p.drawRoundedRect(box.adjusted(side / 4, side / 4, -side / 4, -side / 4), 4, 4);
    } else if (kind == Kind::Web) {
        p.setBrush(QColor(0xd8, 0xe8, 0xff));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(side * 0.3, 0, -side * 0.3, 0));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    } else {
        const QRectF page = r.adjusted(side * 0.12, 0, -side * 0.12, 0);
        p.setBrush(palette.color(QPalette::Base));
        p.drawRect(page);
        if (kind == Kind::Broken) {
            QPainterPath tear;
            tear.moveTo(page.left(), page.center().y());
            const int teeth = 6;
            // The line runs from the left edge to the right in six equal steps, up a tenth of the
            // side at odd points and down at even ones.
            for (int i = 1; i <= teeth; ++i)
                tear.lineTo(page.left() + page.width() * i / teeth,
                            page.center().y() + (i % 2 ? -side / 10 : side / 10));
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), pen.widthF() * 1.5));
            p.drawPath(tear);
        } else {
            QFont font = p.font();
            font.setPixelSize(int(side * 0.6));
            font.setBold(true);
            p.setFont(font);
            p.drawText(page, Qt::AlignCenter, QStringLiteral("?"));
        }
    }
    p.restore();
}

} // namespace

// Draws one cell: the picture or its mark in a square, and one line of title below. ApplySize sets
// the side, and must lay out the view again afterwards because the cell's size follows from it.
class CThumbnailSheet::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(QObject* parent) : QStyledItemDelegate(parent) {}
    int side = 256;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The same sum as the grid size in ApplySize; the two must change together. With a side of
        // 256 and a font 15 high, a cell is 272 by 291.
        return {side + 2 * kMargin, side + 2 * kMargin + option.fontMetrics.height() + 4};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            p->fillRect(cell.adjusted(2, 2, -2, -2),
                        option.palette.color(option.state & QStyle::State_Active
                                                 ? QPalette::Active
                                                 : QPalette::Inactive,
                                             QPalette::Highlight));
        const QRect box(cell.left() + kMargin, cell.top() + kMargin, side, side);
        // Only the Picture kind has an image to draw; the other kinds get a mark in the same
        // square.
        const auto kind = Kind(index.data(CBranchPicturesModel::KindRole).toInt());
        if (kind == Kind::Picture) {
            const QImage image = index.data(Qt::DecorationRole).value<QImage>();
            const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
            // The image is in device pixels and the cell in logical ones: 512 pixels at a ratio of
            // 2 are shown 256 wide. A larger image is shrunk to the square, a smaller one is not
            // enlarged. At a ratio of 1.1 the loader is asked for 282 pixels, which come to 256.4
            // here and are brought back to 256.
            QSizeF shown = QSizeF(image.size()) / ratio;
            if (shown.width() > side || shown.height() > side)
                shown.scale(side, side, Qt::KeepAspectRatio);
            // Pictures stand on the line above their titles.
            // On whole pixels: a thumbnail of the cell's size is then copied, not resampled.
            const QRectF target(std::round(box.left() + (side - shown.width()) / 2),
                                std::round(box.top() + side - shown.height()), shown.width(),
                                shown.height());
            p->save();
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(target, image);
            p->restore();
        } else {
            DrawMark(*p, box, kind, option.palette);
        }
        if (option.state & QStyle::State_HasFocus) {
            p->save();
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            p->drawRect(cell.adjusted(2, 2, -3, -3));
            p->restore();
        }
        const QRect text(cell.left() + 4, box.bottom() + 4, cell.width() - 8,
                         option.fontMetrics.height());
        // Line breaks and runs of spaces become single spaces, so a title of several lines still
        // fits the one line there is.
        const QString title = option.fontMetrics.elidedText(
            index.data(Qt::DisplayRole).toString().simplified(), Qt::ElideRight, text.width());
        p->save();
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
        p->restore();
    }
};

int CThumbnailSheet::SizeInPixels(int sizeChoice) {
    // Numbers outside 0 to 2 fall to the nearest size, so a caller may pass one unchecked.
    return sizeChoice <= 0 ? 128 : sizeChoice == 1 ? 256 : 512;
}

// The order matters: the model needs the loader, the view's selection model comes with setModel
// and is connected after it, and ApplySize comes last because it uses the delegate, the loader and
// the view.
CThumbnailSheet::CThumbnailSheet(OutlineTree& tree, QWidget* parent)
    : QWidget(parent), tree_(tree) {
    setObjectName(QStringLiteral("thumbnailSheet"));
    loader_ = new ThumbnailLoader(this);
    model_ = new CBranchPicturesModel(tree_, *loader_, this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("thumbnailView"));
    view_->setViewMode(QListView::IconMode);
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setFlow(QListView::LeftToRight);
    view_->setWrapping(true);
    // The view measures one item and takes its size for the rest, which keeps the layout of a
    // large branch cheap; it holds because cells differ in content but not in size.
    view_->setUniformItemSizes(true);
    view_->setLayoutMode(QListView::SinglePass);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setDragEnabled(false);
    view_->setAcceptDrops(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    delegate_ = new Delegate(view_);
    view_->setItemDelegate(delegate_);
    view_->setModel(model_);
    // Keys and resizes arrive at the view but mouse events at its viewport, so eventFilter watches
    // both.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    setFocusProxy(view_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("thumbnailProgress"));
    progress_->setTextVisible(true);
    progress_->setFormat(LoadResString(ids::IDS_THUMB_PROGRESS));
    progress_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(progress_);

    // Each start begins the 150 ms anew, so the long wish is built only when scrolling has paused.
    // The visible rows' timer below has no delay: it runs once the events at hand are done, and
    // several scroll steps among them make one request.
    wantedTimer_.setSingleShot(true);
    wantedTimer_.setInterval(150);
    connect(&wantedTimer_, &QTimer::timeout, this, &CThumbnailSheet::AskForThumbnails);
    visibleTimer_.setSingleShot(true);
    visibleTimer_.setInterval(0);
    connect(&visibleTimer_, &QTimer::timeout, this, &CThumbnailSheet::AskForVisible);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CThumbnailSheet::ScheduleWanted);
    // A reset makes the view forget its current row, so the selected item's row is looked up again
    // in the new list.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        SelectRowOf(tree_.GetSelectedItem());
        ScheduleWanted();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A changed location needs its new thumbnail.
                if (roles.isEmpty())
                    ScheduleWanted();
            });
    // The lost root is dropped before FollowSelection looks at the selection, so the new branch is
    // chosen without asking the old one.
    connect(model_, &CBranchPicturesModel::rootLost, this, [this] {
        model_->Clear();
        FollowSelection();
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only a row the user moved to is reported. Without the following_ test, a
                // selection taken over from the tree would be sent back to it.
                if (!following_ && current.isValid())
                    emit itemChosen(model_->ItemAt(current.row()));
            });
    connect(loader_, &ThumbnailLoader::outstandingChanged, this, [this](int outstanding) {
        ShowProgress(outstanding);
        // Zero also comes from a cancel; WidenWish then finds the sheet hidden, or ScheduleWanted
        // sets the reach back after a change of size.
        if (outstanding == 0)
            WidenWish();
    });
    ApplySize();
}

CThumbnailSheet::~CThumbnailSheet() {
    // The view lets go of the model while both still exist; they are children, and the base class
    // destroys them after this.
    view_->setModel(nullptr);
}

void CThumbnailSheet::SetSizeChoice(int sizeChoice) {
    sizeChoice_ = std::clamp(sizeChoice, 0, 2);
    ApplySize();
}

void CThumbnailSheet::ApplySize() {
    const int side = SizeInPixels(sizeChoice_);
    delegate_->side = side;
    // Rounded up so that a thumbnail is never short of the cell: 256 at a ratio of 1.5 asks for
    // 384 device pixels. A changed number empties the loader's memory and voids its older jobs,
    // hence the new wish at the end.
    loader_->SetPixels(int(std::ceil(side * devicePixelRatioF())));
    const QFontMetrics metrics(view_->font());
    view_->setGridSize(QSize(side + 2 * kMargin, side + 2 * kMargin + metrics.height() + 4));
    view_->setIconSize(QSize(side, side));
    view_->doItemsLayout();
    // Another cell size puts the rows elsewhere, so the current picture is brought back into view.
    if (view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex());
    ScheduleWanted();
}

HTREEITEM CThumbnailSheet::CurrentItem() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->ItemAt(current.row()) : TVI_NONE;
}

// Collects a new branch only when there is none yet, when the selected item lies outside the
// present one, or when nothing is selected and the root is a real item. Moving within the branch
// therefore keeps the list and its scroll position work to a minimum: only the current row
// changes.
void CThumbnailSheet::FollowSelection() {
    const HTREEITEM selected = tree_.GetSelectedItem();
    if (!model_->HasRoot() || (selected != TVI_NONE && !model_->InBranch(selected)) ||
        (selected == TVI_NONE && model_->Root() != TVI_NONE)) {
        const SlideShowScope scope = SlideShowScopeFor(tree_, selected);
        model_->SetRoot(scope.root);
    }
    SelectRowOf(selected);
}

void CThumbnailSheet::Stop() {
    // The timers stop first, so neither can put a new wish to the loader after the cancel.
    wantedTimer_.stop();
    visibleTimer_.stop();
    loader_->Cancel();
    model_->Clear();
}

void CThumbnailSheet::SelectRowOf(HTREEITEM item) {
    const int row = model_->RowOf(item);
    // The selection model signals within the calls below, so the flag has to be up around both
    // branches and down again before the user's next move.
    following_ = true;
    if (row >= 0) {
        const QModelIndex at = model_->index(row);
        view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(at);
    } else {
        // An item without a picture (or outside the sheet's list): nothing is current.
        view_->selectionModel()->clear();
    }
    following_ = false;
}

// The first and last rows on screen, both inclusive, or -1 twice when the list is empty or hidden.
// The view is probed from the top left for the first and from the bottom right for the last. Steps
// are half a cell, 136 by 145 for a grid of 272 by 291, so no whole cell is stepped over, and a
// point between or beyond the cells gives row -1 and the search goes on.
std::pair<int, int> CThumbnailSheet::VisibleRows() const {
    const int count = model_->rowCount();
    if (count == 0 || !view_->isVisible())
        return {-1, -1};
    const QRect area = view_->viewport()->rect();
    const QSize grid = view_->gridSize();
    // Cells are laid out on the grid: the top row's first cell and the bottom row's last.
    int first = -1, last = -1;
    for (int y = area.top() + 1; y < area.bottom() && first < 0; y += std::max(1, grid.height() / 2))
        for (int x = area.left() + 1; x < area.right() && first < 0; x += std::max(1, grid.width() / 2))
            first = view_->indexAt(QPoint(x, y)).row();
    for (int y = area.bottom() - 1; y > area.top() && last < 0; y -= std::max(1, grid.height() / 2))
        for (int x = area.right() - 1; x > area.left() && last < 0; x -= std::max(1, grid.width() / 2))
            last = view_->indexAt(QPoint(x, y)).row();
    if (first < 0)
        return {-1, -1};
    // No cell was found from the bottom, so the range runs to the end of the list; asking for too
    // many rows is better than leaving one out.
    if (last < first)
        last = count - 1;
    return {first, last};
}

void CThumbnailSheet::ScheduleWanted() {
    // Another place in the branch (or another branch): the background starts near it again.
    reach_ = kReachStep;
    ScheduleVisible();
}

void CThumbnailSheet::ScheduleVisible() {
    // A hidden sheet asks for nothing; showEvent schedules again when it appears.
    if (!isVisible() || !model_->HasRoot())
        return;
    visibleTimer_.start();
    wantedTimer_.start();
}

void CThumbnailSheet::AskForVisible() {
    const auto [first, last] = VisibleRows();
    if (first < 0)
        return;
    QStringList visible;
    for (int row = first; row <= last; ++row)
        visible << model_->PathAt(row);
    // Goes in front of the standing wish without replacing it, so the rows around the screen stay
    // queued until the slower timer brings the new wish.
    loader_->Prioritize(visible);
}

// Builds the whole wish, most wanted first. With rows 100 to 119 on screen, a reach of 600 and
// 1000 rows, it spans 0 to 719 in the order 100 to 119, 120, 99, 121, 98 and so on; after row 0
// only the lower side goes on. When no row is visible the list stays empty, which clears what was
// queued.
void CThumbnailSheet::AskForThumbnails() {
    const int count = model_->rowCount();
    const auto [first, last] = VisibleRows();
    QStringList wanted;
    if (first >= 0) {
        const int from = std::max(0, first - reach_), to = std::min(count - 1, last + reach_);
        wanted.reserve(to - from + 1);
        for (int row = first; row <= last; ++row)
            wanted << model_->PathAt(row);
        // Then the rows around them, nearest the screen first.
        for (int step = 1; last + step <= to || first - step >= from; ++step) {
            if (last + step <= to)
                wanted << model_->PathAt(last + step);
            if (first - step >= from)
                wanted << model_->PathAt(first - step);
        }
    }
    loader_->SetWanted(wanted);
}

// Runs when the loader has nothing left to make. With rows 100 to 119 of 5000 on screen and a
// reach of 600, the top is covered but the wish ends at 719, so the reach becomes 1200 and the
// timer asks again. It ends once both ends of the list are within reach; thumbnails still in
// memory are skipped by the loader.
void CThumbnailSheet::WidenWish() {
    const int count = model_->rowCount();
    const auto [first, last] = VisibleRows();
    if (!isVisible() || first < 0 || (first - reach_ <= 0 && last + reach_ >= count - 1))
        return;
    reach_ += kReachStep;
    wantedTimer_.start();
}

void CThumbnailSheet::ShowProgress(int outstanding) {
    if (outstanding <= kFewMissing) {
        progress_->hide();
        progressTotal_ = 0;
        return;
    }
    // The total is the highest number seen since the bar was last hidden. If 40 are missing it is
    // 40, and at 25 missing the bar stands at 15 of 40; a larger wish raises the total. At 8 the
    // bar goes away and the count starts afresh.
    progressTotal_ = std::max(progressTotal_, outstanding);
    progress_->setRange(0, progressTotal_);
    progress_->setValue(progressTotal_ - outstanding);
    progress_->show();
}

// The row a key leads to, or -1 when the list is empty or the key is not one handled here, which
// leaves it to the view.
int CThumbnailSheet::RowAfterKey(int key) const {
    const int count = model_->rowCount();
    if (count == 0)
        return -1;
    const QModelIndex current = view_->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const QSize grid = view_->gridSize();
    const QSize area = view_->viewport()->size();
    // Whole cells only, and at least one: a viewport of 900 by 700 with a grid of 272 by 291 has 3
    // columns and 2 rows, so a page is 6 pictures.
    const int columns = std::max(1, area.width() / std::max(1, grid.width()));
    const int page = columns * std::max(1, area.height() / std::max(1, grid.height()));
    // Without a current picture every key starts at the first.
    if (row < 0)
        return key == Qt::Key_End ? count - 1 : 0;
    int next = row;
    switch (key) {
    case Qt::Key_Left: next = row - 1; break;
    case Qt::Key_Right: next = row + 1; break;
    case Qt::Key_Up: next = row - columns; break;
    case Qt::Key_Down: next = row + columns; break;
    case Qt::Key_PageUp: next = row - page; break;
    case Qt::Key_PageDown: next = row + page; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: return -1;
    }
    // Up and Down stay in their column at the ends; the others stop at the first or last.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (next < 0 || next >= count))
        return row;
    // In a list of 10 with 3 columns, Page Down by 6 from row 7 gives 13 and stops at 9, while
    // Down from the same row would give 10 and has already stayed at 7.
    return std::clamp(next, 0, count - 1);
}

bool CThumbnailSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is left out of the mask, so the keypad's Enter and arrows work like the
        // others. With Alt, Ctrl or Shift held, the key is left to the view.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !mods) {
            if (const HTREEITEM item = CurrentItem())
                emit itemOpened(item);
            return true;
        }
        if (!mods) {
            const int row = RowAfterKey(key->key());
            if (row >= 0) {
                const QModelIndex at = model_->index(row);
                // Done with following_ down, so the move is reported through itemChosen like a
                // click.
                view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
                view_->scrollTo(at);
                return true;
            }
        }
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = view_->indexAt(mouse->position().toPoint());
        // A double click on empty space or with another button is not taken and goes on to the
        // view.
        if (mouse->button() == Qt::LeftButton && at.isValid()) {
            emit itemOpened(model_->ItemAt(at.row()));
            return true;
        }
    }
    // A new size (the progress bar coming or going) shows other rows; the wish keeps its reach.
    if (watched == view_ && event->type() == QEvent::Resize)
        ScheduleVisible();
    return QWidget::eventFilter(watched, event);
}

void CThumbnailSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Requests made while hidden were turned away in ScheduleVisible, so the rows now on screen
    // are asked for here.
    ScheduleWanted();
}

void CThumbnailSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nobody sees the sheet: what is not started is not made.
    wantedTimer_.stop();
    visibleTimer_.stop();
    // Thumbnails already being made are finished and still delivered; only the queue is dropped.
    loader_->Cancel();
}

/*
 * Presents the outline tree to Qt's views without a copy of the items: a query goes from the index
 * to a handle and on to the tree, so the answer is as current as the tree itself. Changes travel
 * the other way, as notices that come in before and after pairs around an insert, a removal or a
 * reset and become Qt's begin and end calls. New label text is announced to the views by
 * LabelChanged, not by setData.
 */
#include "OutlineModel.h"

#include "Resources.h"
#include "Text.h"

#include <QImage>
#include <QPixmap>

namespace {

// Pure blue is the transparent colour of the tree images.
QIcon LoadTreeIcon(int index) {
    QImage image(QStringLiteral(":/tree/%1.png").arg(index));
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask drops alpha, so opaque blue 0xFF0000FF compares as 0x000000FF and becomes 0,
        // fully transparent.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x000000FFu)
                line[x] = 0;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    QIcon icon;
    // The same picture in every mode: the selected look is its own image, not a tint.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Active);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

OutlineModel::OutlineModel(OutlineTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    // The tree is held by reference and called again in the destructor, so it must outlive the
    // model.
    tree_.AddObserver(this);
}

OutlineModel::~OutlineModel() {
    tree_.RemoveObserver(this);
}

HTREEITEM OutlineModel::ItemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<HTREEITEM>(index.internalId()) : TVI_NONE;
}

QModelIndex OutlineModel::IndexOf(HTREEITEM item) const {
    if (item == TVI_NONE || !tree_.IsValid(item))
        return {};
    return createIndex(tree_.GetItemRow(item), 0, static_cast<quintptr>(item));
}

int OutlineModel::IconIndex(HTREEITEM item) const {
    int image = 4;
    if (tree_.ItemHasChildren(item))
        image = tree_.IsItemExpanded(item) ? 0 : 2;
    // The TVI_NONE test keeps a missing item from matching a missing selection. A selected page
    // goes from 4 to 5, a selected closed book from 2 to 3.
    if (item != TVI_NONE && tree_.GetSelectedItem() == item)
        ++image;
    return image;
}

const QIcon& OutlineModel::TreeIcon(int index) {
    // Made once per process, on first use.
    static const std::array<QIcon, 6> icons = [] {
        // The images come from Qt resources, which must be registered before the first load.
        // Pixmaps also need the application object to exist.
        res::InitResources();
        std::array<QIcon, 6> all;
        for (int i = 0; i < 6; ++i)
            all[i] = LoadTreeIcon(i);
        return all;
    }();
    return icons[static_cast<std::size_t>(qBound(0, index, 5))];
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || parent.column() > 0)
        return {};
    const HTREEITEM item = tree_.GetChildAt(ItemOf(parent), row);
    if (item == TVI_NONE)
        return {};
    return createIndex(row, 0, static_cast<quintptr>(item));
}

QModelIndex OutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const HTREEITEM parentItem = tree_.GetParentItem(ItemOf(child));
    if (parentItem == TVI_NONE)
        return {};
    // Row and id must match what index() gives for the same item, or Qt would take the two for
    // different items; hence the parent's row among its own siblings.
    return createIndex(tree_.GetItemRow(parentItem), 0, static_cast<quintptr>(parentItem));
}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return tree_.GetChildCount(ItemOf(parent));
}

int OutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool OutlineModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return tree_.GetRootItem() != TVI_NONE;
    return parent.column() == 0 && tree_.ItemHasChildren(ItemOf(parent));
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const HTREEITEM item = ItemOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return DecodeText(tree_.GetItemText(item));
    case Qt::DecorationRole:
        return TreeIcon(IconIndex(item));
    case IconIndexRole:
        return IconIndex(item);
    default:
        return {};
    }
}

bool OutlineModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const HTREEITEM item = ItemOf(index);
    // Text the user left as it was keeps its bytes, whatever their encoding.
    const std::string old = tree_.GetItemText(item);
    std::string stored = EncodeEditedText(old, value.toString());
    // A label left as it was is no edit: the album stays as it was.
    if (stored == old)
        return true;
    if (rename_)
        rename_(item, std::move(stored));
    else
        tree_.SetItemText(item, stored);
    return true;
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags =
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // A page says so: the tree view keeps no open state for it (Expand All opens only books)
    // and lays its row out without asking. It is asked again once it has children.
    if (!tree_.ItemHasChildren(ItemOf(index)))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

void OutlineModel::BeforeInsert(HTREEITEM parent, int row) {
    // Kept for the after notice: AfterRemove gets no arguments, and both after notices need the
    // parent for its icon.
    changingParent_ = parent;
    beginInsertRows(IndexOf(parent), row, row);
}

void OutlineModel::AfterInsert(HTREEITEM) {
    // The insertion is closed before any dataChanged goes out, since views must not be sent to
    // rows halfway through a change.
    endInsertRows();
    // A first child turns the page into a book.
    if (changingParent_ != TVI_NONE && tree_.GetChildCount(changingParent_) == 1)
        IconChanged(changingParent_);
    changingParent_ = TVI_NONE;
}

void OutlineModel::BeforeRemove(HTREEITEM parent, int row) {
    changingParent_ = parent;
    beginRemoveRows(IndexOf(parent), row, row);
}

void OutlineModel::AfterRemove() {
    endRemoveRows();
    // The icon changes only when the last child went: with one of two children removed the parent
    // is still a book. The handle is checked before the tree is asked about its children.
    if (changingParent_ != TVI_NONE && tree_.IsValid(changingParent_) &&
        !tree_.ItemHasChildren(changingParent_))
        IconChanged(changingParent_);
    changingParent_ = TVI_NONE;
}

void OutlineModel::BeforeReset() {
    beginResetModel();
}

void OutlineModel::AfterReset() {
    endResetModel();
}

void OutlineModel::LabelChanged(HTREEITEM item) {
    const QModelIndex i = IndexOf(item);
    if (i.isValid())
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void OutlineModel::ExpandedChanged(HTREEITEM item, bool expanded) {
    // A counter rather than a flag, so nested QuietExpansion objects stay quiet until the last one
    // ends. Meanwhile neither the icon change nor the signal goes out, and the caller must refresh
    // the view.
    if (quietExpansion_ > 0)
        return;
    const QModelIndex i = IndexOf(item);
    if (!i.isValid())
        return;
    IconChanged(item);
    emit itemExpandedChanged(i, expanded);
}

void OutlineModel::SelectionChanged(HTREEITEM oldItem, HTREEITEM newItem) {
    // Both items need a new image: the old one drops from odd to even, the new one rises. Either
    // may be TVI_NONE, for which IconChanged does nothing.
    IconChanged(oldItem);
    IconChanged(newItem);
    emit treeSelectionChanged(oldItem, newItem);
}

void OutlineModel::IconChanged(HTREEITEM item) {
    const QModelIndex i = IndexOf(item);
    if (i.isValid())
        emit dataChanged(i, i, {Qt::DecorationRole, IconIndexRole});
}

#include "OutlineModel.h"

#include "Resources.h"

#include <QImage>
#include <QPixmap>

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not).
int Utf8SequenceLength(const unsigned char* s, std::size_t i, std::size_t n) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    if (s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

bool IsUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const int len = Utf8SequenceLength(s, i, n);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// Windows-1252 for 0x80..0x9F; the five unassigned bytes map to the C1 controls, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(const std::string& bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char c : bytes)
        *out++ = (c >= 0x80 && c <= 0x9F) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    return text;
}

// Pure blue is the transparent colour of the tree images.
QIcon LoadTreeIcon(int index) {
    QImage image(QStringLiteral(":/tree/%1.png").arg(index));
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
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

QString DisplayText(const std::string& bytes) {
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return FromCp1252(bytes);
}

OutlineModel::OutlineModel(OutlineTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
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
    if (item != TVI_NONE && tree_.GetSelectedItem() == item)
        ++image;
    return image;
}

const QIcon& OutlineModel::TreeIcon(int index) {
    // Made once per process, on first use.
    static const std::array<QIcon, 6> icons = [] {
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
        return DisplayText(tree_.GetItemText(item));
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
    const QString text = value.toString();
    // Text the user left as it was keeps its bytes, whatever their encoding.
    const bool unchanged = text == DisplayText(tree_.GetItemText(item));
    if (rename_) {
        rename_(item, unchanged ? tree_.GetItemText(item) : text.toUtf8().toStdString());
        return true;
    }
    if (unchanged)
        return true;
    tree_.SetItemText(item, text.toUtf8().toStdString());
    return true;
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

void OutlineModel::BeforeInsert(HTREEITEM parent, int row) {
    changingParent_ = parent;
    beginInsertRows(IndexOf(parent), row, row);
}

void OutlineModel::AfterInsert(HTREEITEM) {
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
    const QModelIndex i = IndexOf(item);
    if (!i.isValid())
        return;
    IconChanged(item);
    emit itemExpandedChanged(i, expanded);
}

void OutlineModel::SelectionChanged(HTREEITEM oldItem, HTREEITEM newItem) {
    IconChanged(oldItem);
    IconChanged(newItem);
    emit treeSelectionChanged(oldItem, newItem);
}

void OutlineModel::IconChanged(HTREEITEM item) {
    const QModelIndex i = IndexOf(item);
    if (i.isValid())
        emit dataChanged(i, i, {Qt::DecorationRole, IconIndexRole});
}

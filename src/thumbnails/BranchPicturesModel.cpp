/*
 * Lists the pictures of one outline branch and keeps the rows in step with the outline. SetRoot
 * starts the observing and collects the items; later notices from the tree only mark a refresh as
 * pending, and one Refresh from the event loop then resets the list or updates single rows. Paths
 * and locations are worked out when a row is first asked for, and cached per item. PathAt also
 * records which rows use a file, and ThumbnailMade needs that record to repaint them when the
 * loader has finished.
 */
#include "BranchPicturesModel.h"

#include "Ids.h"
#include "PageBuilder.h"
#include "PictureCollections.h"
#include "ResourceStrings.h"
#include "Text.h"

#include <string_view>

#include <QFile>
#include <QTimer>

CBranchPicturesModel::CBranchPicturesModel(OutlineTree& tree, ThumbnailLoader& loader,
                                           QObject* parent)
    : QAbstractListModel(parent), tree_(tree), loader_(loader) {
    connect(&loader_, &ThumbnailLoader::made, this, &CBranchPicturesModel::ThumbnailMade);
}

CBranchPicturesModel::~CBranchPicturesModel() {
    if (hasRoot_)
        tree_.RemoveObserver(this);
}

void CBranchPicturesModel::SetRoot(HTREEITEM root) {
    // Changing from one root to another keeps the same registration; hasRoot_ tells Clear and the
    // destructor whether there is one to remove.
    if (!hasRoot_)
        tree_.AddObserver(this);
    hasRoot_ = true;
    root_ = root;
    rootDeleted_ = false;
    beginResetModel();
    items_.clear();
    paths_.clear();
    endResetModel();
    Refresh();
}

void CBranchPicturesModel::Clear() {
    if (hasRoot_)
        tree_.RemoveObserver(this);
    hasRoot_ = false;
    root_ = TVI_NONE;
    beginResetModel();
    items_.clear();
    paths_.clear();
    rows_.clear();
    rowsOfPath_.clear();
    pictures_.clear();
    endResetModel();
}

bool CBranchPicturesModel::InBranch(HTREEITEM item) const {
    if (!hasRoot_ || item == TVI_NONE || !tree_.IsValid(item))
        return false;
    if (root_ == TVI_NONE)
        return true;
    // Climbs from the item to the top of the outline, so the cost is the item's depth, not the
    // size of the branch.
    for (HTREEITEM at = item; at != TVI_NONE; at = tree_.GetParentItem(at))
        if (at == root_)
            return true;
    return false;
}

void CBranchPicturesModel::ScheduleRefresh() {
    if (refreshPending_ || !hasRoot_)
        return;
    refreshPending_ = true;
    // Many notices of one change (a move, an undo) make one refresh, right after it.
    QTimer::singleShot(0, this, [this] {
        // A direct Refresh in the meantime clears the flag, and this queued call then does
        // nothing.
        if (refreshPending_)
            Refresh();
    });
}

void CBranchPicturesModel::Refresh() {
    refreshPending_ = false;
    if (!hasRoot_)
        return;
    // The flag reports a root deleted since the last refresh, whatever IsValid says of its handle
    // now. The old rows stay in place until the owner answers rootLost with SetRoot or Clear.
    if (rootDeleted_ || (root_ != TVI_NONE && !tree_.IsValid(root_))) {
        rootDeleted_ = false;
        emit rootLost();
        return;
    }
    ItemList now;
    CollectPictureItems(tree_, now, root_, true);
    // The order counts as well as the items. A reset makes views drop their selection and
    // persistent indexes, so it is kept for a list that really differs.
    if (now != items_) {
        beginResetModel();
        items_ = std::move(now);
        rows_.clear();
        rows_.reserve(qsizetype(items_.size()));
        // Row numbers have shifted, so the rows noted per path are void; PathAt notes them again
        // as the paths are asked for.
        rowsOfPath_.clear();
        paths_.assign(items_.size(), QString());
        for (std::size_t row = 0; row < items_.size(); ++row) {
            rows_.insert(items_[row], int(row));
            pictures_.remove(items_[row]); // read again: the record may have changed too
        }
        endResetModel();
        return;
    }
    // The same items: a changed picture location shows as a changed row.
    for (std::size_t row = 0; row < items_.size(); ++row) {
        const HTREEITEM item = items_[row];
        const auto cached = pictures_.constFind(item);
        const CItemData* record = tree_.GetItemData(item);
        // An item with no cached picture has not been read yet, so there is nothing outdated to
        // replace.
        if (cached != pictures_.cend() && record &&
            cached->first != std::string_view(record->location)) {
            pictures_.remove(item);
            paths_[row] = QString();
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at);
        }
    }
}

HTREEITEM CBranchPicturesModel::ItemAt(int row) const {
    return row >= 0 && std::size_t(row) < items_.size() ? items_[std::size_t(row)] : TVI_NONE;
}

int CBranchPicturesModel::RowOf(HTREEITEM item) const {
    return rows_.value(item, -1);
}

// The cached entry counts only while the record's location has the same bytes; otherwise it is
// built again. The reference points into the hash, so use it before asking for another item's
// picture, which may insert and move the entries.
const CBranchPicturesModel::Picture& CBranchPicturesModel::PictureOf(HTREEITEM item) const {
    const CItemData* record = tree_.GetItemData(item);
    const std::string_view location = record ? std::string_view(record->location) : std::string_view();
    auto found = pictures_.find(item);
    if (found != pictures_.end() && found->first == location)
        return found->second;
    Picture picture;
    picture.web = !location.empty() && location.find('\\') == std::string_view::npos;
    if (picture.web) {
        picture.location = DecodeText(location);
    } else {
        const std::string host = HostPathOf(location);
        picture.path = QFile::decodeName(QByteArray::fromStdString(host));
        picture.location = host.empty() ? DecodeText(location) : picture.path;
    }
    return pictures_.insert(item, {std::string(location), std::move(picture)}).value().second;
}

std::string CBranchPicturesModel::HostPathOf(std::string_view location) const {
    // Each resolution reads the drive table and the settings afresh, far too slow for the
    // thousands of rows a wish names at once: pictures in one folder share their folder's
    // resolution, until control goes back to the event loop (a new mount or setting counts
    // from then on). Only plain UTF-8 names are joined so; any other goes the whole way.
    const std::size_t cut = location.rfind('\\');
    // For "C:\Pics\a.jpg" the cut is at 7, the name is "a.jpg" and the folder key "C:\Pics\". The
    // explicit length 2 below makes the search include the NUL character.
    const std::string_view name = cut == std::string_view::npos ? std::string_view() : location.substr(cut + 1);
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos || !IsUtf8(location))
        return PictureHostPath(location);
    const std::string folder(location.substr(0, cut + 1));
    if (const auto known = hostFolders_.constFind(folder); known != hostFolders_.cend())
        return known->empty() ? std::string() : *known + std::string(name);
    std::string host = PictureHostPath(location);
    // The folder may be reused only if the host path ends in a slash and the unchanged name:
    // "/mnt/Pics/a.jpg" stores "/mnt/Pics/", and b.jpg is then simply appended. An empty host is
    // stored as empty, and answers for the whole folder.
    const bool joined = host.size() > name.size() &&
                        std::string_view(host).substr(host.size() - name.size()) == name &&
                        host[host.size() - name.size() - 1] == '/';
    if (joined || host.empty()) {
        // Tested before the insert, so that only the first entry of a batch queues the clearing.
        if (hostFolders_.isEmpty())
            QTimer::singleShot(0, this, [this] { hostFolders_.clear(); });
        hostFolders_.insert(folder, joined ? host.substr(0, host.size() - name.size()) : std::string());
    }
    return host;
}

QString CBranchPicturesModel::PathAt(int row) const {
    const HTREEITEM item = ItemAt(row);
    if (item == TVI_NONE)
        return {};
    QString& path = paths_[std::size_t(row)];
    // Null means not asked yet; a row without a host path gets an empty but non-null text, so it
    // is not looked up again.
    if (path.isNull()) {
        path = PictureOf(item).path.isNull() ? QStringLiteral("") : PictureOf(item).path;
        if (!path.isEmpty())
            rowsOfPath_[path].append(row);
    }
    return path;
}

int CBranchPicturesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant CBranchPicturesModel::data(const QModelIndex& index, int role) const {
    const HTREEITEM item = ItemAt(index.row());
    // Between a deletion and the pending refresh, a row can still name an item that is gone.
    if (item == TVI_NONE || !tree_.IsValid(item))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return DecodeText(tree_.GetItemText(item));
    case ItemRole:
        return QVariant::fromValue<quint32>(item);
    case PathRole:
        return PictureOf(item).path;
    default:
        break;
    }
    const Picture& picture = PictureOf(item);
    Kind kind = Kind::Web;
    ThumbnailLoader::Entry entry;
    // A web picture never reaches the loader, and a local one without a host path is missing
    // without asking it.
    if (!picture.web) {
        entry = picture.path.isEmpty() ? ThumbnailLoader::Entry{ThumbnailLoader::State::Missing, {}}
                                       : loader_.Find(picture.path);
        switch (entry.state) {
        case ThumbnailLoader::State::Unknown: kind = Kind::Pending; break;
        case ThumbnailLoader::State::Ready: kind = Kind::Picture; break;
        case ThumbnailLoader::State::Failed: kind = Kind::Broken; break;
        case ThumbnailLoader::State::Missing: kind = Kind::Missing; break;
        }
    }
    switch (role) {
    case KindRole:
        return int(kind);
    case Qt::DecorationRole:
        return kind == Kind::Picture ? QVariant(entry.image) : QVariant();
    case Qt::ToolTipRole: {
        QString tip = DecodeText(tree_.GetItemText(item));
        const int note = kind == Kind::Missing  ? ids::IDS_THUMB_FILE_MISSING
                         : kind == Kind::Broken ? ids::IDS_THUMB_CANNOT_READ
                         : kind == Kind::Web    ? ids::IDS_THUMB_WEB_PICTURE
                                                : 0;
        const QString line = note ? LoadResString(note).arg(picture.location) : picture.location;
        if (!line.isEmpty())
            tip += QLatin1Char('\n') + line;
        return tip;
    }
    default:
        return {};
    }
}

void CBranchPicturesModel::LabelChanged(HTREEITEM item) {
    const int row = RowOf(item);
    if (row >= 0) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }
}

void CBranchPicturesModel::ItemDeleted(HTREEITEM item, CItemData*) {
    pictures_.remove(item);
    // With the whole outline shown there is no root item to lose.
    if (item == root_ && root_ != TVI_NONE)
        rootDeleted_ = true;
    ScheduleRefresh();
}

void CBranchPicturesModel::ThumbnailMade(const QString& path) {
    // Only rows whose path was asked for can be waiting for a thumbnail; any other row reads
    // it when it is first painted.
    for (int row : rowsOfPath_.value(path)) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::DecorationRole, KindRole, Qt::ToolTipRole});
    }
}

void CBranchPicturesModel::RefreshItem(HTREEITEM item) {
    // A pending refresh will compare this item along with the rest.
    if (!hasRoot_ || item == TVI_NONE || refreshPending_)
        return;
    const int row = RowOf(item);
    const bool picture = HasPicture(tree_, item);
    // A hidden item matters only if it has gained a picture within the branch; a shown one that
    // lost its picture must leave the list. Both need a new collection.
    if (row < 0) {
        if (picture && InBranch(item))
            Refresh();
        return;
    }
    if (!picture) {
        Refresh();
        return;
    }
    const auto cached = pictures_.constFind(item);
    const CItemData* record = tree_.GetItemData(item);
    // Only the location changed, so the row keeps its place; its null path makes PathAt resolve it
    // again and note it under the new file.
    if (cached != pictures_.cend() && record && cached->first != std::string_view(record->location)) {
        pictures_.remove(item);
        paths_[std::size_t(row)] = QString();
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }
}

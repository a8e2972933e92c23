#pragma once
// The pictures of one branch of the outline as a list model, for the thumbnail sheet: the
// items the slide show would show for the branch (CollectPictureItems, the root first when it
// has a picture), in outline order. The model follows the outline: every change to the branch
// shows at once. Thumbnails come from a ThumbnailLoader; the model only says which it has.

#include "ItemList.h"
#include "OutlineTree.h"
#include "ThumbnailLoader.h"

#include <QAbstractListModel>
#include <QHash>

class CBranchPicturesModel : public QAbstractListModel, private OutlineObserver {
    Q_OBJECT
public:
    // What a thumbnail shows.
    enum class Kind { Picture, Pending, Broken, Missing, Web };
    enum Role {
        ItemRole = Qt::UserRole + 1, // the item's handle
        KindRole,                    // Kind, as an int
        PathRole,                    // the host path of a local picture
    };

    CBranchPicturesModel(OutlineTree& tree, ThumbnailLoader& loader, QObject* parent = nullptr);
    ~CBranchPicturesModel() override;

    // The branch to show: an item, or TVI_NONE for the whole outline. The list is collected at
    // once; later changes to the outline are followed until Clear.
    void SetRoot(HTREEITEM root);
    // Shows nothing and stops following the outline.
    void Clear();
    bool HasRoot() const { return hasRoot_; }
    HTREEITEM Root() const { return root_; }
    // Whether the item is the root or lies in its branch.
    bool InBranch(HTREEITEM item) const;

    // Collects the branch again now (also done by itself after every change to the outline).
    void Refresh();
    // The item's record may have changed (it was shown again): its row follows, and the list
    // is collected again only when the item gained or lost its picture.
    void RefreshItem(HTREEITEM item);

    HTREEITEM ItemAt(int row) const;
    int RowOf(HTREEITEM item) const; // -1 when not shown
    const ItemList& Items() const { return items_; }
    QString PathAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    // The root item went away (deleted): the owner picks a new branch.
    void rootLost();

private:
    struct Picture {
        QString path;      // host path; empty for a web picture or an unknown drive
        bool web = false;
        QString location;  // as shown to a person
    };
    const Picture& PictureOf(HTREEITEM item) const;
    std::string HostPathOf(std::string_view location) const;
    void ScheduleRefresh();
    void ThumbnailMade(const QString& path);

    void AfterInsert(HTREEITEM) override { ScheduleRefresh(); }
    void AfterRemove() override { ScheduleRefresh(); }
    void AfterReset() override { ScheduleRefresh(); }
    void LabelChanged(HTREEITEM item) override;
    void ItemDeleted(HTREEITEM item, CItemData*) override;

    OutlineTree& tree_;
    ThumbnailLoader& loader_;
    HTREEITEM root_ = TVI_NONE;
    bool hasRoot_ = false;
    bool refreshPending_ = false;
    bool rootDeleted_ = false;
    ItemList items_;
    QHash<HTREEITEM, int> rows_;
    // Each item's picture as last collected, keyed by its location's bytes.
    mutable QHash<HTREEITEM, std::pair<std::string, Picture>> pictures_;
    mutable QHash<QString, QList<int>> rowsOfPath_;
    // Each row's host path once asked for (a null text until then).
    mutable std::vector<QString> paths_;
    // The host folders of picture folders resolved since control last left the event loop.
    mutable QHash<std::string, std::string> hostFolders_;
};

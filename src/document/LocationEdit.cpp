#include "LocationEdit.h"

#include <utility>

const char* LocationEditName(LocationEditKind kind) {
    switch (kind) {
    case LocationEditKind::RenamePictureFile:
        return "Rename Picture File";
    case LocationEditKind::DeletePictureFile:
        return "Delete Picture File";
    }
    return "";
}

LocationEdits::LocationEdits(OutlineTree& tree, std::function<void()> setModified)
    : tree_(tree), setModified_(std::move(setModified)) {}

LocationEdit LocationEdits::PictureFileRenamed(HTREEITEM item, std::string newLocation,
                                               PictureFileMove file) {
    return Change(LocationEditKind::RenamePictureFile, item, std::move(newLocation),
                  std::move(file));
}

LocationEdit LocationEdits::PictureFileDeleted(HTREEITEM item, PictureFileMove file) {
    return Change(LocationEditKind::DeletePictureFile, item, {}, std::move(file));
}

LocationEdit LocationEdits::Change(LocationEditKind kind, HTREEITEM item, std::string location,
                                   PictureFileMove file) {
    LocationEdit edit;
    edit.kind = kind;
    edit.item = item;
    edit.file = std::move(file);
    CItemData* record = tree_.IsValid(item) ? tree_.GetItemData(item) : nullptr;
    if (!record)
        return edit;
    edit.oldLocation = record->location;
    record->location = std::move(location);
    edit.newLocation = record->location;
    edit.changed = true;
    // The file has changed on the disk either way: the album must be saved to follow it.
    if (setModified_)
        setModified_();
    if (applied)
        applied(edit);
    return edit;
}

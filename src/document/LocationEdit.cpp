/*
 * Turns a finished rename or deletion of a picture file into one step of the outline's history.
 * Both public operations run through Change, which notes the old location, hands the new one and a
 * FileChange to OutlineEdits::SetLocation, then reads back what the item now stores. The file
 * itself has already been moved by then; this code touches the disk only to read the trash's note.
 */
#include "LocationEdit.h"

#include "PictureFileChange.h"

#include <fstream>
#include <iterator>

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

LocationEdits::LocationEdits(OutlineEdits& edits) : edits_(edits) {}

namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What Undo and Redo do to the file; nothing when the file is gone for good.
std::unique_ptr<FileChange> FileChangeOf(LocationEditKind kind, const PictureFileMove& file) {
    // A null result still lets the location change go ahead; the history step then has no file
    // part.
    if (file.from.empty() || file.to.empty())
        return nullptr;
    if (kind == LocationEditKind::RenamePictureFile)
        return std::make_unique<MovedPictureFile>(MovedPictureFile::Kind::Renamed, file.from,
                                                  file.to);
    // The note's content is read now and kept in memory beside its path, so the step does not
    // depend on the note staying on disk.
    return std::make_unique<MovedPictureFile>(MovedPictureFile::Kind::Trashed, file.from, file.to,
                                              file.trashInfo,
                                              file.trashInfo.empty() ? std::string()
                                                                     : FileBytes(file.trashInfo));
}

} // namespace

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
    const CItemData* record = edits_.Tree().IsValid(item) ? edits_.Tree().GetItemData(item) : nullptr;
    if (!record)
        return edit;
    // Copied before SetLocation, which moves the old text out of the record.
    edit.oldLocation = record->location;
    // One step of the document's history, which also marks the album modified.
    edits_.SetLocation(LocationEditName(kind), item, std::move(location), FileChangeOf(kind, edit.file));
    // Read back from the outline because location was moved into the call above.
    record = edits_.Tree().GetItemData(item);
    edit.newLocation = record ? std::string(record->location) : std::string();
    edit.changed = edit.newLocation != edit.oldLocation;
    if (edit.changed && applied)
        applied(edit);
    return edit;
}

#pragma once
// The two changes the picture file commands make to the outline, each one named operation on
// the document: after Rename Picture File the item's picture location names the new file,
// after Delete Picture File the item has no picture location. Each goes through the document's
// edits as one step of its history, with where the file went (its new name, or its place in
// the trash), so that Undo puts the file back too. No widget.

#include "OutlineEdits.h"
#include "OutlineTree.h"

#include <functional>
#include <string>

enum class LocationEditKind { RenamePictureFile, DeletePictureFile };

// The operation's name as a menu would show it.
const char* LocationEditName(LocationEditKind kind);

// Where the picture file went, as host paths.
struct PictureFileMove {
    std::string from;      // where the file was
    std::string to;        // where it is now: its new name, or its place in the trash; empty
                           // when it was deleted for good (no trash could be made)
    std::string trashInfo; // Delete: the trash's note about it, which a restore removes
};

// What one operation changed.
struct LocationEdit {
    LocationEditKind kind = LocationEditKind::RenamePictureFile;
    bool changed = false; // false: nothing was changed (no such item, or it has no record)
    HTREEITEM item = TVI_NONE;
    std::string oldLocation; // the stored location before, byte for byte
    std::string newLocation; // the stored location now (empty after a delete)
    PictureFileMove file;
};

class LocationEdits {
public:
    explicit LocationEdits(OutlineEdits& edits);

    // The item's picture file was renamed: its location becomes newLocation.
    LocationEdit PictureFileRenamed(HTREEITEM item, std::string newLocation, PictureFileMove file);
    // The item's picture file was deleted or put in the trash: its location is emptied; title
    // and caption stay.
    LocationEdit PictureFileDeleted(HTREEITEM item, PictureFileMove file);

    // Told after every operation that changed the outline (a history of them can follow).
    std::function<void(const LocationEdit&)> applied;

private:
    LocationEdit Change(LocationEditKind kind, HTREEITEM item, std::string location,
                        PictureFileMove file);

    OutlineEdits& edits_;
};

#pragma once
// The desktop's trash, kept as the file managers keep it (the freedesktop.org trash): a
// trashed file lies in the trash's "files" folder, with a note in its "info" folder saying
// where it was and when it was deleted, so the file manager (or the program) can put it back.
// A file on the home folder's volume goes into the home trash; a file on another volume (a
// memory card, a stick) into that volume's own trash, so nothing is copied across volumes.

#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

struct TrashedFile {
    std::string original; // where the file was (host path)
    std::string file;     // where it is now, in the trash
    std::string info;     // its note (".trashinfo")
};

enum class TrashOutcome {
    Trashed, // the file is in the trash
    NoTrash, // no trash can be made or used for its volume; the file is untouched
    Failed,  // the file itself cannot be moved (missing, a folder, no permission); untouched
};

// The home trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
std::string HomeTrashFolder();
// The top folder of the volume that holds path's folder.
std::string VolumeTop(const std::string& path);
// The trash of the volume whose top folder is topdir, for this user: topdir/.Trash/<uid> when
// topdir/.Trash is a real folder (no link) with the sticky bit, else topdir/.Trash-<uid>. Made
// when missing (mode 0700); empty when neither can be used.
std::string VolumeTrashFolder(const std::string& topdir, uid_t uid);

// The note's text: "[Trash Info]", the percent-encoded path, the local deletion time.
std::string TrashInfoText(std::string_view path, std::time_t when);

// Moves a file (not a folder) into the trash folder, making its "files" and "info" folders
// when missing. The note names the file by its absolute path, or by its path below topdir
// when topdir is given (a volume's trash). A name already in the trash gets a number.
TrashOutcome MoveIntoTrash(const std::string& path, const std::string& trashFolder,
                           const std::string& topdir, TrashedFile* out, int* error = nullptr);

// Moves a file to the trash its volume uses, as above.
TrashOutcome MoveToTrash(const std::string& path, TrashedFile* out, int* error = nullptr);

// Puts a trashed file back where it was, never over another file, and removes its note.
// Returns 0 or the error number.
int RestoreFromTrash(const TrashedFile& trashed);

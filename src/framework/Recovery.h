#pragma once
// Recovery copies in the user's state folder ($XDG_STATE_HOME/Albumora, default
// ~/.local/state/Albumora, mode 0700): the old contents of an album while it is rewritten in
// place, and the unsaved album of a program ended by a signal. Each copy is a file <id>.abm in
// Recovery/ with a description <id>.info beside it (the album's path, the lengths and SHA-256
// checksums); the description is written after the copy is synced and removed before the
// copy, and a copy is flock-ed while the instance that made it still needs it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recovery {

std::string StateFolder();  // $XDG_STATE_HOME/Albumora, or ~/.local/state/Albumora
std::string CopiesFolder(); // StateFolder()/Recovery
std::string KeptFolder();   // StateFolder()/Kept: copies the user chose to keep

enum class Kind {
    InterruptedSave, // the album as it was before a save in place
    UnsavedChanges,  // the album as it was in a program that was ended
};

// The copy an in-place save holds while it rewrites the album.
class PendingCopy {
public:
    PendingCopy() = default;
    PendingCopy(PendingCopy&& other) noexcept;
    PendingCopy& operator=(PendingCopy&& other) noexcept;
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;
    // Releases the lock; a copy not removed stays for the next start.
    ~PendingCopy();

    // Writes and syncs the copy of oldBytes and its description; 0 or an errno value.
    static int Create(const std::string& album, std::string_view oldBytes,
                      std::string_view newBytes, PendingCopy& out);
    // The album is whole again: the description goes, then the copy.
    void Remove();
    bool Held() const { return fd_ >= 0; }
    const std::string& CopyPath() const { return copy_; }

private:
    int fd_ = -1;
    std::string copy_, info_;
};

// Writes the unsaved contents of the album at albumPath (empty for an untitled one, then
// title names it) as a recovery copy; never touches the album. 0 or an errno value.
int WriteUnsaved(const std::string& albumPath, const std::string& title, std::string_view bytes);

// A recovery copy found at start, locked for this instance while the object lives.
class Found {
public:
    Found() = default;
    Found(Found&& other) noexcept;
    Found& operator=(Found&& other) noexcept;
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    ~Found();

    Kind kind = Kind::InterruptedSave;
    std::string album;    // the album's path; empty for an untitled album
    std::string title;    // what names an untitled album
    std::string copyPath; // <id>.abm
    std::string infoPath; // <id>.info
    std::uint64_t copyLength = 0, newLength = 0;
    std::string copySum, newSum; // SHA-256 in hex; newSum only for an interrupted save
    long long writtenAt = 0;     // when the copy was written (seconds since 1970)

private:
    friend std::vector<Found> Find();
    friend bool ReadCopy(const Found&, std::string&);
    friend void Discard(Found&);
    int fd_ = -1; // the copy, open and locked
};

// The recovery copies of this user that no running instance holds, oldest first. A copy
// without its description, or a description without its copy, is what a completed or
// interrupted step left: it is removed.
std::vector<Found> Find();

enum class AlbumState {
    Old,     // the album is the copy (the save never changed it; or the unsaved changes
             // were saved meanwhile)
    New,     // an interrupted save: the album is the new one, whole
    Damaged, // cut short, a mix of both, unreadable or missing
};
AlbumState Examine(const Found& found);

// The copy's bytes; false when it cannot be read or does not match its description.
bool ReadCopy(const Found& found, std::string& bytes);
// Writes the copy over the album (in place where the folder takes no new file) and removes
// the copy. 0 or an errno value (or a SafeFile error); the copy stays on failure.
int PutBack(Found& found);
// The name KeepAside would give the copy now.
std::string KeptPathFor(const Found& found);
// Moves the copy into the Kept folder, where it is not offered again; keptAs receives its
// new path. 0 or an errno value.
int KeepAside(Found& found, std::string& keptAs);
// Removes the copy and its description.
void Discard(Found& found);

} // namespace recovery

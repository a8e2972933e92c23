#pragma once
// Recovery copies in the user's state folder ($XDG_STATE_HOME/Albumora, default
// ~/.local/state/Albumora, mode 0700): the old contents of an album while it is rewritten in
// place, and the unsaved album of a program ended by a signal. Each copy is a file <id>.abm in
// Recovery/ with a description <id>.info beside it (the album's path, the lengths and SHA-256
// checksums); the description is written after the copy is synced and removed before the
// copy, and a copy is flock-ed while the instance that made it still needs it.
//
// The description also records the album as it was when the copy was last known to be needed
// (which file, its length, time of change and checksum). A killed save records nothing, so
// the first start that finds its copy records the album then; a program ended by a signal
// records it as it writes the copy. An album that differs from the record was saved again
// since: the copy is stale and must never be put back over it.

#include "FileIdentity.h"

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
    NewAlbum,        // a save's whole new album, beside the album, not yet in its place
};

// While a save writes aside, the note that its whole new file (a temporary file of the
// safe-file unit beside the album) is a new album: a save stopped before the new file takes
// the album's place leaves the note, and the next start offers the file instead of anything
// removing it as a leftover. Notes are <id>.new in Recovery/; the note goes when the object
// does (the save finished or failed).
class LeftoverNote {
public:
    LeftoverNote() = default;
    LeftoverNote(const LeftoverNote&) = delete;
    LeftoverNote& operator=(const LeftoverNote&) = delete;
    ~LeftoverNote();
    // Notes that file (synced, whole, of that identity) is the new version of album, whose
    // own file is as albumBefore. 0 or an errno value.
    int Write(const std::string& album, const std::string& file, const FileIdentity& fileIdentity,
              const FileIdentity& albumBefore);

private:
    std::string path_;
};
// The files the notes name: the unit never removes them as leftovers.
std::vector<std::string> NotedLeftovers();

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
// The album as it is at that moment is recorded with the copy.
int WriteUnsaved(const std::string& albumPath, const std::string& title, std::string_view bytes);

enum class SinceRecord {
    FirstSeen,  // nothing was recorded: the album as it is now has just been recorded
    AsRecorded, // the album is as recorded
    Changed,    // the album was saved (or replaced, or removed) since: the copy is stale
};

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
    // false: the description could not be read or does not describe a copy (a relative or
    // odd album path included); only the copy's own bytes are known, and nothing is put back.
    bool described = true;
    // The album as recorded (see above); recorded is false until a start records it.
    bool recorded = false;
    FileIdentity albumIdentity;
    std::string albumSum;

private:
    friend std::vector<Found> Find();
    friend bool ReadCopy(const Found&, std::string&);
    friend void Discard(Found&);
    friend SinceRecord CompareWithRecord(Found&);
    friend int KeepAside(Found&, std::string&);
    friend int PutBack(Found&);
    int fd_ = -1; // the copy, open and locked
};

// The recovery copies of this user that no running instance holds, oldest first. A copy
// without its description, or a description without its copy, is what a completed or
// interrupted step left: it is removed. A copy whose description is there but cannot be read
// or understood is returned with described false: it is never removed here.
std::vector<Found> Find();

enum class AlbumState {
    Old,     // the album is the copy (the save never changed it; or the unsaved changes
             // were saved meanwhile)
    New,     // an interrupted save: the album is the new one, whole
    Damaged, // cut short, a mix of both, unreadable or missing
};
AlbumState Examine(const Found& found);

// Compares the album with the record, and records it when there is none yet.
SinceRecord CompareWithRecord(Found& found);

// The album's bytes now; false when it cannot be read (missing, not a plain file, ...).
bool ReadAlbum(const Found& found, std::string& bytes);
// A path a description may name: absolute, no "." or ".." part, no empty part, no NUL.
bool IsPlainAbsolutePath(const std::string& path);

// The copy's bytes; false when it cannot be read or does not match its description.
bool ReadCopy(const Found& found, std::string& bytes);
// Writes the copy over the album (in place where the folder takes no new file) and removes
// the copy. A new album left beside the album takes the album's place by a rename. 0 or an errno value (or a SafeFile error); the copy stays on failure.
int PutBack(Found& found);
// The name KeepAside would give the copy now.
std::string KeptPathFor(const Found& found);
// Moves the copy into the Kept folder, where it is not offered again; keptAs receives its
// new path. 0 or an errno value.
int KeepAside(Found& found, std::string& keptAs);
// Removes the copy and its description.
void Discard(Found& found);

} // namespace recovery

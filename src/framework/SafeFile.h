#pragma once
// The one unit that writes files. A file is never cut short and a failed write leaves the old
// file byte for byte as it was:
// - normally the new contents go to a file aside in the same folder (unnamed where the file
//   system allows it), are synced, and a rename puts them in place; the folder is synced;
// - where the folder takes no new file, the file may be rewritten where it is: the new length
//   is reserved first, the old contents are kept as a recovery copy in the user's state
//   folder (synced, and locked while the save runs), and only then is the file rewritten.
// A leftover temporary file of the program's own in the folder (".albumora-" and six letters
// or digits, not locked by a running save) is removed at the next write there, unless it is
// a whole new album a stopped save noted (see Options::noteNewFile).

#include "FileIdentity.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace safefile {

// Errors of the unit's own, beside errno values.
constexpr int kNotAFile = -1000;       // the path names a folder, a device, a pipe, ... (or a
                                       // link when links are not followed)
constexpr int kNoRecoveryCopy = -1001; // in place: the state folder could not take the copy;
                                       // the file was not touched (Result::cause says why)
constexpr int kWriterFailed = -1002;   // the caller's writer gave up without a system error

// Where the contents go. Write returns false once any write failed; the error stays.
class Sink {
public:
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    bool Failed() const { return error_ != 0; }
    std::uint64_t Size() const { return size_; }

private:
    friend struct SinkAccess;
    Sink() = default;
    bool Flush();
    int fd_ = -1;
    std::string* memory_ = nullptr;
    std::string buffer_;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

// Streams the contents into the sink; false to give up (nothing is replaced then).
using Writer = std::function<bool(Sink&)>;

enum class InPlace {
    Never,            // a folder that takes no new file is an error (EACCES)
    WithRecoveryCopy, // albums: rewritten where it is, guarded by a recovery copy
    Unguarded,        // rewritten where it is; the caller already holds a copy of what matters
};

struct Options {
    bool sync = true;             // sync the file and the folder (page files need not)
    bool followLinks = true;      // a symbolic link: its target is replaced, the link stays
    bool keepOwnerAndMode = true; // the old file's owner, group and mode pass to the new one
    mode_t createMode = 0666;     // a file that does not exist yet: this, less the umask
    bool refuseReadOnly = true;   // an existing file this user may not write is refused
    bool unnamedFirst = true;     // write aside unnamed (O_TMPFILE) where the folder allows
    InPlace inPlace = InPlace::Never;
    // false: a file already at the path is never replaced (EEXIST), also when one appears
    // while the new file is written; for copies kept aside under a name not yet taken.
    bool replaceExisting = true;
    // Not empty: the old file is kept under this name, by a second name (hard link) where the
    // file system has them, else by a copy; the old file keeps its name until the new one
    // takes its place. Rewritten in place, the old contents are copied there too. A file that
    // does not exist yet removes any file of this name.
    std::string backupPath;
    // Not null: the new file stays open here, read-write, with an exclusive flock held, and
    // the caller closes it.
    int* keepLockedFd = nullptr;
    // An album: once the new contents are whole on disk, a note in the user's state folder
    // says so until the new file has taken its place, so that a write stopped in between
    // leaves a new album that the next start offers, never one removed as a leftover.
    bool noteNewFile = false;
    // The test hook (Step) may stop the process during this write; off for the settings
    // and page files written beside the album under test.
    bool testSteps = true;
};

struct Result {
    int error = 0;             // 0, an errno value or one of the errors above
    int cause = 0;             // for kNoRecoveryCopy: the errno of the copy
    bool inPlace = false;      // the file was rewritten where it is
    bool backupFailed = false; // no backup could be made; the write went on
    std::string path;          // the file written (a link's target), absolute
    FileIdentity identity;     // the file written, as it was left
    explicit operator bool() const { return error == 0; }
};

Result Write(const std::string& path, std::string_view bytes, const Options& options = {});
// The writer runs once. Rewritten in place, its output is gathered in memory first.
Result Write(const std::string& path, const Writer& writer, const Options& options = {});

// The file a write to path replaces: absolute, its last name followed through links (also to
// a target that does not exist yet). path itself when a link cannot be read.
std::string TargetOf(const std::string& path);

// A name the unit gives its temporary files.
bool IsTemporaryName(std::string_view fileName);
// Removes the program's leftover temporary files in folder that no running write holds.
// Returns how many went.
int RemoveLeftovers(const std::string& folder);

// Test hook: when the environment variable ALBUMORA_TEST_STOP_AT names a step, the process
// kills itself (SIGKILL) there. Steps of a write aside: "written" (synced, nothing else
// touched), "backup" (backup made), "named" (the new file has its temporary name), "renamed"
// (in place, folder not yet synced). Steps in place: "reserved", "copied" (recovery copy
// synced, file untouched), "rewriting" (first half rewritten), "rewritten" (all rewritten,
// length not yet set), "truncated", "synced", "uncopied" (the copy's description is gone,
// the copy not yet).
void Step(const char* name);

} // namespace safefile

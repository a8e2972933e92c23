#pragma once
// Temporary files, created exclusively (O_EXCL, mode 0600) in the user's temporary folder, and
// the program's private folder there (mode 0700) for files that pages refer to.

#include <string>
#include <string_view>

// Creates a new empty file named <prefix>XXXXXX<suffix> in the temporary folder and returns
// its path, or an empty string on failure. The name is unpredictable and never reused.
std::string CreateExclusiveTempFile(const std::string& prefix, const std::string& suffix);

// The same in the given folder.
std::string CreateExclusiveFileIn(const std::string& folder, const std::string& prefix,
                                  const std::string& suffix);

// The user's temporary folder ($TMPDIR, default /tmp).
std::string TempFolder();

// This process's private folder in the temporary folder: made on first use under an
// unpredictable name, checked to be a folder of the user's own with mode 0700 at every call,
// and made again if it has gone. Empty when none can be made. Nothing that someone else
// planted can be found in it by a relative name. It is removed at normal exit.
std::string PrivateTempFolder();

// Removes the private folder and the files in it. Safe to call more than once and from the
// program's shutdown paths; a later PrivateTempFolder() makes a new folder.
void RemovePrivateTempFolder();

// Replaces the file at `path` with `data` as a whole: written under a fresh name beside it,
// then renamed over it, so a reader sees the old contents or the new ones, never a part.
// Not synced: for scratch files that must be quick to write, such as the picture pages.
bool ReplaceScratchFile(const std::string& path, std::string_view data);

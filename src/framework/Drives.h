#pragma once
// Picture locations use the drive form (C:\Pictures\Beach.jpg); a drive table maps
// letters to host folders. C: is the home folder and Z: the root unless the store's
// "Drives" section says otherwise; mounted removable volumes get D:, E:, ... in the order
// of their mount paths.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The overrides: the text values of the settings store's section "Drives", as (name, text)
// in file order. The table reads them through a reader that the store installs when it
// becomes the current one, so the table itself knows nothing of the store.
inline constexpr char kDrivesSection[] = "Drives";
using DriveOverrides = std::vector<std::pair<std::string, std::string>>;
using DriveOverrideReader = DriveOverrides (*)();

class DriveTable {
public:
    // The table as it is now: defaults, removable volumes, then the overrides the installed
    // reader gives (none when no reader is installed).
    static DriveTable Current();
    // The same rules over given inputs: the home folder, the user name, the text of a mount
    // table (/proc/self/mounts form) and the overrides. An override named by a letter ("E" or
    // "E:", any case) names that letter's host folder; an empty text removes the letter.
    // Letters the overrides name are not handed to removable volumes.
    static DriveTable Compose(const std::string& home, const std::string& user,
                              std::string_view mounts, const DriveOverrides& overrides);
    // The reader Current() takes its overrides from; null for none.
    static void SetOverrideReader(DriveOverrideReader reader);
    // For tests: an explicit table.
    explicit DriveTable(std::map<char, std::string> drives);

    const std::map<char, std::string>& Drives() const { return drives_; } // letter -> host folder

    // "X:\a\b.jpg" -> "<folder of X>/a/b.jpg"; "X:" and "X:\" give the folder itself. The
    // letter's case does not matter. Empty when the letter is unknown or the location has
    // no drive form.
    std::string ToHostPath(std::string_view location) const;
    // Through the drive whose folder is the longest prefix; empty when none matches, for a
    // relative path, and for a path holding a backslash (which the drive form cannot carry).
    // The path's bytes are kept: names here are UTF-8, so is the location (a name in other
    // bytes keeps them, so that it still names its file).
    std::string ToLocation(std::string_view hostPath) const;

    // What a person reads for a stored location. A local file in drive form shows as its host
    // path, in UTF-8 as this desktop names files (a name written on Windows is read as its
    // text first). Everything else shows as stored: empty, a web address, the program-folder
    // form, and a location whose drive is not in the table.
    std::string ToShownLocation(std::string_view location) const;
    // What a person typed or chose, in the form the album stores. A host path (or one that
    // begins with "~/" for the home folder) becomes drive form; anything else stays as typed:
    // drive form, program-folder form, a web address. No value for a host path no drive holds.
    std::optional<std::string> FromShownLocation(std::string_view typed) const;

private:
    std::map<char, std::string> drives_; // upper-case letters, folders without a trailing /
};

// Shorthands on the current table.
std::string LocationToHostPath(std::string_view location);
std::string HostPathToLocation(std::string_view hostPath);
std::string LocationToShown(std::string_view location);
std::optional<std::string> ShownToLocation(std::string_view typed);

// The user's home folder: $HOME, else the user database's, else the root.
std::string HomeFolder();

// The folder of the running program, in drive form, ending in a backslash; empty when no
// drive holds it.
std::string ProgramFolderLocation();
// The drive letter of the program folder, in upper case; a space when there is none.
char ProgramDriveLetter();

#pragma once
// Picture locations use the drive form (C:\Pictures\Beach.jpg); a drive table maps
// letters to host folders. C: is the home folder and Z: the root unless the store's
// "Drives" section says otherwise; mounted removable volumes get D:, E:, ... in the order
// of their mount paths.

#include <map>
#include <string>
#include <string_view>

class DriveTable {
public:
    // The table as it is now: defaults, removable volumes, then the store's overrides.
    static DriveTable Current();
    // For tests: an explicit table.
    explicit DriveTable(std::map<char, std::string> drives) : drives_(std::move(drives)) {}

    const std::map<char, std::string>& Drives() const { return drives_; }  // letter -> host folder

    // "X:\a\b.jpg" -> "<folder of X>/a/b.jpg"; empty when the letter is unknown or the
    // location has no drive form.
    std::string ToHostPath(std::string_view location) const;
    // Through the drive whose folder is the longest prefix; empty when none matches.
    std::string ToLocation(std::string_view hostPath) const;

private:
    std::map<char, std::string> drives_;
};

// Shorthands on the current table.
std::string LocationToHostPath(std::string_view location);
std::string HostPathToLocation(std::string_view hostPath);

// The folder of the running program, in drive form, ending in a backslash.
std::string ProgramFolderLocation();

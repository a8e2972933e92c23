#pragma once
// The per-user settings store: integer and text values in named sections, kept in one file.
// Nothing is cached: every operation reads or writes the file. Writes are atomic (temporary
// file, rename) under a lock, so instances running at once never corrupt it. A damaged file
// reads as defaults and is never silently destroyed: before it is first written over, it is
// kept beside the store as "<path>.damaged" (or "<path>.damaged.N").
//
// Section and value names compare without regard to case; the file keeps the case they were
// first written with. Texts are byte strings of any bytes except NUL.
//
// A read scans the file once for its one value. The file never grows beyond kMaxFileSize: a
// write that would pass it is refused and leaves the store as it was. A store that is not a
// regular file (a FIFO, a device, a folder, a symbolic link to nothing) is never opened: it
// reads as defaults and is never written over. A symbolic link to a regular file is a good
// store; writes replace the link's target. Each of these troubles is said once on the terminal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One value of a section written as a whole: a number, or else a text.
struct ProfileEntry {
    std::string name;
    bool isInt = false;
    std::int32_t number = 0;
    std::string text;
};

class ProfileStore {
public:
    // Far beyond any real store, and small enough to read at every use.
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

    explicit ProfileStore(std::string path);

    // $ALBUMORA_PROFILE when set; otherwise $XDG_CONFIG_HOME (default
    // ~/.config)/<company>/Albumora.store
    static std::string DefaultPath(const std::string& company);

    // The process-wide store, chosen once at start-up; until then reads give defaults
    // and writes are dropped. Its section "Drives" then overrides the drive table.
    static ProfileStore* Current();
    static void SetCurrent(ProfileStore* store);

    const std::string& Path() const { return path_; }

    // The default when the value is missing, is a text, or cannot be read.
    std::int32_t GetProfileInt(const char* section, const char* name, std::int32_t def) const;
    // The default when the value is missing, is an integer, or cannot be read.
    std::string GetProfileString(const char* section, const char* name,
                                 const std::string& def = {}) const;
    bool WriteProfileInt(const char* section, const char* name, std::int32_t value);
    // A null name deletes the whole section; a null text deletes the one value.
    bool WriteProfileString(const char* section, const char* name, const char* text);
    // A text holding a NUL byte cannot be stored: false.
    bool WriteProfileString(const char* section, const char* name, const std::string& text);

    // Replaces the whole section by these values in one write (one lock, one replace); no
    // values delete it. A text holding a NUL byte cannot be stored: false, nothing written.
    bool WriteProfileSection(const char* section, const std::vector<ProfileEntry>& entries);
    // Sets several text values of a section in one write, leaving its other values as they
    // are. A text holding a NUL byte cannot be stored: false, nothing written.
    bool WriteProfileStrings(const char* section,
                             const std::vector<std::pair<std::string, std::string>>& values);

    // Every text value of a section, in file order, with the names as stored.
    std::vector<std::pair<std::string, std::string>>
    GetProfileSectionTexts(const char* section) const;

private:
    void Say(int trouble, int error) const;

    std::string path_;
    mutable unsigned said_ = 0; // troubles already said on the terminal
};

// The four raw operations on the current store.
std::int32_t GetProfileInt(const char* section, const char* name, std::int32_t def);
std::string GetProfileString(const char* section, const char* name, const std::string& def = {});
bool WriteProfileInt(const char* section, const char* name, std::int32_t value);
bool WriteProfileString(const char* section, const char* name, const char* text);
// The current store's whole section in one write.
bool WriteProfileSection(const char* section, const std::vector<ProfileEntry>& entries);
// Several text values of the current store's section in one write.
bool WriteProfileStrings(const char* section,
                         const std::vector<std::pair<std::string, std::string>>& values);

/*
 * Gives typed access to the values in the profile store, one getter and one setter for each.
 * Getters apply the default and, for bounded numbers, the accepted range; setters store what they
 * are given without checking it. Values of the "Settings" section go through the small read and
 * write helpers, while window, mail and thumbnail values name their own sections. Nothing is kept
 * between calls, so a getter reflects what the store holds at that moment.
 */
#include "Settings.h"

#include "ProfileStore.h"

#include <cstdlib>

namespace settings {
namespace {

int readInt(const char* name, std::int32_t def) {
    return ::GetProfileInt(kSettingsSection, name, def);
}

// An outside value falls back to the default and is not moved to the nearest bound: 90 auto-save
// minutes read as 15, not 60, while 60 itself is accepted.
int readRanged(const char* name, std::int32_t def, std::int32_t min, std::int32_t max) {
    std::int32_t v = readInt(name, def);
    return (v < min || v > max) ? def : v;
}

// A missing value and a stored empty text look the same to the caller.
std::string readText(const char* name) {
    return ::GetProfileString(kSettingsSection, name, {});
}

bool writeInt(const char* name, std::int32_t value) {
    return ::WriteProfileInt(kSettingsSection, name, value);
}

bool writeText(const char* name, const std::string& text) {
    // Through the store itself, so that a text holding a NUL byte is refused, not cut short.
    ProfileStore* store = ProfileStore::Current();
    // Also false when there is no current store.
    return store && store->WriteProfileString(kSettingsSection, name, text);
}

} // namespace

// The number is not checked; callers keep it within 1 to kSearchHistoryCount.
std::string MRUSearchItemName(int number) {
    return "MRUSearchItem" + std::to_string(number);
}
std::string RecentFileName(int number) {
    return "File" + std::to_string(number);
}

int GetAutoSaveMinutes() {
    return readRanged(kAutoSaveMinutes, kDefaultAutoSaveMinutes, kMinAutoSaveMinutes,
                      kMaxAutoSaveMinutes);
}
// Flags have no range check, so a stored 7 comes back as 7. Callers should test for non-zero and
// not compare with 1.
int GetAutoSave() {
    return readInt(kAutoSave, kDefaultAutoSave);
}
int GetSaveBackup() {
    return readInt(kSaveBackup, kDefaultSaveBackup);
}
int GetRadioButton() {
    return readRanged(kRadioButton, kDefaultRadioButton, kMinRadioButton, kMaxRadioButton);
}
std::string GetStartupFileName() {
    return readText(kStartupFileName);
}
int GetMRUFiles() {
    return readRanged(kMRUFiles, kDefaultMRUFiles, kMinMRUFiles, kMaxMRUFiles);
}
int GetShowToolbar() {
    return readInt(kShowToolbar, kDefaultShowToolbar);
}
int GetShowStatusbar() {
    return readInt(kShowStatusbar, kDefaultShowStatusbar);
}
int GetSlideShowSeconds() {
    return readRanged(kSlideShowSeconds, kDefaultSlideShowSeconds, kMinSlideShowSeconds,
                      kMaxSlideShowSeconds);
}
int GetSlideShowContinuousLoop() {
    return readInt(kSlideShowContinuousLoop, kDefaultSlideShowContinuousLoop);
}
int GetSlideShowFullScreen() {
    return readInt(kSlideShowFullScreen, kDefaultSlideShowFullScreen);
}

char GetPictureDriveLetter() {
    std::int32_t v = readInt(kPictureDriveLetter, kDefaultPictureDriveLetter);
    // Only the low byte counts: a stored 0x161 gives 0x61, "a", which becomes "A" below.
    // Characters other than "a" to "z", the default space among them, pass unchanged.
    char c = static_cast<char>(static_cast<signed char>(v & 0xFF));
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return c;
}

std::string GetHTMLText() {
    return readText(kHTMLText);
}
int GetScaleMode() {
    return readRanged(kScaleMode, kDefaultScaleMode, kMinScaleMode, kMaxScaleMode);
}

// As with the other setters, the range is not enforced here: 90 is stored and reported as a
// success, yet GetAutoSaveMinutes then returns 15.
bool SetAutoSaveMinutes(int minutes) {
    return writeInt(kAutoSaveMinutes, minutes);
}
bool SetAutoSave(int on) {
    return writeInt(kAutoSave, on);
}
bool SetSaveBackup(int on) {
    return writeInt(kSaveBackup, on);
}
bool SetRadioButton(int choice) {
    return writeInt(kRadioButton, choice);
}
bool SetStartupFileName(const std::string& path) {
    return writeText(kStartupFileName, path);
}
bool SetMRUFiles(int count) {
    return writeInt(kMRUFiles, count);
}
bool SetShowToolbar(int on) {
    return writeInt(kShowToolbar, on);
}
bool SetShowStatusbar(int on) {
    return writeInt(kShowStatusbar, on);
}
bool SetSlideShowSeconds(int seconds) {
    return writeInt(kSlideShowSeconds, seconds);
}
bool SetSlideShowContinuousLoop(int on) {
    return writeInt(kSlideShowContinuousLoop, on);
}
bool SetSlideShowFullScreen(int on) {
    return writeInt(kSlideShowFullScreen, on);
}
bool SetPictureDriveLetter(char letter) {
    // Going through signed char gives the same number whether plain char is signed or not. The
    // byte E9 is stored as -23, and the mask in GetPictureDriveLetter turns it back into E9.
    return writeInt(kPictureDriveLetter,
                    static_cast<std::int32_t>(static_cast<signed char>(letter)));
}
bool SetHTMLText(const std::string& html) {
    return writeText(kHTMLText, html);
}
bool SetScaleMode(int mode) {
    return writeInt(kScaleMode, mode);
}
std::string GetPictureEditingProgram() {
    return readText(kPictureEditingProgram);
}
bool SetPictureEditingProgram(const std::string& path) {
    return writeText(kPictureEditingProgram, path);
}
int GetUseFileNamesAsTitles() {
    return readInt(kUseFileNamesAsTitles, kDefaultUseFileNamesAsTitles);
}
bool SetUseFileNamesAsTitles(int on) {
    return writeInt(kUseFileNamesAsTitles, on);
}

// Missing values read as 0, so a store without this section ends up with zero width and is
// reported as unknown.
WindowPlacement GetWindowPlacement() {
    WindowPlacement p;
    p.left = ::GetProfileInt(kWindowSection, kWindowLeft, 0);
    p.top = ::GetProfileInt(kWindowSection, kWindowTop, 0);
    p.width = ::GetProfileInt(kWindowSection, kWindowWidth, 0);
    p.height = ::GetProfileInt(kWindowSection, kWindowHeight, 0);
    p.maximized = ::GetProfileInt(kWindowSection, kWindowMaximized, 0) != 0;
    p.outlineWidth = ::GetProfileInt(kWindowSection, kWindowOutlineWidth, 0);
    // Sizes beyond any screen come from a damaged or hand-made store.
    constexpr int kLargest = 1 << 15;
    // One bad size or position discards the whole placement, the maximised flag and outline width
    // included. Negative positions down to -32768 are accepted, since a window can lie left of or
    // above the primary screen.
    if (p.width <= 0 || p.height <= 0 || p.width > kLargest || p.height > kLargest ||
        std::abs(p.left) > kLargest || std::abs(p.top) > kLargest)
        return {};
    // A bad pane width alone does not spoil the window's place; 0 makes the panes start with their
    // default split.
    if (p.outlineWidth < 0 || p.outlineWidth > kLargest)
        p.outlineWidth = 0;
    return p;
}

bool SetWindowPlacement(const WindowPlacement& p) {
    // Builds one integer entry; isInt marks number as the field that holds the value.
    auto number = [](const char* name, int value) {
        ProfileEntry e;
        e.name = name;
        e.isInt = true;
        e.number = value;
        return e;
    };
    // The six values go out in one call, so the section describes one state of the window. A value
    // added to WindowPlacement must be added here and in GetWindowPlacement.
    return ::WriteProfileSection(kWindowSection,
                                 {number(kWindowLeft, p.left), number(kWindowTop, p.top),
                                  number(kWindowWidth, p.width), number(kWindowHeight, p.height),
                                  number(kWindowMaximized, p.maximized ? 1 : 0),
                                  number(kWindowOutlineWidth, p.outlineWidth)});
}

std::string GetMailCommand() {
    return ::GetProfileString(kMailSection, kMailCommand, {});
}

bool SetMailCommand(const std::string& command) {
    // Goes to the store itself for the same reason as writeText, which cannot be used here because
    // it is tied to the "Settings" section.
    ProfileStore* store = ProfileStore::Current();
    return store && store->WriteProfileString(kMailSection, kMailCommand, command);
}

bool GetThumbnailSheetShown() {
    return ::GetProfileInt(kThumbnailsSection, kThumbnailsShown, 0) != 0;
}

bool SetThumbnailSheetShown(bool shown) {
    return ::WriteProfileInt(kThumbnailsSection, kThumbnailsShown, shown ? 1 : 0);
}

int GetThumbnailSize() {
    const int size = ::GetProfileInt(kThumbnailsSection, kThumbnailsSize, kThumbnailsMedium);
    // A stored -1 or 3 reads as medium. The check is written out because readRanged reads from the
    // "Settings" section only.
    return size < kThumbnailsSmall || size > kThumbnailsLarge ? kThumbnailsMedium : size;
}

// Stored unchecked; GetThumbnailSize applies the range when reading.
bool SetThumbnailSize(int size) {
    return ::WriteProfileInt(kThumbnailsSection, kThumbnailsSize, size);
}

} // namespace settings

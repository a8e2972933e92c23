#pragma once
// The settings values: section and value names, defaults, read rules and write operations.
// Every read goes to the store at the moment of use; nothing is cached, and a read never
// corrects what is stored (an out-of-range value reads as its default until it is rewritten).

#include <cstdint>
#include <string>

namespace settings {

// Sections.
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kSearchSection = "Search";
inline constexpr const char* kRecentFileListSection = "Recent File List";
inline constexpr const char* kDrivesSection = "Drives";
// The main window's size and place when the program last ended; not a settings-dialog value.
inline constexpr const char* kWindowSection = "Window";
inline constexpr const char* kWindowLeft = "Left";
inline constexpr const char* kWindowTop = "Top";
inline constexpr const char* kWindowWidth = "Width";
inline constexpr const char* kWindowHeight = "Height";
inline constexpr const char* kWindowMaximized = "Maximized";
// The outline pane's width in pixels, as last seen with both panes showing.
inline constexpr const char* kWindowOutlineWidth = "OutlineWidth";
// The program that takes a message with its pictures: a program name looked for on the PATH,
// or a path. Not a settings-dialog value; when none is named, the desktop's xdg-email.
inline constexpr const char* kMailSection = "Mail";
inline constexpr const char* kMailCommand = "MailCommand";

// The thumbnail sheet in place of the picture page, and its thumbnail size; kept from one
// start to the next. Not settings-dialog values.
inline constexpr const char* kThumbnailsSection = "Thumbnails";
inline constexpr const char* kThumbnailsShown = "SheetShown";
inline constexpr const char* kThumbnailsSize = "Size";
inline constexpr int kThumbnailsSmall = 0;  // 128 pixels
inline constexpr int kThumbnailsMedium = 1; // 256 pixels
inline constexpr int kThumbnailsLarge = 2;  // 512 pixels

// Values of section "Settings".
inline constexpr const char* kRadioButton = "RadioButton";
inline constexpr const char* kStartupFileName = "StartupFileName";
inline constexpr const char* kSaveBackup = "SaveBackup";
inline constexpr const char* kAutoSave = "AutoSave";
inline constexpr const char* kAutoSaveMinutes = "AutoSaveMinutes";
inline constexpr const char* kShowToolbar = "ShowToolbar";
inline constexpr const char* kShowStatusbar = "ShowStatusbar";
inline constexpr const char* kMRUFiles = "MRUFiles";
inline constexpr const char* kSlideShowSeconds = "SlideShowSeconds";
inline constexpr const char* kSlideShowContinuousLoop = "SlideShowContinuousLoop";
inline constexpr const char* kSlideShowFullScreen = "SlideShowFullScreen";
inline constexpr const char* kPictureDriveLetter = "PictureDriveLetter";
inline constexpr const char* kIndent = "Indent";
inline constexpr const char* kFilterIndex = "FilterIndex";
inline constexpr const char* kHTMLText = "HTMLText";
inline constexpr const char* kPictureEditingProgram = "PictureEditingProgram";
inline constexpr const char* kScaleMode = "ScaleMode";
// Import Pictures and dropped files: titles from the files' names rather than their paths.
inline constexpr const char* kUseFileNamesAsTitles = "UseFileNamesAsTitles";

// Value name formats of sections "Search" (1 to 20) and "Recent File List" (1 to MRUFiles).
inline constexpr const char* kMRUSearchItemFormat = "MRUSearchItem%d";
inline constexpr const char* kRecentFileFormat = "File%d";
inline constexpr int kSearchHistoryCount = 20;
std::string MRUSearchItemName(int number); // "MRUSearchItem<number>"
std::string RecentFileName(int number);    // "File<number>"

// Start-up document choices of "RadioButton".
inline constexpr int kStartupNamedFile = 1;
inline constexpr int kStartupLastFile = 2;
inline constexpr int kStartupNone = 3;

// Picture scaling choices of "ScaleMode".
inline constexpr int kScaleReduceToFit = 0;
inline constexpr int kScaleFitWindow = 1;
inline constexpr int kScaleNone = 2;

// Defaults.
inline constexpr std::int32_t kDefaultRadioButton = kStartupNone;
inline constexpr std::int32_t kDefaultSaveBackup = 1;
inline constexpr std::int32_t kDefaultAutoSave = 0;
inline constexpr std::int32_t kDefaultAutoSaveMinutes = 15;
inline constexpr std::int32_t kDefaultShowToolbar = 1;
inline constexpr std::int32_t kDefaultShowStatusbar = 1;
inline constexpr std::int32_t kDefaultMRUFiles = 4;
inline constexpr std::int32_t kDefaultSlideShowSeconds = 5;
inline constexpr std::int32_t kDefaultSlideShowContinuousLoop = 0;
inline constexpr std::int32_t kDefaultSlideShowFullScreen = 0;
inline constexpr std::int32_t kDefaultPictureDriveLetter = ' ';
inline constexpr std::int32_t kDefaultIndent = 1;
inline constexpr std::int32_t kDefaultFilterIndex = 0;
inline constexpr std::int32_t kDefaultScaleMode = kScaleReduceToFit;
inline constexpr std::int32_t kDefaultUseFileNamesAsTitles = 0;
// StartupFileName, HTMLText and PictureEditingProgram default to the empty text.

// Accepted ranges, bounds included; a value outside reads as the default.
inline constexpr std::int32_t kMinRadioButton = 1, kMaxRadioButton = 3;
inline constexpr std::int32_t kMinAutoSaveMinutes = 1, kMaxAutoSaveMinutes = 60;
inline constexpr std::int32_t kMinMRUFiles = 0, kMaxMRUFiles = 16;
inline constexpr std::int32_t kMinSlideShowSeconds = 1, kMaxSlideShowSeconds = 60;
inline constexpr std::int32_t kMinScaleMode = 0, kMaxScaleMode = 2;

// Reads of section "Settings" with their rules. Flags are returned as stored: non-zero is on.
int GetAutoSaveMinutes();
int GetAutoSave();
int GetSaveBackup();
int GetRadioButton();
std::string GetStartupFileName();
int GetMRUFiles();
int GetShowToolbar();
int GetShowStatusbar();
int GetSlideShowSeconds();
int GetSlideShowContinuousLoop();
int GetSlideShowFullScreen();
// The low 8 bits as a character, "a" to "z" in upper case; a space means "as written".
char GetPictureDriveLetter();
std::string GetHTMLText();
int GetScaleMode();
// The picture editing program's host path, as chosen; empty when none is set.
std::string GetPictureEditingProgram();
int GetUseFileNamesAsTitles();

// Writes of the same values; each returns the store's success flag.
bool SetAutoSaveMinutes(int minutes);
bool SetAutoSave(int on);
bool SetSaveBackup(int on);
bool SetRadioButton(int choice);
bool SetStartupFileName(const std::string& path);
bool SetMRUFiles(int count);
bool SetShowToolbar(int on);
bool SetShowStatusbar(int on);
bool SetSlideShowSeconds(int seconds);
bool SetSlideShowContinuousLoop(int on);
bool SetSlideShowFullScreen(int on);
// Stored widened to 32 bits with its sign.
bool SetPictureDriveLetter(char letter);
bool SetHTMLText(const std::string& html);
bool SetScaleMode(int mode);
bool SetPictureEditingProgram(const std::string& path);
bool SetUseFileNamesAsTitles(int on);

// The main window as it was left: its normal (not maximised) frame place and client size.
struct WindowPlacement {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
    int outlineWidth = 0; // 0: not kept; the panes start a quarter and three quarters
    bool IsKnown() const { return width > 0 && height > 0; }
};
// Unknown (zero size) when nothing usable is stored.
WindowPlacement GetWindowPlacement();
// One write of the whole section.
bool SetWindowPlacement(const WindowPlacement& placement);

// The mail command named in the store ("Mail", "MailCommand"); empty when none is named.
std::string GetMailCommand();
bool SetMailCommand(const std::string& command);

// The thumbnail sheet: shown or not (off by default), and its size (medium by default; a value
// outside small to large reads as medium).
bool GetThumbnailSheetShown();
bool SetThumbnailSheetShown(bool shown);
int GetThumbnailSize();
bool SetThumbnailSize(int size);

} // namespace settings

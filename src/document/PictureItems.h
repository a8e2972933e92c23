#pragma once
// Pictures brought into the outline, by Import Pictures or dropped from the file manager, and
// the rules for an item dragged onto another: which files are taken, their order, where the new
// items go and where a dragged branch lands. No widget.

#include "ItemClipboard.h"
#include "OutlineTree.h"

#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DriveTable;

// The kinds of picture taken by their names, each as its extension in lower case. A new kind
// of picture is added here: to the chooser's "All Picture Files" entry, to what a drop takes,
// or to both.
// Today's kinds (WebP, AVIF, HEIC, HEIF) follow the original's in both.
inline constexpr std::string_view kChooserPictureExtensions[] = {
    ".jpg", ".gif", ".bmp", ".png", ".wmf", ".emf", ".jpeg", ".webp", ".avif", ".heic", ".heif"};
inline constexpr std::string_view kDroppedPictureExtensions[] = {
    ".jpg", ".jpeg", ".gif", ".bmp", ".png", ".wmf", ".eps", ".webp", ".avif", ".heic", ".heif"};

// A dropped file is taken when its name ends, in any letter case, in one of the dropped
// picture extensions.
bool IsAcceptedDropPath(std::string_view path);

// The picture file chooser's filter: the string table's seven entries, then "All Picture
// Files" with every chooser picture extension.
QString PictureFileFilter();
// The entry the chooser opens on for a stored "FilterIndex": 0 (never chosen) is "All Picture
// Files", the last entry; any other value is its own entry.
int PictureFilterEntry(int storedIndex);

// The title of a new item for a picture brought in from a location: its host path as a person
// reads it, or with file names as titles the file's name without its folder and extension.
std::string PictureTitle(std::string_view location, bool fileNameTitles, const DriveTable& drives);
std::vector<std::string> PictureTitles(const std::vector<std::string>& locations,
                                       bool fileNameTitles);

// The host paths in drive form, in the same order; a path that no drive holds is left out.
std::vector<std::string> PictureLocations(const std::vector<std::string>& hostPaths,
                                          const DriveTable& drives);
// The same through the drive table as it is now.
std::vector<std::string> PictureLocations(const std::vector<std::string>& hostPaths);

// Ascending order by the user's locale, without regard to case; texts that compare equal so
// (A.jpg and a.jpg) are ordered by their bytes, so the order never depends on the input's.
void SortPicturePaths(std::vector<std::string>& paths);

// The option "indent below the selected item" can be changed: an item is selected and it is
// not an expanded item with children.
bool CanIndentPictures(const OutlineTree& tree);
// Where the first new picture item goes: the last child of the selected item (indent), or
// directly after it at its level; the end of the top level when nothing is selected.
ItemPlace PicturePlace(const OutlineTree& tree, HTREEITEM selected, bool indent);

// A drag of item onto target moves something: there is a target, and it is neither the
// dragged item nor inside its branch.
bool CanDropOn(const OutlineTree& tree, HTREEITEM dragged, HTREEITEM target);
// Dropped on the outline's first item, the user is asked whether above or below it.
bool DropAsksAboveOrBelow(const OutlineTree& tree, HTREEITEM target);
// Where the dragged branch lands: the first top-level place when the user chose above the first
// item; else the target's first child when it is expanded; else directly before the target when
// the dragged item is its next sibling; else directly after the target, at its level.
ItemPlace DropPlace(const OutlineTree& tree, HTREEITEM dragged, HTREEITEM target,
                    bool aboveFirst = false);

#pragma once
// Pictures brought into the outline, by Import Pictures or dropped from the file manager, and
// the rules for an item dragged onto another: which files are taken, their order, where the new
// items go and where a dragged branch lands. No widget.

#include "ItemClipboard.h"
#include "OutlineTree.h"

#include <string>
#include <string_view>
#include <vector>

class DriveTable;

// A dropped file is taken when its last four characters, in upper case, are one of ".JPG",
// ".GIF", ".BMP", ".PNG", ".WMF" and ".EPS" (so "b.jpeg" is not).
bool IsAcceptedDropPath(std::string_view path);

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

#pragma once
// The rules of the picture file commands, with no widget: which items have a local picture
// file, how a new file name is checked and turned into a location, and the file work itself.
// A rename never replaces another file; a copy never truncates the file it copies and is
// written aside, so a failed copy leaves no half file behind.

#include "OutlineTree.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace picturefiles {

// A picture stored as a local file: a location that is not empty and holds a backslash (a web
// address has none).
bool IsLocalLocation(std::string_view location);
// An item is selected, carries a record, and its picture is a local file.
bool HasLocalPicture(const OutlineTree& tree);

// A path split at its last backslash; the folder keeps the backslash. Without one, all of it
// is the name.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitAtLastBackslash(std::string_view path);

// The test of a rename's new name, already trimmed: blank, unchanged (exactly: a change of
// letter case alone is a change), or acceptable.
enum class NameCheck { Acceptable, Blank, Unchanged };
NameCheck CheckNewName(const QString& newName, const QString& oldName);

// The location of a renamed file: the folder's text followed by the new name, all in UTF-8
// (a folder written on Windows is decoded first, never joined to UTF-8 bytes as it is).
std::string RenamedLocation(std::string_view folder, const QString& newName);

// Moves a file to a new path, never over another file: a taken path fails with EEXIST, also
// on volumes that cannot refuse by themselves. Returns 0 or the error number.
int MoveNoReplace(const std::string& from, const std::string& to);
// True when `to` names `from` itself in other letter case (a volume that ignores case finds
// the file there): the same file, and paths equal but for case.
bool IsCaseChangeOfItself(const std::string& from, const std::string& to);
// Renames a file; a path taken by another file fails with EEXIST and leaves both files. A
// change of letter case alone is a rename also where the volume ignores case. 0 or the error.
int RenameNoReplace(const std::string& from, const std::string& to);

// Where a copy of the picture goes: the host folder and the file name of the stored location
// (in UTF-8). Empty when that name is no plain file name ("", ".", "..", or one holding "/").
std::string CopyDestination(const std::string& folder, std::string_view location);

enum class CopyOutcome { Copied, SameFile, Failed };
// Copies a regular file. A destination that is the source itself is refused (nothing is
// touched); any other existing file there is replaced once the copy is whole, through the
// safe-file unit. The copy keeps the source's modification time. error gets the error number
// of a failure.
CopyOutcome CopyPictureFile(const std::string& source, const std::string& dest,
                            int* error = nullptr);

} // namespace picturefiles

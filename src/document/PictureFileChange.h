#pragma once
// What a step did to a picture file on disk beside its change to the outline (Rename Picture
// File renames the file, Delete Picture File moves it to the trash), so that Undo can put the
// file back and Redo can do it again. Undoing or redoing the file may fail (the old name has been
// taken since, the file has left the trash); the outline change is made all the same and the
// message says what could not be done.

#include <QString>

#include <cstddef>
#include <string>

class FileChange {
public:
    virtual ~FileChange() = default;
    // Each returns an empty text when the file went where it should, else the message that says
    // why it did not.
    virtual QString Undo() = 0;
    virtual QString Redo() = 0;
    // Memory kept, for the history's accounting.
    virtual std::size_t Bytes() const = 0;
};

// The picture file moved from one host path to another, never over an existing file.
// Renamed: from is the old name, to the new one. Trashed: to is the file in the trash's files
// folder, and info names its description (".trashinfo") with the bytes written there, which Undo
// removes and Redo writes again. Only a file this change moved is moved back: after an Undo that
// could not move the file, Redo leaves it where it stayed (and the other way round).
class MovedPictureFile : public FileChange {
public:
    enum class Kind { Renamed, Trashed };
    MovedPictureFile(Kind kind, std::string from, std::string to, std::string info = {},
                     std::string infoBytes = {});

    QString Undo() override;
    QString Redo() override;
    std::size_t Bytes() const override;

    const std::string& From() const { return from_; }
    const std::string& To() const { return to_; }

private:
    Kind kind_;
    std::string from_;
    std::string to_;
    std::string info_;
    std::string infoBytes_;
    bool atTo_ = true; // the file is where the command put it
};

// Moves a file to a path where no file is; false with errno set when it could not. Across file
// systems the file is copied and the original removed.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

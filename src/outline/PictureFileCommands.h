#pragma once
// The outline pane's picture file commands: Specify Picture Editing Program, Edit, Copy,
// Delete and Rename Picture File, with their availability. They work on the file behind the
// selected item's resolved picture location; Delete and Rename change the item through the
// document's location edits. Delete puts the file in the desktop's trash where there is one.

#include "CommandTarget.h"

#include <QString>

class CAlbumoraTreeView;
class LocationEdits;

class CPictureFileCommands : public CommandTarget {
public:
    CPictureFileCommands(CAlbumoraTreeView& pane, LocationEdits& edits);

    void OnSpecifyEditingProgram();
    void OnEditPictureFile();
    void OnCopyPictureFile();
    void OnDeletePictureFile();
    void OnRenamePictureFile();

    // The program chooser's type name: string 1039's name without its "(*.exe)".
    static QString ProgramTypeName();
    // Where the program chooser opens.
    static QString ProgramFolder();

private:
    CAlbumoraTreeView& pane_;
    LocationEdits& edits_;
};

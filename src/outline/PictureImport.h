#pragma once
// Pictures brought into the outline: the Import Pictures command (F3) with its file chooser,
// and picture files dropped on the outline pane from the desktop's file manager. Both end in
// CreatePictureItems, which asks where the items go and makes them through the document's
// edits, one operation per import.

#include "CommandTarget.h"
#include "OutlineEdits.h"

#include <string>
#include <vector>

class CAlbumoraTreeView;
class QMimeData;

class CPictureImport : public CommandTarget {
public:
    CPictureImport(CAlbumoraTreeView& pane, OutlineEdits& edits);

    // Import Pictures: any number of files chosen in one folder become items. The chooser's
    // filter entry is kept in "FilterIndex" once files were chosen, whatever happens next.
    void OnImportPictures();

    // The host paths in drive form (a path no drive holds is left out) and sorted; then the
    // option dialog, and on OK one item per path. kind names the operation (Import or Drop).
    // Nothing is asked when no path is left.
    // dropped: the files came from the file manager rather than the chooser.
    InsertEdit CreatePictureItems(const std::vector<std::string>& hostPaths, bool dropped);

    // Picture files dropped from the file manager: the main window comes forward, then the
    // accepted files become items as with Import Pictures.
    void DropFiles(const std::vector<std::string>& hostPaths);

    // The accepted pictures of a dropped URI list, as host paths in the order given: local
    // files only, no folders, with an accepted extension. Paths are taken whole, byte for byte.
    static std::vector<std::string> DroppedPicturePaths(const QMimeData& data);
    // True when the data is a list of dropped files at all.
    static bool HasDroppedFiles(const QMimeData& data);

private:
    CAlbumoraTreeView& pane_;
    OutlineEdits& edits_;
};

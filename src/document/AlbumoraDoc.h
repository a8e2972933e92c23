#pragma once
// The album document: the one outline of the program with the item lists kept beside it,
// its file, its backup copy and its automatic save.

#include "Document.h"
#include "DocumentViews.h"
#include "ItemList.h"
#include "LocationEdit.h"
#include "OutlineEdits.h"
#include "OutlineTree.h"

class CAlbumoraDoc : public Document {
public:
    CAlbumoraDoc();
    ~CAlbumoraDoc() override;

    OutlineTree& Tree() { return tree_; }
    const OutlineTree& Tree() const { return tree_; }
    // The items the last search found, and the pictures waiting to be mailed. Both live as
    // long as the document, across New and Open; deleted items leave them.
    TrackedItemList& SearchResults() { return searchResults_; }
    TrackedItemList& PendingEmail() { return pendingEmail_; }
    // Every change a user makes to the outline, one named operation each; each marks the
    // document modified.
    OutlineEdits& Edits() { return edits_; }
    // The picture file commands' changes to an item's location (Rename, Delete Picture File).
    LocationEdits& PictureFileEdits() { return pictureFileEdits_; }

    // The windows that show the document, or null; not owned.
    void SetViews(DocumentViews* views) { views_ = views; }

    SerializeResult Serialize(Archive& ar) override;
    void DeleteContents() override;
    bool SaveModified() override;

    void OnFileSave();
    void OnFileSaveAs();
    // One tick of the frame's automatic-save timer.
    void AutoSaveTick();

    // The backup name for a path: its last four characters replaced by ".BAK"; empty when
    // no backup is made (a short path, or one that already ends in .bak in any case).
    static QString BackupPathFor(const QString& path);

    bool IsSerializing() const { return serialising_; }
    bool IsSaving() const { return saving_; }
    bool IsAskingToSave() const { return askingToSave_; }

protected:
    QString BackupPath(const QString& target) override;
    void OnBackupFailed(const QString& backup) override;

private:
    void MaximizeColumn(int column);
    void DisplayBoth();
    void ActivateColumn(int column);

    OutlineTree tree_;
    TrackedItemList searchResults_{tree_};
    TrackedItemList pendingEmail_{tree_};
    OutlineEdits edits_{tree_, [this] { SetModifiedFlag(true); }};
    LocationEdits pictureFileEdits_{tree_, [this] { SetModifiedFlag(true); }};
    DocumentViews* views_ = nullptr;
    bool serialising_ = false;
    bool saving_ = false;
    bool askingToSave_ = false;
};

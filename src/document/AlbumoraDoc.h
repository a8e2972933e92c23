#pragma once
// The album document: the one outline of the program with the item lists kept beside it,
// its file, its backup copy and its automatic save.

#include "Document.h"
#include "DocumentViews.h"
#include "ItemList.h"
#include "LocationEdit.h"
#include "OutlineEdits.h"
#include "OutlineTree.h"
#include "UndoHistory.h"

class CAlbumoraDoc : public Document {
public:
    CAlbumoraDoc();
    ~CAlbumoraDoc() override;

    OutlineTree& Tree() { return tree_; }
    const OutlineTree& Tree() const { return tree_; }
    // The items the last search found, and the pictures waiting to be mailed. Both live as
    // long as the document, across New and Open; deleted items leave them.
    SearchResultList& SearchResults() { return searchResults_; }
    TrackedItemList& PendingEmail() { return pendingEmail_; }
    // Every change a user makes to the outline, one named operation each; each marks the
    // document modified and becomes one step of the history.
    OutlineEdits& Edits() { return edits_; }
    // The picture file commands' changes to an item's location (Rename, Delete Picture File).
    LocationEdits& PictureFileEdits() { return pictureFileEdits_; }
    // Undo and Redo of those changes. New and Open empty it; a change that does not come through
    // the edits or the history (SetModifiedFlag from outside) empties it too.
    UndoHistory& History() { return history_; }
    // A change made outside the edits, as one step (see UndoHistory): it joins the history and
    // marks the album modified.
    void AddStep(std::unique_ptr<UndoStep> step);

    // The windows that show the document, or null; not owned.
    void SetViews(DocumentViews* views) { views_ = views; }

    SerializeResult Serialize(Archive& ar) override;
    void DeleteContents() override;
    bool SaveModified() override;
    // Cleared, the album is as saved: the history notes the place. Set from outside (not by an
    // edit), the outline changed in a way the history did not see, and the history is emptied.
    void SetModifiedFlag(bool modified = true) override;

    // Undo and Redo (the Edit menu's first commands): take back or do again one step, select
    // the item it acted on, show it, and set the modified flag from the history.
    void OnEditUndo();
    void OnEditRedo();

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
    void TakeStep(bool undo);
    void UpdateStepCommand(CmdUI& ui, bool undo) const;

    OutlineTree tree_;
    SearchResultList searchResults_{tree_};
    TrackedItemList pendingEmail_{tree_};
    UndoHistory history_{tree_};
    // An edit marks the album modified without emptying the history: it is one of its steps.
    OutlineEdits edits_{tree_, [this] { Document::SetModifiedFlag(true); }};
    LocationEdits pictureFileEdits_{edits_};
    DocumentViews* views_ = nullptr;
    bool serialising_ = false;
    bool saving_ = false;
    bool askingToSave_ = false;
};

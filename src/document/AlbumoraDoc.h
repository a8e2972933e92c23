#pragma once
// The album document: the one outline of the program, its file, its backup copy and its
// automatic save. The outline itself lives in the outline pane.

#include "Document.h"

class CAlbumoraDoc : public Document {
public:
    CAlbumoraDoc();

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
    void ActivatePane(int column);

    bool serialising_ = false;
    bool saving_ = false;
    bool askingToSave_ = false;
};

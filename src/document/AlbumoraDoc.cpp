#include "AlbumoraDoc.h"

#include "Archive.h"
#include "Ids.h"
#include "OutlineFile.h"
#include "ResourceStrings.h"
#include "Resources.h"
#include "Settings.h"

#include <QFileInfo>

namespace {

// Clears a flag when the guarded step ends, however it ends.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};
} // namespace

CAlbumoraDoc::CAlbumoraDoc() {
    OnCommand(ids::ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ids::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    OnCommand(ids::ID_VIEW_MAXIMIZEOUTLINE, [this] { MaximizeColumn(0); });
    OnCommand(ids::ID_VIEW_MAXIMIZEPICTURE, [this] { MaximizeColumn(1); });
    OnCommand(ids::ID_VIEW_BOTH, [this] { DisplayBoth(); });
    OnCommand(ids::ID_ACTIVATE_OUTLINE, [this] { ActivateColumn(0); });
    OnCommand(ids::ID_ACTIVATE_PICTURE, [this] { ActivateColumn(1); });
    OnCommand(
        ids::ID_EDIT_UNDO, [this] { OnEditUndo(); },
        [this](CmdUI& ui) { UpdateStepCommand(ui, true); });
    OnCommand(
        ids::ID_EDIT_REDO, [this] { OnEditRedo(); },
        [this](CmdUI& ui) { UpdateStepCommand(ui, false); });

    edits_.beginning = [this] { history_.Begin(); };
    edits_.ending = [this] { history_.End(); };
    edits_.applied = [this](OutlineEdit& edit) { history_.Record(edit); };
    history_.warn = [this](const QString& text) { ShowMessage(text, MsgIcon::Warning); };
}

CAlbumoraDoc::~CAlbumoraDoc() = default;


SerializeResult CAlbumoraDoc::Serialize(Archive& ar) {
    // A nested call reads and writes nothing; it must not pass for a finished write.
    if (serialising_)
        return ar.IsStoring() ? SerializeResult::WriteError : SerializeResult::Ok;
    FlagGuard guard(serialising_);
    if (ar.IsStoring()) {
        WriteOutline(tree_, *ar.out);
        return ar.out->Failed() ? SerializeResult::WriteError : SerializeResult::Ok;
    }
    return ReadOutline(tree_, *ar.in) == OutlineReadResult::Ok
               ? SerializeResult::Ok
               : SerializeResult::FormatError;
}

void CAlbumoraDoc::DeleteContents() {
    history_.Clear();
    tree_.DeleteAllItems();
    if (views_)
        views_->ShowSelection();
}

QString CAlbumoraDoc::BackupPathFor(const QString& path) {
    if (path.size() < 4 || path.right(4).compare(QLatin1String(".BAK"), Qt::CaseInsensitive) == 0)
        return {};
    // A name shorter than four characters: its backup would land in the folder above.
    if (path.right(4).contains(QLatin1Char('/')))
        return {};
    return path.left(path.size() - 4) + QLatin1String(".BAK");
}

// The backup is made by the save itself, once the new contents are safely on disk.
QString CAlbumoraDoc::BackupPath(const QString& target) {
    return settings::GetSaveBackup() ? BackupPathFor(target) : QString();
}

void CAlbumoraDoc::OnBackupFailed(const QString& backup) {
    QString text = QString::fromUtf8(res::String(ids::IDS_BACKUP_FAILED));
    text.replace(QLatin1String("%s"), backup);
    ShowMessage(text, MsgIcon::Warning, MsgButtons::Ok, ids::HELP_CONTEXT_136);
}

void CAlbumoraDoc::SetModifiedFlag(bool modified) {
    Document::SetModifiedFlag(modified);
    if (!modified)
        history_.MarkSaved();
    else
        history_.Clear(); // its steps would no longer fit the outline
}

void CAlbumoraDoc::AddStep(std::unique_ptr<UndoStep> step) {
    if (!step)
        return;
    history_.Add(std::move(step));
    Document::SetModifiedFlag(true);
}

void CAlbumoraDoc::OnEditUndo() {
    TakeStep(true);
}

void CAlbumoraDoc::OnEditRedo() {
    TakeStep(false);
}

void CAlbumoraDoc::TakeStep(bool undo) {
    const HTREEITEM selected = tree_.GetSelectedItem();
    if (!(undo ? history_.Undo() : history_.Redo()))
        return;
    Document::SetModifiedFlag(!history_.IsAtSavedState());
    // A new selection has shown itself; the same one shows its texts as they are now.
    if (views_ && tree_.GetSelectedItem() == selected)
        views_->ShowSelection();
}

void CAlbumoraDoc::UpdateStepCommand(CmdUI& ui, bool undo) const {
    const bool can = undo ? history_.CanUndo() : history_.CanRedo();
    ui.Enable(can);
    if (!can) {
        ui.SetText(LoadResString(undo ? ids::IDS_UNDO_MENU : ids::IDS_REDO_MENU));
        return;
    }
    const QString name = QString::fromStdString(undo ? history_.UndoName() : history_.RedoName());
    ui.SetText(LoadResString(undo ? ids::IDS_UNDO_MENU_NAMED : ids::IDS_REDO_MENU_NAMED).arg(name));
    ui.SetPrompt(
        LoadResString(undo ? ids::IDS_UNDO_PROMPT_NAMED : ids::IDS_REDO_PROMPT_NAMED).arg(name));
}

bool CAlbumoraDoc::SaveModified() {
    if (askingToSave_)
        return false;
    FlagGuard guard(askingToSave_);
    return Document::SaveModified();
}

void CAlbumoraDoc::OnFileSave() {
    if (saving_)
        return;
    FlagGuard guard(saving_);
    DoFileSave();
}

void CAlbumoraDoc::OnFileSaveAs() {
    if (saving_)
        return;
    FlagGuard guard(saving_);
    DoSave(QString());
}

void CAlbumoraDoc::AutoSaveTick() {
    if (!IsModified())
        return;
    if (serialising_ || saving_ || askingToSave_)
        return;
    // Another program's version is never overwritten unasked; the user decides at the next
    // Save, which asks.
    if (ChangedOnDisk()) {
        if (statusMessage)
            statusMessage(LoadResString(ids::IDS_OUTSIDE_AUTOSAVE_SKIPPED)
                              .replace(QLatin1String("%1"), QFileInfo(GetPathName()).fileName()));
        return;
    }
    DoFileSave();
}

namespace {
// The width the two columns share, or 0.
int ColumnWidthSum(const DocumentViews* v) {
    int w = 0;
    for (int column = 0; v && column < 2; ++column)
        w += qMax(0, v->ColumnClientWidth(column));
    return w;
}
} // namespace

void CAlbumoraDoc::MaximizeColumn(int column) {
    const int w = ColumnWidthSum(views_);
    if (w <= 0)
        return;
    views_->SetColumnWidths(column == 0 ? w : 0, column == 0 ? 0 : w);
    ActivateColumn(column);
}

void CAlbumoraDoc::DisplayBoth() {
    const int w = ColumnWidthSum(views_);
    if (w > 0)
        views_->SetColumnWidths(w / 2, w / 2);
}

void CAlbumoraDoc::ActivateColumn(int column) {
    if (!views_ || views_->FocusInColumn(column))
        return;
    // The outline is reached by going forward from the picture, the picture backward from
    // the outline; with two columns both wrap to the other one.
    views_->ActivateNextColumn(column == 1);
}

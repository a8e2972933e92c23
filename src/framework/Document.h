#pragma once
// The framework's document: path, title and modified flag, and the open, save and save-as
// steps with their messages. A program's document derives from it and supplies Serialize.

#include "CommandTarget.h"
#include "FileIdentity.h"
#include "MessageTypes.h"

#include <QString>
#include <functional>
#include <string>

class ArchiveReader;
class ArchiveWriter;
class DocumentUi;

// One of the two is set: loading reads, storing writes.
struct Archive {
    ArchiveReader* in = nullptr;
    ArchiveWriter* out = nullptr;
    bool IsStoring() const { return out != nullptr; }
};

enum class SerializeResult { Ok, FormatError, WriteError };

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    const QString& GetPathName() const { return path_; }
    void SetPathName(const QString& path, bool addToRecentFiles = true);
    const QString& GetTitle() const { return title_; }
    void SetTitle(const QString& title);

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) {
        const bool changed = modified_ != modified;
        modified_ = modified;
        if (changed && modifiedChanged)
            modifiedChanged();
    }

    virtual void DeleteContents() {}
    virtual SerializeResult Serialize(Archive& ar) = 0;

    // Empties the document: no path, title "Untitled", not modified.
    virtual bool OnNewDocument();
    // Reads the file; on failure reports it. A file that cannot be opened leaves the document
    // as it was; a read error leaves a new, empty, untitled document.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the document through the safe-file unit: a failed save leaves the old file byte
    // for byte as it was, and the document modified. A folder that takes no new file has the
    // file rewritten where it is, guarded by a recovery copy.
    virtual bool OnSaveDocument(const QString& path);
    // The document in file form; false when it cannot be written.
    bool StoreToBytes(std::string& bytes);
    // The save-changes question: true to go on, false to stop.
    virtual bool SaveModified();

    // Save to the current path when it exists and is writable, otherwise Save As. When the
    // file there is no longer the one this document read or last wrote (another program
    // replaced or rewrote it), asks first: save over it, save under another name, or cancel.
    bool DoFileSave();

    // The file this document read or last wrote, as it was then; unknown for a new document.
    const FileIdentity& OnDisk() const { return onDisk_; }
    // The file now at the document's path counts as the one read (for a document read from
    // elsewhere, such as recovered changes of that file).
    void TakeFileOnDiskAsRead();
    // The file at the document's path is there and is no longer the one read or last written.
    bool ChangedOnDisk() const;
    // Like ChangedOnDisk, but true only once for each new state of the file: for telling the
    // user when the window becomes active.
    bool ChangedOnDiskSinceTold();
    // Reads the document's own file again, dropping what was not saved; false when it
    // could not be read (reported).
    bool Reload();
    // Save As when path is empty (asks for a name), else saves there.
    bool DoSave(const QString& path, bool replace = true);

    // The name proposed by Save As for an untitled document ("Untitled.abm").
    QString ProposedFileName() const;

    // Called after the title changes, so the frame can show it.
    std::function<void()> titleChanged;
    // Called after the modified flag changes, so the frame can mark the title.
    std::function<void()> modifiedChanged;
    // Called when a path should go to the top of the recent-file list.
    std::function<void(const QString&)> addToRecentFiles;
    // Called after the document was saved to path (its own path or a new one).
    std::function<void(const QString&)> saved;
    // Shows a short notice in the status bar (the automatic save that did not save).
    std::function<void(const QString&)> statusMessage;
    // Where a save keeps the old file at target (the file replaced, a link's target); empty
    // for no backup. OnBackupFailed is told when none could be made; the save goes on.
    virtual QString BackupPath(const QString& target);
    virtual void OnBackupFailed(const QString& backup);

    // Messages, questions, the Save As chooser and the busy cursor go through this interface
    // (the widget layer's WidgetDocumentUi). With none nothing shows, every question takes
    // the answer of a closed box (Cancel, or No) and Save As has no name, so nothing is lost
    // unasked.
    void SetUi(DocumentUi* ui) { ui_ = ui; }
    DocumentUi* Ui() const { return ui_; }

    // The file type of the documents, for the file choosers.
    QString filterName = QStringLiteral("Albumora Files (*.abm)");
    QString defaultExtension = QStringLiteral(".abm");

protected:
    // A message through the interface; the answer of a closed box when there is none.
    int ShowMessage(const QString& text, MsgIcon icon = MsgIcon::Warning,
                    MsgButtons buttons = MsgButtons::Ok, int helpContext = 0);
    // A question with buttons named for their answers (see DocumentUi::Ask).
    int Ask(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels);
    // The question before a save over a file changed elsewhere: IDYES to save over it,
    // IDNO to save under another name, IDCANCEL to stop.
    int AskAboutOutsideChange();
    // Reports a failed open or save of path with the framework's message for the error.
    void ReportOpenError(const QString& path, int error);
    // error is an errno value or a safe-file error; cause what stopped a recovery copy.
    void ReportSaveError(const QString& path, int error, int cause = 0);
    // The file title shown for a path: its name without the folders.
    static QString FileTitle(const QString& path);

private:
    QString path_;
    QString title_;
    bool modified_ = false;
    DocumentUi* ui_ = nullptr;
    FileIdentity onDisk_;       // what was read or last written at path_
    FileIdentity told_;         // the changed file the user was last told of
    FileIdentity lastWritten_;  // what the last OnSaveDocument left
};

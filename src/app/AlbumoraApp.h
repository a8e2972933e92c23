#pragma once
// The application object: start-up, the start-up document, the empty-outline prompt and
// shutdown. New and Open are its commands.

#include "CommandLineInfo.h"
#include "CommandTarget.h"
#include "Recovery.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class CAlbumoraDoc;
class CMainFrame;
class ProfileStore;
class RecentFileList;
class TerminationSignals;

// Reads the command line; a last switch "CD" or "DVD" (any case) sets disc mode.
class CStartupCommandLineInfo : public CommandLineInfo {
public:
    void ParseParam(const QString& param, bool isFlag, bool isLast) override;
};

class CAlbumoraApp : public CommandTarget {
public:
    CAlbumoraApp();
    ~CAlbumoraApp() override;

    static CAlbumoraApp* Instance();

    // The start-up sequence; false ends the program without a message loop.
    bool InitInstance(const QStringList& args);
    // Idle work: the empty-outline prompt in the status bar.
    void OnIdle();
    // Writes the recent-file list back; returns the exit code.
    int ExitInstance();
    // SIGTERM, SIGHUP or SIGINT, from the event loop: unsaved changes are kept as a recovery
    // copy (never over the album) and the program ends the normal way, so its page files go.
    // When no copy can be made, the frame closes as the user would close it (and asks).
    void OnEndSignal(int signal);

    void OnFileNew();
    void OnFileOpen();
    // Opens path into the document; false when it could not be opened.
    bool OpenDocumentFile(const QString& path);
    void OnOpenRecentFile(int id);

    CAlbumoraDoc* Document() const { return doc_.get(); }
    CMainFrame* Frame() const { return frame_.get(); }
    RecentFileList* RecentFiles() const { return recent_.get(); }

    // The browser engine's version, for the check at start-up; "" when it is missing.
    static QString HtmlComponentVersion();
    // An end signal came before the message loop ran: the program ends with this code.
    bool Ending() const { return ending_; }
    int EndCode() const { return endCode_; }
    // The window became active: an album changed on disk meanwhile is said once.
    void OnActivated();

private:
    bool CreateFrame();
    // Opens recovered unsaved changes as the document: the album's path, modified.
    bool OpenRecovered(recovery::Found& found);
    // After a save: recovered changes now saved go, an interrupted save's copy of a damaged
    // album is kept aside (and named).
    void OnDocumentSaved(const QString& path);
    void AddToRecentFileList(const QString& path);

    std::unique_ptr<ProfileStore> store_;
    std::unique_ptr<RecentFileList> recent_;
    std::unique_ptr<CAlbumoraDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<TerminationSignals> endSignals_;
    QTimer idle_;
    bool openFailed_ = false;  // the last open reached the file and failed
    bool ending_ = false;      // an end signal is being carried out
    int endCode_ = 0;
    bool askingOutside_ = false; // the question about a change on disk is open
    bool engineFirst_ = false;   // the frame starts the browser engine as it makes its panes
    // The unsaved changes opened at start: kept until they are saved.
    std::optional<recovery::Found> changesCopy_;
    // Albums a save left damaged, with the copy of each as it was before that save.
    std::vector<recovery::Found> damaged_;
};

#pragma once
// The main window: menu, toolbar, status bar and the two panes; it routes every command to
// the panes first, then to itself and the application. Its timer drives the automatic save.

#include "CommandTarget.h"
#include "DocumentViews.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>

class CAlbumoraDoc;
class CAlbumoraHtmlView;
class CAlbumoraTreeView;
class CEmailCommands;
class CSlideShowCommands;
class CPaneSplitter;
class CPicturePaneHost;
class CSearchCommands;
class CThumbnailPlace;
class CommandRouter;
class QToolBar;
class RecentFileList;
class StatusBar;

class CMainFrame : public QMainWindow, public CommandTarget, public DocumentViews {
    Q_OBJECT
public:
    // next: the target after the frame in the command route (the application); recentFiles:
    // the list the File menu shows, or null when there is none.
    CMainFrame(CAlbumoraDoc* doc, CommandTarget* next, RecentFileList* recentFiles);
    ~CMainFrame() override;

    // Builds the bars, the panes and the timer; false when a bar cannot be made. The picture
    // pane's browser engine starts once the window has been drawn, or with engineFirst as the
    // panes are made.
    bool Create(bool engineFirst = false);
    // After every New and Open: the panes' initial update and the title.
    void InitialUpdate();

    bool OnCmdMsg(int id, CmdUI* ui) override;

    // The size, place and maximised state the window was left in, on a screen that is
    // still there; kept when the program ends.
    void RestorePlacement();
    void SavePlacement() const;

    // 0 the toolbar, 1 the status bar, shown as its setting says.
    void ShowBar(int which);

    QString MessagePaneText() const;
    void SetMessagePaneText(const QString& text);
    void RecentFilesChanged();
    void UpdateTitle();

    CPaneSplitter* Splitter() const { return splitter_; }
    CAlbumoraTreeView* OutlinePane() const { return outline_; }
    // The picture pane, made now if the window has not yet been drawn.
    CAlbumoraHtmlView* PicturePane() const;
    // The picture pane's place, which holds it once the browser engine is up.
    CPicturePaneHost* PicturePaneHost() const { return picture_; }
    // The picture column: the picture pane, or the thumbnail sheet in its place.
    CThumbnailPlace* PicturePlace() const { return place_; }
    QToolBar* ToolBar() const { return toolbar_; }
    StatusBar* Status() const { return status_; }
    CommandRouter* Router() const { return router_; }
    // The outline pane's search commands.
    CSearchCommands* Search() const { return search_.get(); }
    int AutoSaveInterval() const { return timer_.interval(); }
    // Milliseconds to the next automatic-save tick; -1 while the timer does not run.
    int AutoSaveRemaining() const { return timer_.remainingTime(); }
    // One tick of the automatic-save timer.
    void OnTimer();

    // What the document asks of its windows.
    void ShowSelection() override;
    int ColumnClientWidth(int column) const override;
    void SetColumnWidths(int first, int second) override;
    bool FocusInColumn(int column) const override;
    void ActivateNextColumn(bool previous) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnCreateClient(bool engineFirst);
    void OnSwitch();
    void OnAbout();
    // Options > Settings: the settings sheet, applied after OK.
    void OnSettings();

    CAlbumoraDoc* doc_;
    CommandTarget* next_;
    RecentFileList* recent_;
    CommandRouter* router_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    StatusBar* status_ = nullptr;
    CPaneSplitter* splitter_ = nullptr;
    CAlbumoraTreeView* outline_ = nullptr;
    CPicturePaneHost* picture_ = nullptr;
    CThumbnailPlace* place_ = nullptr;
    std::unique_ptr<CSearchCommands> search_;
    // The outline's feature commands, on the route right after the panes.
    std::unique_ptr<CSlideShowCommands> slideShow_;
    std::unique_ptr<CEmailCommands> email_;
    QTimer timer_;
    bool laidOut_ = false;
};

/*
 * Builds the main window around one document and ties its parts together with callbacks. Create
 * makes the router first, then the panes, the bars and the accelerators, and then registers the
 * frame as the document's view; many other methods depend on the pointers filled there. A command
 * goes through OnCmdMsg from the splitter to the slide show and email commands, then to the
 * handlers registered in the constructor, and last to the next target. Bars, auto-save period and
 * window placement are read from the settings, and SavePlacement writes the placement back.
 */
#include "MainFrame.h"

#include "AlbumoraDoc.h"
#include "AlbumoraHtmlView.h"
#include "AlbumoraTreeView.h"
#include "CommandBars.h"
#include "Dialog.h"
#include "EmailCommands.h"
#include "EmailDialog.h"
#include "EmailSender.h"
#include "Ids.h"
#include "PaneSplitter.h"
#include "RecentFileList.h"
#include "ResourceStrings.h"
#include "SessionDialog.h"
#include "SearchCommands.h"
#include "SettingsSheet.h"
#include "Settings.h"
#include "Shell.h"
#include "SlideShowCommands.h"
#include "SlideShowDialog.h"
#include "StatusBar.h"
#include "PageBuilder.h"
#include "PictureDecoder.h"
#include "PicturePaneHost.h"
#include "ThumbnailPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QWhatsThis>

#ifndef ALBUMORA_WEB_SITE
#define ALBUMORA_WEB_SITE "https://www.korvanel.example/"
#endif

namespace {
// A position in the menu bar, passed to PopupAt. RecentFilesChanged uses 0 for the File menu in
// the same way, so reordering the menus means changing both.
constexpr int kOutlinePopup = 1;  // "&Outline", also the outline pane's context menu
} // namespace

// No pane or bar exists yet. The handlers look up splitter_ and the other members when they run,
// not when they are registered, so they can be set up before Create fills those pointers.
CMainFrame::CMainFrame(CAlbumoraDoc* doc, CommandTarget* next, RecentFileList* recentFiles)
    : doc_(doc), next_(next), recent_(recentFiles) {
    setObjectName(QStringLiteral("AlbumoraUniqueWindowClass"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/albumora.png")));

    OnCommand(ids::ID_APP_ABOUT, [this] { OnAbout(); });
    OnCommand(ids::ID_VIEW_SWITCH, [this] { OnSwitch(); });
    OnCommand(ids::ID_HELP_WEBSITE,
              [] { OpenWebAddress(QStringLiteral(ALBUMORA_WEB_SITE)); });
    OnCommand(ids::ID_HELP_FINDER, [] { OpenHelp(0); });
    OnCommand(ids::ID_DEFAULT_HELP, [] { OpenHelp(0); });
    OnCommand(ids::ID_HELP_USING, [] { OpenHelpOnHelp(); });
    OnCommand(ids::ID_HELP, [] { OpenHelp(0); });
    OnCommand(ids::ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
    OnCommand(ids::ID_NEXT_PANE, [this] { splitter_->ActivateNextPane(false); });
    OnCommand(ids::ID_PREV_PANE, [this] { splitter_->ActivateNextPane(true); });
    OnCommand(ids::ID_WINDOW_SPLIT, [this] { splitter_->StartTracking(); });
    OnCommand(ids::ID_OPTIONS_SETTINGS, [this] { OnSettings(); });

    timer_.setObjectName(QStringLiteral("autoSaveTimer"));
    // Connected here but started in Create, once there is something to save and show.
    connect(&timer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
}

CMainFrame::~CMainFrame() {
    timer_.stop();
    doc_->modifiedChanged = nullptr;
    // The outline holds a plain pointer to the search commands. Members are destroyed before the
    // base class deletes the child widgets, so the pointer has to be withdrawn here, while both
    // objects still exist.
    if (outline_ && search_)
        outline_->RemoveCommandTarget(search_.get());
    doc_->SetViews(nullptr);
}

bool CMainFrame::Create(bool engineFirst) {
    router_ = new CommandRouter(this, this);
    // The panes come before the bars because the outline is given one of the menu bar's popups
    // further down.
    OnCreateClient(engineFirst);

    QMenuBar* bar = router_->BuildMenuBar(ids::IDR_MAINFRAME, this);
    if (!bar)
        return false;
    setMenuBar(bar);

    toolbar_ = router_->BuildToolBar(ids::IDR_MAINFRAME, this);
    if (!toolbar_)
        return false;
    toolbar_->setObjectName(QStringLiteral("ctl%1").arg(ids::AFX_IDW_TOOLBAR));
    toolbar_->setIconSize(QSize(16, 15));
    toolbar_->setMovable(true);
    toolbar_->setFloatable(true);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    status_ = new StatusBar(this);
    setStatusBar(status_);
    // The sink is set before the idle message is asked for, so that this first text already
    // reaches pane 0 of the status bar.
    router_->SetStatusSink([this](const QString& text) { SetMessagePaneText(text); });
    router_->ShowIdleMessage();

    router_->InstallAccelerators(ids::IDR_MAINFRAME, this);
    // F1 asks for help on what is in front of the user; the outline pane answers it itself.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Help runs as a command instead of calling OpenHelp directly, so it takes the command route
    // and this frame's own ID_HELP handler is only the fallback.
    connect(help, &QShortcut::activated, this, [this] { RunCommand(ids::ID_HELP); });
    // In context-help mode a click on a button or menu item explains its command.
    for (QAction* a : toolbar_->actions() + bar->findChildren<QAction*>())
        if (int id = CommandIdOf(a))
            a->setWhatsThis(PromptStatusText(id));
    outline_->SetContextMenu(PopupAt(bar, kOutlinePopup));
    RecentFilesChanged();

    doc_->SetViews(this);
    // The bars start out shown, so ShowBar is needed only where the setting says otherwise.
    if (!settings::GetShowToolbar())
        ShowBar(0);
    if (!settings::GetShowStatusbar())
        ShowBar(1);

    // Minutes to milliseconds: 10 gives 600000. The timer runs even when automatic saving is off,
    // because OnTimer reads that setting at each tick; switching it on later needs no restart.
    timer_.start(settings::GetAutoSaveMinutes() * 60000);
    RestorePlacement();
    UpdateTitle();
    doc_->titleChanged = [this] { UpdateTitle(); };
    doc_->modifiedChanged = [this] { UpdateTitle(); };
    // Later starts find this instance by its main window.
    RegisterUniqueWindowClass();
    return true;
}

// Creates the two columns and the command objects that work on them. The order follows the
// constructor arguments: the thumbnail place needs picture_, the search hooks need search_, and
// the email commands need slideShow_.
void CMainFrame::OnCreateClient(bool engineFirst) {
    splitter_ = new CPaneSplitter(this);
    splitter_->setObjectName(QStringLiteral("ctl%1").arg(ids::AFX_IDW_PANE_FIRST));
    outline_ = new CAlbumoraTreeView(doc_->Tree(), splitter_);
    picture_ = new CPicturePaneHost(splitter_);
    // The picture column: the page, or the thumbnail sheet over it.
    place_ = new CThumbnailPlace(doc_->Tree(), picture_, picture_, splitter_);
    SetPagePictureConverter(&picturedecoder::HeifPageFile);
    // This callback is how a page chosen in the outline reaches the picture column: the host shows
    // the page first, then the place is told that a page has been shown.
    outline_->SetPageShower([this](const std::string& title, const std::string& caption,
                                   const std::string& location) {
        picture_->ShowItemPage(title, caption, location);
        place_->PageShown();
    });
    outline_->SetDocument(doc_);
    // Every edit shows in the sheet, also one of an item that is not selected.
    doc_->Edits().ending = [this, ended = doc_->Edits().ending] {
        if (ended)
            ended();
        place_->Refresh();
    };
    outline_->SetEdits(&doc_->Edits());
    search_ = std::make_unique<CSearchCommands>(doc_->Tree(), doc_->SearchResults(),
                                                doc_->PendingEmail());
    outline_->AddCommandTarget(search_.get());
    // The search results show their pictures as a slide show and mail them.
    SearchResultsHooks hooks;
    hooks.showSlides = [this](const ItemList& pictures, HTREEITEM start) {
        CSlideShowDialog show(doc_->Tree(), pictures, start);
        show.DoModal();
    };
    hooks.runEmailDialog = [this](const ItemList& newItems, const ItemList& pending,
                                  ItemList& chosen) {
        CEmailDialog dialog(doc_->Tree(), newItems, pending);
        const int result = dialog.DoModal();
        // The caller's list is filled only for OK and Send. After any other result it stays as it
        // was, while the result itself is returned in each case.
        if (result == ids::IDOK || result == ids::IDC_EMAIL_SEND)
            chosen = dialog.Items();
        return result;
    };
    hooks.sendPendingPictures = [this] {
        SendPendingPictures(doc_->Tree(), doc_->PendingEmail().Items());
    };
    search_->SetResultsHooks(std::move(hooks));
    outline_->SetPictureFileEdits(&doc_->PictureFileEdits());
    picture_->SetDocument(doc_);
    outline_->SetModifiedCallback([this] { doc_->SetModifiedFlag(true); });
    slideShow_ = std::make_unique<CSlideShowCommands>(doc_->Tree());
    // The email commands keep the address of the slide show's availability, so slideShow_ must
    // exist first. It is also declared first in the class, which means email_ is destroyed before
    // it.
    email_ = std::make_unique<CEmailCommands>(doc_->Tree(), doc_->PendingEmail(),
                                              &slideShow_->Availability());
    // The order of these two calls fixes the column numbers used elsewhere: 0 for the outline, 1
    // for the picture.
    splitter_->AddPane(outline_, outline_);
    splitter_->AddPane(place_, place_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 3);
    setCentralWidget(splitter_);
    place_->RestoreFromSettings();
    // The browser engine starts once the window, its bars and the outline have been drawn.
    if (engineFirst)
        picture_->Pane();
    else
        picture_->StartOnceDrawn();
}

// Asking has a cost: Pane() starts the browser engine if it is not up yet, just as Create does
// with engineFirst.
CAlbumoraHtmlView* CMainFrame::PicturePane() const {
    return picture_ ? picture_->Pane() : nullptr;
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The split waits for the first show because the splitter has no final width before the window
    // is laid out. Later shows leave the user's split alone.
    if (!laidOut_) {
        // The split the window was left with, else a quarter for the outline and three
        // quarters for the picture. The picture pane keeps an eighth of a smaller window.
        laidOut_ = true;
        // The panes share the splitter's width less its divider.
        const int w = splitter_->width() - splitter_->handleWidth();
        const int kept = settings::GetWindowPlacement().outlineWidth;
        // With w = 1000, a kept width of 300 gives 300 and 700; a kept 950 is cut to 875, leaving
        // the picture 125; with nothing kept the split is 250 and 750.
        const int left = kept > 0 ? qMin(kept, w - w / 8) : w / 4;
        splitter_->setSizes({left, w - left});
        outline_->setFocus();
    }
}

void CMainFrame::InitialUpdate() {
    outline_->OnInitialUpdate();
    picture_->OnInitialUpdate();
    UpdateTitle();
}

void CMainFrame::UpdateTitle() {
    // Unsaved changes show as an asterisk after the album's name, as on the desktop.
    const QString mark = doc_->IsModified() ? QStringLiteral("*") : QString();
    setWindowTitle(doc_->GetTitle() + mark + QLatin1String(" - ") +
                   LoadResString(ids::IDS_APP_TITLE));
}

// The first target that returns true ends the walk, so an earlier target wins when two handle the
// same id. The pointer checks allow a call before the panes have been made.
bool CMainFrame::OnCmdMsg(int id, CmdUI* ui) {
    if (splitter_ && splitter_->OnCmdMsg(id, ui))
        return true;
    if ((slideShow_ && slideShow_->OnCmdMsg(id, ui)) || (email_ && email_->OnCmdMsg(id, ui)))
        return true;
    if (HandleOwn(id, ui))
        return true;
    return next_ && next_->OnCmdMsg(id, ui);
}

void CMainFrame::ShowBar(int which) {
    QWidget* bar = which == 0 ? static_cast<QWidget*>(toolbar_) : status_;
    if (!bar)
        return;
    // The setting is read here, not passed in, so a caller must store the new value before
    // calling.
    const bool on = which == 0 ? settings::GetShowToolbar() : settings::GetShowStatusbar();
    bar->setEnabled(on);
    bar->setVisible(on);
}

QString CMainFrame::MessagePaneText() const { return status_ ? status_->PaneText(0) : QString(); }

void CMainFrame::SetMessagePaneText(const QString& text) {
    if (status_)
        status_->SetPaneText(0, text);
}

void CMainFrame::RecentFilesChanged() {
    // Looks the menu up through menuBar(), so in Create this has to come after setMenuBar. An
    // album without a path passes an empty folder.
    if (recent_)
        recent_->UpdateMenu(PopupAt(qobject_cast<QMenuBar*>(menuBar()), 0), router_,
                            doc_->GetPathName().isEmpty()
                                ? QString()
                                : QFileInfo(doc_->GetPathName()).absolutePath());
}

void CMainFrame::OnTimer() {
    // Ticks that arrive while a save's dialog is open are ignored.
    static bool idle = true;
    // A modal dialog runs its own event loop, in which the timer goes on firing; without the flag
    // a second save could begin inside the first. Such ticks are dropped, not queued.
    if (idle && settings::GetAutoSave()) {
        idle = false;
        doc_->AutoSaveTick();
        idle = true;
    }
}

void CMainFrame::OnSwitch() {
    if (!outline_ || !picture_)
        return;
    // Goes by where the focus really is. From the outline it moves to the picture; from anywhere
    // else, the toolbar included, it moves to the outline.
    if (splitter_->FocusInPane(0))
        picture_->setFocus(Qt::OtherFocusReason);
    else
        outline_->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnSettings() {
    SettingsSheetHooks hooks;
    hooks.showBar = [this](int which) { ShowBar(which); };
    hooks.showSelectedItem = [this] {
        if (outline_)
            outline_->ShowSelectedItem();
    };
    CSettingsSheet sheet(std::move(hooks), this);
    if (sheet.DoModal() != ids::IDOK)
        return;
    // A new period counts from OK; an unchanged one keeps the running timer's count.
    const int period = settings::GetAutoSaveMinutes() * 60000;
    // QTimer::start begins the count anew, so calling it after each OK would put off the next
    // save. Going from 10 minutes to 5 compares 300000 with 600000 and restarts.
    if (period != timer_.interval())
        timer_.start(period);
}

void CMainFrame::OnAbout() {
    Dialog about(ids::IDD_ABOUTBOX, this);
    about.DoModal();
}

void CMainFrame::RestorePlacement() {
    const settings::WindowPlacement p = settings::GetWindowPlacement();
    if (!p.IsKnown()) {
        // With no stored placement only the size is set, and the window system picks the position.
        resize(1000, 700);
        return;
    }
    QRect place(p.left, p.top, p.width, p.height);
    // The title bar must land on a screen the user can reach; a screen that has gone (a
    // projector, a second monitor) sends the window to the primary one.
    const QRect grip(place.left(), place.top(), qMin(place.width(), 120), 32);
    bool reachable = false;
    // At least 40 pixels of the grip's width must lie on one screen. On a single screen 1920 wide,
    // a window at left 1870 shows 50 and stays; one at 1900 shows 20 and is moved.
    for (const QScreen* screen : QGuiApplication::screens())
        reachable = reachable || screen->availableGeometry().intersected(grip).width() >= 40;
    if (!reachable) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect avail = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
        // Shrinks before centring, since the centre depends on the size. On an available area of
        // 1024 by 768 the window becomes at most 984 by 708.
        place.setSize(place.size().boundedTo(avail.size() - QSize(40, 60)));
        place.moveCenter(avail.center());
    }
    // The normal place and size are set before maximising, so that leaving the maximised state
    // returns to them.
    move(place.topLeft());
    resize(place.size());
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() const {
    settings::WindowPlacement p;
    // The frame's place and the client's size, of the normal (not maximised) window.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    // move() places the frame while resize() sets the client area, so the two are stored that way.
    // With the client at (108, 131) and the frame at (100, 100) the offset is (8, 31) and (100,
    // 100) is saved. Storing the client's corner would shift the window at each start.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    p.left = normal.left() - frameOffset.x();
    p.top = normal.top() - frameOffset.y();
    p.width = normal.width();
    p.height = normal.height();
    p.maximized = isMaximized();
    // A 0 here means no split is known, which showEvent answers with the quarter split.
    p.outlineWidth = splitter_ ? splitter_->KeptOutlineWidth() : 0;
    if (p.IsKnown())
        settings::SetWindowPlacement(p);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A false result keeps the window open with the timer still running. Once closing goes ahead
    // the timer stops, so no tick can start a save afterwards.
    if (!doc_->SaveModified()) {
        event->ignore();
        return;
    }
    timer_.stop();
    event->accept();
}

// This and the four methods below are the document's way to the window. Before the panes exist
// they do nothing, or answer -1 or false.
void CMainFrame::ShowSelection() {
    if (outline_)
        outline_->ShowSelectedItem();
}

int CMainFrame::ColumnClientWidth(int column) const {
    return splitter_ ? splitter_->PaneClientWidth(column) : -1;
}

void CMainFrame::SetColumnWidths(int first, int second) {
    if (splitter_)
        splitter_->SetColumnWidths(first, second);
}

bool CMainFrame::FocusInColumn(int column) const {
    return splitter_ && splitter_->FocusInPane(column);
}

void CMainFrame::ActivateNextColumn(bool previous) {
    if (splitter_)
        splitter_->ActivateNextPane(previous);
}

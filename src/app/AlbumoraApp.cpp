#include "AlbumoraApp.h"

#include "AlbumoraDoc.h"
#include "CommandBars.h"
#include "DesktopIntegration.h"
#include "DiscMode.h"
#include "EngineSurface.h"
#include "FileDialogs.h"
#include "HelpWindow.h"
#include "Ids.h"
#include "InstanceRegistry.h"
#include "MainFrame.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ProcessSignals.h"
#include "ProfileStore.h"
#include "RecentFileList.h"
#include "Recovery.h"
#include "RecoveryOffer.h"
#include "ResourceStrings.h"
#include "SafeFile.h"
#include "SessionDialog.h"
#include "Settings.h"
#include "Shell.h"
#include "WidgetDocumentUi.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The application object made last. The constructor sets it, and the destructor clears it if it
// still points to that object.
CAlbumoraApp* theApp = nullptr;

// The leading decimal number of a version text: "5.50.4134.0600" is 5.5, "" is 0.
double LeadingNumber(const QString& text) {
    QString s = text.trimmed();
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        num += s[i++];
    bool point = false;
    for (; i < s.size(); ++i) {
        // isDigit also accepts digits of other scripts; the second test keeps to ASCII.
        if (s[i].isDigit() && s[i].unicode() < 128)
            num += s[i];
        else if (s[i] == QLatin1Char('.') && !point) {
            point = true;
            num += s[i];
        } else
            break;
    }
    bool ok = false;
    // Text without a number, such as "" or "abc", leaves nothing to convert and counts as 0, which
    // the start-up check treats as too old.
    double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

// The version the check sees; tests replace it.
QString versionOverride;
// A flag of its own, so that an empty version text can be set for a test as well.
bool versionOverridden = false;
} // namespace

void SetHtmlComponentVersionForTesting(const QString& version) {
    versionOverride = version;
    versionOverridden = true;
}

void CStartupCommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast) {
    const QString upper = param.trimmed().toUpper();
    // The word counts only as a flag and only as the last argument. The base class is still given
    // every parameter, this one included.
    if (isFlag && isLast && (upper == QLatin1String("CD") || upper == QLatin1String("DVD")))
        SetDiscMode();
    CommandLineInfo::ParseParam(param, isFlag, isLast);
}

CAlbumoraApp::CAlbumoraApp() {
    theApp = this;
    OnCommand(ids::ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ids::ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommandRange(ids::ID_FILE_MRU_FIRST, ids::ID_FILE_MRU_LAST,
                   [this](int id) { OnOpenRecentFile(id); },
                   [this](CmdUI& ui) {
                       // Menu ids run in step with the list, so the first id is entry 0. recent_
                       // is null when the list is switched off, and the entries are then disabled.
                       int i = ui.Id() - ids::ID_FILE_MRU_FIRST;
                       ui.Enable(recent_ && i < recent_->Size() && !recent_->Path(i).isEmpty());
                   });
    OnCommand(ids::ID_APP_EXIT, [this] {
        if (frame_)
            frame_->close();
    });
    // Four times a second, but not before InitInstance starts the timer as its last step.
    idle_.setInterval(250);
    QObject::connect(&idle_, &QTimer::timeout, [this] { OnIdle(); });
}

CAlbumoraApp::~CAlbumoraApp() {
    // The signal handler goes first, since it calls into this object. The frame follows before the
    // members are destroyed, because it holds plain pointers to the document and the recent list.
    endSignals_.reset();
    frame_.reset();
    if (theApp == this)
        theApp = nullptr;
}

CAlbumoraApp* CAlbumoraApp::Instance() { return theApp; }

QString CAlbumoraApp::HtmlComponentVersion() {
    if (versionOverridden)
        return versionOverride;
    return QString::fromLatin1(qWebEngineVersion());
}

bool CAlbumoraApp::InitInstance(const QStringList& args) {
    // Help shows in the program's own window, also where no web browser is installed.
    SetHelpViewer([](const QUrl& url) { return CHelpWindow::ShowHelp(url); });
    // A file-size limit fails a save instead of ending the program.
    IgnoreFileSizeSignal();
    // From the first message box on, an end signal ends the program as at any other time.
    endSignals_ = std::make_unique<TerminationSignals>([this](int sig) { OnEndSignal(sig); });

    // The picture pane needs the browser engine.
    if (LeadingNumber(HtmlComponentVersion()) < 5.0) {
        AfxMessageBox(LoadResString(ids::IDS_BROWSER_TOO_OLD), MsgIcon::Warning);
        return false;
    }
    if (ending_)
        return false;

    // Another instance running: the session chooser, before any setting is read or any
    // window made. Cancelling, or going to an existing session, ends this one.
    if (IsInstanceRunning()) {
        CSessionDialog chooser;
        const int result = chooser.DoModal();
        if (result == ids::IDCANCEL || ending_)
            return false;
        if (result == ids::IDC_GO_TO_EXISTING && !chooser.ChosenInstance().empty()) {
            AskInstanceToComeForward(chooser.ChosenInstance(), chooser.UserTime());
            return false;
        }
    }

    // The settings store; nothing reads a setting before this.
    const std::string company = LoadResString(ids::IDS_COMPANY).toStdString();
    store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath(company));
    ProfileStore::SetCurrent(store_.get());

    // The recent-file list.
    const int mru = settings::GetMRUFiles();
    if (mru > 0) {
        recent_ = std::make_unique<RecentFileList>(mru);
        recent_->ReadList();
    }

    // What an interrupted save or an ended program left behind, before any document opens.
    RecoveryOutcome recovered = OfferRecoveryCopies();
    damaged_ = std::move(recovered.damaged);
    if (ending_)
        return false;

    // The document.
    doc_ = std::make_unique<CAlbumoraDoc>();
    doc_->SetUi(&WidgetDocumentUi::Instance());
    doc_->addToRecentFiles = [this](const QString& path) { AddToRecentFileList(path); };
    doc_->saved = [this](const QString& path) { OnDocumentSaved(path); };
    doc_->statusMessage = [this](const QString& text) {
        if (frame_)
            frame_->SetMessagePaneText(text);
    };

    // The desktop knows .abm files as ours.
    RegisterDocumentType();

    // The start-up document.
    QString path;
    switch (settings::GetRadioButton()) {
    case 1:
        path = QString::fromStdString(settings::GetStartupFileName());
        break;
    case 2:
        path = QString::fromStdString(
            GetProfileString(settings::kRecentFileListSection, "File1", std::string()));
        break;
    default:
        break;
    }

    // The command line wins.
    CStartupCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, args);
    if (cmdInfo.shellCommand == CommandLineInfo::FileOpen && !cmdInfo.fileName.isEmpty())
        path = cmdInfo.fileName;
    // A damaged album the user chose to open as it is takes the start-up document's place.
    if (recovered.openAsIs) {
        path = QFile::decodeName(recovered.openAsIs->album.c_str());
        damaged_.push_back(std::move(*recovered.openAsIs));
    }

    // The browser engine starts once the window has been drawn, so the window shows first.
    // Drawing through the graphics context, its start is long enough that an album to show has
    // the frame start it as it makes its panes instead: the engine then gets going while the
    // album is read, and the album's first picture comes as soon as ever.
    engineFirst_ = ChosenEngineDrawing() == EngineDrawing::Graphics &&
                   (recovered.changes || (!path.isEmpty() && !ending_));
    // The frame with an empty document, then the start-up document.
    OnFileNew();
    if (!frame_)
        return false;
    if (recovered.changes) {
        // The recovered changes take the start-up document's place.
        QCoreApplication::processEvents();
        if (OpenRecovered(*recovered.changes))
            changesCopy_ = std::move(recovered.changes);
    } else if (!path.isEmpty() && !ending_) {
        // The panes finish their creation before the document is read into them.
        QCoreApplication::processEvents();
        if (!OpenDocumentFile(path) && !ending_)
            AfxMessageBox(LoadResString(ids::IDS_STARTUP_FILE_FAILED), MsgIcon::Information, MsgButtons::Ok,
                          ids::HELP_CONTEXT_134);
    }
    // Ended while a start-up message showed: no window, no message loop.
    if (ending_)
        return false;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, frame_.get(),
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             OnActivated();
                     });

    // Show the window.
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    idle_.start();
    return true;
}

bool CAlbumoraApp::CreateFrame() {
    frame_ = std::make_unique<CMainFrame>(doc_.get(), this, recent_.get());
    if (!frame_->Create(engineFirst_)) {
        frame_.reset();
        return false;
    }
    AfxSetMainWnd(frame_.get());
    return true;
}

void CAlbumoraApp::OnFileNew() {
    // The first call comes from InitInstance and makes the frame around an empty document. Later
    // calls find the frame, and first let the user save or cancel; a cancel leaves the album
    // untouched.
    if (!frame_) {
        doc_->OnNewDocument();
        if (!CreateFrame())
            return;
        frame_->InitialUpdate();
        return;
    }
    if (!doc_->SaveModified())
        return;
    doc_->OnNewDocument();
    frame_->InitialUpdate();
}

bool CAlbumoraApp::OpenRecovered(recovery::Found& found) {
    const bool opened = doc_->OnOpenDocument(QFile::decodeName(found.copyPath.c_str()));
    if (opened) {
        if (!found.album.empty())
            doc_->SetPathName(QFile::decodeName(found.album.c_str()));
        else
            doc_->SetTitle(QString::fromStdString(found.title));
        // The album on disk is the one the changes were made to.
        doc_->TakeFileOnDiskAsRead();
        doc_->SetModifiedFlag(true);
        // The copy stays until the changes are saved: a crash before that offers them again.
    }
    frame_->InitialUpdate();
    return opened;
}

void CAlbumoraApp::OnEndSignal(int signal) {
    if (ending_)
        return;
    if (doc_ && doc_->IsModified()) {
        std::string bytes;
        const int err =
            doc_->StoreToBytes(bytes)
                ? recovery::WriteUnsaved(QFile::encodeName(doc_->GetPathName()).toStdString(),
                                         doc_->GetTitle().toStdString(), bytes)
                : EIO;
        if (err != 0) {
            std::fprintf(stderr, "Albumora: the unsaved changes could not be kept in %s (%s).\n",
                         recovery::CopiesFolder().c_str(), std::strerror(err));
            if (frame_)
                frame_->close();
            return;
        }
        std::fprintf(stderr, "Albumora: the unsaved changes are kept in %s until the next start.\n",
                     recovery::CopiesFolder().c_str());
        doc_->SetModifiedFlag(false);
        // The new copy holds the recovered changes too.
        if (changesCopy_)
            recovery::Discard(*changesCopy_);
        changesCopy_.reset();
    }
    ending_ = true;
    endCode_ = 128 + signal;
    // Ends every event loop, also that of a dialog that is open; the program then ends the
    // normal way.
    QCoreApplication::exit(128 + signal);
}

void CAlbumoraApp::OnDocumentSaved(const QString& path) {
    // Saved: the recovered changes are in the album now.
    if (changesCopy_) {
        recovery::Discard(*changesCopy_);
        changesCopy_.reset();
    }
    const std::string saved = safefile::TargetOf(QFile::encodeName(path).toStdString());
    for (auto it = damaged_.begin(); it != damaged_.end();) {
        if (safefile::TargetOf(it->album) != saved) {
            ++it;
            continue;
        }
        // The items the damage lost are still in the copy: it is kept, and named once.
        std::string keptAs;
        if (int e = recovery::KeepAside(*it, keptAs))
            AfxMessageBox(FormatResString(ids::IDS_RECOVERY_KEEP_FAILED,
                                          {QFile::decodeName(recovery::KeptFolder().c_str())}) +
                              QLatin1String("\n\n") + QString::fromLocal8Bit(std::strerror(e)),
                          MsgIcon::Warning);
        else
            AfxMessageBox(FormatResString(ids::IDS_RECOVERY_KEPT_ON_SAVE,
                                          {QFile::decodeName(keptAs.c_str())}),
                          MsgIcon::Information);
        it = damaged_.erase(it);
    }
}

void CAlbumoraApp::OnActivated() {
    if (!doc_ || !frame_ || ending_ || askingOutside_ || QApplication::activeModalWidget() ||
        doc_->IsSaving() || doc_->IsSerializing() || doc_->IsAskingToSave())
        return;
    if (!doc_->ChangedOnDiskSinceTold())
        return;
    askingOutside_ = true;
    MsgLabels labels;
    labels.yes = LoadResString(ids::IDS_OUTSIDE_RELOAD);
    labels.no = LoadResString(ids::IDS_OUTSIDE_KEEP_MINE);
    labels.defaultAnswer = IDNO; // nothing is lost by keeping
    const int answer = AfxMessageBox(FormatResString(ids::IDS_OUTSIDE_CHANGE_NOTICE,
                                                     {QFileInfo(doc_->GetPathName()).fileName()}),
                                     MsgIcon::Question, MsgButtons::YesNo, labels);
    askingOutside_ = false;
    if (answer == IDYES && !ending_) {
        doc_->Reload();
        frame_->InitialUpdate();
    }
}

void CAlbumoraApp::OnFileOpen() {
    // The filter is a list of label and pattern pairs, parted by bars and closed by two.
    const QString filter = doc_->filterName + QLatin1String("|*") + doc_->defaultExtension +
                           QLatin1Char('|') + LoadResString(ids::IDS_ALL_FILES_FILTER) +
                           QLatin1String("|*.*||");
    const QString folder = doc_->GetPathName().isEmpty()
                               ? QString()
                               : QFileInfo(doc_->GetPathName()).absolutePath();
    FileChoice choice = ChooseOpenFile(AfxGetMainWnd(), LoadResString(ids::IDS_OPEN_TITLE), folder, filter);
    if (choice.paths.isEmpty())
        return;
    OpenDocumentFile(choice.paths.first());
}

bool CAlbumoraApp::OpenDocumentFile(const QString& pathIn) {
    QString path = pathIn.trimmed();
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    path = QFileInfo(path).absoluteFilePath();
    if (!doc_->GetPathName().isEmpty() && path == doc_->GetPathName())
        return true;
    openFailed_ = false;
    // Open in another running Albumora: two windows would save over each other's changes.
    const std::vector<RunningInstance> elsewhere = FindInstancesWithDocument(
        InstanceFolder(), QFile::encodeName(path).toStdString(), kInstanceAnswerMs);
    if (!elsewhere.empty()) {
        MsgLabels labels;
        labels.yes = LoadResString(ids::IDS_OPEN_ELSEWHERE_GO);
        labels.no = LoadResString(ids::IDS_OPEN_ELSEWHERE_HERE);
        const int answer = AfxMessageBox(FormatResString(ids::IDS_OPEN_ELSEWHERE, {path}),
                                         MsgIcon::Question, MsgButtons::YesNo, labels);
        if (ending_)
            return false;
        if (answer == IDYES) {
            AskInstanceToComeForward(elsewhere.front().socketPath, 0);
            return false;
        }
    }
    if (!doc_->SaveModified())
        return false;
    // A damaged album is said to be damaged before it shows.
    for (const recovery::Found& f : damaged_)
        if (QFile::decodeName(safefile::TargetOf(f.album).c_str()) ==
            QFile::decodeName(safefile::TargetOf(QFile::encodeName(path).toStdString()).c_str())) {
            AfxMessageBox(FormatResString(ids::IDS_RECOVERY_DAMAGED, {path}), MsgIcon::Warning);
            break;
        }
    if (!doc_->OnOpenDocument(path)) {
        openFailed_ = true;
        if (frame_)
            frame_->InitialUpdate();
        return false;
    }
    doc_->SetPathName(path);
    if (frame_)
        frame_->InitialUpdate();
    return true;
}

void CAlbumoraApp::OnOpenRecentFile(int id) {
    if (!recent_)
        return;
    int i = id - ids::ID_FILE_MRU_FIRST;
    if (i < 0 || i >= recent_->Size())
        return;
    // A copy of the path, as opening can change the list. Entry i is compared with it again before
    // removal, so that another entry is not dropped by mistake.
    const QString path = recent_->Path(i);
    // An entry that does not open leaves the list; one whose opening the user cancelled stays.
    if (!path.isEmpty() && !OpenDocumentFile(path) && openFailed_ && recent_->Path(i) == path)
        recent_->Remove(i);
    if (frame_)
        frame_->RecentFilesChanged();
}

void CAlbumoraApp::AddToRecentFileList(const QString& path) {
    if (!recent_)
        return;
    // The document calls this through addToRecentFiles, set in InitInstance.
    recent_->Add(path);
    if (frame_)
        frame_->RecentFilesChanged();
}

void CAlbumoraApp::OnIdle() {
    if (!frame_)
        return;
    if (!doc_)
        return;
    const QString prompt = LoadResString(ids::IDS_EMPTY_OUTLINE_PROMPT);
    if (doc_->Tree().GetCount() != 0) {
        // An album is open: the prompt to start one gives way to "Ready".
        if (frame_->MessagePaneText() == prompt && frame_->Router())
            frame_->Router()->ShowIdleMessage();
        return;
    }
    // The text is set only when it differs, which spares the pane an update on every tick.
    if (frame_->MessagePaneText() != prompt)
        frame_->SetMessagePaneText(prompt);
}

int CAlbumoraApp::ExitInstance() {
    // The timer stops first, so that OnIdle does not run during the wind-down.
    idle_.stop();
    CHelpWindow::Release();
    SetHelpViewer(nullptr);
    if (frame_)
        frame_->SavePlacement();
    if (recent_)
        recent_->WriteList();
    // This comes after the window placement and the recent list are saved, as it takes the
    // settings store out of use.
    ProfileStore::SetCurrent(nullptr);
    return 0;
}

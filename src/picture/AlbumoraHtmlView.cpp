#include "AlbumoraHtmlView.h"

#include "CommandBars.h"
#include "Ids.h"
#include "PageBuilder.h"
#include "PicturePage.h"
#include "Settings.h"
#include "TempFile.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include <unistd.h>

namespace {

// The page script, read once per process; empty when the resource is missing.
const std::string& PageScript() {
    static const std::string script = [] {
        QFile file(QStringLiteral(":/script.js"));
        if (!file.open(QIODevice::ReadOnly))
            return std::string();
        return file.readAll().toStdString();
    }();
    return script;
}

// A key of the program's accelerator table. The browser claims the standard editing keys
// (Ctrl+C, Shift+Insert, Shift+Delete, ...) for its page; in this pane they are the
// program's commands, as everywhere else in the main window.
bool IsProgramKey(const QKeyEvent* key) {
    static const QList<QKeyCombination> keys = [] {
        QList<QKeyCombination> all;
        for (const res::Accelerator& accel : res::Accelerators(ids::IDR_MAINFRAME))
            all << AcceleratorKey(accel)[0];
        return all;
    }();
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return keys.contains(QKeyCombination(modifiers, Qt::Key(key->key())));
}

} // namespace

CAlbumoraHtmlView::CAlbumoraHtmlView(QWidget* parent) : QWebEngineView(parent) {
    main_ = MakePage(CPicturePage::Kind::Program);
    setPage(main_);
    RefuseDrops(this);

    OnCommand(ids::ID_FILE_PAGESETUP, [this] { OnFilePageSetup(); });
    OnCommand(
        ids::ID_FILE_PRINT, [this] { OnFilePrint(); },
        [this](CmdUI& ui) { ui.Enable(!printing_); });
    connect(this, &QWebEngineView::printFinished, this, [this](bool) { printing_ = false; });
}

CAlbumoraHtmlView::~CAlbumoraHtmlView() {
    stop();
    hide();
    setEnabled(false);
    if (!pagePath_.empty())
        ::unlink(pagePath_.c_str());
}

void CAlbumoraHtmlView::OnInitialUpdate() {
    RefuseDrops(this);
    // Clicks in the pane never make it the frame's active view: nothing here takes part in
    // the frame's view bookkeeping, so the outline stays the active view and its commands
    // stay available while the user works in the picture.
}

void CAlbumoraHtmlView::ShowItemPage(const std::string& title, const std::string& caption,
                                     const std::string& location) {
    stop();
    paintedToken_.clear();
    const std::string& script = PageScript();
    if (script.empty())
        return; // no script resource: the previous page stays
    const std::string page =
        BuildItemPage(title, caption, location, FormatPageScript(script, settings::GetScaleMode()),
                      settings::GetHTMLText());
    if (!WritePage(page))
        return;
    UseMainPage();
    main_->ShowOwnPage(OwnPageUrl());
}

void CAlbumoraHtmlView::WatchForPainted() {
    paintedToken_ = QStringLiteral("albumora-painted-%1-%2")
                        .arg(reinterpret_cast<quintptr>(this))
                        .arg(++paintedWatches_);
    // The picture decoded (or refused), the body shown by the page script, then three frames:
    // the engine begins a frame while the one before is still being drawn, but not while the
    // one before that is; so the third begins only once the first, with the fitted picture,
    // has been drawn.
    main_->runJavaScript(QStringLiteral(
                             "(function () {"
                             " var token = '%1';"
                             " function frames(n) { requestAnimationFrame(function () {"
                             "  if (n > 1) frames(n - 1); else console.log(token); }); }"
                             " function shown() {"
                             "  if (document.body && document.body.style.display != 'none')"
                             "   frames(3);"
                             "  else requestAnimationFrame(shown); }"
                             " var p = window.Picture;"
                             " if (p && p.decode) p.decode().then(shown, shown); else shown();"
                             "})();")
                             .arg(paintedToken_));
}

QUrl CAlbumoraHtmlView::OwnPageUrl() const {
    return QUrl::fromLocalFile(QString::fromStdString(pagePath_));
}

CPicturePage* CAlbumoraHtmlView::MakePage(CPicturePage::Kind kind) {
    auto* page = new CPicturePage(kind, this);
    connect(page, &CPicturePage::refused, this, &CAlbumoraHtmlView::refused);
    connect(page, &CPicturePage::localFileClicked, this, &CAlbumoraHtmlView::ShowLocalFile);
    connect(page, &CPicturePage::consoleMessage, this, [this](const QString& message) {
        if (!paintedToken_.isEmpty() && message == paintedToken_) {
            paintedToken_.clear();
            emit painted();
        }
    });
    connect(page, &CPicturePage::webPageClicked, this, [this](const QUrl& url) {
        UseMainPage();
        main_->LoadClicked(url);
    });
    return page;
}

void CAlbumoraHtmlView::UseMainPage() {
    if (page() != main_)
        setPage(main_);
    if (localFile_) {
        localFile_->deleteLater();
        localFile_ = nullptr;
    }
}

void CAlbumoraHtmlView::ShowLocalFile(const QUrl& url) {
    if (!pagePath_.empty() && url.adjusted(QUrl::RemoveFragment) == OwnPageUrl()) {
        UseMainPage();
        main_->ShowOwnPage(OwnPageUrl());
        return;
    }
    // A fresh page each time: the one that asked may be the one being replaced.
    CPicturePage* previous = localFile_;
    localFile_ = MakePage(CPicturePage::Kind::LocalFile);
    setPage(localFile_);
    localFile_->LoadClicked(url);
    if (previous)
        previous->deleteLater();
}

bool CAlbumoraHtmlView::WritePage(const std::string& page) {
    // The page lives in the program's private folder, so a relative link or refresh in a
    // caption finds nothing that someone else planted beside it.
    const std::string folder = PrivateTempFolder();
    if (folder.empty())
        return false;
    if (pagePath_.empty() || pagePath_.compare(0, folder.size() + 1, folder + "/") != 0)
        pagePath_ = CreateExclusiveFileIn(folder, "page-", ".html");
    if (pagePath_.empty())
        return false;
    return ReplaceScratchFile(pagePath_, page);
}

bool CAlbumoraHtmlView::OnCmdMsg(int id, CmdUI* ui) {
    if (HandleOwn(id, ui))
        return true;
    return document_ && document_->OnCmdMsg(id, ui);
}

void CAlbumoraHtmlView::OnFilePageSetup() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), window());
    dialog.exec();
}

void CAlbumoraHtmlView::OnFilePrint() {
    if (printing_)
        return;
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintToPrinter(*printer_);
}

bool CAlbumoraHtmlView::PrintToPrinter(QPrinter& printer) {
    if (printing_)
        return false;
    printing_ = true;
    print(&printer);
    return true;
}

void CAlbumoraHtmlView::RefuseDrops(QWidget* widget) {
    widget->setAcceptDrops(false);
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setAcceptDrops(false);
        child->installEventFilter(this);
    }
}

void CAlbumoraHtmlView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The browser makes its render widget when it first shows a page.
    if (event->added() || event->polished()) {
        if (auto* widget = qobject_cast<QWidget*>(event->child()))
            RefuseDrops(widget);
    }
}

bool CAlbumoraHtmlView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
        // Not overridden: the main window's shortcut runs the command.
        if (IsProgramKey(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        return QWebEngineView::eventFilter(watched, event);
    default:
        return QWebEngineView::eventFilter(watched, event);
    }
}

void CAlbumoraHtmlView::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}
void CAlbumoraHtmlView::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}
void CAlbumoraHtmlView::dropEvent(QDropEvent* event) {
    event->ignore();
}

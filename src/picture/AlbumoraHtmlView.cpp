#include "AlbumoraHtmlView.h"

#include "CommandBars.h"
#include "Ids.h"
#include "PageBuilder.h"
#include "Settings.h"
#include "TempFile.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QWebEngineSettings>

#include <cerrno>
#include <fcntl.h>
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

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    QWebEngineSettings* s = settings();
    // Albums come from other people: the page may show pictures, local and from the web,
    // and run its own script, but not open windows, use the clipboard or read local files.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    // The page is a local file: the engine shows neither local nor web pictures in it
    // without these two. Reading files or web addresses from script stays refused by the
    // page's own policy (nothing may be fetched).
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // A picture file dropped on the pane must not replace the page; the outline takes drops.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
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
    const std::string& script = PageScript();
    if (script.empty())
        return; // no script resource: the previous page stays
    const std::string page =
        BuildItemPage(title, caption, location, FormatPageScript(script, settings::GetScaleMode()),
                      settings::GetHTMLText());
    if (!WritePage(page))
        return;
    load(QUrl::fromLocalFile(QString::fromStdString(pagePath_)));
}

bool CAlbumoraHtmlView::WritePage(const std::string& page) {
    if (pagePath_.empty())
        pagePath_ = CreateExclusiveTempFile("albumora-", ".html");
    if (pagePath_.empty())
        return false;
    // Never follow a link planted under our name, and never create the file here: it was
    // made exclusively, and if it has gone a new one is made the same way.
    int fd = ::open(pagePath_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        const std::string fresh = CreateExclusiveTempFile("albumora-", ".html");
        if (fresh.empty())
            return false;
        pagePath_ = fresh;
        fd = ::open(pagePath_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, page);
    return ::close(fd) == 0 && written;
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

#include "HelpWindow.h"

#include "EngineSurface.h"
#include "Shell.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

namespace {

QPointer<CHelpWindow>& TheHelpWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}

// The same file as the help file, whatever the anchor.
bool IsHelpFile(const QUrl& url, const QUrl& helpFile) {
    return url.isLocalFile() && helpFile.isLocalFile() &&
           url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) ==
               helpFile.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

// Nothing leaves the help window but the help file itself.
class HelpRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    HelpRequestGuard(const CHelpWindow* window, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), window_(window) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!IsHelpFile(info.requestUrl(), window_->HelpFile()))
            info.block(true);
    }

private:
    const CHelpWindow* window_;
};

// Follows the user's clicks inside the help file; hands web addresses to the browser; loads
// nothing by itself.
class HelpPage : public QWebEnginePage {
public:
    HelpPage(QWebEngineProfile* profile, const CHelpWindow* window)
        : QWebEnginePage(profile, const_cast<CHelpWindow*>(window)), window_(window) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame)
            return false;
        if (IsHelpFile(url, window_->HelpFile()))
            return type == NavigationTypeLinkClicked || type == NavigationTypeTyped ||
                   type == NavigationTypeBackForward || type == NavigationTypeReload;
        if (type == NavigationTypeLinkClicked && IsWebAddress(url))
            OpenWebAddress(url.toString());
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    const CHelpWindow* window_;
};

} // namespace

CHelpWindow::CHelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Albumora Help"));
    resize(820, 720);

    // Off the record: the help leaves no cache or cookies behind.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new HelpRequestGuard(this, profile_));
    page_ = new HelpPage(profile_, this);
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    view_ = new QWebEngineView(this);
    // The page comes in once the window shows; the window is made ready for it.
    PrepareEngineSurface(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("helpToolBar"));
    QAction* back = view_->pageAction(QWebEnginePage::Back);
    QAction* forward = view_->pageAction(QWebEnginePage::Forward);
    back->setText(tr("&Back"));
    forward->setText(tr("&Forward"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    bar->addAction(back);
    bar->addAction(forward);
    addAction(back);
    addAction(forward);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

CHelpWindow::~CHelpWindow() {
    if (modal_)
        modal_->removeEventFilter(this);
    // The view, then the page, then their profile.
    delete view_;
    delete page_;
    delete profile_;
}

CHelpWindow* CHelpWindow::Current() {
    return TheHelpWindow().data();
}

void CHelpWindow::Release() {
    delete TheHelpWindow().data();
}

bool CHelpWindow::ShowHelp(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile())
        return false;
    if (!TheHelpWindow())
        TheHelpWindow() = new CHelpWindow;
    TheHelpWindow()->Show(url);
    return true;
}

void CHelpWindow::Show(const QUrl& url) {
    helpFile_ = url.adjusted(QUrl::RemoveFragment);
    StayAbove(QApplication::activeModalWidget());
    if (view_->url() != url)
        view_->setUrl(url);
    showNormal();
    // Showing may have given the window its default transient parent.
    if (modal_)
        windowHandle()->setTransientParent(modal_->windowHandle());
    raise();
    activateWindow();
}

// A modal dialog blocks every window but its own: the help window becomes one of the dialog's
// (a transient of it) while the dialog is open, and a window of its own again afterwards.
void CHelpWindow::StayAbove(QWidget* modal) {
    if (modal == this || modal == modal_)
        return;
    if (modal_)
        modal_->removeEventFilter(this);
    modal_ = modal;
    winId(); // the native window exists, so it can be given a transient parent
    QWindow* parent = modal ? modal->windowHandle() : nullptr;
    if (modal)
        modal->installEventFilter(this);
    windowHandle()->setTransientParent(parent);
}

bool CHelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == modal_ && event->type() == QEvent::Hide) {
        // The dialog is done; the help stays open where it is.
        QWidget* next = QApplication::activeModalWidget();
        StayAbove(next == modal_ ? nullptr : next);
    }
    return QWidget::eventFilter(watched, event);
}

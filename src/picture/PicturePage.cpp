#include "PicturePage.h"

#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

bool IsWeb(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool IsLocal(const QUrl& url) {
    return url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("qrc");
}

bool SameDocument(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

// Every request the engine is about to make for the page, before it leaves the program. The
// program's page and local files ask for nothing but their own document and pictures, and a
// refresh they start is refused even where a navigation would have let it pass.
class CPicturePage::RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGuard(CPicturePage* page)
        : QWebEngineUrlRequestInterceptor(page), page_(page) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!Refuse(info))
            return;
        info.block(true);
        emit page_->refused(info.requestUrl());
    }

private:
    static bool Refuse(const QWebEngineUrlRequestInfo& info) {
        const QUrl url = info.requestUrl();
        const QUrl by = info.initiator().isEmpty() ? info.firstPartyUrl() : info.initiator();
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
            // A server's redirect keeps the kind of the clicked link; a page's refresh is a
            // redirect of its own.
            if (info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeRedirect &&
                IsLocal(info.initiator()))
                return true;
            return IsLocal(url) && IsWeb(info.initiator());
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
            return IsLocal(url) && !IsLocal(by);
        default:
            return IsLocal(by);
        }
    }

    CPicturePage* page_;
};

CPicturePage::CPicturePage(Kind kind, QObject* parent) : QWebEnginePage(parent), kind_(kind) {
    setUrlRequestInterceptor(new RequestGuard(this));
    QWebEngineSettings* s = settings();
    const bool program = kind == Kind::Program;
    // Albums come from other people. The program's page runs its own script and shows
    // pictures, local and from the web: it is a local file, and the engine shows neither in
    // it without the two access settings; its own policy keeps script from reading files or
    // addresses. A local file the user clicked to shows as it is, without script, other
    // files or web addresses.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, program);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, program);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, program);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Links to other programs' kinds of address (mail, custom schemes) start nothing.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A picture file dropped on the pane must not replace the page; the outline takes drops.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);

    connect(this, &QWebEnginePage::newWindowRequested, this, &CPicturePage::OnNewWindow);
    // The shown document changes kind when a navigation commits.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        web_ = kind_ == Kind::Program && IsWeb(url);
        if (web_)
            following_ = false;
    });
}

void CPicturePage::ShowOwnPage(const QUrl& url) {
    ownPage_ = url;
    web_ = false;
    following_ = false;
    expected_ = url;
    load(url);
}

void CPicturePage::LoadClicked(const QUrl& url) {
    following_ = IsWeb(url);
    expected_ = url;
    load(url);
}

bool CPicturePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    switch (Decide(url, type, isMainFrame)) {
    case Verdict::Accept:
        return true;
    case Verdict::HandOver:
        HandOver(url);
        return false;
    case Verdict::Refuse:
        break;
    }
    emit refused(url);
    return false;
}

CPicturePage::Verdict CPicturePage::Decide(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame) // frames only inside a web page, and never of a local file
        return web_ && !IsLocal(url) ? Verdict::Accept : Verdict::Refuse;
    if (!expected_.isEmpty() && type != NavigationTypeRedirect && SameDocument(url, expected_)) {
        expected_.clear();
        return Verdict::Accept;
    }
    if (web_) // its own browsing, but never to a local file
        return IsWeb(url) ? Verdict::Accept : Verdict::Refuse;
    // The program's page or a local file: only where the user clicks.
    switch (type) {
    case NavigationTypeLinkClicked:
        return Click(url);
    case NavigationTypeRedirect: // the server's answer to the click
        return following_ && IsWeb(url) ? Verdict::Accept : Verdict::Refuse;
    case NavigationTypeReload:
        return SameDocument(url, this->url()) ? Verdict::Accept : Verdict::Refuse;
    default:
        return Verdict::Refuse;
    }
}

CPicturePage::Verdict CPicturePage::Click(const QUrl& url) {
    if (IsWeb(url)) {
        if (kind_ != Kind::Program)
            return Verdict::HandOver;
        following_ = true;
        return Verdict::Accept;
    }
    if (!url.isLocalFile())
        return Verdict::Refuse;
    if (kind_ == Kind::Program && !ownPage_.isEmpty() && SameDocument(url, ownPage_))
        return Verdict::Accept;
    return Verdict::HandOver;
}

void CPicturePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                            const QString& message, int line,
                                            const QString& source) {
    emit consoleMessage(message);
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

void CPicturePage::OnNewWindow(QWebEngineNewWindowRequest& request) {
    // A link meant for a new window shows in the pane, as if clicked there.
    const QUrl url = request.requestedUrl();
    const bool clickable = IsWeb(url) || (!web_ && url.isLocalFile());
    if (!request.isUserInitiated() || !clickable) {
        emit refused(url);
        return;
    }
    if (kind_ == Kind::Program && IsWeb(url))
        QTimer::singleShot(0, this, [this, url] { LoadClicked(url); });
    else
        HandOver(url);
}

void CPicturePage::HandOver(const QUrl& url) {
    QTimer::singleShot(0, this, [this, url] {
        if (url.isLocalFile())
            emit localFileClicked(url);
        else
            emit webPageClicked(url);
    });
}

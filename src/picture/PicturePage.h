#pragma once
// A page of the picture pane. It loads by itself only what the program gives it: the program's
// own page, and a local file reached from it, go elsewhere only where the user clicks a link,
// and nothing they start by themselves (a refresh, a frame, a form, a new window) leaves the
// program. A web page reached by a click browses on as in a browser, but never to a local file.
//
// A page keeps its settings for its whole life, so a document never sees them change under it:
// the program's page runs the program's script; a local file the user clicked to is shown in a
// page of its own, without script and without other local files.

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

class CPicturePage : public QWebEnginePage {
    Q_OBJECT
public:
    enum class Kind {
        Program,  // the program's own pages, and the web pages clicked to from them
        LocalFile // one local file the user clicked to
    };
    CPicturePage(Kind kind, QObject* parent);

    // Shows the program's own page of an item (a page of the program's kind).
    void ShowOwnPage(const QUrl& url);
    // Loads an address the user clicked: a web address in the program's page, a local file in
    // a local file's page. Its server's redirects answer the click.
    void LoadClicked(const QUrl& url);

signals:
    // Something the page would not load or fetch (its own refresh, frame, new window...).
    void refused(const QUrl& url);
    // The user clicked to a local file: it is to be shown in a page of the local file's kind.
    void localFileClicked(const QUrl& url);
    // The user clicked to a web address in a local file: it is to be shown in the program's page.
    void webPageClicked(const QUrl& url);
    // A line the page's scripts wrote to the console.
    void consoleMessage(const QString& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    class RequestGuard;
    enum class Verdict { Accept, Refuse, HandOver };

    Verdict Decide(const QUrl& url, NavigationType type, bool isMainFrame);
    Verdict Click(const QUrl& url);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    // Passes a click on to the pane once the engine's current call has returned.
    void HandOver(const QUrl& url);

    const Kind kind_;
    QUrl ownPage_;           // the program's page of this pane
    QUrl expected_;          // a load the program started itself, not yet under way
    bool web_ = false;       // a web page is shown (reached by a click)
    bool following_ = false; // a clicked web address is on its way: its redirects answer the click
};

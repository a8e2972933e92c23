#pragma once
// The picture pane: a browser view that shows the page of one item. The main window has
// one; the slide show makes its own. Each pane keeps one page file for its life.

#include "CommandTarget.h"
#include "PicturePage.h"

#include <QPrinter>
#include <QWebEngineView>
#include <memory>
#include <string>

class CAlbumoraHtmlView : public QWebEngineView, public CommandTarget {
    Q_OBJECT
public:
    explicit CAlbumoraHtmlView(QWidget* parent = nullptr);
    ~CAlbumoraHtmlView() override;

    // Called by the frame after New and Open: refuses drops.
    void OnInitialUpdate();

    // Builds the page for these texts and shows it; three empty texts show the empty page.
    void ShowItemPage(const std::string& title, const std::string& caption,
                      const std::string& location);

    // Page Setup and Print here, then the document.
    bool OnCmdMsg(int id, CmdUI* ui) override;
    void SetDocument(CommandTarget* document) { document_ = document; }

    // Prints the shown page on this printer, as set up; printFinished tells the end. The
    // printer must outlive the print. Returns false when a print is still running.
    bool PrintToPrinter(QPrinter& printer);

    // The pane's page file, in the program's private folder; empty until the first page is built.
    const std::string& PagePath() const { return pagePath_; }

    // Once the program's page that has loaded has its picture decoded, fitted and painted (or
    // its broken-picture mark shown), painted() tells it; a newer page or a newer call
    // replaces the watch. The pane must show for the page to paint.
    void WatchForPainted();

signals:
    void painted();
    // Something the pane would not load or fetch: a page's own refresh, frame, new window...
    void refused(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnFilePageSetup();
    void OnFilePrint();
    void RefuseDrops(QWidget* widget);
    bool WritePage(const std::string& page);
    QUrl OwnPageUrl() const;
    CPicturePage* MakePage(CPicturePage::Kind kind);
    // The program's page back in the pane, in place of a local file's.
    void UseMainPage();
    void ShowLocalFile(const QUrl& url);

    CPicturePage* main_ = nullptr;      // the program's pages and the web pages clicked to
    CPicturePage* localFile_ = nullptr; // a local file clicked to, while it is shown
    std::string pagePath_;
    CommandTarget* document_ = nullptr;
    std::unique_ptr<QPrinter> printer_; // kept so Page Setup carries over to Print
    bool printing_ = false;
    QString paintedToken_; // the console line that tells the watched page has painted
    quint64 paintedWatches_ = 0;
};

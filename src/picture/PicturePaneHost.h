#pragma once
// The picture pane's place in the main window. The browser engine takes a good part of a
// second to start, so the window, its bars and the outline show first: this place paints the
// empty page's colour meanwhile, keeps the last page asked for (the last selection wins) and
// makes the picture pane once the window has been drawn, or at once when a command or a caller
// needs it. It holds the window's surface ready for the engine's drawing from the start, so
// the window is never made anew when the engine's widgets come in (a modal dialog open then
// keeps its hold on the other windows).

#include "CommandTarget.h"

#include <QWidget>
#include <optional>
#include <string>

class CAlbumoraHtmlView;

class CPicturePaneHost : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit CPicturePaneHost(QWidget* parent = nullptr);
    ~CPicturePaneHost() override;

    // The picture pane, made now if it was not yet.
    CAlbumoraHtmlView* Pane();
    // The picture pane if it has been made, else null.
    CAlbumoraHtmlView* MadePane() const { return pane_; }

    // Makes the picture pane once the window has been drawn (the next turn of the event loop
    // after its first exposure); at once when the window is drawn already.
    void StartOnceDrawn();

    // What the picture pane is asked for; kept until it is made.
    void OnInitialUpdate();
    void ShowItemPage(const std::string& title, const std::string& caption,
                      const std::string& location);
    void SetDocument(CommandTarget* document);

    // Page Setup and Print make the pane if needed; everything else goes to the document.
    bool OnCmdMsg(int id, CmdUI* ui) override;

signals:
    // The picture pane has been made and holds the last page asked for.
    void paneMade(CAlbumoraHtmlView* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Page {
        std::string title, caption, location;
    };

    CAlbumoraHtmlView* pane_ = nullptr;
    CommandTarget* document_ = nullptr;
    std::optional<Page> pending_;
    bool initialUpdate_ = false;
    bool starting_ = false;
    QObject* watchedWindow_ = nullptr;
};

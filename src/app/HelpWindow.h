#pragma once
// The program's own help window: the help file in the browser engine, with Back and Forward.
// There is one, made on first use and reused. It shows only the help file; a clicked link to
// a web address opens in the user's browser. Opened from a modal dialog, it stays usable
// above that dialog while the dialog is open.

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the help window at this address of the help file, raised and active.
    static bool ShowHelp(const QUrl& url);
    // The help window, or null before the first help request (and after the program's end).
    static CHelpWindow* Current();
    // Closes and deletes the help window, if any.
    static void Release();

    QWebEngineView* View() const { return view_; }
    QUrl HelpFile() const { return helpFile_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CHelpWindow();
    ~CHelpWindow() override;
    void Show(const QUrl& url);
    void StayAbove(QWidget* modal);

    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QUrl helpFile_;
    QPointer<QWidget> modal_;
};

#pragma once
// The slide show's picture: two picture panes stacked in one place. The next page is built
// and loaded in the pane behind; only once it has loaded (its picture is in and scaled) does
// that pane come to the front, so the picture on screen is never replaced by a blank page
// while the next one loads. Each pane writes the same page the picture pane would, to a page
// file of its own, deleted with the pane.

#include <QTimer>
#include <QWidget>
#include <string>

class CAlbumoraHtmlView;
class QStackedLayout;

class CSlidePictureArea : public QWidget {
    Q_OBJECT
public:
    explicit CSlidePictureArea(QWidget* parent = nullptr);
    ~CSlidePictureArea() override;

    // The page for these texts, shown once it has loaded; a newer page replaces one still
    // on its way.
    void ShowItemPage(const std::string& title, const std::string& caption,
                      const std::string& location);

    CAlbumoraHtmlView* Front() const { return views_[front_]; }
    CAlbumoraHtmlView* Back() const { return views_[1 - front_]; }
    // A page is loading behind the one on screen.
    bool IsLoading() const { return pending_; }

    // Longest wait for a page before it comes to the front anyway (a web picture that does
    // not answer): it then shows what it has, as the picture pane would.
    static constexpr int kLongestWaitMs = 5000;

signals:
    // The page asked for last is now in front.
    void pageShown();

private:
    void Loaded(int view, bool ok);
    void BringToFront();

    CAlbumoraHtmlView* views_[2] = {nullptr, nullptr};
    QStackedLayout* stack_ = nullptr;
    int front_ = 0;
    bool pending_ = false;
    bool requesting_ = false; // inside a pane's own page change: its notices are of the old page
    bool started_ = false;    // the page behind has begun to load what was asked
    QTimer settle_;           // a loaded page is given a moment to paint behind the front one
    QTimer longest_;
};

#pragma once
// The slide show's picture: two picture panes stacked in one place. The next page is built
// and loaded in the pane behind; only once its picture has been decoded, fitted and painted
// (or its broken-picture mark shown) does that pane come to the front, however long that
// takes, so the picture on screen is never replaced by a blank or half-drawn page. Only a web
// picture has a time limit: one that does not answer is shown as it is after it. While a
// picture is looked at, the next is readied behind it, so that it comes at once. Each pane
// writes the same page the picture pane would, to a page file of its own, deleted with it.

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

    // Readies the page the show will most likely ask for next in the pane behind, while the
    // one in front is looked at, so that it comes at once when asked for. Nothing while a
    // page asked for is on its way.
    void Preload(const std::string& title, const std::string& caption,
                 const std::string& location);
    // The pane behind holds a page drawn in full, ready to come at once.
    bool IsReadiedBehind() const { return !pending_ && backPainted_; }

    // Longest wait for a web picture before its page comes to the front anyway: it then
    // shows what it has, as the picture pane would.
    static constexpr int kLongestWebWaitMs = 5000;

signals:
    // The page asked for last is now in front.
    void pageShown();

private:
    struct Page {
        std::string title, caption, location;
        bool operator==(const Page&) const = default;
    };
    // Builds and loads the page in the pane behind.
    void LoadBehind(const Page& page);
    void Loaded(int view, bool ok);
    void Painted(int view);
    void BringToFront();

    CAlbumoraHtmlView* views_[2] = {nullptr, nullptr};
    QStackedLayout* stack_ = nullptr;
    int front_ = 0;
    bool pending_ = false;
    bool requesting_ = false; // inside a pane's own page change: its notices are of the old page
    bool started_ = false;    // the page behind has begun to load what was asked
    bool preloading_ = false; // the page behind is readied before it is asked for
    Page frontPage_, backPage_;
    bool backPainted_ = false; // the pane behind has drawn backPage_ in full
    QTimer longest_;          // runs for a web picture only
};

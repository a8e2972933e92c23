#include "SlidePictureArea.h"

#include "AlbumoraHtmlView.h"

#include <QStackedLayout>
#include <utility>

namespace {
// A web address, as the page shows it: a location without a backslash.
bool IsWebLocation(const std::string& location) {
    return !location.empty() && location.find('\\') == std::string::npos;
}
} // namespace

CSlidePictureArea::CSlidePictureArea(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Both panes stay visible, so the one behind lays out and paints at the front one's size.
    stack_->setStackingMode(QStackedLayout::StackAll);
    for (int i = 0; i < 2; ++i) {
        views_[i] = new CAlbumoraHtmlView(this);
        views_[i]->setObjectName(QStringLiteral("slidePicture%1").arg(i));
        views_[i]->OnInitialUpdate();
        stack_->addWidget(views_[i]);
        connect(views_[i], &QWebEngineView::loadStarted, this, [this, i] {
            if (pending_ && i == 1 - front_)
                started_ = true;
        });
        connect(views_[i], &QWebEngineView::loadFinished, this,
                [this, i](bool ok) { Loaded(i, ok); });
        connect(views_[i], &CAlbumoraHtmlView::painted, this, [this, i] { Painted(i); });
    }
    stack_->setCurrentWidget(views_[front_]);
    // Each pane starts its browser engine at once, so the engine puts its own widgets in
    // before the window first shows: added to a window on screen, they make the window
    // system build the window anew, and a modal dialog loses its hold over the others.
    for (CAlbumoraHtmlView* view : views_)
        view->page()->runJavaScript(QStringLiteral("0"));

    longest_.setSingleShot(true);
    longest_.setInterval(kLongestWebWaitMs);
    connect(&longest_, &QTimer::timeout, this, [this] {
        // A page that never began to load (it could not be written) is not brought forward:
        // the pane behind still holds an older picture.
        if (started_)
            BringToFront();
        else
            pending_ = false;
    });
}

CSlidePictureArea::~CSlidePictureArea() {
    longest_.stop();
}

void CSlidePictureArea::ShowItemPage(const std::string& title, const std::string& caption,
                                     const std::string& location) {
    const Page page{title, caption, location};
    const bool readied = !pending_ && backPage_ == page && (preloading_ || backPainted_);
    preloading_ = false;
    pending_ = true;
    if (readied) {
        // Readied behind: it comes now, or as soon as it has been drawn.
        started_ = true;
        if (backPainted_) {
            BringToFront();
            return;
        }
    } else {
        started_ = false;
        LoadBehind(page);
    }
    if (IsWebLocation(location))
        longest_.start();
    else
        longest_.stop();
}

void CSlidePictureArea::Preload(const std::string& title, const std::string& caption,
                                const std::string& location) {
    const Page page{title, caption, location};
    if (pending_ || page == backPage_ || page == frontPage_)
        return;
    preloading_ = true;
    LoadBehind(page);
}

void CSlidePictureArea::LoadBehind(const Page& page) {
    backPage_ = page;
    backPainted_ = false;
    requesting_ = true;
    Back()->ShowItemPage(page.title, page.caption, page.location);
    requesting_ = false;
}

void CSlidePictureArea::Loaded(int view, bool ok) {
    // Only the page behind, asked for last, and loaded in full; a page stopped for a newer
    // one ends without success.
    if (requesting_ || (!pending_ && !preloading_) || view != 1 - front_ || !ok)
        return;
    views_[view]->WatchForPainted();
}

void CSlidePictureArea::Painted(int view) {
    if (view != 1 - front_)
        return;
    backPainted_ = true;
    if (pending_)
        BringToFront();
}

void CSlidePictureArea::BringToFront() {
    if (!pending_)
        return;
    longest_.stop();
    pending_ = false;
    std::swap(frontPage_, backPage_);
    backPainted_ = true; // the page that was in front, drawn
    front_ = 1 - front_;
    stack_->setCurrentWidget(views_[front_]);
    views_[front_]->update();
    emit pageShown();
}

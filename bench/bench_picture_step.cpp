// Stepping through camera photographs in the real program: an album of six 6000x4000 JPEGs of
// about 5 MB, opened in the real main window with the real browser engine; the time from the
// Down (or Up) key to the next picture painted fitted in the pane, read from the X server's
// pixels; then the same for the slide show's Next. Needs a display with a window manager:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'openbox & sleep 1; build-rel/bench_picture_step'
//
// Each picture's left half and right half have colours of their own: the pane shows the next
// picture fitted when both halves show in it, side by side (a picture at full size would show
// only its top-left corner, one colour). Goals: 150 ms for a key, 250 ms for Next.
#include "AlbumoraApp.h"
#include "AlbumoraDoc.h"
#include "AlbumoraHtmlView.h"
#include "AlbumoraTreeView.h"
#include "Archive.h"
#include "Drives.h"
#include "EngineSurface.h"
#include "MainFrame.h"
#include "OutlineFile.h"
#include "ProfileStore.h"
#include "SlidePictureArea.h"
#include "SlideShowDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 6;

QColor LeftColour(int i) { return QColor::fromHsv((i * 60) % 360, 200, 200); }
QColor RightColour(int i) { return QColor::fromHsv((i * 60 + 150) % 360, 230, 120); }

// A camera-sized picture of about 5 MB: two halves of their own colours, with grain.
bool MakePicture(const QString& path, int i) {
    if (QFileInfo(path).size() > 1000000)
        return true;
    QImage image(6000, 4000, QImage::Format_RGB32);
    quint32 seed = 7u + quint32(i);
    const QColor halves[2] = {LeftColour(i), RightColour(i)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor& c = halves[x >= image.width() / 2];
            seed = seed * 1664525u + 1013904223u;
            const int d = int(seed >> 27) - 16;
            line[x] = qRgb(qBound(0, c.red() + d, 255), qBound(0, c.green() + d / 2, 255),
                           qBound(0, c.blue() - d, 255));
        }
    }
    return image.save(path, "JPG", 90);
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
           std::abs(a.blue() - b.blue()) < 48;
}

// Whether the widget shows picture i fitted: both halves side by side, read from the screen.
bool ShowsFitted(QWidget* pane, int i) {
    QWidget* window = pane->window();
    const int w = pane->width() - 20;
    const int h = std::min(pane->height() - 20, w * 2 / 3);
    const QPoint left = pane->mapTo(window, QPoint(10 + w / 4, 10 + h / 2));
    const QPoint right = pane->mapTo(window, QPoint(10 + w * 3 / 4, 10 + h / 2));
    QScreen* screen = window->screen();
    const QImage a = screen->grabWindow(window->winId(), left.x(), left.y(), 1, 1).toImage();
    const QImage b = screen->grabWindow(window->winId(), right.x(), right.y(), 1, 1).toImage();
    return !a.isNull() && !b.isNull() && Near(a.pixelColor(0, 0), LeftColour(i)) &&
           Near(b.pixelColor(0, 0), RightColour(i));
}

// A person looks at each picture a moment before stepping on.
void Look() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QColor LeftOnScreen(QWidget* pane) {
    QWidget* window = pane->window();
    const int w = pane->width() - 20;
    const QPoint at = pane->mapTo(window, QPoint(10 + w / 4, 10 + w / 6));
    const QImage a = window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage();
    return a.isNull() ? QColor() : a.pixelColor(0, 0);
}

int& Between() {
    static int steps = 0;
    return steps;
}

// Looks at the picture shown, runs the step and returns the milliseconds until the widget
// shows picture i fitted. Meanwhile the screen shows the picture before or picture i, never
// anything between (a blank or half-drawn page): counted in Between().
template <class F> double Time(QWidget* pane, int i, F&& step) {
    Look();
    const QColor before = LeftOnScreen(pane);
    bool between = false;
    QElapsedTimer t;
    t.start();
    step();
    while (!ShowsFitted(pane, i)) {
        const QColor now = LeftOnScreen(pane);
        if (!Near(now, before) && !Near(now, LeftColour(i)))
            between = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (t.elapsed() > 30000)
            return -1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    Between() += between ? 1 : 0;
    return ms;
}

bool WaitFor(QWidget* pane, int i) {
    QElapsedTimer t;
    t.start();
    while (!ShowsFitted(pane, i)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() > 60000)
            return false;
    }
    return true;
}

void Report(const char* what, std::vector<double> ms, double goal) {
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-44s median %6.1f ms, slowest %6.1f ms over %zu (goal %3.0f ms) %s\n", what,
                median, ms.back(), ms.size(), goal, ms.back() <= goal ? "ok" : "OVER");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    ChooseEngineDrawing(); // as the program does
    QTemporaryDir box;
    qputenv("ALBUMORA_PROFILE", box.filePath(QStringLiteral("bench.store")).toUtf8());
    QApplication qapp(argc, argv);
    EngineDrawingSetUp();

    const QString folder = QDir::homePath() + "/Pictures/albumora-bench-camera";
    QDir().mkpath(folder);
    OutlineTree tree;
    for (int i = 0; i < kPictures; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(1000 + i);
        if (!MakePicture(path, i)) {
            std::fprintf(stderr, "bench_picture_step: cannot write %s\n", qPrintable(path));
            return 1;
        }
        const HTREEITEM h = tree.InsertItem(QStringLiteral("Photograph %1").arg(i + 1).toStdString());
        tree.SetItemData(h, std::make_unique<CItemData>(std::string(),
                                                        HostPathToLocation(path.toStdString())));
    }
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    const QString album = box.filePath(QStringLiteral("Camera.abm"));
    QFile file(album);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) < 0)
        return 1;
    file.close();
    std::printf("%d pictures of %.1f MB each\n", kPictures,
                double(QFileInfo(folder + "/IMG_1000.JPG").size()) / 1e6);

    CAlbumoraApp app;
    if (!app.InitInstance({album}))
        return 1;
    CMainFrame* frame = app.Frame();
    frame->show();
    QApplication::setActiveWindow(frame);
    QWidget* pane = frame->PicturePane();
    if (!QTest::qWaitForWindowActive(frame, 30000) || !WaitFor(pane, 0)) {
        std::fprintf(stderr, "bench_picture_step: the first picture never showed fitted\n");
        return 1;
    }
    auto* outline = frame->OutlinePane();
    outline->setFocus();
    std::vector<double> keys;
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < kPictures; ++i)
            keys.push_back(Time(pane, i, [&] { QTest::keyClick(outline, Qt::Key_Down); }));
        for (int i = kPictures - 2; i >= 0; --i)
            keys.push_back(Time(pane, i, [&] { QTest::keyClick(outline, Qt::Key_Up); }));
    }
    Report("Down/Up to the next picture painted fitted", keys, 150);
    Between() = 0;

    ItemList items;
    for (HTREEITEM h = app.Document()->Tree().GetRootItem(); h;
         h = app.Document()->Tree().GetNextSiblingItem(h))
        items.push_back(h);
    {
        CSlideShowDialog show(app.Document()->Tree(), items, TVI_NONE);
        show.show();
        QWidget* area = show.PictureArea();
        if (!QTest::qWaitForWindowActive(&show, 30000) || !WaitFor(area, 0)) {
            std::fprintf(stderr, "bench_picture_step: the first slide never showed fitted\n");
            return 1;
        }
        auto* next = qobject_cast<QPushButton*>(show.Control(1012));
        auto* previous = qobject_cast<QPushButton*>(show.Control(1013));
        std::vector<double> forward, back;
        for (int round = 0; round < 2; ++round) {
            for (int i = 1; i < kPictures; ++i)
                forward.push_back(Time(area, i, [&] { next->click(); }));
            for (int i = kPictures - 2; i >= 0; --i)
                back.push_back(Time(area, i, [&] { previous->click(); }));
        }
        Report("Slide show Next to the slide painted", forward, 250);
        Report("Slide show Previous to the slide painted", back, 250);
        std::printf("%d of %zu steps showed something between the two pictures\n", Between(),
                    forward.size() + back.size());
        show.hide();
    }
    app.Document()->SetModifiedFlag(false);
    app.ExitInstance();
    return 0;
}

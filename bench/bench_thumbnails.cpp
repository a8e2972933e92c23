// The thumbnail sheet on the user's path: a fresh process of the real program with a real album
// of real pictures, the sheet in the real main window. Run under an X server (Xvfb) with the
// settings, home and thumbnail cache of your choice (bench/thumbnails.sh does it all):
//   bench_thumbnails make FOLDER COUNT [link] [preview]
//       writes one 24-megapixel JPEG of about 5 MB, COUNT copies of it (hard links with
//       "link"), and FOLDER/album.abm: one item "Holiday" holding one item per picture; with
//       "preview" the picture carries an EXIF preview of 512 by 341 as a camera's does
//   bench_thumbnails sheet ALBUM
//       starts the program on the album with the sheet shown; prints the time to the window, to
//       the first screenful of thumbnails and to all of them, and the thumbnails' memory
//   bench_thumbnails scroll ALBUM
//       the same, then scrolls the sheet from its first row to its last, a third of a screen a
//       frame, while the thumbnails are being made; prints the slowest frames
#include "AlbumoraApp.h"
#include "AlbumoraDoc.h"
#include "Archive.h"
#include "Drives.h"
#include "EngineSurface.h"
#include "MainFrame.h"
#include "OutlineFile.h"
#include "OutlineTree.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "ThumbnailPlace.h"
#include "ThumbnailSheet.h"
#include "TestPictures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QImage>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

QElapsedTimer sinceStart;

double Ms(qint64 ns) { return double(ns) / 1e6; }

// This thread's own processor time: what the frame cost the window's thread, apart from the
// time it waited for a processor on a busy machine.
qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

int Make(const QString& folder, int count, bool links, bool preview) {
    // Smooth colour with fine noise, as a camera's picture: about 5 MB at quality 92.
    QImage picture(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    constexpr int kNoise = 13;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int noise = int(random.bounded(kNoise));
            line[x] = qRgb(std::min(255, x * 240 / 6000 + noise),
                           std::min(255, y * 240 / 4000 + noise), 128 + noise);
        }
    }
    const QString source = folder + QStringLiteral("/source.jpg");
    if (!picture.save(source, "jpg", 92))
        return 1;
    if (preview) {
        QByteArray small;
        QBuffer buffer(&small);
        buffer.open(QIODevice::WriteOnly);
        picture.scaled(512, 341, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "jpg", 85);
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray jpeg = file.readAll();
        file.close();
        const QByteArray exif = testpictures::ExifSegment(1, small);
        if (exif.size() > 65535 + 2)
            return 1;
        jpeg.insert(2, exif);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size())
            return 1;
        std::printf("embedded preview: 512 x 341, %lld bytes\n", (long long)small.size());
    }
    std::printf("source picture: %lld bytes, 6000 x 4000\n", QFile(source).size());
    OutlineTree tree;
    const HTREEITEM top = tree.InsertItem("Holiday");
    tree.SetItemData(top, std::make_unique<CItemData>("", ""));
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile::remove(path);
        const bool ok = links ? ::link(QFile::encodeName(source).constData(),
                                       QFile::encodeName(path).constData()) == 0
                              : QFile::copy(source, path);
        if (!ok)
            return 1;
        const std::string location = HostPathToLocation(QFile::encodeName(path).toStdString());
        const HTREEITEM item = tree.InsertItem(QFileInfo(path).fileName().toStdString(), top);
        tree.SetItemData(item, std::make_unique<CItemData>("", location));
    }
    QFile album(folder + QStringLiteral("/album.abm"));
    if (!album.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    ArchiveWriter writer(&album);
    WriteOutline(tree, writer);
    writer.Flush();
    std::printf("album: %d pictures in %s\n", count, qPrintable(album.fileName()));
    return 0;
}

bool AllShown(CThumbnailSheet* sheet) {
    const int count = sheet->Model()->rowCount();
    for (int row = 0; row < count; ++row)
        if (sheet->Model()->index(row).data(CBranchPicturesModel::KindRole).toInt() ==
            int(CBranchPicturesModel::Kind::Pending))
            return false;
    return count > 0;
}

bool FirstScreenfulShown(CThumbnailSheet* sheet) {
    const auto [first, last] = sheet->VisibleRows();
    if (first < 0)
        return false;
    for (int row = first; row <= last; ++row)
        if (sheet->Model()->index(row).data(CBranchPicturesModel::KindRole).toInt() ==
            int(CBranchPicturesModel::Kind::Pending))
            return false;
    return true;
}

int Run(const QString& albumPath, bool scroll) {
    {
        // The sheet comes back at the start, as the user left it.
        ProfileStore store(ProfileStore::DefaultPath("Korvanel"));
        store.WriteProfileInt(settings::kThumbnailsSection, settings::kThumbnailsShown, 1);
        store.WriteProfileInt(settings::kThumbnailsSection, settings::kThumbnailsSize,
                              settings::kThumbnailsMedium);
    }
    CAlbumoraApp app;
    if (!app.InitInstance({albumPath}))
        return 1;
    CMainFrame* frame = app.Frame();
    frame->resize(1280, 1000);
    frame->show();
    CThumbnailSheet* sheet = frame->PicturePlace()->Sheet();
    const qint64 start = sinceStart.nsecsElapsed();
    qint64 shown = -1, first = -1, all = -1;
    QElapsedTimer wall;
    wall.start();
    // The watch sleeps until the program has something to do (a thumbnail handed over, a
    // paint), so it takes no processor from the workers; the timer only bounds the wait.
    QTimer tick;
    tick.start(20);
    while (wall.elapsed() < 120000 && all < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (shown < 0 && sheet->isVisible() && sheet->Model()->rowCount() > 0)
            shown = sinceStart.nsecsElapsed();
        if (shown >= 0 && first < 0 && FirstScreenfulShown(sheet)) {
            first = sinceStart.nsecsElapsed();
            if (scroll)
                break;
        }
        if (first >= 0 && sheet->Loader()->Outstanding() == 0 && AllShown(sheet))
            all = sinceStart.nsecsElapsed();
    }
    const int count = sheet->Model()->rowCount();
    std::printf("pictures in the sheet: %d (%d processors, load average %s)\n", count,
                QThread::idealThreadCount(), qPrintable(LoadAverage()));
    std::printf("process start to window and sheet: %.1f ms\n", Ms(shown));
    std::printf("sheet shown to first screenful: %.1f ms (rows %d to %d)\n", Ms(first - shown),
                sheet->VisibleRows().first, sheet->VisibleRows().second);
    std::printf("process start to first screenful: %.1f ms\n", Ms(first));
    if (!scroll) {
        std::printf("sheet shown to all thumbnails: %.1f ms\n", Ms(all - shown));
        std::printf("thumbnails in memory: %.1f MiB\n", double(sheet->Loader()->MemoryUsed()) / 1048576.0);
    }
    if (scroll) {
        QListView* view = sheet->View();
        QScrollBar* bar = view->verticalScrollBar();
        const int step = std::max(1, view->viewport()->height() / 3);
        std::vector<double> frames, cpu;
        QElapsedTimer clock;
        clock.start();
        qint64 before = clock.nsecsElapsed();
        qint64 cpuBefore = ThreadCpuNs();
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            view->viewport()->repaint();
            QCoreApplication::processEvents();
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpuNow = ThreadCpuNs();
            frames.push_back(Ms(now - before));
            cpu.push_back(Ms(cpuNow - cpuBefore));
            before = now;
            cpuBefore = cpuNow;
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        std::printf("scrolled %d px in %zu frames of %d px, %.0f ms in all, thumbnails still to "
                    "make at the end: %d\n",
                    bar->maximum(), frames.size(), step, Ms(clock.nsecsElapsed()),
                    sheet->Loader()->Outstanding());
        std::printf("frame times: median %.2f ms, 99th percentile %.2f ms, slowest %.2f ms\n",
                    sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back());
        std::sort(cpu.begin(), cpu.end());
        std::printf("the window thread's own time per frame: median %.2f ms, 99th percentile %.2f ms, "
                    "most %.2f ms (load average now %s)\n",
                    cpu[cpu.size() / 2], cpu[cpu.size() * 99 / 100], cpu.back(),
                    qPrintable(LoadAverage()));
        std::printf("thumbnails in memory: %.1f MiB\n", double(sheet->Loader()->MemoryUsed()) / 1048576.0);
    }
    Q_UNUSED(start);
    app.Document()->SetModifiedFlag(false);
    app.ExitInstance();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    sinceStart.start();
    ChooseEngineDrawing(); // as the program does
    QApplication qapp(argc, argv);
    EngineDrawingSetUp();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("make"))
        return Make(args[2], args[3].toInt(), args.mid(4).contains(QLatin1String("link")),
                    args.mid(4).contains(QLatin1String("preview")));
    if (args.size() == 3 && (args[1] == QLatin1String("sheet") || args[1] == QLatin1String("scroll")))
        return Run(args[2], args[1] == QLatin1String("scroll"));
    std::fprintf(stderr, "usage: %s make FOLDER COUNT [link] [preview] | sheet ALBUM | scroll ALBUM\n", argv[0]);
    return 2;
}

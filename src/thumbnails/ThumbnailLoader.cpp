#include "ThumbnailLoader.h"

#include "PictureDecoder.h"
#include "ThumbnailCache.h"

#include <QFile>
#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The workers yield to the window's thread (and to the display server), so a scroll never
// waits for a processor behind them; with nothing else to run they still use every processor.
constexpr int kWorkerNiceness = 10;

void LowerThisThreadsPriority() {
    // On Linux a thread's niceness is its own: this leaves the rest of the process alone.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    if (::getpriority(PRIO_PROCESS, thread) < kWorkerNiceness)
        ::setpriority(PRIO_PROCESS, thread, kWorkerNiceness);
}

// The smaller sizes of the shared cache come from the same decode for a fraction of its cost,
// so the file manager finds them too; one already there is left as it is.
void StoreSmallerSizes(const QString& uri, std::int64_t mtime, const QImage& image, int folder) {
    for (int smaller : {thumbcache::kNormal, thumbcache::kLarge, thumbcache::kXLarge}) {
        if (smaller >= folder || std::max(image.width(), image.height()) <= smaller)
            continue;
        struct stat info;
        const QByteArray path = QFile::encodeName(thumbcache::ThumbnailPath(uri, smaller));
        if (::stat(path.constData(), &info) == 0)
            continue;
        thumbcache::Store(uri, mtime,
                          image.scaled(smaller, smaller, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                          smaller);
    }
}

} // namespace

ThumbnailLoader::Entry MakeThumbnail(const QString& path, int pixels) {
    ThumbnailLoader::Entry entry;
    const QByteArray hostPath = QFile::encodeName(path);
    struct stat info;
    if (::stat(hostPath.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        entry.state = ThumbnailLoader::State::Missing;
        return entry;
    }
    const std::int64_t mtime = info.st_mtim.tv_sec;
    const QString uri = thumbcache::FileUri(hostPath);
    const int folder = thumbcache::FolderPixels(pixels);
    thumbcache::Lookup found = thumbcache::Find(uri, mtime, folder);
    if (found.state == thumbcache::Lookup::State::Failed) {
        entry.state = ThumbnailLoader::State::Failed;
        return entry;
    }
    QImage image = found.image;
    if (found.state != thumbcache::Lookup::State::Fresh) {
        image = picturedecoder::DecodeThumbnail(path, folder);
        if (image.isNull()) {
            thumbcache::StoreFailure(uri, mtime);
            entry.state = ThumbnailLoader::State::Failed;
            return entry;
        }
        // A cache that cannot be written (a read-only home) still shows the thumbnail.
        thumbcache::Store(uri, mtime, image, folder);
        StoreSmallerSizes(uri, mtime, image, folder);
    }
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // In the form the screen paints without a conversion.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    entry.state = ThumbnailLoader::State::Ready;
    entry.image = std::move(image);
    return entry;
}

ThumbnailLoader::ThumbnailLoader(QObject* parent, qint64 memoryLimit) : QObject(parent) {
    cache_.setMaxCost(memoryLimit);
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader() {
    stopping_ = true;
    Cancel();
    pool_.waitForDone();
}

void ThumbnailLoader::SetPixels(int pixels) {
    if (pixels == pixels_)
        return;
    pixels_ = pixels;
    ++generation_;
    Cancel();
    cache_.clear();
}

ThumbnailLoader::Entry ThumbnailLoader::Find(const QString& path) const {
    if (const Entry* entry = cache_.object(path))
        return *entry;
    return {};
}

void ThumbnailLoader::SetWanted(const QStringList& paths) {
    std::deque<Job> jobs;
    QSet<QString> queued;
    const int generation = generation_;
    for (const QString& path : paths) {
        if (path.isEmpty() || cache_.contains(path) || queued.contains(path))
            continue;
        queued.insert(path);
        jobs.push_back(Job{path, pixels_, generation});
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Those being made are not made twice.
        if (!making_.isEmpty())
            jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                      [this](const Job& job) { return making_.contains(job.path); }),
                       jobs.end());
        queue_ = std::move(jobs);
        taken_.clear();
    }
    StartWorkers();
    queued_ = std::move(queued);
    if (outstanding_ != queued_.size()) {
        outstanding_ = int(queued_.size());
        emit outstandingChanged(outstanding_);
    }
}

void ThumbnailLoader::Prioritize(const QStringList& paths) {
    const int generation = generation_;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Put in front again, whatever their place further back: a worker that meets the
        // later copy passes it by. Nothing here walks the whole wish.
        for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
            if (path->isEmpty() || cache_.contains(*path) || making_.contains(*path))
                continue;
            taken_.remove(*path);
            queued_.insert(*path);
            queue_.push_front(Job{*path, pixels_, generation});
        }
    }
    StartWorkers();
    if (outstanding_ != queued_.size()) {
        outstanding_ = int(queued_.size());
        emit outstandingChanged(outstanding_);
    }
}

void ThumbnailLoader::StartWorkers() {
    int start = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        start = std::min<int>(pool_.maxThreadCount() - running_, int(queue_.size()));
        start = std::max(0, start);
        running_ += start;
    }
    for (int i = 0; i < start; ++i)
        pool_.start([this] { Work(); });
}

void ThumbnailLoader::Cancel() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.clear();
        taken_.clear();
    }
    queued_.clear();
    if (outstanding_ != 0) {
        outstanding_ = 0;
        emit outstandingChanged(0);
    }
}

void ThumbnailLoader::Work() {
    LowerThisThreadsPriority();
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (queue_.empty() || stopping_) {
                --running_;
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            if (job.generation != generation_)
                continue; // for a size no longer shown
            if (taken_.contains(job.path))
                continue; // put in front, and taken there
            taken_.insert(job.path);
            making_.insert(job.path);
        }
        Entry entry = MakeThumbnail(job.path, job.pixels);
        // Handed to the loader's own thread, all that came meanwhile at once: the window's
        // thread takes them in one go between two frames rather than one event each.
        bool post = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_.push_back(Done{std::move(job), std::move(entry)});
            post = !deliveryPosted_;
            deliveryPosted_ = true;
        }
        if (post)
            QMetaObject::invokeMethod(this, &ThumbnailLoader::Deliver, Qt::QueuedConnection);
    }
}

void ThumbnailLoader::Deliver() {
    std::vector<Done> done;
    {
        std::lock_guard<std::mutex> guard(lock_);
        done.swap(done_);
        deliveryPosted_ = false;
        for (const Done& one : done)
            making_.remove(one.job.path);
    }
    const int outstandingBefore = outstanding_;
    QStringList made;
    for (Done& one : done) {
        if (one.job.generation != generation_ || one.job.pixels != pixels_)
            continue;
        const qint64 cost = std::max<qint64>(1, one.entry.image.sizeInBytes());
        cache_.insert(one.job.path, new Entry(std::move(one.entry)), cost);
        queued_.remove(one.job.path);
        made << std::move(one.job.path);
    }
    outstanding_ = int(queued_.size());
    if (outstanding_ != outstandingBefore)
        emit outstandingChanged(outstanding_);
    for (const QString& path : made)
        emit this->made(path);
}

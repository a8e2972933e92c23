#pragma once
// Makes thumbnails on a pool of worker threads (one per processor) and keeps those made in a
// memory cache of bounded size. The caller says which pictures it wants, in the order it wants
// them (those on screen first, then the nearest); a new wish replaces the old one, so work no
// longer needed is never started. Each thumbnail is read from the desktop's shared cache when
// it is fresh there, else decoded at reduced size and stored there.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Ready, Failed, Missing };
    struct Entry {
        State state = State::Unknown;
        QImage image; // when Ready: the longest side at most the size asked for
    };

    // The memory cache's bound, whatever the number of pictures.
    static constexpr qint64 kMemoryLimit = 256ll * 1024 * 1024;

    // memoryLimit: the bytes of thumbnails kept in memory at most.
    explicit ThumbnailLoader(QObject* parent = nullptr, qint64 memoryLimit = kMemoryLimit);
    ~ThumbnailLoader() override; // cancels and waits for the thumbnails being made

    // The thumbnails' size in device pixels; a change forgets those in memory.
    void SetPixels(int pixels);
    int Pixels() const { return pixels_; }

    // What is known of a picture (host path), Unknown when nothing is in memory.
    Entry Find(const QString& path) const;

    // The pictures wanted now, most wanted first; those in memory are skipped. Replaces the
    // earlier wish; the ones being made go on.
    void SetWanted(const QStringList& paths);
    // These first, before the rest of the wish (the rows now on screen); cheap enough for every
    // frame of a scroll.
    void Prioritize(const QStringList& paths);
    // Drops the pictures not yet started.
    void Cancel();
    // How many of the last wish are not made yet.
    int Outstanding() const { return outstanding_; }
    // Bytes of thumbnails now in memory.
    qint64 MemoryUsed() const { return cache_.totalCost(); }

signals:
    // A thumbnail of the current size came (or failed, or its file is missing).
    void made(const QString& path);
    // Outstanding() changed.
    void outstandingChanged(int outstanding);

private:
    struct Job {
        QString path;
        int pixels;
        int generation;
    };
    struct Done {
        Job job;
        Entry entry;
    };
    void Work();
    void StartWorkers();
    void Deliver();

    int pixels_ = 256;
    QCache<QString, Entry> cache_;
    QThreadPool pool_;
    std::mutex lock_;
    std::deque<Job> queue_;
    QSet<QString> making_;           // taken by a worker and not delivered yet, under lock_
    QSet<QString> taken_;            // of the wish, taken by a worker once already, under lock_
    std::vector<Done> done_;         // made and not delivered yet, under lock_
    bool deliveryPosted_ = false;    // a delivery is on its way to this thread, under lock_
    int running_ = 0;                // workers started and not ended, under lock_
    std::atomic<int> generation_{0}; // a size change makes older jobs void
    std::atomic<bool> stopping_{false};
    QSet<QString> queued_;           // in the last wish and not made yet
    int outstanding_ = 0;
};

// What a worker does for one picture: the shared cache, else a decode that is stored there.
ThumbnailLoader::Entry MakeThumbnail(const QString& path, int pixels);

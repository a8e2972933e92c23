#pragma once
// What the benchmarks over the real panes share: an outline written to a file as the program
// saves it, a timed step that ends with a paint of the pane, and the process's resident memory.

#include "Archive.h"
#include "OutlineFile.h"
#include "OutlineTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

// Writes tree to folder/album<items>.abm and returns that path.
inline QString SaveAlbum(const OutlineTree& tree, const QString& folder, int items) {
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    const QString file = folder + "/album" + QString::number(items) + ".abm";
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes.data(), qint64(bytes.size()));
    return file;
}

inline double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// One figure with its goal, what in a column of width characters.
inline void Print(const char* what, double ms, double goal, int width = 64) {
    std::printf("%-*s %9.1f ms  (goal %6.0f ms) %s\n", width, what, ms, goal,
                ms <= goal ? "ok" : "OVER");
    std::fflush(stdout);
}

inline void Paint(QWidget* w) {
    if (!w)
        return;
    w->repaint();
    QCoreApplication::processEvents();
}

// Milliseconds that run takes, up to and including the paint of pane that shows its result.
inline double Time(QWidget* pane, const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    Paint(pane);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

inline double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

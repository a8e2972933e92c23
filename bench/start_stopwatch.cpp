// Times a fresh start from outside, in the X server the program shows on (bench/start_window.sh):
//
//   bench_start_stopwatch album FOLDER
//       writes FOLDER/home/picture.png (one colour) and FOLDER/album1.abm, an album of one
//       item showing it as C:\picture.png (drive C: is the home folder, FOLDER/home);
//   bench_start_stopwatch time TITLE [picture] -- PROGRAM [ARGS...]
//       starts the program and prints the seconds from the start to its window of that name
//       being on screen and, with "picture", to the picture's colour filling part of it; then
//       ends the program.
#include "Archive.h"
#include "ItemData.h"
#include "OutlineFile.h"
#include "OutlineTree.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr unsigned kColour = 0xc92553; // the picture's one colour
constexpr double kLongestWait = 60.0;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A viewable window of this name at most a few levels under the root (a window manager puts
// each program window in a frame of its own).
Window FindWindow(Display* display, Window under, const std::string& title, int depth) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
        if (!found && depth > 0)
            found = FindWindow(display, children[i], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// Part of the window shows the picture's colour.
bool ShowsPicture(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.width < 8 || a.height < 8)
        return false;
    XImage* shot =
        XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!shot)
        return false;
    long hits = 0;
    for (int y = 0; y < a.height; y += 4)
        for (int x = 0; x < a.width; x += 4)
            if ((XGetPixel(shot, x, y) & 0xffffff) == kColour)
                ++hits;
    XDestroyImage(shot);
    return hits * 16 > 20000;
}

// Windows come and go while they are looked at; a window gone is simply not the one.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int MakeAlbum(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/home"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(kColour));
    if (!picture.save(folder + QStringLiteral("/home/picture.png")))
        return 1;
    OutlineTree tree;
    const HTREEITEM item = tree.InsertItem("Picture", TVI_NONE, TVI_LAST);
    tree.SetItemData(item, std::make_unique<CItemData>("One colour", "C:\\picture.png"));
    std::string bytes;
    ArchiveWriter ar(bytes);
    WriteOutline(tree, ar);
    ar.Flush();
    QFile file(folder + QStringLiteral("/album1.abm"));
    return file.open(QIODevice::WriteOnly) &&
                   file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size())
               ? 0
               : 1;
}

int TimeStart(int argc, char** argv) {
    // time TITLE [picture] -- PROGRAM ARGS...
    const std::string title = argv[2];
    int at = 3;
    const bool picture = at < argc && std::strcmp(argv[at], "picture") == 0;
    if (picture)
        ++at;
    if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc)
        return 2;
    ++at;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler(IgnoreXError);
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        // What the program says is not the figure.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(argv[at], argv + at);
        _exit(127);
    }
    double window = -1, shown = -1;
    Window found = 0;
    while (Now() - start < kLongestWait) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "the program ended before its window showed\n");
            return 1;
        }
        if (!found) {
            found = FindWindow(display, DefaultRootWindow(display), title, 3);
            if (found)
                window = Now() - start;
        }
        if (found && (!picture || ShowsPicture(display, found))) {
            shown = Now() - start;
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (shown < 0)
        return 1;
    if (picture)
        std::printf("%.4f %.4f\n", window, shown);
    else
        std::printf("%.4f\n", window);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "album") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return MakeAlbum(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 5 && std::strcmp(argv[1], "time") == 0)
        return TimeStart(argc, argv);
    std::fprintf(
        stderr,
        "usage: bench_start_stopwatch album FOLDER | time TITLE [picture] -- PROGRAM [ARGS...]\n");
    return 2;
}

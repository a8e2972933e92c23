// What the user meets, one fresh process per run:
//   bench_album make FILE [ITEMS]   writes the benchmarks' generated outline (1,000,000 items)
//   bench_album read FILE           reads FILE as the program opens it (a guarded view of the
//                                   file where it can, else one buffer, then the reader) and
//                                   prints the times and the resident memory per item
//   bench_album read-copy FILE      the same, always through one buffer read from the file
//   bench_album cycles FILE [N]     opens FILE as the program does and closes it again, N times
//                                   (10), and prints the resident memory and the open
//                                   descriptors after each: they should not grow
//   bench_album floor FILE          the save floor: copies FILE aside in its folder, syncs it and
//                                   renames it over FILE.floor; prints the seconds
//   bench_album save FILE           reads FILE, then writes it as the document saves it (a new
//                                   file beside it, streamed, synced, renamed over FILE.saved);
//                                   prints the writing and the syncing seconds
//   bench_album save-time FILE -- COMMAND...
//                                   runs COMMAND (no shell), then waits until FILE is replaced by
//                                   a new file (another inode); prints the seconds from the end
//                                   of COMMAND
#include "Archive.h"
#include "GenerateOutline.h"
#include "LargeBlock.h"
#include "OutlineFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <dirent.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

long RssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "bench_album: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

int Make(const char* path, int items) {
    OutlineTree tree;
    GenerateOutline(tree, items);
    std::string bytes;
    {
        ArchiveWriter ar(bytes);
        WriteOutline(tree, ar);
    }
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::close(fd) != 0)
        Die(path);
    std::size_t text = 0;
    tree.ForEachPreOrder([&](HTREEITEM, int, const auto& title, const CItemData* r) {
        text += title.size() + (r ? r->caption.size() + r->location.size() : 0);
    });
    std::printf("%s: %d items, %zu bytes, %.1f bytes of text an item\n", path, items, bytes.size(),
                double(text) / items);
    return 0;
}

// The file is read the way the document reads it: its size first, then a view of the file
// (large files, where a lease guards it) or its bytes in one buffer; the reader then builds the
// tree from them.
int Read(const char* path, bool view) {
    const long rss0 = RssKiB();
    auto t0 = Clock::now();
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        Die(path);
    LargeBlock block;
    std::size_t length = 0;
    const std::size_t size = std::size_t(st.st_size);
    if (view && size >= (std::size_t(1) << 20) && LargeBlock::ViewFile(fd, size, block))
        length = size;
    else if (!LargeBlock::ReadFile(fd, size, block, length))
        Die(path);
    ::close(fd);
    const double load = Seconds(t0);
    const bool viewed = block.IsFileView();

    OutlineTree tree;
    auto t1 = Clock::now();
    ArchiveReader ar(std::move(block), length); // the outline keeps the texts in it
    OutlineReadResult result = ReadOutline(tree, ar);
    const double parse = Seconds(t1);
    if (result != OutlineReadResult::Ok) {
        std::fprintf(stderr, "bench_album: %s: not an album\n", path);
        return 1;
    }
    const long rss1 = RssKiB();
    const double items = double(tree.GetCount());
    // What a search goes through first: every text once (a view reads its pages back in).
    const auto t2 = Clock::now();
    std::size_t sum = 0;
    tree.ForEachPreOrder([&sum](HTREEITEM, int, const ItemText& title, const CItemData* record) {
        for (char c : title.view())
            sum += static_cast<unsigned char>(c);
        if (record)
            for (const ItemText* text : {&record->caption, &record->location})
                for (char c : text->view())
                    sum += static_cast<unsigned char>(c);
    });
    const double pass = Seconds(t2);
    const long rss2 = RssKiB();
    std::printf("read %.0f items (%s): file %.1f ms, reader %.1f ms (%.2f M items/s), both %.2f M "
                "items/s; resident %.0f B an item\n",
                items, viewed ? "viewed" : "copied", load * 1e3, parse * 1e3, items / parse / 1e6, items / (load + parse) / 1e6,
                double(rss1 - rss0) * 1024.0 / items);
    std::printf("then a pass over every text: %.1f ms (sum %zu); resident %.0f B an item\n",
                pass * 1e3, sum, double(rss2 - rss0) * 1024.0 / items);
    std::fflush(stdout);
    std::quick_exit(0); // the process ends here, as a closing program would not free it either
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

int Cycles(const char* path, int times) {
    OutlineTree tree;
    for (int i = 0; i < times; ++i) {
        const auto t0 = Clock::now();
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0)
            Die(path);
        LargeBlock block;
        std::size_t length = 0;
        const std::size_t size = std::size_t(st.st_size);
        if (size >= (std::size_t(1) << 20) && LargeBlock::ViewFile(fd, size, block))
            length = size;
        else if (!LargeBlock::ReadFile(fd, size, block, length))
            Die(path);
        ::close(fd);
        ArchiveReader ar(std::move(block), length);
        if (ReadOutline(tree, ar) != OutlineReadResult::Ok)
            Die(path);
        const double open = Seconds(t0);
        const long rss = RssKiB();
        const auto t1 = Clock::now();
        tree.DeleteAllItems();
        std::printf("cycle %2d: open %.1f ms, resident %ld KiB; closed in %.1f ms, resident %ld "
                    "KiB, %d descriptors\n",
                    i + 1, open * 1e3, rss, Seconds(t1) * 1e3, RssKiB(), OpenDescriptors());
    }
    return 0;
}

int Floor(const char* path) {
    const std::string target = std::string(path) + ".floor";
    std::string folder = path;
    std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    std::string tmp = folder + "/.floor-XXXXXX";

    auto t0 = Clock::now();
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        Die(path);
    int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0)
        Die("temporary file");
    static char buf[1 << 20];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            Die(path);
        if (r == 0)
            break;
        if (!WriteAll(out, buf, std::size_t(r)))
            Die("write");
    }
    ::close(in);
    const double copy = Seconds(t0);
    if (::fsync(out) != 0 || ::close(out) != 0)
        Die("fsync");
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        Die("rename");
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    const double all = Seconds(t0);
    if (std::getenv("BENCH_ALBUM_PHASES"))
        std::fprintf(stderr, "floor: copy %.1f ms, sync and rename %.1f ms\n", copy * 1e3,
                     (all - copy) * 1e3);
    std::printf("%.4f\n", all);
    return 0;
}

int Save(const char* path) {
    OutlineTree tree;
    {
        int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0)
            Die(path);
        LargeBlock block;
        std::size_t length = 0;
        if (!LargeBlock::ReadFile(fd, std::size_t(st.st_size), block, length))
            Die(path);
        ::close(fd);
        ArchiveReader ar(std::move(block), length);
        if (ReadOutline(tree, ar) != OutlineReadResult::Ok)
            Die("not an album");
    }
    const std::string target = std::string(path) + ".saved";
    std::string tmp = target + "-XXXXXX";
    auto t0 = Clock::now();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        Die("temporary file");
    bool ok;
    {
        ArchiveWriter writer(
            [fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); });
        WriteOutline(tree, writer);
        ok = writer.Flush();
    }
    const double write = Seconds(t0);
    auto t1 = Clock::now();
    if (!ok || ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0)
        Die("save");
    std::printf("write %.1f ms, sync and rename %.1f ms\n", write * 1e3, Seconds(t1) * 1e3);
    std::fflush(stdout);
    std::quick_exit(0);
}

// The clock starts once the command has done its part (the key is with the X server), so that
// starting the command is not counted; if the file was replaced even before, from its start.
int SaveTime(const char* path, char** command) {
    struct stat before {};
    if (::stat(path, &before) != 0)
        Die(path);
    auto replaced = [&] {
        struct stat now {};
        return ::stat(path, &now) == 0 && now.st_ino != before.st_ino;
    };
    auto t0 = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(command[0], command);
        _exit(127);
    }
    if (pid < 0)
        Die("fork");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_album: %s failed\n", command[0]);
        return 1;
    }
    if (!replaced())
        t0 = Clock::now();
    while (!replaced()) {
        if (Seconds(t0) > 120) {
            std::fprintf(stderr, "bench_album: %s was not replaced\n", path);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf("%.4f\n", Seconds(t0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 2 ? argv[1] : "";
    if (what == "make")
        return Make(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000000);
    if (what == "read" || what == "read-copy")
        return Read(argv[2], what == "read");
    if (what == "save")
        return Save(argv[2]);
    if (what == "cycles")
        return Cycles(argv[2], argc > 3 ? std::atoi(argv[3]) : 10);
    if (what == "floor")
        return Floor(argv[2]);
    if (what == "save-time" && argc > 4 && std::strcmp(argv[3], "--") == 0)
        return SaveTime(argv[2], argv + 4);
    std::fprintf(stderr,
                 "usage: bench_album make FILE [ITEMS] | read FILE | read-copy FILE | cycles FILE [N] | save FILE | floor FILE | "
                 "save-time FILE -- COMMAND...\n");
    return 2;
}

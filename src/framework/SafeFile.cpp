#include "SafeFile.h"

#include "LargeBlock.h"

#include "Recovery.h"

#include <algorithm>
#include <vector>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

struct SinkAccess {
    static Sink ForFd(int fd) {
        Sink s;
        s.fd_ = fd;
        return s;
    }
    static Sink ForMemory(std::string& out) {
        Sink s;
        s.memory_ = &out;
        return s;
    }
    static bool Flush(Sink& s) { return s.Flush(); }
    static int Error(const Sink& s) { return s.error_; }
};

namespace {

constexpr char kTempPrefix[] = ".albumora-";
constexpr std::size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kChunk = 64 * 1024;

// 0, or the errno of the write that failed.
int WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (w == 0)
            return ENOSPC;
        p += w;
        n -= std::size_t(w);
    }
    return 0;
}

int PWriteAll(int fd, const char* p, std::size_t n, off_t at) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (w == 0)
            return ENOSPC;
        p += w;
        at += w;
        n -= std::size_t(w);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string p = folder;
    if (p.empty() || p.back() != '/')
        p += '/';
    p += name;
    return p;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char* cwd = ::getcwd(nullptr, 0);
    std::string base = cwd ? cwd : "/";
    std::free(cwd);
    return Join(base, path);
}

std::string RandomLetters() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[kRandomLength];
    if (::getrandom(raw, sizeof raw, 0) != ssize_t(sizeof raw)) {
        // No entropy source: the clock and a counter still give names that differ.
        static unsigned counter = 0;
        unsigned long long seed = (unsigned long long)::getpid() * 1000003u + ++counter +
                                  (unsigned long long)std::time(nullptr);
        for (unsigned char& c : raw) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            c = (unsigned char)(seed >> 56);
        }
    }
    std::string s;
    for (unsigned char c : raw)
        s += kAlphabet[c % (sizeof kAlphabet - 1)];
    return s;
}

// The file a write replaces: the last name is followed through its links, also to a target
// that does not exist yet. The folders on the way may be links; renames work through them.
int ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.resize(std::size_t(n));
        path = target.front() == '/' ? target : Join(FolderOf(path), target);
    }
    return ELOOP;
}

mode_t CurrentUmask() {
    // Read without changing it: other threads may create files meanwhile.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                found = true;
                break;
            }
        std::fclose(f);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// EFBIG when the process may not write a file of this size.
int CheckSizeLimit(std::uint64_t size) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return size > std::uint64_t(limit.rlim_cur) ? EFBIG : 0;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool ProcFdAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The new contents while they are written: a file in the target's folder, locked so that no
// other instance takes it for a leftover, unnamed until it is about to take the target's place.
class Aside {
public:
    Aside() = default;
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
    ~Aside() { Discard(); }

    int Create(const std::string& folder, bool unnamedFirst) {
        if (unnamedFirst && ProcFdAvailable()) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                ::flock(fd_, LOCK_EX);
                unnamed_ = true;
                return 0;
            }
            // Other answers mean the file system has no unnamed files: try a named one.
            switch (errno) {
            case EACCES:
            case EPERM:
            case EROFS:
            case ENOENT:
            case ENOTDIR:
            case ENOSPC:
            case EDQUOT:
            case EMFILE:
            case ENFILE:
            case ENOMEM:
                return errno;
            default:
                break;
            }
        }
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = Join(folder, std::string(kTempPrefix) + RandomLetters());
            fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            ::flock(fd_, LOCK_EX);
            // Another instance's clean-up may have taken the name between creation and lock.
            struct stat mine {
            }, named{};
            if (::fstat(fd_, &mine) != 0 || ::lstat(name.c_str(), &named) != 0 ||
                mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
                ::close(fd_);
                fd_ = -1;
                continue;
            }
            name_ = name;
            return 0;
        }
        return EEXIST;
    }

    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }

    // An unnamed file gets its temporary name in folder.
    int GiveName(const std::string& folder) {
        if (!unnamed_)
            return 0;
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
        for (int tries = 0; tries < 100; ++tries) {
            const std::string name = Join(folder, std::string(kTempPrefix) + RandomLetters());
            if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                unnamed_ = false;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // The file now has the target's name: nothing to remove any more.
    void Placed() { name_.clear(); }

    int ReleaseFd() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

    void Discard() {
        if (!name_.empty())
            ::unlink(name_.c_str());
        name_.clear();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool unnamed_ = false;
    std::string name_;
};

// Gives the file at from the name to, unless something has that name already.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a second name, then the first one goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Keeps the old file as backup. A second name needs no copy and leaves the old file where it
// is; it replaces the previous backup in one step. Where there are no links the old file is
// copied to the backup name: it is never moved away, so the file's own name holds the old
// file until the new one takes its place.
void MakeBackup(const std::string& target, bool exists, const std::string& backup, bool& failed) {
    if (!exists) {
        ::unlink(backup.c_str());
        return;
    }
    const std::string folder = FolderOf(backup);
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = Join(folder, std::string(kTempPrefix) + RandomLetters());
        if (::link(target.c_str(), name.c_str()) == 0) {
            if (::rename(name.c_str(), backup.c_str()) == 0)
                return;
            ::unlink(name.c_str());
            break;
        }
        if (errno != EEXIST)
            break;
    }
    const int old = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (old < 0 || ::fstat(old, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (old >= 0)
            ::close(old);
        failed = true;
        return;
    }
    Options b;
    b.createMode = st.st_mode & 07777;
    b.keepOwnerAndMode = true;
    b.testSteps = false; // the steps are those of the album's own write
    const Result copied = Write(
        backup,
        [old](Sink& sink) {
            return ReadChunks(old, [&sink](const char* data, std::size_t size) {
                       return sink.Write(data, size);
                   }) == 0;
        },
        b);
    ::close(old);
    failed = !copied;
}

// Writes bytes over the file from its start; the first step covers half of them, so that a
// stop there leaves a file that is neither the old one nor the new one.
int Rewrite(int fd, std::string_view bytes, bool steps) {
    std::size_t done = 0;
    std::size_t n = std::min(kChunk, std::max<std::size_t>(1, bytes.size() / 2));
    while (done < bytes.size()) {
        n = std::min(n, bytes.size() - done);
        if (int e = PWriteAll(fd, bytes.data() + done, n, off_t(done)))
            return e;
        if (steps && done == 0)
            Step("rewriting");
        done += n;
        n = kChunk;
    }
    return 0;
}

Result InPlaceWrite(const std::string& target, const struct stat& old,
                    const std::string_view* bytesIn, const Writer* writer, const Options& o,
                    Result r) {
    std::string gathered;
    std::string_view bytes;
    if (bytesIn) {
        bytes = *bytesIn;
    } else {
        Sink sink = SinkAccess::ForMemory(gathered);
        const bool ok = (*writer)(sink);
        SinkAccess::Flush(sink);
        if (!ok || sink.Failed()) {
            r.error = SinkAccess::Error(sink) ? SinkAccess::Error(sink) : kWriterFailed;
            return r;
        }
        bytes = gathered;
    }
    // Neither the new file nor the copy of the old one may pass the size limit.
    if (CheckSizeLimit(bytes.size()) || CheckSizeLimit(std::uint64_t(old.st_size))) {
        r.error = EFBIG;
        return r;
    }

    // The program's own views of the file let it go first: it is about to change under them.
    LargeBlock::MakeViewsPrivate(target.c_str());
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno;
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
        r.error = kNotAFile;
        return r;
    }
    if (now.st_ino != old.st_ino || now.st_dev != old.st_dev) {
        r.error = EBUSY; // replaced by someone else meanwhile
        return r;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        r.error = errno == EWOULDBLOCK ? EBUSY : errno;
        return r;
    }
    std::string oldBytes;
    if (int e = ReadAll(fd, oldBytes)) {
        r.error = e;
        return r;
    }

    // The room first: a full disc is found before a byte changes. Kept beyond the end, so
    // the file itself is not changed by it.
    bool reserved = bytes.empty();
    if (!reserved) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0) {
            reserved = true;
        } else if (errno != EOPNOTSUPP && errno != ENOSYS) {
            r.error = errno;
            return r;
        } else {
            // No reservation on this file system: a file that does not grow needs none.
            reserved = bytes.size() <= oldBytes.size();
        }
    }
    Step("reserved");

    // A backup beside a file that keeps its place is a copy of the old contents.
    if (!o.backupPath.empty()) {
        Options b;
        b.createMode = old.st_mode & 07777;
        b.sync = o.sync;
        const Result made = Write(o.backupPath, oldBytes, b);
        r.backupFailed = !made;
    }

    recovery::PendingCopy copy;
    if (o.inPlace == InPlace::WithRecoveryCopy) {
        if (int e = recovery::PendingCopy::Create(target, oldBytes, bytes, copy)) {
            r.error = kNoRecoveryCopy;
            r.cause = e;
            return r;
        }
    }
    Step("copied");
    if (!reserved) {
        // No reservation beyond the end here: grow the file now that the copy is safe.
        if (int e = ::posix_fallocate(fd, 0, off_t(bytes.size()))) {
            if (::ftruncate(fd, off_t(oldBytes.size())) == 0 && ::fsync(fd) == 0)
                copy.Remove();
            r.error = e;
            return r;
        }
    }

    int e = Rewrite(fd, bytes, true);
    if (!e) {
        Step("rewritten");
        if (::ftruncate(fd, off_t(bytes.size())) != 0)
            e = errno;
    }
    if (!e) {
        Step("truncated");
        if (::fsync(fd) != 0)
            e = errno;
    }
    if (e) {
        // Put the old contents back; if that fails too, the copy stays for the next start.
        if (Rewrite(fd, oldBytes, false) == 0 && ::ftruncate(fd, off_t(oldBytes.size())) == 0 &&
            ::fsync(fd) == 0)
            copy.Remove();
        r.error = e;
        return r;
    }
    Step("synced");
    r.identity = FileIdentity::OfFd(fd);
    copy.Remove();
    r.inPlace = true;
    return r;
}

// Whether the write under way may be stopped by the test hook.
thread_local bool stepsStop = true;

Result WriteImpl(const std::string& pathIn, const std::string_view* bytes, const Writer* writer,
                 const Options& o) {
    struct StepsFor {
        bool old;
        explicit StepsFor(bool on) : old(stepsStop) { stepsStop = on; }
        ~StepsFor() { stepsStop = old; }
    } steps(o.testSteps);
    Result r;
    if (pathIn.empty() || pathIn.find('\0') != std::string::npos) {
        r.error = ENOENT;
        return r;
    }
    std::string target = Absolute(pathIn);
    if (o.followLinks) {
        if (int e = ResolveLinks(target)) {
            r.error = e;
            return r;
        }
    }
    r.path = target;
    const std::string folder = FolderOf(target);

    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        r.error = errno;
        return r;
    }
    if (exists && !o.replaceExisting) {
        r.error = EEXIST;
        return r;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        r.error = kNotAFile;
        return r;
    }
    if (exists && o.refuseReadOnly &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        r.error = errno;
        return r;
    }
    if (bytes && CheckSizeLimit(bytes->size())) {
        r.error = EFBIG;
        return r;
    }

    RemoveLeftovers(folder);
    Aside aside;
    if (int e = aside.Create(folder, o.unnamedFirst)) {
        if (exists && (e == EACCES || e == EPERM) && o.inPlace != InPlace::Never)
            return InPlaceWrite(target, old, bytes, writer, o, r);
        r.error = e;
        return r;
    }
    const int fd = aside.Fd();

    mode_t mode = (o.createMode & 07777) & ~CurrentUmask();
    if (exists && o.keepOwnerAndMode) {
        mode = old.st_mode & 07777;
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // The group alone where this user belongs to it; another owner cannot be given
            // away, so such a file keeps its owner by being rewritten where it is.
            (void)::fchown(fd, uid_t(-1), old.st_gid);
            if (old.st_uid != ::geteuid() && o.inPlace != InPlace::Never) {
                aside.Discard();
                return InPlaceWrite(target, old, bytes, writer, o, r);
            }
        }
    }
    ::fchmod(fd, mode);

    {
        Sink sink = SinkAccess::ForFd(fd);
        const bool ok = bytes ? sink.Write(*bytes) : (*writer)(sink);
        SinkAccess::Flush(sink);
        if (!ok || sink.Failed()) {
            r.error = SinkAccess::Error(sink) ? SinkAccess::Error(sink) : kWriterFailed;
            return r;
        }
    }
    if (o.sync && ::fsync(fd) != 0) {
        r.error = errno;
        return r;
    }
    // Whole now: noted before anything else happens, so a stop from here on leaves it offered.
    // A file written unnamed is named for the note only after the "written" step.
    recovery::LeftoverNote note;
    auto noteIt = [&]() -> int {
        if (int e = aside.GiveName(folder))
            return e;
        if (note.Write(target, aside.Name(), FileIdentity::OfFd(fd),
                       exists ? FileIdentity::From(old) : FileIdentity()) != 0)
            std::fprintf(stderr, "Albumora: no note of the new file %s could be made.\n",
                         aside.Name().c_str());
        return 0;
    };
    const bool namedAlready = !aside.Name().empty();
    if (o.noteNewFile && namedAlready)
        noteIt();
    Step("written");
    if (o.noteNewFile && !namedAlready) {
        if (int e = noteIt()) {
            r.error = e;
            return r;
        }
    }

    if (!o.backupPath.empty())
        MakeBackup(target, exists, Absolute(o.backupPath), r.backupFailed);
    Step("backup");
    if (int e = aside.GiveName(folder)) {
        r.error = e;
        return r;
    }
    Step("named");
    r.identity = FileIdentity::OfFd(fd);
    if (!o.replaceExisting ? !PlaceWithoutReplacing(aside.Name(), target)
                           : ::rename(aside.Name().c_str(), target.c_str()) != 0) {
        r.error = errno;
        r.identity = {};
        aside.Discard();
        return r;
    }
    aside.Placed();
    Step("renamed");
    if (o.sync)
        SyncFolder(folder);
    if (o.keepLockedFd)
        *o.keepLockedFd = aside.ReleaseFd();
    return r;
}

} // namespace

int ReadChunks(int fd, const std::function<bool(const char*, std::size_t)>& take) {
    char buf[kChunk];
    for (off_t at = 0;;) {
        const ssize_t r = ::pread(fd, buf, sizeof buf, at);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (r == 0)
            return 0;
        if (!take(buf, std::size_t(r)))
            return ECANCELED;
        at += r;
    }
}

int ReadAll(int fd, std::string& out) {
    out.clear();
    return ReadChunks(fd, [&out](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
    });
}

bool Sink::Write(const void* data, std::size_t size) {
    if (error_)
        return false;
    size_ += size;
    if (memory_) {
        memory_->append(static_cast<const char*>(data), size);
        return true;
    }
    // Small pieces gather in a buffer; large ones go straight through.
    if (buffer_.size() + size > kChunk && !Flush())
        return false;
    if (size >= kChunk) {
        error_ = WriteAll(fd_, static_cast<const char*>(data), size);
        return error_ == 0;
    }
    buffer_.append(static_cast<const char*>(data), size);
    return true;
}

bool Sink::Flush() {
    if (error_)
        return false;
    if (!buffer_.empty() && fd_ >= 0)
        error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return error_ == 0;
}

Result Write(const std::string& path, std::string_view bytes, const Options& options) {
    return WriteImpl(path, &bytes, nullptr, options);
}

Result Write(const std::string& path, const Writer& writer, const Options& options) {
    if (!writer) {
        Result r;
        r.error = kWriterFailed;
        return r;
    }
    return WriteImpl(path, nullptr, &writer, options);
}

std::string TargetOf(const std::string& path) {
    if (path.empty())
        return path;
    std::string target = Absolute(path);
    if (ResolveLinks(target) != 0)
        return Absolute(path);
    return target;
}

bool IsTemporaryName(std::string_view name) {
    if (name.size() != kTempPrefixLength + kRandomLength ||
        name.substr(0, kTempPrefixLength) != kTempPrefix)
        return false;
    return std::all_of(name.begin() + kTempPrefixLength, name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

int RemoveLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    const uid_t me = ::geteuid();
    bool notesRead = false;
    std::vector<std::string> noted;
    while (struct dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name))
            continue;
        const std::string name = Join(folder, e->d_name);
        // A whole new album a stopped save left is the user's: offered at start, not removed.
        if (!notesRead) {
            noted = recovery::NotedLeftovers();
            notesRead = true;
        }
        if (std::find(noted.begin(), noted.end(), name) != noted.end())
            continue;
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A running write holds its file locked.
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            held.st_ino == st.st_ino && held.st_dev == st.st_dev && ::unlink(name.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

void Step(const char* name) {
    const char* stopAt = stepsStop ? std::getenv("ALBUMORA_TEST_STOP_AT") : nullptr;
    if (stopAt && std::strcmp(stopAt, name) == 0)
        ::raise(SIGKILL);
}

} // namespace safefile

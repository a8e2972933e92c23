/*
 * Reads and writes the settings store on disk. A read opens the file through StoreFile and streams
 * its lines into scanValue or parse without taking the lock, which works because a write puts a
 * whole new file in place of the old one. A write goes through modify, which finds the real
 * target, makes the folders, takes the lock, reads the store, applies a change function and
 * replaces the file, in that order. The helpers hand back a Trouble and an errno, which the public
 * methods pass to Say. The free functions at the end act on the store last given to SetCurrent.
 */
#include "ProfileStore.h"

#include "ProfileText.h"

#include "SafeFile.h"

#include "Drives.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The text format is ProfileText's; here are the file, its lock and the store's calls.

using profiletext::Contents;
using profiletext::findSection;
using profiletext::findValue;
using profiletext::kMaxSize;
using profiletext::LineReader;
using profiletext::parse;
using profiletext::sameName;
using profiletext::scanValue;
using profiletext::Section;
using profiletext::serialize;
using profiletext::Status;
using profiletext::Value;

namespace {

// What can keep the store from being used; each is said once per store.
enum Trouble : int {
    // The values are single bits because Say collects them in said_: after kUnreadable (2) and
    // kTooBigToWrite (8) it holds 10. A new trouble needs the next free power of two.
    kNoTrouble = 0,
    kNotAFile = 1,
    kUnreadable = 2,
    kTooBigToRead = 4,
    kTooBigToWrite = 8,
};

// ---- file access ----

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    // The view points into data, so it ends with this object or with the next ReadAll into it.
    // Before a first read it is empty.
    std::string_view View() const { return {data.get(), size}; }
};

// The store's file, open for reading and closed at the end of its scope.
class StoreFile {
public:
    StoreFile() = default;
    // The object owns its descriptor. A copy would close the same number twice, and the second
    // close could hit a file opened in between.
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Anything but a regular file is never opened: opening a FIFO waits for a writer, and
    // opening a device may act on it. A symbolic link to nothing is not a store either.
    Status Open(const std::string& path, int& error) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = errno;
            // stat follows links, so ENOENT can mean no file at all or a link whose target is
            // gone. lstat looks at the link itself and tells them apart: a missing store may be
            // created, a dangling link is refused.
            if (error == ENOENT) {
                struct stat link {};
                bool dangling = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
                return dangling ? Status::NotAFile : Status::Missing;
            }
            // A circle of links is treated like a link to nothing.
            return error == ELOOP ? Status::NotAFile : Status::Failed;
        }
        if (!S_ISREG(st.st_mode))
            return Status::NotAFile;
        // A file of exactly kMaxSize bytes is still accepted; the limit is passed at one byte
        // more.
        if (st.st_size > off_t(kMaxSize))
            return Status::TooBig;
        // Non-blocking all the same, for a FIFO put in its place since.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error = errno;
            return error == ENOENT ? Status::Missing : Status::Failed;
        }
        // The type and size are checked again on the open descriptor, since the path may have come
        // to name another file between stat and open. What fstat reports belongs to the file that
        // will be read.
        if (::fstat(fd_, &st) != 0) {
            error = errno;
            return Status::Failed;
        }
        if (!S_ISREG(st.st_mode))
            return Status::NotAFile;
        if (st.st_size > off_t(kMaxSize))
            return Status::TooBig;
        size_ = std::size_t(st.st_size);
        return Status::Ok;
    }

    int Fd() const { return fd_; }
    std::size_t Size() const { return size_; }

    // The whole file at once, for a write that rewrites it.
    Status ReadAll(FileBytes& out, int& error) {
        // One byte more than its size finds a file that grew meanwhile.
        std::size_t capacity = size_ + 1;
        // A file of 100 bytes gets a buffer of 101. The first read can bring 100 bytes, and the
        // next, asking for the one byte left, returns 0 and ends the loop without growing the
        // buffer.
        out.data.reset(new char[capacity]);
        out.size = 0;
        for (;;) {
            if (out.size == capacity) {
                // Growth stops at kMaxSize + 1, so a full buffer of that capacity already holds
                // one byte too many. Below that the capacity doubles, for example from 101 to 202,
                // and the bytes read so far are copied over.
                if (capacity > kMaxSize)
                    return Status::TooBig;
                std::size_t bigger = std::min(capacity * 2, kMaxSize + 1);
                std::unique_ptr<char[]> grown(new char[bigger]);
                std::memcpy(grown.get(), out.data.get(), out.size);
                out.data = std::move(grown);
                capacity = bigger;
            }
            ssize_t n = ::read(fd_, out.data.get() + out.size, capacity - out.size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return Status::Failed;
            }
            if (n == 0)
                break;
            // A read may bring fewer bytes than asked for, so the loop goes on until one returns
            // 0.
            out.size += std::size_t(n);
        }
        return out.size > kMaxSize ? Status::TooBig : Status::Ok;
    }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

Status readStore(const std::string& path, FileBytes& out, int& error) {
    out.size = 0;
    StoreFile file;
    // The open status is passed on unchanged, so the caller can tell a missing store, which it may
    // create, from one it must leave alone.
    Status s = file.Open(path, error);
    return s == Status::Ok ? file.ReadAll(out, error) : s;
}

// "a.store" gives ".", "/a.store" gives "/" and "/x/a.store" gives "/x". For "." and "/" the
// result equals the input, which is what ends the recursion in makeFolders.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Creates the folder and any missing parents, private to the user.
bool makeFolders(const std::string& folder) {
    // An existing path settles the answer: a folder is fine, anything else there makes the write
    // fail. Otherwise the recursion climbs to the nearest existing ancestor and creates the
    // missing levels on its way back.
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    // EEXIST counts as success because another instance may have created the folder since the stat
    // above.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The one place where the store's file is replaced: the new bytes are written aside in
// the same folder, synced, renamed over the old file, and the folder is synced.
// Through the program's one unit for writing files: aside, synced, renamed into place.
bool replaceFile(const std::string& path, std::string_view bytes) {
    safefile::Options options;
    options.createMode = 0600; // settings are the user's alone, whatever the old file's mode
    options.keepOwnerAndMode = false;
    options.refuseReadOnly = false;
    options.testSteps = false;
    return bool(safefile::Write(path, bytes, options));
}

// Keeps a damaged store aside under a name not yet taken, so that nothing is lost.
bool keepAside(const std::string& path, std::string_view bytes, bool haveBytes) {
    // The names tried are ".damaged", then ".damaged.1" up to ".damaged.999". When all 1000 are
    // taken the answer is false, and modify then leaves the store as it is.
    for (int n = 0; n < 1000; ++n) {
        std::string name = path + ".damaged";
        if (n > 0) {
            name += '.';
            name += std::to_string(n);
        }
        // A hard link gives the damaged file a second name without copying it. The later rename
        // takes away only the store's own name, so the old bytes live on under this one. link
        // fails with EEXIST instead of replacing a file, so an earlier copy is not lost.
        if (::link(path.c_str(), name.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // A store too big to load has no bytes in memory to copy. Without a hard link it cannot be
        // kept, so the write is given up.
        if (!haveBytes)
            return false;
        // No hard links here: copy what was read, under a name not yet taken.
        safefile::Options options;
        options.createMode = 0600;
        options.keepOwnerAndMode = false;
        options.refuseReadOnly = false;
        options.replaceExisting = false;
        options.testSteps = false;
        const safefile::Result written = safefile::Write(name, bytes, options);
        // Another process may have taken the name since the link attempt; the next number is
        // tried.
        if (written.error == EEXIST)
            continue;
        return bool(written);
    }
    return false;
}

// The file that writes replace: the target of a symbolic link rather than the link. A link
// to nothing, and anything that is not a regular file, is not written over.
Status writeTarget(const std::string& path, std::string& target, int& error) {
    // On Missing the target is already set to the path itself, and modify goes on to create the
    // file there.
    target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Renaming over the link would replace the link and leave its target untouched, so the
        // path is resolved first. realpath allocates the result, which is freed once copied.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return Status::NotAFile;
        target = real;
        std::free(real);
    }
    if (::stat(target.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? Status::Ok : Status::NotAFile;
    error = errno;
    return error == ENOENT ? Status::Missing : Status::Failed;
}

class WriteLock {
public:
    // The lock is held on a separate ".lock" file because the store itself is replaced by a
    // rename: a lock on the old file would not hold back a process that opens the new one. The
    // lock file stays in place after use.
    explicit WriteLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        // Waits until other holders are done. A signal can interrupt the wait, which then starts
        // again; another error gives up.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                // Back to -1, so that Held answers false and the destructor does not close the
                // descriptor a second time.
                fd_ = -1;
                return;
            }
        }
    }
    ~WriteLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the store under its lock, lets `change` alter it (returning whether anything
// changed), and writes it back. `trouble` tells why a write was refused.
template <typename Change>
bool modify(const std::string& configured, int& trouble, int& error, Change change) {
    if (configured.empty())
        return false;
    std::string path;
    // A missing store passes through the default branch, since the first write creates it. The
    // lock and the aside copy are named after the resolved target, so instances that reach one
    // store through different links share one lock.
    switch (writeTarget(configured, path, error)) {
    case Status::NotAFile:
        trouble = kNotAFile;
        return false;
    case Status::Failed:
        trouble = kUnreadable;
        return false;
    default:
        break;
    }
    // This comes before the lock because the lock file lives in the same folder. Failures here and
    // at the lock leave trouble unset, so the caller gets false and Say prints nothing.
    if (!makeFolders(folderOf(path)))
        return false;
    WriteLock lock(path);
    if (!lock.Held())
        return false;

    // Reading starts only once the lock is held. Read earlier, the contents could miss a value
    // another instance was just saving, and writing them back would undo it.
    FileBytes bytes;
    Contents contents;
    bool haveBytes = true;
    switch (readStore(path, bytes, error)) {
    case Status::Ok:
        // An empty file counts as an empty store. Passed to parse, it would lack the header line
        // and be taken for damage.
        if (bytes.size > 0) {
            LineReader lines(bytes.View());
            contents = parse(lines);
        }
        break;
    case Status::Missing:
        break;
    case Status::TooBig:
        // A store over the limit is handled as damaged with nothing salvaged: the new file holds
        // just what the change adds, and the big one has to be kept aside first.
        contents.damaged = true;
        haveBytes = false;
        break;
    case Status::NotAFile:
        trouble = kNotAFile;
        return false;
    case Status::Failed:
        trouble = kUnreadable;
        return false; // never write over what we could not read
    }
    bool changed = change(contents);
    // With nothing changed the file is left alone and the call still succeeds. A damaged store is
    // written back even then, which leaves a well-formed file behind.
    if (!changed && !contents.damaged)
        return true;
    std::string out = serialize(contents);
    // The size is checked before keepAside, so a refused write leaves neither a new store nor an
    // extra copy.
    if (out.size() > kMaxSize) {
        trouble = kTooBigToWrite;
        return false;
    }
    // The copy has to exist before the replacement. If it cannot be made, the damaged store stays
    // where it is and the setting is not saved.
    if (contents.damaged && !keepAside(path, bytes.View(), haveBytes))
        return false;
    return replaceFile(path, out);
}

bool writeValue(const std::string& path, int& trouble, int& error, const char* section, Value v) {
    return modify(path, trouble, error, [&](Contents& c) {
        Section* s = findSection(c, section);
        if (!s) {
            // The caller's spelling of the section is used only when the section is new. The
            // pointer taken from back() holds because no section is added after it.
            c.sections.push_back(Section{section, {}});
            s = &c.sections.back();
        }
        if (Value* old = findValue(*s, v.name)) {
            // An equal value reports no change, which spares modify the write.
            if (old->isInt == v.isInt && old->number == v.number && old->text == v.text)
                return false;
            // The spelling already in the file wins: writing "width" over a stored "Width" changes
            // the value and keeps the name "Width".
            v.name = old->name;
            *old = std::move(v);
        } else {
            s->values.push_back(std::move(v));
        }
        return true;
    });
}

int troubleOf(Status s) {
    switch (s) {
    case Status::NotAFile:
        return kNotAFile;
    case Status::TooBig:
        return kTooBigToRead;
    case Status::Failed:
        return kUnreadable;
    // A missing store is no trouble, so a first start reads its defaults without a message.
    // kTooBigToWrite does not come from a status; modify sets it itself.
    default:
        return kNoTrouble;
    }
}

// Runs `scan` over the lines of the store for a read; nothing when the store reads as
// defaults, with the trouble that made it so.
template <typename Scan>
auto readLines(const std::string& path, int& trouble, int& error, Scan scan)
    -> std::optional<decltype(scan(std::declval<LineReader&>()))> {
    if (path.empty())
        return std::nullopt;
    StoreFile file;
    Status s = file.Open(path, error);
    if (s == Status::Ok) {
        LineReader lines(file.Fd(), file.Size());
        auto result = scan(lines);
        // The lines are read while the scan runs, so a failure can show up midway and look like a
        // value that is not there. The result therefore counts only when the reader ends with Ok.
        s = lines.Result();
        if (s == Status::Ok)
            return result;
        error = lines.Error();
    }
    trouble = troubleOf(s);
    return std::nullopt;
}

std::optional<Value> readValue(const std::string& path, const char* section, const char* name,
                               int& trouble, int& error) {
    // There are two layers of optional here: the outer one says whether the store could be read,
    // the inner one whether the value was found. Both empty cases become one, and trouble keeps
    // the difference.
    auto v = readLines(path, trouble, error,
                       [&](LineReader& lines) { return scanValue(lines, section, name); });
    return v ? std::move(*v) : std::nullopt;
}

// A plain pointer without ownership: a store given to SetCurrent has to outlive its time as the
// current one.
std::atomic<ProfileStore*> g_current{nullptr};

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable set to nothing counts as not set.
    return (v && *v) ? std::string(v) : fallback;
}

} // namespace

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)) {}

std::string ProfileStore::DefaultPath(const std::string& company) {
    std::string explicitPath = envOr("ALBUMORA_PROFILE", {});
    if (!explicitPath.empty())
        return explicitPath;
    std::string config = envOr("XDG_CONFIG_HOME", {});
    if (config.empty() || config.front() != '/') // a relative value is to be ignored
        config = HomeFolder() + "/.config";
    // Trailing slashes go, so "/home/u/.config/" and "/home/u/.config" give the same path. A lone
    // "/" is kept.
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    std::string folder = config;
    // Without a company the file lies directly in the configuration folder.
    if (!company.empty())
        folder += "/" + company;
    return folder + "/Albumora.store";
}

ProfileStore* ProfileStore::Current() {
    return g_current.load();
}

namespace {
// The drive table's overrides come from the current store.
DriveOverrides currentDriveOverrides() {
    // The current store is looked up at the time of the call, so the reader follows a later
    // SetCurrent. Numbers in the section are left out, as only texts are returned.
    const ProfileStore* store = ProfileStore::Current();
    return store ? store->GetProfileSectionTexts(kDrivesSection) : DriveOverrides();
}
} // namespace

void ProfileStore::SetCurrent(ProfileStore* store) {
    // The pointer is set before the reader is installed, so a call of the reader finds the new
    // store. A null store takes the reader away again.
    g_current.store(store);
    DriveTable::SetOverrideReader(store ? &currentDriveOverrides : nullptr);
}

// Said on the terminal only: the raw operations themselves stay silent.
void ProfileStore::Say(int trouble, int error) const {
    // One bit per trouble is remembered in the object, so a setting read over and over does not
    // flood the terminal. said_ is mutable because the const reads report too.
    if (trouble == kNoTrouble || (said_ & unsigned(trouble)))
        return;
    said_ |= unsigned(trouble);
    const char* path = path_.c_str();
    switch (trouble) {
    case kNotAFile:
        qWarning("Albumora: the settings store \"%s\" is not a regular file: the program runs on "
                 "default settings and saves none.",
                 path);
        break;
    case kUnreadable:
        qWarning("Albumora: the settings store \"%s\" cannot be read (%s): the program runs on "
                 "default settings and saves none.",
                 path, std::strerror(error));
        break;
    case kTooBigToRead:
        qWarning("Albumora: the settings store \"%s\" is larger than %zu bytes: it reads as "
                 "default settings, and is kept aside beside it when a setting is next saved.",
                 path, kMaxSize);
        break;
    case kTooBigToWrite:
        qWarning("Albumora: a setting was not saved: the settings store \"%s\" would grow "
                 "beyond %zu bytes.",
                 path, kMaxSize);
        break;
    }
}

std::int32_t ProfileStore::GetProfileInt(const char* section, const char* name,
                                         std::int32_t def) const {
    if (!section || !name)
        return def;
    int trouble = kNoTrouble, error = 0;
    auto v = readValue(path_, section, name, trouble, error);
    Say(trouble, error);
    // Kinds are not converted: a stored text "12" read as a number gives the default.
    return (v && v->isInt) ? v->number : def;
}

std::string ProfileStore::GetProfileString(const char* section, const char* name,
                                           const std::string& def) const {
    if (!section || !name)
        return def;
    int trouble = kNoTrouble, error = 0;
    auto v = readValue(path_, section, name, trouble, error);
    Say(trouble, error);
    return (v && !v->isInt) ? std::move(v->text) : def;
}

std::vector<std::pair<std::string, std::string>>
ProfileStore::GetProfileSectionTexts(const char* section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!section)
        return out;
    int trouble = kNoTrouble, error = 0;
    // parse gets the section name and so keeps that section alone. Its damaged mark is not looked
    // at here: entries that could be read are returned even when others could not.
    auto c =
        readLines(path_, trouble, error, [&](LineReader& lines) { return parse(lines, section); });
    Say(trouble, error);
    if (!c)
        return out;
    if (Section* s = findSection(*c, section))
        for (auto& v : s->values)
            if (!v.isInt)
                out.emplace_back(std::move(v.name), std::move(v.text));
    return out;
}

bool ProfileStore::WriteProfileInt(const char* section, const char* name, std::int32_t value) {
    if (!section || !name)
        return false;
    Value v;
    v.name = name;
    v.isInt = true;
    v.number = value;
    int trouble = kNoTrouble, error = 0;
    // True also when the stored value was already the same and nothing had to be written.
    bool ok = writeValue(path_, trouble, error, section, std::move(v));
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileString(const char* section, const char* name,
                                      const std::string& text) {
    // escape would write a NUL as \x00, which decodeOne rejects, so the value would come back as a
    // damaged line.
    if (!section || !name || text.find('\0') != std::string::npos)
        return false;
    Value v;
    v.name = name;
    v.text = text;
    int trouble = kNoTrouble, error = 0;
    bool ok = writeValue(path_, trouble, error, section, std::move(v));
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileString(const char* section, const char* name, const char* text) {
    if (!section)
        return false;
    if (name && text)
        return WriteProfileString(section, name, std::string(text));
    // Deleting something that is not there reports no change, and the call returns true without
    // rewriting a sound store.
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        if (!name) { // the whole section
            for (auto it = c.sections.begin(); it != c.sections.end(); ++it) {
                if (sameName(it->name, section)) {
                    // erase invalidates the iterator, so the loop ends here. One match is enough,
                    // because parse has already merged sections whose names differ only in case.
                    c.sections.erase(it);
                    return true;
                }
            }
            return false;
        }
        Section* s = findSection(c, section);
        if (!s)
            return false;
        for (auto it = s->values.begin(); it != s->values.end(); ++it) {
            if (sameName(it->name, name)) {
                s->values.erase(it);
                return true;
            }
        }
        return false;
    });
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileSection(const char* section,
                                       const std::vector<ProfileEntry>& entries) {
    if (!section)
        return false;
    // The entries are checked and copied before the store is touched, so a bad text at the end of
    // the list stops the write as surely as one at the start.
    std::vector<Value> values;
    values.reserve(entries.size());
    for (const ProfileEntry& e : entries) {
        if (e.text.find('\0') != std::string::npos)
            return false;
        Value v;
        v.name = e.name;
        v.isInt = e.isInt;
        v.number = e.number;
        v.text = e.text;
        values.push_back(std::move(v));
    }
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        auto it = c.sections.begin();
        while (it != c.sections.end() && !sameName(it->name, section))
            ++it;
        if (values.empty()) {
            if (it == c.sections.end())
                return false;
            c.sections.erase(it);
            return true;
        }
        if (it == c.sections.end()) {
            c.sections.push_back(Section{section, std::move(values)});
            return true;
        }
        // The comparison covers order and the case of names, so merely reordering the entries or
        // respelling a name causes a write.
        const bool same = std::equal(
            it->values.begin(), it->values.end(), values.begin(), values.end(),
            [](const Value& a, const Value& b) {
                return a.name == b.name && a.isInt == b.isInt && a.number == b.number &&
                       a.text == b.text;
            });
        if (same)
            return false;
        // Only the values are exchanged; the section keeps its place in the file and its stored
        // spelling.
        it->values = std::move(values);
        return true;
    });
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileStrings(
    const char* section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (!section)
        return false;
    for (const auto& [name, text] : values)
        if (text.find('\0') != std::string::npos)
            return false;
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        Section* s = findSection(c, section);
        if (!s) {
            // An empty list does not create an empty section.
            if (values.empty())
                return false;
            c.sections.push_back(Section{section, {}});
            s = &c.sections.back();
        }
        bool changed = false;
        for (const auto& [name, text] : values) {
            // The value is looked up anew for each entry, since push_back may move the others in
            // memory. It also settles repeats: ("A", "1") followed by ("a", "2") leaves one value
            // "A" with the text "2".
            if (Value* old = findValue(*s, name)) {
                if (!old->isInt && old->text == text)
                    continue;
                // A number stored under this name becomes a text, in its old place and with its
                // old spelling.
                old->isInt = false;
                old->number = 0;
                old->text = text;
            } else {
                Value v;
                v.name = name;
                v.text = text;
                s->values.push_back(std::move(v));
            }
            changed = true;
        }
        return changed;
    });
    Say(trouble, error);
    return ok;
}

std::int32_t GetProfileInt(const char* section, const char* name, std::int32_t def) {
    // The pointer is loaded once, so the null test and the call use the same store even if
    // SetCurrent runs in between.
    ProfileStore* s = ProfileStore::Current();
    return s ? s->GetProfileInt(section, name, def) : def;
}

std::string GetProfileString(const char* section, const char* name, const std::string& def) {
    ProfileStore* s = ProfileStore::Current();
    return s ? s->GetProfileString(section, name, def) : def;
}

bool WriteProfileInt(const char* section, const char* name, std::int32_t value) {
    ProfileStore* s = ProfileStore::Current();
    // Without a current store the answer is false, the same as for a failed write.
    return s && s->WriteProfileInt(section, name, value);
}

bool WriteProfileString(const char* section, const char* name, const char* text) {
    ProfileStore* s = ProfileStore::Current();
    // This forwards the C-string overload, so a null name or text deletes here as well.
    return s && s->WriteProfileString(section, name, text);
}

bool WriteProfileSection(const char* section, const std::vector<ProfileEntry>& entries) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileSection(section, entries);
}

bool WriteProfileStrings(const char* section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileStrings(section, values);
}

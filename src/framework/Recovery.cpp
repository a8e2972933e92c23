/*
 * Stores album bytes beside a text description, finds such pairs again at a later start, and puts
 * them back, keeps them aside or deletes them. PendingCopy::Create and WriteUnsaved both go
 * through WriteEntry, which holds the copy locked until its description exists. Find takes the
 * same lock, so a copy it can lock while the description is absent belongs to no running writer
 * and may go. Each Found carries that locked descriptor through Examine, CompareWithRecord and
 * ReadCopy until PutBack, KeepAside or Discard releases it. Notes of new albums use the same
 * folder and end up as Found objects too.
 */
#include "Recovery.h"

#include "Drives.h"
#include "SafeFile.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recovery {

namespace {

// Compared as the whole first line of a description. If this text changes, copies already on disk
// no longer parse and Find returns them with described false.
constexpr char kMagic[] = "Albumora recovery copy 1";
// A copy and its description share one id and differ only in these suffixes, which is how Find
// pairs them. Find cuts them off with sizeof - 1, because sizeof on the array also counts the
// closing NUL.
constexpr char kCopySuffix[] = ".abm";
constexpr char kInfoSuffix[] = ".info";
constexpr char kNoteSuffix[] = ".new";
constexpr char kNoteMagic[] = "Albumora new album 1";

// The result is lower-case hex. Checksums are compared as plain strings, so a description holding
// upper-case digits would not match the same bytes.
std::string Sha256(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Paths may hold any byte but NUL; the description keeps one value a line.
std::string Encode(std::string_view s) {
    // The space, control bytes, DEL, bytes from 0x80 up and '%' itself are escaped, so a newline
    // in a path cannot start a new line of the description. "/a b%" becomes "/a%20b%25". The loop
    // variable is unsigned so that c >> 4 stays within 0 to 15 for high bytes: 0xC3 gives "%C3".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Reverses Encode, accepting lower-case digits as well. For "%41" the value is 4 * 16 + 1 = 65,
// the letter A. A '%' without two hex digits after it is kept as it stands, so decoding never
// fails.
std::string Decode(std::string_view s) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The folder and any missing parents; the last one private to the user.
int MakeFolder(const std::string& folder, bool isPrivate) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // Only a name that does not exist leads to creation; other failures, such as a parent that
        // may not be searched, go back to the caller unchanged.
        if (errno != ENOENT)
            return errno;
        // The recursion stops at the root, because a slash at position 0 leaves no parent to make.
        const auto slash = folder.rfind('/');
        if (slash != std::string::npos && slash > 0)
            if (int e = MakeFolder(folder.substr(0, slash), true))
                return e;
        // EEXIST is accepted because another instance may create the folder between the stat and
        // this call. The second stat then fills st for the checks below, whoever made the folder.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (::stat(folder.c_str(), &st) != 0)
            return errno;
    }
    // Something other than a folder may hold the name, including when mkdir just reported EEXIST.
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // What is kept here is the user's album: nobody else may reach it.
    if (isPrivate && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), st.st_mode & 0700);
    return 0;
}

// The local time comes first, so sorting names puts them in order of creation to the second as
// long as the clock only moves forward. The process id and the random part tell apart entries made
// within the same second.
std::string NewId() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    unsigned int random = 0;
    // When the system gives no random bytes, the processor time and the clock are mixed instead;
    // an id is still produced, so this function has no failure to report.
    if (::getrandom(&random, sizeof random, 0) != ssize_t(sizeof random))
        random = unsigned(std::clock()) ^ unsigned(now);
    char id[96];
    std::snprintf(id, sizeof id, "%s-%d-%08x", stamp, int(::getpid()), random);
    return id;
}

// Shared by copies, descriptions, notes and kept files. Mode 0600 matters because each of them
// reveals the album's contents or its path.
safefile::Options CopyOptions() {
    safefile::Options o;
    o.createMode = 0600;
    o.keepOwnerAndMode = false;
    o.followLinks = false;
    o.refuseReadOnly = false;
    return o;
}

// ParseDescription must understand each key written here. Only the two kinds named below arrive:
// CompareWithRecord returns before this call for a NewAlbum, and WriteEntry is called with the
// other two.
std::string DescriptionOf(const Found& f) {
    std::string text = kMagic;
    text += "\nkind=";
    text += f.kind == Kind::InterruptedSave ? "interrupted-save" : "unsaved-changes";
    text += "\nalbum=" + Encode(f.album);
    text += "\ntitle=" + Encode(f.title);
    if (f.kind == Kind::InterruptedSave) {
        text += "\nold-length=" + std::to_string(f.copyLength);
        text += "\nold-sha256=" + f.copySum;
        text += "\nnew-length=" + std::to_string(f.newLength);
        text += "\nnew-sha256=" + f.newSum;
    } else {
        text += "\nlength=" + std::to_string(f.copyLength);
        text += "\nsha256=" + f.copySum;
    }
    if (f.recorded) {
        text += "\nalbum-identity=" + f.albumIdentity.ToText();
        // "-" stands for an album whose bytes could not be read when it was recorded;
        // ParseDescription turns it back into an empty string.
        text += "\nalbum-sha256=" + (f.albumSum.empty() ? std::string("-") : f.albumSum);
    }
    text += "\n";
    return text;
}

std::string Description(Kind kind, const std::string& album, const std::string& title,
                        std::string_view copy, std::string_view next, const Found* record) {
    Found f;
    f.kind = kind;
    f.album = album;
    f.title = title;
    f.copyLength = copy.size();
    f.copySum = Sha256(copy);
    if (kind == Kind::InterruptedSave) {
        f.newLength = next.size();
        f.newSum = Sha256(next);
    }
    // An in-place save passes no record, so its description has no album-identity line. That
    // absence makes CompareWithRecord answer FirstSeen at the next start.
    if (record) {
        f.recorded = true;
        f.albumIdentity = record->albumIdentity;
        f.albumSum = record->albumSum;
    }
    return DescriptionOf(f);
}

// Writes the copy (kept open and locked in fd) and then its description.
int WriteEntry(Kind kind, const std::string& album, const std::string& title, std::string_view copy,
               std::string_view next, int& fd, std::string& copyPath, std::string& infoPath,
               const Found* record = nullptr) {
    const std::string folder = CopiesFolder();
    if (int e = MakeFolder(folder, true))
        return e;
    // One id serves both names; two calls to NewId would leave a copy and a description that Find
    // could not pair.
    const std::string id = NewId();
    copyPath = folder + "/" + id + kCopySuffix;
    infoPath = folder + "/" + id + kInfoSuffix;
    safefile::Options o = CopyOptions();
    // The lock has to outlast this first write. Find deletes an unlocked copy that has no
    // description, and that is exactly the state until the second write succeeds.
    o.keepLockedFd = &fd;
    safefile::Result made = safefile::Write(copyPath, copy, o);
    if (!made)
        return made.error > 0 ? made.error : EIO;
    made = safefile::Write(infoPath, Description(kind, album, title, copy, next, record),
                           CopyOptions());
    // Without its description the copy could not be offered later, so it is removed before the
    // lock is released. Setting fd to -1 tells the callers that there is nothing left to close.
    if (!made) {
        ::unlink(copyPath.c_str());
        ::close(fd);
        fd = -1;
        // Callers promise 0 or a positive errno value, so an error that is zero or negative is
        // reported as EIO.
        return made.error > 0 ? made.error : EIO;
    }
    return 0;
}

// A plain file's bytes; false when it cannot be read (missing, a pipe, ...), with the cause
// in *error when asked.
bool ReadPlainFile(const std::string& path, std::string& out, int* error = nullptr) {
    int e = 0;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a pipe; fstat then
    // refuses anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        e = errno;
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            e = errno;
        else if (!S_ISREG(st.st_mode))
            e = EINVAL;
        else
            e = safefile::ReadAll(fd, out);
        ::close(fd);
    }
    if (error)
        *error = e;
    return e == 0;
}

// Reads a description's "key=value" lines after its first line, which must be magic; false when
// it is not, or when take refuses a line.
template <class Take> bool ForEachSetting(const std::string& text, const char* magic, Take take) {
    // Each line is split at its first '=', so "k=a=b" gives the key k and the value a=b. Lines
    // without '=' are skipped, and a last line without a newline is still read.
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != magic)
                return false;
            first = false;
            continue;
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos && !take(line.substr(0, eq), line.substr(eq + 1)))
            return false;
    }
    // Empty text leaves first set and so counts as a failure.
    return !first;
}

// On failure f may already hold some of the values, so a caller must not go on using it as filled.
// Unknown keys are ignored. A length that is not a number becomes 0 and is caught only when the
// bytes are compared.
bool ParseDescription(const std::string& text, Found& f) {
    bool haveKind = false, haveCopy = false, haveNew = false;
    const bool read = ForEachSetting(text, kMagic, [&](const std::string& key,
                                                        const std::string& value) {
        if (key == "kind") {
            haveKind = true;
            if (value == "interrupted-save")
                f.kind = Kind::InterruptedSave;
            else if (value == "unsaved-changes")
                f.kind = Kind::UnsavedChanges;
            else
                return false;
        } else if (key == "album") {
            f.album = Decode(value);
        } else if (key == "title") {
            f.title = Decode(value);
        } else if (key == "old-length" || key == "length") {
            f.copyLength = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "old-sha256" || key == "sha256") {
            f.copySum = value;
            haveCopy = true;
        } else if (key == "new-length") {
            f.newLength = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "new-sha256") {
            f.newSum = value;
            haveNew = true;
        } else if (key == "album-identity") {
            if (!FileIdentity::Parse(value, f.albumIdentity))
                return false;
            // The identity line alone marks the album as recorded; the album-sha256 line merely
            // adds to it.
            f.recorded = true;
        } else if (key == "album-sha256") {
            f.albumSum = value == "-" ? std::string() : value;
        }
        return true;
    });
    if (!read || !haveKind || !haveCopy)
        return false;
    // Never resolved against whatever folder the program happens to start in.
    if (!f.album.empty() && !IsPlainAbsolutePath(f.album))
        return false;
    // An interrupted save always concerns an album with a path and needs both checksums for
    // Examine to tell old from new. Unsaved changes may have an empty album, which means untitled.
    if (f.kind == Kind::InterruptedSave && (!haveNew || f.album.empty()))
        return false;
    return true;
}

bool Matches(const std::string& bytes, std::uint64_t length, const std::string& sum) {
    // The length is compared first, so bytes of another size are rejected without hashing them.
    return bytes.size() == length && Sha256(bytes) == sum;
}

// The album at path as it is now: which file, and its checksum where it can be read.
void RecordAlbum(const std::string& path, Found& record) {
    record.recorded = true;
    record.albumIdentity = FileIdentity::Of(path);
    // An empty checksum is a value in its own right: two records of an unreadable album agree on
    // it, and one that becomes readable later counts as changed.
    record.albumSum.clear();
    std::string bytes;
    if (record.albumIdentity.known && ReadPlainFile(path, bytes))
        record.albumSum = Sha256(bytes);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Note {
    std::string album, file;
    FileIdentity fileIdentity, albumBefore;
};

bool ParseNote(const std::string& text, Note& n) {
    bool haveFile = false, haveAlbum = false;
    const bool read = ForEachSetting(text, kNoteMagic, [&](const std::string& key,
                                                            const std::string& value) {
        if (key == "album") {
            n.album = Decode(value);
            haveAlbum = true;
        } else if (key == "file") {
            n.file = Decode(value);
            haveFile = true;
        } else if (key == "file-identity") {
            if (!FileIdentity::Parse(value, n.fileIdentity))
                return false;
        } else if (key == "album-identity") {
            if (!FileIdentity::Parse(value, n.albumBefore))
                return false;
        }
        return true;
    });
    // The file named here may later be renamed over the album or deleted by Discard. Hence both
    // paths must be plain, the identity must be known and the name must have the form of a
    // temporary file. The album's own identity may be absent.
    return read && haveFile && haveAlbum && IsPlainAbsolutePath(n.album) &&
           IsPlainAbsolutePath(n.file) && n.fileIdentity.known &&
           safefile::IsTemporaryName(BaseName(n.file));
}

std::vector<std::string> NoteNames() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(CopiesFolder().c_str());
    if (!dir)
        return names;
    while (struct dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.' && EndsWith(e->d_name, kNoteSuffix))
            names.push_back(CopiesFolder() + "/" + e->d_name);
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the order follow the time at the start of each
    // id.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The path is set only after a successful write, so a failed Write leaves nothing to delete here.
// If the process is killed this does not run, and the note stays for Find.
LeftoverNote::~LeftoverNote() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

int LeftoverNote::Write(const std::string& album, const std::string& file,
                        const FileIdentity& fileIdentity, const FileIdentity& albumBefore) {
    const std::string folder = CopiesFolder();
    if (int e = MakeFolder(folder, true))
        return e;
    std::string text = kNoteMagic;
    text += "\nalbum=" + Encode(album);
    text += "\nfile=" + Encode(file);
    text += "\nfile-identity=" + fileIdentity.ToText();
    text += "\nalbum-identity=" + albumBefore.ToText();
    text += "\n";
    const std::string path = folder + "/" + NewId() + kNoteSuffix;
    safefile::Options o = CopyOptions();
    o.testSteps = false;
    const safefile::Result r = safefile::Write(path, text, o);
    if (!r)
        return r.error > 0 ? r.error : EIO;
    path_ = path;
    return 0;
}

// A note that cannot be read or parsed contributes no name, so the file it was meant for is not in
// the result.
std::vector<std::string> NotedLeftovers() {
    std::vector<std::string> files;
    for (const std::string& name : NoteNames()) {
        std::string text;
        Note n;
        if (ReadPlainFile(name, text) && ParseNote(text, n))
            files.push_back(n.file);
    }
    return files;
}

std::string StateFolder() {
    const char* env = std::getenv("XDG_STATE_HOME");
    // A value that is unset, empty or relative is ignored in favour of the home folder; a relative
    // one would make the location depend on the current folder.
    std::string state = env && env[0] == '/' ? env : HomeFolder() + "/.local/state";
    while (state.size() > 1 && state.back() == '/')
        state.pop_back();
    return state + "/Albumora";
}

std::string CopiesFolder() {
    return StateFolder() + "/Recovery";
}
std::string KeptFolder() {
    return StateFolder() + "/Kept";
}

// The new object starts with fd_ at -1, so the assignment finds no descriptor to close.
PendingCopy::PendingCopy(PendingCopy&& other) noexcept {
    *this = std::move(other);
}

PendingCopy& PendingCopy::operator=(PendingCopy&& other) noexcept {
    if (this != &other) {
        // The copy held so far loses its lock but stays on disk; call Remove first when it is no
        // longer needed.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        copy_ = std::move(other.copy_);
        info_ = std::move(other.info_);
        // The source must give up the descriptor, or its destructor would close it and drop the
        // lock while this object still relies on it.
        other.fd_ = -1;
    }
    return *this;
}

PendingCopy::~PendingCopy() {
    if (fd_ >= 0)
        ::close(fd_);
}

int PendingCopy::Create(const std::string& album, std::string_view oldBytes,
                        std::string_view newBytes, PendingCopy& out) {
    // Built in a local object, so out keeps what it held when creation fails.
    PendingCopy made;
    if (int e = WriteEntry(Kind::InterruptedSave, album, std::string(), oldBytes, newBytes,
                           made.fd_, made.copy_, made.info_))
        return e;
    out = std::move(made);
    return 0;
}

// The description goes first: if the process stops between the two steps, the next Find sees a
// copy without a description and deletes it. The lock is released last, so no other instance
// handles the pair halfway through. A second call does nothing.
void PendingCopy::Remove() {
    if (fd_ < 0)
        return;
    ::unlink(info_.c_str());
    safefile::Step("uncopied");
    ::unlink(copy_.c_str());
    ::close(fd_);
    fd_ = -1;
}

int WriteUnsaved(const std::string& albumPath, const std::string& title, std::string_view bytes) {
    int fd = -1;
    std::string copy, info;
    Found record;
    // The record is taken before the copy is written, so a save that happens afterwards shows up
    // as a difference in CompareWithRecord.
    RecordAlbum(albumPath, record);
    const int e =
        WriteEntry(Kind::UnsavedChanges, albumPath, title, bytes, {}, fd, copy, info, &record);
    // Closing drops the lock. Unlike an in-place save, nothing needs the copy any longer in this
    // process, and the next start must be able to lock it.
    if (fd >= 0)
        ::close(fd);
    return e;
}

Found::Found(Found&& other) noexcept {
    *this = std::move(other);
}

Found& Found::operator=(Found&& other) noexcept {
    if (this != &other) {
        // Whatever this object held is unlocked but not deleted from disk.
        if (fd_ >= 0)
            ::close(fd_);
        kind = other.kind;
        album = std::move(other.album);
        title = std::move(other.title);
        copyPath = std::move(other.copyPath);
        infoPath = std::move(other.infoPath);
        copyLength = other.copyLength;
        newLength = other.newLength;
        copySum = std::move(other.copySum);
        newSum = std::move(other.newSum);
        writtenAt = other.writtenAt;
        described = other.described;
        recorded = other.recorded;
        albumIdentity = other.albumIdentity;
        albumSum = std::move(other.albumSum);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Found::~Found() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<Found> Find() {
    std::vector<Found> found;
    const std::string folder = CopiesFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    // A set, because the usual pair would otherwise yield its id twice. It also sorts the ids, so
    // copies come out in the order of the time in their names, with new albums from notes after
    // them.
    std::set<std::string> ids;
    while (struct dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        if (EndsWith(name, kCopySuffix))
            ids.insert(name.substr(0, name.size() - (sizeof kCopySuffix - 1)));
        else if (EndsWith(name, kInfoSuffix))
            ids.insert(name.substr(0, name.size() - (sizeof kInfoSuffix - 1)));
    }
    ::closedir(dir);

    for (const std::string& id : ids) {
        Found f;
        f.copyPath = folder + "/" + id + kCopySuffix;
        f.infoPath = folder + "/" + id + kInfoSuffix;
        // O_NOFOLLOW refuses a symbolic link under the copy's name, and O_NONBLOCK avoids waiting
        // on a pipe.
        const int fd = ::open(f.copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // A description whose copy went: the last step of a removal or of a keep-aside.
            if (errno == ENOENT)
                ::unlink(f.infoPath.c_str());
            continue;
        }
        // Between the open and the lock another instance may remove the copy. Comparing the inode
        // behind the name with that of the open file detects this, so the entry is skipped rather
        // than offered after it is gone.
        struct stat st {
        }, named{};
        // Locked: the instance that made it still needs it.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
            ::stat(f.copyPath.c_str(), &named) != 0 || named.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        std::string text;
        int readError = 0;
        if (!ReadPlainFile(f.infoPath, text, &readError) && readError == ENOENT) {
            // A copy without its description: its save had not begun to change the album,
            // or had finished.
            ::unlink(f.copyPath.c_str());
            ::close(fd);
            continue;
        }
        // Failures other than ENOENT arrive here as well: a description that exists but cannot be
        // opened says nothing about whether the copy is still needed.
        if (readError != 0 || !ParseDescription(text, f)) {
            // Only the copy itself is known: it is kept for the user, never removed here.
            Found bare;
            // Parsing may have filled part of f, so a fresh object takes only the two paths. The
            // descriptor is still in the local fd, so replacing f does not close it.
            bare.copyPath = std::move(f.copyPath);
            bare.infoPath = std::move(f.infoPath);
            bare.described = false;
            f = std::move(bare);
            f.copyLength = std::uint64_t(st.st_size);
        }
        f.writtenAt = st.st_mtime;
        // From here the object owns the descriptor and the lock with it; the earlier exits from
        // this loop had to close it themselves.
        f.fd_ = fd;
        found.push_back(std::move(f));
    }

    for (const std::string& name : NoteNames()) {
        std::string text;
        Note n;
        int readError = 0;
        if (!ReadPlainFile(name, text, &readError) || !ParseNote(text, n)) {
            // The note went between listing and reading, as happens when a running save finishes;
            // that is not worth a message.
            if (readError == ENOENT)
                continue;
            std::fprintf(stderr, "Albumora: %s is not a note of a new album; left alone.\n",
                         name.c_str());
            continue;
        }
        const int fd = ::open(n.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // The new album took its place, or the file went: nothing to offer.
            if (errno == ENOENT)
                ::unlink(name.c_str());
            continue;
        }
        struct stat st {};
        // A running save holds its new file locked.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // The name alone proves little, since a temporary name can be used again. Only the very
        // file that was noted may be offered; otherwise the note goes and the file stays.
        if (FileIdentity::From(st) != n.fileIdentity) {
            // Not the file that was whole when noted: it is an ordinary leftover.
            ::close(fd);
            ::unlink(name.c_str());
            continue;
        }
        // Here copyPath is the new album itself and infoPath is the note, so PutBack, KeepAside
        // and Discard work on them as on an ordinary pair. There is no checksum, only the length
        // seen now.
        Found f;
        f.kind = Kind::NewAlbum;
        f.album = n.album;
        f.copyPath = n.file;
        f.infoPath = name;
        f.copyLength = std::uint64_t(st.st_size);
        f.recorded = true;
        f.albumIdentity = n.albumBefore;
        f.writtenAt = st.st_mtime;
        f.fd_ = fd;
        found.push_back(std::move(f));
    }
    return found;
}

AlbumState Examine(const Found& f) {
    // The album beside a new version is whole; whether to offer it is the record's answer.
    if (f.kind == Kind::NewAlbum)
        return AlbumState::Damaged;
    std::string album;
    if (!f.described || f.album.empty() || !ReadPlainFile(f.album, album))
        return AlbumState::Damaged;
    // Old is tested before New, so a save whose old and new bytes are equal reports Old.
    if (Matches(album, f.copyLength, f.copySum))
        return AlbumState::Old;
    if (f.kind == Kind::InterruptedSave && Matches(album, f.newLength, f.newSum))
        return AlbumState::New;
    return AlbumState::Damaged;
}

SinceRecord CompareWithRecord(Found& f) {
    // Without a description there is no album path to compare, so nothing can be called stale.
    if (!f.described)
        return SinceRecord::AsRecorded;
    // Only the identity is compared, since a note holds no checksum of the album. The bytes are
    // not read.
    if (f.kind == Kind::NewAlbum)
        return FileIdentity::Of(f.album) == f.albumIdentity ? SinceRecord::AsRecorded
                                                            : SinceRecord::Changed;
    Found now;
    RecordAlbum(f.album, now);
    // Identity and checksum must both agree: an album replaced by another file with equal bytes
    // still counts as changed.
    if (f.recorded)
        return now.albumIdentity == f.albumIdentity && now.albumSum == f.albumSum
                   ? SinceRecord::AsRecorded
                   : SinceRecord::Changed;
    f.recorded = true;
    f.albumIdentity = now.albumIdentity;
    f.albumSum = now.albumSum;
    // The description is rewritten with the record, so the next start compares against the album
    // as it is now. If this fails, f still holds the record for this run, but the next start finds
    // none and answers FirstSeen again.
    const safefile::Result r = safefile::Write(f.infoPath, DescriptionOf(f), CopyOptions());
    if (!r)
        std::fprintf(stderr, "Albumora: could not record the album in %s (%s).\n",
                     f.infoPath.c_str(), r.error > 0 ? std::strerror(r.error) : "error");
    return SinceRecord::FirstSeen;
}

bool ReadAlbum(const Found& f, std::string& bytes) {
    return f.described && !f.album.empty() && ReadPlainFile(f.album, bytes);
}

bool IsPlainAbsolutePath(const std::string& path) {
    if (path.size() < 2 || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 1;
    // The bound includes path.size() so that a trailing slash yields one last, empty part. For
    // "/a/" the parts are "a" and then an empty one at position 3, and the path is refused, as is
    // "/a//b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool ReadCopy(const Found& f, std::string& bytes) {
    // The bytes come from the locked descriptor and not from the path, so they belong to the file
    // that Find checked.
    if (f.fd_ < 0 || safefile::ReadAll(f.fd_, bytes) != 0)
        return false;
    // Without a description only the length it had when found can be checked.
    // Without a description (or for a new album, which has none) only the length it had when
    // found can be checked.
    return f.described && f.kind != Kind::NewAlbum ? Matches(bytes, f.copyLength, f.copySum)
                                                   : bytes.size() == f.copyLength;
}

int PutBack(Found& f) {
    if (!f.described || f.album.empty())
        return ENOENT;
    if (f.kind == Kind::NewAlbum) {
        // Beside the album in its folder: one rename puts it in place.
        if (::rename(f.copyPath.c_str(), f.album.c_str()) != 0)
            return errno;
        const auto slash = f.album.rfind('/');
        // For an album directly under the root the slash is at 0, and one character is kept so
        // that "/" is opened. The folder is synced before the note is removed, so the rename is on
        // disk before its record goes. A folder that cannot be opened is passed over.
        const int dir = ::open(f.album.substr(0, slash ? slash : 1).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        ::unlink(f.infoPath.c_str());
        ::close(f.fd_);
        f.fd_ = -1;
        return 0;
    }
    std::string bytes;
    // The checksum is verified before the album is touched; a damaged copy leaves it as it was.
    if (!ReadCopy(f, bytes))
        return EIO;
    // The copy stays until the album is whole again, so it guards this rewrite too.
    safefile::Options o;
    o.inPlace = safefile::InPlace::Unguarded;
    o.refuseReadOnly = false;
    const safefile::Result r = safefile::Write(f.album, bytes, o);
    // Returning before Discard keeps the copy, so putting it back can be tried again.
    if (!r)
        return r.error;
    Discard(f);
    return 0;
}

std::string KeptPathFor(const Found& f) {
    std::string base = !f.described       ? std::string("Recovery copy")
                       : !f.album.empty() ? BaseName(f.album)
                       : !f.title.empty() ? f.title
                                          : "Untitled";
    // An ending of .abm in any case is cut, since one is added again below: "Trip.ABM" gives the
    // base "Trip". A name of just ".abm" has only 4 characters and is kept whole.
    if (base.size() > 4) {
        std::string ext = base.substr(base.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".abm")
            base.resize(base.size() - 4);
    }
    // A title is free text and may contain slashes, which would otherwise point into another
    // folder.
    std::replace(base.begin(), base.end(), '/', '_');
    const std::time_t when = std::time_t(f.writtenAt);
    std::tm tm{};
    ::localtime_r(&when, &tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, " (%Y-%m-%d %H.%M.%S)", &tm);
    const std::string folder = KeptFolder();
    // The first try has no number, the next ones end in " 2", " 3" and so on. lstat also counts a
    // dangling link as a taken name. After 1000 tries the name is returned even if it is taken, so
    // the loop ends; nothing is reserved by asking.
    for (int n = 1;; ++n) {
        std::string name =
            folder + "/" + base + stamp + (n > 1 ? " " + std::to_string(n) : "") + ".abm";
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || n > 1000)
            return name;
    }
}

int KeepAside(Found& f, std::string& keptAs) {
    if (int e = MakeFolder(KeptFolder(), true))
        return e;
    bool kept = false;
    // The name is free only at the moment KeptPathFor looks. link refuses an existing target with
    // EEXIST, and the next round then asks for another name; 100 rounds bound this.
    for (int tries = 0; tries < 100 && !kept; ++tries) {
        keptAs = KeptPathFor(f);
        if (::link(f.copyPath.c_str(), keptAs.c_str()) == 0) {
            kept = true;
        } else if (errno != EEXIST) {
            // No links here: the copy moves.
            if (::rename(f.copyPath.c_str(), keptAs.c_str()) == 0) {
                kept = true;
            } else if (errno == EXDEV) {
                // On another volume (a new album beside its album): a copy, under a name
                // not yet taken.
                std::string bytes;
                if (safefile::ReadAll(f.fd_, bytes) != 0)
                    return EIO;
                safefile::Options o = CopyOptions();
                // As with link, a name taken meanwhile must fail with EEXIST and lead to another
                // round, not overwrite a kept copy.
                o.replaceExisting = false;
                const safefile::Result r = safefile::Write(keptAs, bytes, o);
                if (r)
                    kept = true;
                else if (r.error != EEXIST)
                    return r.error > 0 ? r.error : EIO;
            } else {
                return errno;
            }
        }
    }
    if (!kept)
        return EEXIST;
    // The new directory entry is synced before Discard deletes the original name, so a power cut
    // should not lose both.
    const int dir = ::open(KeptFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // After a link this removes the second name of the same file, and after a copy the original.
    // After a rename only the description or note is left to delete.
    Discard(f);
    return 0;
}

// The same order as PendingCopy::Remove, with the lock held until both names are gone. For a new
// album a stop in between leaves a temporary file that no note names.
void Discard(Found& f) {
    ::unlink(f.infoPath.c_str());
    ::unlink(f.copyPath.c_str());
    if (f.fd_ >= 0)
        ::close(f.fd_);
    // Keeps the destructor from closing a number that may by then belong to another open file.
    f.fd_ = -1;
}

} // namespace recovery

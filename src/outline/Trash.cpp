/*
 * Moves files into a trash folder and back by renaming, with a note written beside each one.
 * MoveToTrash compares devices to choose the home trash, and turns to the volume's own trash when
 * the home one is on another device or answers NoTrash. MoveIntoTrash does the work for both: it
 * reserves a free name by creating the note, then moves the file, and takes the note away again if
 * the move fails. The TrashedFile it fills in is what RestoreFromTrash needs to undo the step.
 */
#include "Trash.h"

#include "Drives.h"
#include "PictureFileOps.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". Loops that climb by this function must stop
// at "/" and ".", which are their own parents.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Resolves links in the folder; when that fails, the folder comes back as it was given.
std::string RealFolder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    return real ? std::string(real.get()) : folder;
}

// A folder, made with its parents when missing. A link to a folder is followed: the home trash
// may be kept elsewhere; a volume's trash folder itself is checked before it is used.
bool MakeFolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = FolderOf(path);
    if (parent != path && parent != "/" && parent != "." && !MakeFolder(parent))
        return false;
    // EEXIST counts as success because another process may make the folder between the stat and
    // this call.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Uses lstat, so a link is turned down even when it leads to a folder of this user.
bool IsOwnFolder(const std::string& path, uid_t uid) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// The device of the folder, or of its nearest existing parent.
bool DeviceOf(std::string folder, dev_t* device) {
    // Climbs until something exists, since the trash folder may not have been made yet; a new
    // folder would land on that parent's device.
    for (;;) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            *device = info.st_dev;
            return true;
        }
        if (folder == "/" || folder == ".")
            return false;
        folder = FolderOf(folder);
    }
}

// The name cut to fit with the note's ending, at a character boundary, its extension kept.
std::string FittingName(const std::string& name, std::size_t room) {
    if (name.size() <= room)
        return name;
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension, and an ending of 16 bytes or more is
    // cut like the rest of the name.
    const std::string ext = (dot != std::string::npos && dot > 0 && name.size() - dot < 16)
                                ? name.substr(dot)
                                : std::string();
    std::size_t keep = room > ext.size() ? room - ext.size() : 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back while the first dropped
    // byte is one keeps a character from being split.
    while (keep > 1 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + ext;
}

// "photo.jpg", "photo.2.jpg", "photo.3.jpg", ...
std::string NumberedName(const std::string& name, int number) {
    if (number <= 1)
        return name;
    const std::size_t dot = name.rfind('.');
    // ".hidden" has no extension to keep, so its second copy becomes ".hidden.2".
    if (dot == std::string::npos || dot == 0)
        return name + "." + std::to_string(number);
    return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

bool WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // An interrupted write is retried and a short one resumes at done; a write of zero bytes
        // counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

TrashOutcome Outcome(TrashOutcome outcome, int e, int* error) {
    if (error)
        *error = e;
    return outcome;
}

} // namespace

std::string HomeTrashFolder() {
    // A relative or empty value is ignored and the default under the home folder is used.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base =
        (data && data[0] == '/') ? std::string(data) : HomeFolder() + "/.local/share";
    return (base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base) +
           "/Trash";
}

std::string VolumeTop(const std::string& path) {
    std::string folder = RealFolder(FolderOf(path));
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return folder;
    const dev_t device = info.st_dev;
    // Climbs while the parent is on the same device. With a card mounted at /media/card, a file in
    // /media/card/dcim stops at /media/card, because /media is on another device.
    while (folder != "/") {
        const std::string parent = FolderOf(folder);
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

std::string VolumeTrashFolder(const std::string& topdir, uid_t uid) {
    // The root becomes an empty prefix, so the paths below start with one slash and not two.
    const std::string top = topdir == "/" ? std::string() : topdir;
    const std::string shared = top + "/.Trash";
    struct stat info {};
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const std::string mine = shared + "/" + std::to_string(uid);
        // An existing folder is accepted too, so ownership is checked after mkdir; if it fails,
        // the user's separate folder below is tried.
        if ((::mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) && IsOwnFolder(mine, uid))
            return mine;
    }
    const std::string own = top + "/.Trash-" + std::to_string(uid);
    if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && IsOwnFolder(own, uid))
        return own;
    return {};
}

std::string TrashInfoText(std::string_view path, std::time_t when) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. A space becomes %20, and
    // a two-byte UTF-8 letter becomes two escapes.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
}

TrashOutcome MoveIntoTrash(const std::string& path, const std::string& trashFolder,
                           const std::string& topdir, TrashedFile* out, int* error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Outcome(TrashOutcome::Failed, errno, error);
    if (S_ISDIR(info.st_mode))
        return Outcome(TrashOutcome::Failed, EISDIR, error);
    if (trashFolder.empty())
        return Outcome(TrashOutcome::NoTrash, ENOENT, error);
    const std::string files = trashFolder + "/files";
    const std::string notes = trashFolder + "/info";
    if (!MakeFolder(files) || !MakeFolder(notes))
        return Outcome(TrashOutcome::NoTrash, errno ? errno : ENOTDIR, error);

    const std::string name = NameOf(path);
    // Only the folder is resolved. The last part stays as given, so a link is noted under its own
    // name, not its target's.
    const std::string full = RealFolder(FolderOf(path)) + "/" + name;
    std::string noted = full;
    // With topdir /media/card, /media/card/dcim/a.jpg is noted as dcim/a.jpg. The slash test keeps
    // /media/card2 from matching.
    if (!topdir.empty() && topdir != "/" && full.size() > topdir.size() + 1 &&
        full.compare(0, topdir.size(), topdir) == 0 && full[topdir.size()] == '/')
        noted = full.substr(topdir.size() + 1);
    const std::string text = TrashInfoText(noted, std::time(nullptr));
    // Leaves 255 - 10 - 8 = 237 bytes. The longest number added, ".9999", takes five, so the name
    // with the note's ending still fits in 255.
    const std::string base = FittingName(name, kNameMax - kInfoSuffix.size() - 8);

    for (int number = 1; number < 10000; ++number) {
        const std::string candidate = NumberedName(base, number);
        const std::string note = notes + "/" + candidate + std::string(kInfoSuffix);
        // The note is made first and exclusively: it reserves the name in the trash.
        const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Outcome(TrashOutcome::NoTrash, errno, error);
        }
        // The note is flushed to disk before the file moves, so a trashed file does not lie there
        // without a record of its origin.
        const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
        // close stands first in the test so that the descriptor is released after a failed write
        // as well.
        if (::close(fd) != 0 || !written) {
            const int e = errno ? errno : EIO;
            ::unlink(note.c_str());
            return Outcome(TrashOutcome::NoTrash, e, error);
        }
        const std::string target = files + "/" + candidate;
        const int moved = picturefiles::MoveNoReplace(path, target);
        if (moved == 0) {
            if (out)
                *out = TrashedFile{path, target, note};
            return Outcome(TrashOutcome::Trashed, 0, error);
        }
        ::unlink(note.c_str());
        // The name was free among the notes but taken in "files", so the next number is tried with
        // a new note.
        if (moved == EEXIST)
            continue;
        // Reported as NoTrash rather than Failed, which lets MoveToTrash go on to the volume's own
        // trash.
        if (moved == EXDEV)
            return Outcome(TrashOutcome::NoTrash, moved, error);
        return Outcome(TrashOutcome::Failed, moved, error);
    }
    return Outcome(TrashOutcome::NoTrash, EEXIST, error);
}

TrashOutcome MoveToTrash(const std::string& path, TrashedFile* out, int* error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Outcome(TrashOutcome::Failed, errno, error);
    if (S_ISDIR(info.st_mode))
        return Outcome(TrashOutcome::Failed, EISDIR, error);
    const std::string home = HomeTrashFolder();
    dev_t fileDevice = 0, homeDevice = 0;
    // The folder's device is compared, not the file's, because a link's target may be on another
    // volume while the link itself is what moves.
    if (!DeviceOf(FolderOf(path), &fileDevice))
        return Outcome(TrashOutcome::Failed, ENOENT, error);
    if (DeviceOf(home, &homeDevice) && homeDevice == fileDevice) {
        const TrashOutcome outcome = MoveIntoTrash(path, home, {}, out, error);
        // Trashed and Failed are final. After NoTrash the second attempt overwrites the error
        // number of the first.
        if (outcome != TrashOutcome::NoTrash)
            return outcome;
        // The home trash could not take it (another mount of the same disk, say): the
        // volume's own trash may.
    }
    const std::string top = VolumeTop(path);
    // When the volume offers no trash folder the empty name passes through, and MoveIntoTrash
    // answers NoTrash with ENOENT.
    return MoveIntoTrash(path, VolumeTrashFolder(top, ::geteuid()), top, out, error);
}

int RestoreFromTrash(const TrashedFile& trashed) {
    const int error = picturefiles::MoveNoReplace(trashed.file, trashed.original);
    // The note goes only after the file is back, so a failed restore leaves the trash entry whole.
    // A note that cannot be removed does not make the restore fail.
    if (error == 0 && !trashed.info.empty())
        ::unlink(trashed.info.c_str());
    return error;
}

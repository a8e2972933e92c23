#include "PictureFileChange.h"

#include "Ids.h"
#include "ResourceStrings.h"
#include "SafeFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Does not follow symbolic links, so a link whose target is gone still counts as a file holding
// that name.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Copies the file to a new name that must not exist yet, then removes the original.
bool CopyAcross(const std::string& from, const std::string& to) {
    // Without waiting: a pipe would hold the whole program until something wrote to it.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(in);
        errno = err;
        return false;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    char buffer[64 * 1024];
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            done += w;
        }
        if (err)
            break;
    }
    if (!err && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && !err)
        err = errno;
    ::close(in);
    if (err) {
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

QString Native(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

// Why a move could not be made, in words.
QString Reason(int err, int missingId) {
    if (err == ENOENT)
        return LoadResString(missingId);
    if (err == EEXIST)
        return LoadResString(ids::IDS_UNDO_FILE_NAME_TAKEN);
    return QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char('.');
}

} // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    if (!Exists(from)) {
        errno = ENOENT;
        return false;
    }
    // The kernel checks the target name and renames in one step, so no other program can take the
    // name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without that kind of rename: a second name, then the first one goes.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno != EXDEV && errno != EPERM)
            return false;
        if (Exists(to)) {
            errno = EEXIST;
            return false;
        }
    }
    if (errno == EXDEV)
        return CopyAcross(from, to);
    return false;
}

MovedPictureFile::MovedPictureFile(Kind kind, std::string from, std::string to, std::string info,
                                   std::string infoBytes)
    : kind_(kind), from_(std::move(from)), to_(std::move(to)), info_(std::move(info)),
      infoBytes_(std::move(infoBytes)) {}

// Counts capacities, since that is what the strings hold, not just what they use.
std::size_t MovedPictureFile::Bytes() const {
    return sizeof(*this) + from_.capacity() + to_.capacity() + info_.capacity() +
           infoBytes_.capacity();
}

QString MovedPictureFile::Undo() {
    if (!atTo_)
        return {}; // the Redo before could not move it: it is still where Undo would put it
    if (MoveFileNoReplace(to_, from_)) {
        // The description goes only once the file has left the trash; after a failed move both
        // stay together.
        atTo_ = false;
        if (!info_.empty())
            ::unlink(info_.c_str());
        return {};
    }
    // Read before the texts are loaded, as those calls may change errno.
    const int err = errno;
    if (kind_ == Kind::Trashed)
        return LoadResString(ids::IDS_UNDO_TRASH_FAILED)
            .arg(Native(from_), Reason(err, ids::IDS_UNDO_FILE_NOT_IN_TRASH));
    return LoadResString(ids::IDS_UNDO_RENAME_FAILED)
        .arg(Native(to_), Native(from_), Reason(err, ids::IDS_UNDO_FILE_GONE));
}

QString MovedPictureFile::Redo() {
    if (atTo_)
        return {}; // the Undo before could not move it back: it is still where Redo would put it
    int err = 0;
    if (kind_ == Kind::Trashed && !info_.empty()) {
        // The description first, as a trash does, so the file is never there without one.
        if (!Exists(from_)) {
            // Found out before anything is written, so a missing file leaves no description
            // behind.
            err = ENOENT;
        } else {
            safefile::Options options;
            options.replaceExisting = false;
            options.testSteps = false;
            const safefile::Result written = safefile::Write(info_, infoBytes_, options);
            // A failure without a positive code becomes EIO, since a zero here would let the move
            // below go ahead.
            if (!written)
                err = written.error > 0 ? written.error : EIO;
        }
    }
    if (err == 0) {
        if (MoveFileNoReplace(from_, to_)) {
            atTo_ = true;
            return {};
        }
        err = errno;
        // Takes back the description written above, as the file did not follow it. A failed
        // description write never gets here.
        if (kind_ == Kind::Trashed && !info_.empty())
            ::unlink(info_.c_str());
    }
    if (kind_ == Kind::Trashed)
        return LoadResString(ids::IDS_REDO_TRASH_FAILED)
            .arg(Native(from_), Reason(err, ids::IDS_UNDO_FILE_GONE));
    return LoadResString(ids::IDS_REDO_RENAME_FAILED)
        .arg(Native(from_), Native(to_), Reason(err, ids::IDS_UNDO_FILE_GONE));
}

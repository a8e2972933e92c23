#include "PictureFileOps.h"

#include "ResourceStrings.h"
#include "SafeFile.h"
#include "Text.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picturefiles {
namespace {

constexpr std::size_t kChunk = 1 << 20; // large pictures are copied a piece at a time

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare name lies in the current folder; "." lets callers append "/" and a name without
    // landing in the root.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool IsLocalLocation(std::string_view location) {
    return !location.empty() && location.find('\\') != std::string_view::npos;
}

bool HasLocalPicture(const OutlineTree& tree) {
    const HTREEITEM item = tree.GetSelectedItem();
    if (item == TVI_NONE)
        return false;
    const CItemData* record = tree.GetItemData(item);
    return record && IsLocalLocation(record->location);
}

PathParts SplitAtLastBackslash(std::string_view path) {
    // "C:\Pics\a.jpg" splits into "C:\Pics\" and "a.jpg", so folder and name joined give the path
    // back. A path ending in a backslash has an empty name.
    const std::size_t at = path.rfind('\\');
    if (at == std::string_view::npos)
        return {{}, std::string(path)};
    return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

NameCheck CheckNewName(const QString& newName, const QString& oldName) {
    if (newName.isEmpty())
        return NameCheck::Blank;
    if (newName == oldName)
        return NameCheck::Unchanged;
    return NameCheck::Acceptable;
}

std::string RenamedLocation(std::string_view folder, const QString& newName) {
    return EncodeText(DecodeText(folder) + newName);
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    // The kernel tests and moves in one step here, so no other file can take the name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    // These three errors mean the flag or the call is not supported; others, EEXIST among them,
    // are real answers and go back to the caller.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // A volume that cannot refuse a taken name by itself: look before moving.
    struct stat info {};
    // lstat looks at the name itself, so even a link that leads nowhere counts as taken. Only
    // ENOENT proves the name free.
    if (::lstat(to.c_str(), &info) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsCaseChangeOfItself(const std::string& from, const std::string& to) {
    if (from == to)
        return false;
    const QString a = QString::fromUtf8(from.data(), static_cast<qsizetype>(from.size()));
    const QString b = QString::fromUtf8(to.data(), static_cast<qsizetype>(to.size()));
    // Differing by more than case settles it without touching the disk.
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    struct stat first {
    }, second{};
    return ::lstat(from.c_str(), &first) == 0 && ::lstat(to.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    const int error = MoveNoReplace(from, to);
    // Only a taken name that turns out to be the file itself goes on; success and all other errors
    // are returned at once.
    if (error != EEXIST || !IsCaseChangeOfItself(from, to))
        return error;
    // The volume ignores case and finds the file itself under the new name: move it aside
    // under a free name, then to the new name, so the name takes the new letters.
    const std::string folder = FolderOf(from);
    std::string aside;
    int moved = EEXIST;
    // The loop repeats only while the random name is taken; another error or a success ends it.
    // The file stays in its own folder, hence on the same volume, where a rename is possible.
    for (int attempt = 0; attempt < 100 && moved == EEXIST; ++attempt) {
        aside = folder + "/.albumora-rename-" +
                std::to_string(QRandomGenerator::global()->generate64());
        moved = MoveNoReplace(from, aside);
    }
    if (moved != 0)
        return moved;
    // If the second move fails, the file goes back to its old name, and the caller gets the error
    // of that move rather than of the way back.
    const int result = MoveNoReplace(aside, to);
    if (result != 0 && MoveNoReplace(aside, from) != 0)
        ::rename(aside.c_str(), from.c_str()); // the old name is free: it was the file's own
    return result;
}

std::string CopyDestination(const std::string& folder, std::string_view location) {
    // The location "C:\Pics\a.jpg" with the folder "/home/u" gives "/home/u/a.jpg"; a folder that
    // already ends in a slash gets no second one.
    const std::string name = ToUtf8(SplitAtLastBackslash(location).name);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

CopyOutcome CopyPictureFile(const std::string& source, const std::string& dest, int* error) {
    auto fail = [error](int e) {
        if (error)
            *error = e;
        return CopyOutcome::Failed;
    };
    if (source.empty() || dest.empty())
        return fail(ENOENT);
    // A pipe or a device is never opened for reading in the usual way: that would wait, the
    // whole program with it, until something wrote to it.
    struct stat named {};
    if (::stat(source.c_str(), &named) != 0)
        return fail(errno);
    if (!S_ISREG(named.st_mode))
        return fail(S_ISDIR(named.st_mode) ? EISDIR : EINVAL);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return fail(errno);
    struct stat info {};
    int kind = 0;
    if (::fstat(in, &info) != 0)
        kind = errno;
    else if (!S_ISREG(info.st_mode)) // replaced between the look and the open
        kind = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (kind != 0) {
        ::close(in);
        return fail(kind);
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    // Writing over the picture itself would cut it short before it is read.
    struct stat target {};
    if (::stat(dest.c_str(), &target) == 0 && target.st_dev == info.st_dev &&
        target.st_ino == info.st_ino) {
        ::close(in);
        if (error)
            *error = EEXIST;
        return CopyOutcome::SameFile;
    }
    // Written aside and renamed into place by the safe-file unit: a copy that fails half way
    // leaves the file it would have replaced as it was, and no half file beside it.
    safefile::Options options;
    options.createMode = info.st_mode & 0777;
    options.testSteps = false;
    int readError = 0;
    const safefile::Result written = safefile::Write(
        dest,
        [&](safefile::Sink& sink) {
            std::vector<char> buffer(kChunk);
            for (;;) {
                const ssize_t got = ::read(in, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0) {
                    readError = errno;
                    return false;
                }
                if (got == 0)
                    return true;
                if (!sink.Write(buffer.data(), static_cast<std::size_t>(got)))
                    return false;
            }
        },
        options);
    ::close(in);
    if (!written)
        return fail(readError ? readError : written.error);
    // The copy keeps the picture's time, as a copy in the file manager does.
    const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    ::utimensat(AT_FDCWD, written.path.c_str(), times, 0);
    return CopyOutcome::Copied;
}

QString FormatMessage(int stringId, const QStringList& args) {
    const QString format = LoadResString(stringId);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            format[i + 1] == QLatin1Char('s')) {
            // A placeholder with no argument left vanishes: "%s to %s" with one argument "a" gives
            // "a to ". Surplus arguments are ignored.
            if (next < args.size())
                out += args.at(next);
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace picturefiles

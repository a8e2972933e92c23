#include "PictureFileOps.h"

#include "ResourceStrings.h"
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
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int CopyContents(int in, int out) {
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t n =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += n;
        }
    }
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // A volume that cannot refuse a taken name by itself: look before moving.
    struct stat info {};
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
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    struct stat first {
    }, second{};
    return ::lstat(from.c_str(), &first) == 0 && ::lstat(to.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    const int error = MoveNoReplace(from, to);
    if (error != EEXIST || !IsCaseChangeOfItself(from, to))
        return error;
    // The volume ignores case and finds the file itself under the new name: move it aside
    // under a free name, then to the new name, so the name takes the new letters.
    const std::string folder = FolderOf(from);
    std::string aside;
    int moved = EEXIST;
    for (int attempt = 0; attempt < 100 && moved == EEXIST; ++attempt) {
        aside = folder + "/.albumora-rename-" +
                std::to_string(QRandomGenerator::global()->generate64());
        moved = MoveNoReplace(from, aside);
    }
    if (moved != 0)
        return moved;
    const int result = MoveNoReplace(aside, to);
    if (result != 0 && MoveNoReplace(aside, from) != 0)
        ::rename(aside.c_str(), from.c_str()); // the old name is free: it was the file's own
    return result;
}

std::string CopyDestination(const std::string& folder, std::string_view location) {
    const std::string name = ToUtf8(SplitAtLastBackslash(location).name);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int WriteAsideAndRename(const std::string& dest, mode_t mode,
                        const std::function<int(int fd)>& writer) {
    // A short name of its own: the destination's name may already be as long as names go.
    const std::string pattern = FolderOf(dest) + "/.albumora-copy-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    const std::string aside(name.data());
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = writer(fd);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(aside.c_str(), dest.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(aside.c_str());
        return error;
    }
    // The new name lasts once the folder itself is on the disk.
    const int dir = ::open(FolderOf(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

CopyOutcome CopyPictureFile(const std::string& source, const std::string& dest, int* error) {
    auto fail = [error](int e) {
        if (error)
            *error = e;
        return CopyOutcome::Failed;
    };
    if (source.empty() || dest.empty())
        return fail(ENOENT);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    struct stat info {};
    int kind = 0;
    if (::fstat(in, &info) != 0)
        kind = errno;
    else if (!S_ISREG(info.st_mode))
        kind = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (kind != 0) {
        ::close(in);
        return fail(kind);
    }
    // Writing over the picture itself would cut it short before it is read.
    struct stat target {};
    if (::stat(dest.c_str(), &target) == 0 && target.st_dev == info.st_dev &&
        target.st_ino == info.st_ino) {
        ::close(in);
        if (error)
            *error = EEXIST;
        return CopyOutcome::SameFile;
    }
    const timespec modified = info.st_mtim;
    const int result =
        WriteAsideAndRename(dest, (info.st_mode & 0777) & ~CurrentUmask(), [&](int out) {
            const int copied = CopyContents(in, out);
            if (copied != 0)
                return copied;
            const timespec times[2] = {{0, UTIME_NOW}, modified};
            ::futimens(out, times);
            return 0;
        });
    ::close(in);
    if (result != 0)
        return fail(result);
    return CopyOutcome::Copied;
}

QString FormatMessage(int stringId, const QStringList& args) {
    const QString format = LoadResString(stringId);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            format[i + 1] == QLatin1Char('s')) {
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

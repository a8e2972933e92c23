#include "TempFile.h"

#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex privateMutex;
std::string privateFolder; // guarded by privateMutex
pid_t privateOwner = 0;    // the process that made it (a forked child must not remove it)

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// Removes the plain entries of the folder, then the folder; only a folder that is ours.
void RemoveFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
    ::rmdir(path.c_str());
}

void RemoveAtExit() {
    RemovePrivateTempFolder();
}

} // namespace

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env && env[0] == '/') ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string CreateExclusiveFileIn(const std::string& folder, const std::string& prefix,
                                  const std::string& suffix) {
    // The name parts must stay inside the folder.
    if (folder.empty() || prefix.find('/') != std::string::npos ||
        suffix.find('/') != std::string::npos || prefix.find('\0') != std::string::npos ||
        suffix.find('\0') != std::string::npos)
        return {};
    std::string path = folder + (folder == "/" ? "" : "/") + prefix + "XXXXXX" + suffix;
    // mkostemps creates the file with O_EXCL and mode 0600 under a random name.
    int fd = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

std::string CreateExclusiveTempFile(const std::string& prefix, const std::string& suffix) {
    return CreateExclusiveFileIn(TempFolder(), prefix, suffix);
}

std::string PrivateTempFolder() {
    std::lock_guard lock(privateMutex);
    if (!privateFolder.empty() && privateOwner == ::getpid() && IsOwnPrivateFolder(privateFolder))
        return privateFolder;
    // Gone (or never made): a new one, never the old name, which someone may have taken.
    const std::string folder = TempFolder();
    std::string path = folder + (folder == "/" ? "" : "/") + "albumora-XXXXXX";
    if (!::mkdtemp(path.data()))
        return {};
    // mkdtemp makes it 0700 less the umask; the folder is useless to us without all three.
    ::chmod(path.c_str(), 0700);
    if (!IsOwnPrivateFolder(path)) {
        ::rmdir(path.c_str());
        return {};
    }
    static const bool registered = std::atexit(RemoveAtExit) == 0;
    (void)registered;
    privateFolder = path;
    privateOwner = ::getpid();
    return privateFolder;
}

void RemovePrivateTempFolder() {
    std::lock_guard lock(privateMutex);
    if (privateFolder.empty() || privateOwner != ::getpid())
        return;
    RemoveFolder(privateFolder);
    privateFolder.clear();
}

bool ReplaceScratchFile(const std::string& path, std::string_view data) {
    // Replaced whole, but not synced: a page is made again whenever it is needed.
    safefile::Options options;
    options.sync = false;
    options.followLinks = false;
    options.keepOwnerAndMode = false;
    options.createMode = 0600;
    options.refuseReadOnly = false;
    options.testSteps = false;
    return bool(safefile::Write(path, data, options));
}

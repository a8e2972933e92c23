#include "TempFile.h"

#include <cstdlib>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string folder = (env && env[0] == '/') ? env : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string CreateExclusiveTempFile(const std::string& prefix, const std::string& suffix) {
    // The name parts must stay inside the temporary folder.
    if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos ||
        prefix.find('\0') != std::string::npos || suffix.find('\0') != std::string::npos)
        return {};
    std::string folder = TempFolder();
    std::string path = folder + (folder == "/" ? "" : "/") + prefix + "XXXXXX" + suffix;
    // mkostemps creates the file with O_EXCL and mode 0600 under a random name.
    int fd = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

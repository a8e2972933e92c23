/*
 * Takes a file's stat record as a comparable value and turns it into one line of text and back. A
 * failed lookup gives the default record, whose known is false.
 */
#include "FileIdentity.h"

#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileIdentity FileIdentity::From(const struct stat& st) {
    FileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.length = std::uint64_t(st.st_size);
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
    id.changedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.known = true;
    return id;
}

FileIdentity FileIdentity::Of(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return From(st);
}

FileIdentity FileIdentity::OfFd(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return From(st);
}

std::string FileIdentity::ToText() const {
    if (!known)
        return "-";
    char text[128];
    std::snprintf(text, sizeof text, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64, device,
                  inode, length, changedNs);
    return text;
}

bool FileIdentity::Parse(const std::string& text, FileIdentity& out) {
    if (text == "-") {
        out = {};
        return true;
    }
    FileIdentity id;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result of 4. For "1 2 3
    // 4x" it gives 7 against a size of 8, so trailing text fails, and out stays untouched.
    if (std::sscanf(text.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNd64 "%n", &id.device,
                    &id.inode, &id.length, &id.changedNs, &used) != 4 ||
        std::size_t(used) != text.size())
        return false;
    id.known = true;
    out = id;
    return true;
}

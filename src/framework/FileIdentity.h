#pragma once
// What a file on disk is at one moment: which file (device and inode), how long, and when it
// last changed. Two records that differ mean the file was replaced or rewritten in between,
// by this program or another; equal records mean nothing was seen to change.

#include <cstdint>
#include <string>

struct stat;

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t length = 0;
    std::int64_t changedNs = 0; // last modification, nanoseconds since 1970
    bool known = false;         // false: no file was there (or it could not be looked at)

    // The file at path, its last name followed through links.
    static FileIdentity Of(const std::string& path);
    static FileIdentity OfFd(int fd);
    static FileIdentity From(const struct stat& st);

    // The same file, unchanged. Two unknown records are equal.
    bool operator==(const FileIdentity& other) const = default;

    // One line of text for a description ("device inode length changedNs"), and back; an
    // unknown record is "-". Parse gives false for anything else.
    std::string ToText() const;
    static bool Parse(const std::string& text, FileIdentity& out);
};

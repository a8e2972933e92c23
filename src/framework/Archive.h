#pragma once
// The archive: 32-bit little-endian integers and length-prefixed byte strings.
// Strings: below 255 bytes one length byte; up to 65533 0xFF then a 16-bit length;
// beyond 0xFF 0xFFFF then a 32-bit length. 0xFF 0xFFFE marks a wide (UTF-16LE) string,
// accepted on reading and turned into UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QIODevice;

class ArchiveReader {
public:
    explicit ArchiveReader(std::string_view bytes);
    // Each returns false, and leaves the reader failed, when the data ends too early
    // (a string shorter than its prefix announces included). Once failed, every read fails.
    bool ReadInt32(std::int32_t& value);
    bool ReadString(std::string& value);
    // Steps over a string by its prefix without copying it; the same checks as ReadString.
    bool SkipString();
    bool Skip(std::size_t bytes);
    bool Failed() const { return failed_; }
    std::size_t Remaining() const { return std::size_t(end_ - p_); }

private:
    // The narrow length, or the unit count of a wide string (wide set); false on failure.
    bool ReadLength(std::uint32_t& length, bool& wide);
    bool Fail();
    const unsigned char* p_;
    const unsigned char* end_;
    bool failed_ = false;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::string& out);  // into memory
    explicit ArchiveWriter(QIODevice* device); // buffered into a device
    ~ArchiveWriter();                          // flushes what is left
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
    void WriteInt32(std::int32_t value);
    void WriteString(std::string_view value);
    // Writes what is buffered; false when the device refused any byte so far.
    bool Flush();
    bool Failed() const { return failed_; }

    static constexpr std::size_t kBufferSize = 64 * 1024;

private:
    void Spill();
    std::string* out_ = nullptr;
    QIODevice* device_ = nullptr;
    std::string buffer_;
    bool failed_ = false;
};

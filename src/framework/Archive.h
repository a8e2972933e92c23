#pragma once
// The archive: 32-bit little-endian integers and length-prefixed byte strings.
// Strings: below 255 bytes one length byte; up to 65533 0xFF then a 16-bit length;
// beyond 0xFF 0xFFFF then a 32-bit length. 0xFF 0xFFFE marks a wide (UTF-16LE) string,
// accepted on reading and turned into UTF-8.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "LargeBlock.h"

class QIODevice;

class ArchiveReader {
public:
    explicit ArchiveReader(std::string_view bytes);
    // Reads the first length bytes of a block it holds; a reader that wants to keep the bytes
    // (the outline keeps the texts of a file it reads) may take the block over.
    ArchiveReader(LargeBlock&& bytes, std::size_t length);
    // Each returns false, and leaves the reader failed, when the data ends too early
    // (a string shorter than its prefix announces included). Once failed, every read fails.
    bool ReadInt32(std::int32_t& value) {
        if (failed_ || Remaining() < 4)
            return Fail();
        value = std::int32_t(std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 |
                             std::uint32_t(p_[2]) << 16 | std::uint32_t(p_[3]) << 24);
        p_ += 4;
        return true;
    }
    bool ReadString(std::string& value);
    // The same without a copy: a narrow string is a view of the bytes read from; a wide one is
    // turned into UTF-8 in wide, which the view then names.
    bool ReadText(std::string_view& value, std::string& wide) {
        // Most texts are short and narrow: a single prefix byte, checked once.
        if (!failed_ && p_ < end_ && *p_ != 0xFF) {
            const std::size_t length = *p_;
            if (std::size_t(end_ - p_) <= length)
                return Fail();
            value = std::string_view(reinterpret_cast<const char*>(p_ + 1), length);
            p_ += 1 + length;
            return true;
        }
        return ReadTextSlowly(value, wide);
    }
    // Steps over a string by its prefix without copying it; the same checks as ReadString.
    bool SkipString();
    bool Skip(std::size_t bytes) {
        if (failed_ || Remaining() < bytes)
            return Fail();
        p_ += bytes;
        return true;
    }
    bool Failed() const { return failed_; }
    std::size_t Remaining() const { return std::size_t(end_ - p_); }

    // The held block, or null. Its bytes behind the reading position are of no more use to
    // the reader, so a caller may write over them while reading on.
    LargeBlock* HeldBytes() { return held_.data() ? &held_ : nullptr; }
    // Hands the held block over; the reader is then at its end.
    LargeBlock TakeHeldBytes();

private:
    // The narrow length, or the unit count of a wide string (wide set); false on failure.
    bool ReadLength(std::uint32_t& length, bool& wide);
    bool ReadTextSlowly(std::string_view& value, std::string& wide);
    bool Fail();
    const unsigned char* p_;
    const unsigned char* end_;
    bool failed_ = false;
    LargeBlock held_;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::string& out);  // into memory
    explicit ArchiveWriter(QIODevice* device); // buffered into a device
    // Buffered into a sink, such as a file being written: it takes each full buffer and says
    // whether it kept every byte; once it has refused, nothing more is handed to it.
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    explicit ArchiveWriter(Sink sink);
    ~ArchiveWriter();                          // flushes what is left
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
    void WriteInt32(std::int32_t value);
    void WriteString(std::string_view value);
    // Bytes already in archive form (see EncodeInt32 and EncodeLength), written as they are.
    void WriteBytes(std::string_view bytes);

    // Encoders for callers that assemble several fields at once: each writes into out and
    // returns how many bytes it wrote. EncodeLength writes at most 7 bytes and returns 0 for a
    // length no prefix can say.
    static std::size_t EncodeInt32(std::int32_t value, char* out) {
        std::uint32_t v = std::uint32_t(value);
        out[0] = char(v & 0xFF);
        out[1] = char((v >> 8) & 0xFF);
        out[2] = char((v >> 16) & 0xFF);
        out[3] = char((v >> 24) & 0xFF);
        return 4;
    }
    static std::size_t EncodeLength(std::size_t length, char* out) {
        if (length < 255) {
            out[0] = char(length);
            return 1;
        }
        out[0] = char(0xFF);
        if (length < 0xFFFE) {
            out[1] = char(length & 0xFF);
            out[2] = char((length >> 8) & 0xFF);
            return 3;
        }
        if (length > 0xFFFFFFFFu)
            return 0;
        out[1] = out[2] = char(0xFF);
        EncodeInt32(std::int32_t(std::uint32_t(length)), out + 3);
        return 7;
    }
    // Makes room in memory for this many bytes more, so that a large write grows the string
    // once; HasRoom says whether the room is there already. A device or sink writer has its
    // buffer.
    void Reserve(std::size_t bytes);
    bool HasRoom(std::size_t bytes) const;

    // Room to assemble up to bytes (at most kBufferSize) in place, at the end of what is
    // written; EndBlock says how many of them were used. Saves copying through a block of the
    // caller's own. Nothing else may be written in between.
    char* BeginBlock(std::size_t bytes);
    void EndBlock(std::size_t used);

    // Writes what is buffered; false when the device refused any byte so far.
    bool Flush();
    bool Failed() const { return failed_; }

    static constexpr std::size_t kBufferSize = 64 * 1024;
    // A sink is usually a file being saved: larger writes are written and synced faster.
    static constexpr std::size_t kSinkBufferSize = 1024 * 1024;

private:
    void Spill();
    bool Give(const char* data, std::size_t size);
    std::string* out_ = nullptr;
    QIODevice* device_ = nullptr;
    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::size_t blockStart_ = 0;
    bool failed_ = false;
};

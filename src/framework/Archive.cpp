/*
 * Reads and writes the archive's integers and length-prefixed strings. The reader moves one
 * pointer towards the end of its bytes, and any failure puts it at the end for good, so a caller
 * may make several reads and check once. The writer either appends straight to a string or fills a
 * buffer that Spill hands on to a device or sink. Its write methods return nothing: a refusal is
 * remembered, and Flush or Failed has to be asked before the output is relied on.
 */
#include "Archive.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: FE FF
// reads as 0xFFFE.
std::uint16_t Load16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t Load32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The lead byte carries the top bits and each following byte six more. For 0xE9 the second branch
// gives 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// UTF-16LE to UTF-8; a lone surrogate becomes U+FFFD, as the system's conversion does.
void Utf16ToUtf8(const unsigned char* p, std::uint32_t units, std::string& out) {
    out.clear();
    // Three bytes per unit is the most that can be needed: a single unit takes up to three, and a
    // surrogate pair takes four for two units.
    out.reserve(std::size_t(units) * 3);
    for (std::uint32_t i = 0; i < units; ++i) {
        std::uint32_t u = Load16(p + 2 * std::size_t(i));
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the string.
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i
        // steps over its second half.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            std::uint32_t low = Load16(p + 2 * std::size_t(i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        AppendUtf8(out, u);
    }
}

} // namespace

ArchiveReader::ArchiveReader(std::string_view bytes)
    : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()) {}

// Both pointers are taken before the block is moved into held_, in the order the members are
// declared, so moving a LargeBlock has to leave its data at the same address. A length beyond the
// block is cut to the block's size.
ArchiveReader::ArchiveReader(LargeBlock&& bytes, std::size_t length)
    : p_(reinterpret_cast<const unsigned char*>(bytes.data())),
      end_(p_ + std::min(length, bytes.size())), held_(std::move(bytes)) {}

LargeBlock ArchiveReader::TakeHeldBytes() {
    // Nothing may be read through p_ once the block belongs to someone else. Views that ReadText
    // gave out point into the block, so they last only as long as its new owner keeps it.
    p_ = end_;
    return std::move(held_);
}

// Returns false so that a reading method can end with "return Fail()". With p_ at the end,
// Remaining() is 0 as well.
bool ArchiveReader::Fail() {
    failed_ = true;
    p_ = end_;
    return false;
}

// The bytes FF 2C 01 give 300. FF FE FF 05 sets wide in the first round and reads 5 in the second:
// five units, so the caller has to count ten bytes.
bool ArchiveReader::ReadLength(std::uint32_t& length, bool& wide) {
    wide = false;
    // At most two rounds: a wide marker is followed by one plain prefix.
    for (int round = 0; round < 2; ++round) {
        if (failed_ || Remaining() < 1)
            return Fail();
        unsigned char first = *p_++;
        if (first != 0xFF) {
            length = first;
            return true;
        }
        if (Remaining() < 2)
            return Fail();
        std::uint16_t mid = Load16(p_);
        p_ += 2;
        if (mid == 0xFFFE) {
            if (wide) // a second wide marker is no length
                return Fail();
            wide = true;
            continue;
        }
        if (mid != 0xFFFF) {
            length = mid;
            return true;
        }
        if (Remaining() < 4)
            return Fail();
        length = Load32(p_);
        p_ += 4;
        return true;
    }
    return Fail();
}

bool ArchiveReader::ReadString(std::string& value) {
    std::uint32_t length = 0;
    bool wide = false;
    if (!ReadLength(length, wide))
        return false;
    // The prefix is checked against what is left before anything is allocated for it.
    std::size_t bytes = wide ? std::size_t(length) * 2 : std::size_t(length);
    if (Remaining() < bytes)
        return Fail();
    if (wide)
        Utf16ToUtf8(p_, length, value);
    else
        value.assign(reinterpret_cast<const char*>(p_), bytes);
    p_ += bytes;
    return true;
}

// The path for long, wide or failing strings. A narrow view lasts as long as the bytes being read,
// a wide one only until the caller changes or reuses wide.
bool ArchiveReader::ReadTextSlowly(std::string_view& value, std::string& wide) {
    std::uint32_t length = 0;
    bool isWide = false;
    if (!ReadLength(length, isWide))
        return false;
    std::size_t bytes = isWide ? std::size_t(length) * 2 : std::size_t(length);
    if (Remaining() < bytes)
        return Fail();
    if (isWide) {
        Utf16ToUtf8(p_, length, wide);
        value = wide;
    } else {
        value = std::string_view(reinterpret_cast<const char*>(p_), bytes);
    }
    p_ += bytes;
    return true;
}

bool ArchiveReader::SkipString() {
    std::uint32_t length = 0;
    bool wide = false;
    if (!ReadLength(length, wide))
        return false;
    return Skip(wide ? std::size_t(length) * 2 : std::size_t(length));
}

ArchiveWriter::ArchiveWriter(std::string& out) : out_(&out) {}

ArchiveWriter::ArchiveWriter(QIODevice* device)
    : device_(device), buffer_(new char[kBufferSize]), capacity_(kBufferSize) {}

ArchiveWriter::ArchiveWriter(Sink sink)
    : sink_(std::move(sink)), buffer_(new char[kSinkBufferSize]), capacity_(kSinkBufferSize) {}

ArchiveWriter::~ArchiveWriter() {
    // A string writer has nothing buffered. For the others a failure at this point can no longer
    // be reported, so a caller that needs to know calls Flush first.
    if (!out_)
        Flush();
}

bool ArchiveWriter::Give(const char* data, std::size_t size) {
    // A short write counts as a refusal, the same as an error.
    if (device_)
        return device_->write(data, qint64(size)) == qint64(size);
    return sink_ && sink_(data, size);
}

void ArchiveWriter::Spill() {
    if (out_ || used_ == 0)
        return;
    // After a failure the buffer is emptied without being handed on, so later writes still find
    // room and the output gets nothing behind the gap.
    if (!failed_ && !Give(buffer_.get(), used_))
        failed_ = true;
    used_ = 0;
}

// In memory the string grows by the full amount at once, and EndBlock cuts it back to what was
// used. In the buffer only used_ moves, so unused room costs nothing there.
char* ArchiveWriter::BeginBlock(std::size_t bytes) {
    if (out_) {
        blockStart_ = out_->size();
        out_->resize(blockStart_ + bytes);
        return out_->data() + blockStart_;
    }
    if (bytes > capacity_ - used_)
        Spill();
    return buffer_.get() + used_;
}

void ArchiveWriter::EndBlock(std::size_t used) {
    if (out_) {
        out_->resize(blockStart_ + used);
        return;
    }
    used_ += used;
    // A full buffer is spilled at once, here and in WriteBytes, so used_ is below capacity_
    // between calls.
    if (used_ == capacity_)
        Spill();
}

void ArchiveWriter::WriteInt32(std::int32_t value) {
    char bytes[4];
    EncodeInt32(value, bytes);
    WriteBytes(std::string_view(bytes, 4));
}

void ArchiveWriter::WriteString(std::string_view value) {
    char prefix[7];
    // 254 bytes take a one-byte prefix, 255 take three: FF FF 00.
    std::size_t prefixSize = EncodeLength(value.size(), prefix);
    if (prefixSize == 0) {
        // No prefix can say this length; writing a wrong one would corrupt the file.
        failed_ = true;
        return;
    }
    WriteBytes(std::string_view(prefix, prefixSize));
    WriteBytes(value);
}

void ArchiveWriter::WriteBytes(std::string_view bytes) {
    if (out_) {
        out_->append(bytes.data(), bytes.size());
        return;
    }
    if (bytes.size() <= capacity_ - used_) {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        if (used_ == capacity_)
            Spill();
        return;
    }
    // What does not fit goes to the device in one piece instead of through the buffer.
    Spill();
    // After the spill a piece smaller than the buffer starts it afresh; only one of at least
    // capacity_ bytes goes out directly. Spilling first keeps the bytes in order.
    if (bytes.size() < capacity_) {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
        return;
    }
    if (!failed_ && !Give(bytes.data(), bytes.size()))
        failed_ = true;
}

void ArchiveWriter::Reserve(std::size_t bytes) {
    if (out_ && !HasRoom(bytes))
        out_->reserve(out_->size() + bytes);
}

bool ArchiveWriter::HasRoom(std::size_t bytes) const {
    return !out_ || out_->capacity() - out_->size() >= bytes;
}

bool ArchiveWriter::Flush() {
    Spill();
    return !failed_;
}

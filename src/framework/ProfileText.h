#pragma once
// The settings store's text format, apart from the file that holds it.
//
// The file, in bytes:
//
//   # Albumora settings store 1
//   [Settings]
//   AutoSaveMinutes=i:15
//   HTMLText=s:<p>First line</p>\n<p>Second</p>
//
// Every line ends in a line feed. Integers are decimal; texts follow "s:" as they are, with
// backslash, line feed, carriage return, tab and the other control bytes written as \\, \n,
// \r, \t and \xHH. Names and sections use the same escapes, plus \xHH for = [ ] # ; and
// for spaces at either end. Blank lines and lines starting with # or ; are comments.
//
// Reading is lenient: a line that cannot be read, or a last line without its line feed
// (a cut-off file), is skipped and its value reads as the default. A file without the
// first line is not a store at all and reads entirely as defaults. A section named twice
// is one section; a value named twice takes its first place and spelling and its last
// readable line.

#include "ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace profiletext {

inline constexpr std::size_t kMaxSize = ProfileStore::kMaxFileSize;

struct Value {
    std::string name;
    bool isInt = false;
    std::int32_t number = 0;
    std::string text;
};

struct Section {
    std::string name;
    std::vector<Value> values;
};

struct Contents {
    std::vector<Section> sections;
    bool damaged = false;
};

enum class Status { Ok, Missing, NotAFile, TooBig, Failed };

// The whole lines of the store, one at a time, without their line feed (nor a carriage
// return before it); whatever follows the last line feed is a cut-off line, never given.
// Over bytes in memory, or over an open file read in pieces, so that a read needs no more
// memory than its longest line, however large the file.
class LineReader {
public:
    explicit LineReader(std::string_view bytes)
        : begin_(bytes.data()), end_(bytes.data() + bytes.size()), eof_(true) {}
    // `size` is the file's size when opened: a small file takes a small buffer, and a line
    // longer than the buffer makes it grow once to what is left of the file.
    LineReader(int fd, std::size_t size)
        : fd_(fd), size_(size), capacity_(std::min(kPiece, size + 1)),
          buffer_(new char[capacity_]) {
        begin_ = end_ = buffer_.get();
    }

    bool Next(std::string_view& line) { // never in the middle of a line passed over
        std::size_t searched = 0;
        for (;;) {
            const void* nl = std::memchr(begin_ + searched, '\n', end_ - begin_ - searched);
            if (nl) {
                const char* stop = static_cast<const char*>(nl);
                line = std::string_view(begin_, stop - begin_);
                begin_ = stop + 1;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1); // edited on another system
                return true;
            }
            searched = end_ - begin_;
            if (!Fill())
                return false;
        }
    }

    // The next line that `mayMatter(start, end)` does not rule out by its first bytes (those
    // in [start, end), which may stop before the line does); the others are passed over
    // without being split out, and without keeping their bytes.
    template <typename Filter> bool NextWhere(Filter mayMatter, std::string_view& line) {
        for (;;) {
            if (!midLine_ && begin_ < end_ && mayMatter(begin_, end_))
                return Next(line);
            const char* p = begin_;
            const char* passed = nullptr; // the start of the last line passed over
            auto takes = [&](const char* lineFeed) {
                const char* next = lineFeed + 1;
                if (next < end_ && mayMatter(next, end_)) {
                    begin_ = next;
                    midLine_ = false;
                    return true;
                }
                passed = next;
                return false;
            };
            // Line feeds eight bytes at a time: most lines are passed over here.
            for (; end_ - p >= 8; p += 8) {
                for (std::uint64_t m = lineFeeds(p); m != 0; m &= m - 1)
                    if (takes(p + (__builtin_ctzll(m) >> 3)))
                        return Next(line);
            }
            for (; p < end_; ++p)
                if (*p == '\n' && takes(p))
                    return Next(line);
            // What is here ends in a line passed over, or in a line yet to start.
            if (passed)
                midLine_ = passed < end_;
            else
                midLine_ = midLine_ || begin_ < end_;
            begin_ = end_;
            if (!Fill())
                return false;
        }
    }

    bool CutOff() const { return status_ == Status::Ok && eof_ && (begin_ != end_ || midLine_); }
    // Ok, or why the file could not be read to its end.
    Status Result() const { return status_; }
    int Error() const { return error_; }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    // The line feeds among the eight bytes at p, in their order: the top bit of each byte.
    static std::uint64_t lineFeeds(const char* p) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        std::uint64_t x = w ^ 0x0A0A0A0A0A0A0A0AULL; // a line feed becomes a zero byte
        return ~(((x & kLow7) + kLow7) | x | kLow7);
    }

    // Keeps the unfinished line and reads more after it; false at the end of the file.
    bool Fill() {
        if (eof_ || status_ != Status::Ok)
            return false;
        std::size_t keep = end_ - begin_;
        if (keep == capacity_) { // one line fills the buffer
            std::size_t left = size_ > total_ ? size_ - total_ : 0;
            std::size_t bigger = std::min(std::max(capacity_ * 2, keep + left + 1), kMaxSize + 1);
            std::unique_ptr<char[]> grown(new char[bigger]);
            std::memcpy(grown.get(), begin_, keep);
            buffer_ = std::move(grown);
            capacity_ = bigger;
        } else if (begin_ != buffer_.get()) {
            std::memmove(buffer_.get(), begin_, keep);
        }
        begin_ = buffer_.get();
        end_ = begin_ + keep;
        for (;;) {
            ssize_t n = ::read(fd_, buffer_.get() + keep, capacity_ - keep);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                status_ = Status::Failed;
                error_ = errno;
                return false;
            }
            if (n == 0) {
                eof_ = true;
                return false;
            }
            total_ += std::size_t(n);
            if (total_ > kMaxSize) { // grew beyond the limit since it was opened
                status_ = Status::TooBig;
                return false;
            }
            end_ += n;
            return true;
        }
    }

    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<char[]> buffer_;
    const char* begin_ = nullptr; // at the start of a line, unless midLine_
    bool midLine_ = false;        // the bytes before begin_ were a line passed over
    const char* end_ = nullptr;
    std::size_t total_ = 0;
    bool eof_ = false;
    Status status_ = Status::Ok;
    int error_ = 0;
};

// Names of sections and values compare without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);
Section* findSection(Contents& c, std::string_view name);
Value* findValue(Section& s, std::string_view name);

// One value, in one pass and without building the rest: what the whole file gives for it,
// i.e. its last readable line. Other sections are skipped header to header.
std::optional<Value> scanValue(LineReader& lines, std::string_view section, std::string_view name);
// The whole store, or with `only` just that section. Linear: duplicates are found through
// an index, not by searching.
Contents parse(LineReader& lines, const char* only = nullptr);
// The whole store as the file writes it.
std::string serialize(const Contents& c);

} // namespace profiletext

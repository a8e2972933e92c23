#include "ProfileStore.h"

#include "SafeFile.h"

#include "Drives.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

constexpr const char* kHeader = "# Albumora settings store 1";
constexpr std::string_view kHeaderStem = "# Albumora settings store ";
constexpr std::size_t kMaxSize = ProfileStore::kMaxFileSize;

// What can keep the store from being used; each is said once per store.
enum Trouble : int {
    kNoTrouble = 0,
    kNotAFile = 1,
    kUnreadable = 2,
    kTooBigToRead = 4,
    kTooBigToWrite = 8,
};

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

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::string lowerKey(std::string_view s) {
    std::string k(s);
    for (char& c : k)
        c = lowerAscii(c);
    return k;
}

Section* findSection(Contents& c, std::string_view name) {
    for (auto& s : c.sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

Value* findValue(Section& s, std::string_view name) {
    for (auto& v : s.values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}

// ---- escaping ----

const char kHex[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

std::string escape(const std::string& in, bool isName) {
    std::string out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        bool special = c < 0x20 || c == 0x7F;
        if (isName && !special) {
            special = c == '=' || c == '[' || c == ']' || c == '#' || c == ';' ||
                      (c == ' ' && (i == 0 || i + 1 == in.size()));
        }
        if (special)
            appendHex(out, c);
        else
            out += char(c);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the byte that starts at in[i] and moves i past it; false for a NUL or a broken
// escape.
bool decodeOne(std::string_view in, std::size_t& i, char& out) {
    char c = in[i++];
    if (c == '\0')
        return false;
    if (c != '\\') {
        out = c;
        return true;
    }
    if (i >= in.size())
        return false;
    switch (in[i++]) {
    case '\\':
        out = '\\';
        return true;
    case 'n':
        out = '\n';
        return true;
    case 'r':
        out = '\r';
        return true;
    case 't':
        out = '\t';
        return true;
    case 'x': {
        if (i + 1 >= in.size())
            return false;
        int hi = hexDigit(in[i]);
        int lo = hexDigit(in[i + 1]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return false;
        out = char(hi * 16 + lo);
        i += 2;
        return true;
    }
    default:
        return false;
    }
}

std::optional<std::string> unescape(std::string_view in) {
    if (in.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        // Texts are mostly plain: copy up to the next backslash in one go.
        std::size_t slash = in.find('\\', i);
        if (slash == std::string_view::npos)
            slash = in.size();
        out.append(in.data() + i, slash - i);
        i = slash;
        if (i < in.size()) {
            char c;
            if (!decodeOne(in, i, c))
                return std::nullopt;
            out += c;
        }
    }
    return out;
}

// Whether an escaped name decodes to `wanted`, without regard to case; no allocation.
bool escapedNameIs(std::string_view escaped, std::string_view wanted) {
    std::size_t i = 0, j = 0;
    while (i < escaped.size()) {
        char c;
        if (j >= wanted.size() || !decodeOne(escaped, i, c) ||
            lowerAscii(c) != lowerAscii(wanted[j]))
            return false;
        ++j;
    }
    return j == wanted.size();
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int32_t> parseInt(std::string_view s) {
    s = trimSpaces(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 11)
        return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// ---- lines of the file ----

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

// Whether the bytes at p (up to end) may be `name` as the file writes it, followed by one of
// `after`: false only when they surely are not. An escape, or too few bytes, may be.
bool mayStartWith(const char* p, const char* end, std::string_view name, std::string_view after) {
    if (std::size_t(end - p) <= name.size())
        return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (p[i] == '\\')
            return true;
        if (lowerAscii(p[i]) != lowerAscii(name[i]))
            return false;
    }
    return after.find(p[name.size()]) != std::string_view::npos;
}

// Outside the section read, only a header naming it can matter.
auto headerOf(std::string_view section) {
    return [section](const char* p, const char* end) {
        if (*p == ' ' || *p == '\t')
            return true;
        if (*p != '[')
            return false;
        do
            ++p;
        while (p < end && (*p == ' ' || *p == '\t'));
        return mayStartWith(p, end, section, "] \t");
    };
}

bool readHeader(LineReader& lines) {
    std::string_view first;
    return lines.Next(first) && first.substr(0, kHeaderStem.size()) == kHeaderStem &&
           trimSpaces(first.substr(kHeaderStem.size())) == "1";
}

enum class LineKind { Comment, Section, BrokenSection, Value };

// A section line gives its escaped name in `section`.
LineKind classify(std::string_view line, std::string_view& section) {
    std::string_view t = trimSpaces(line);
    if (t.empty() || t.front() == '#' || t.front() == ';')
        return LineKind::Comment;
    if (t.front() != '[')
        return LineKind::Value;
    if (t.size() < 2 || t.back() != ']')
        return LineKind::BrokenSection;
    section = trimSpaces(t.substr(1, t.size() - 2));
    return LineKind::Section;
}

// "name = k:data" into the escaped name and "k:data".
bool splitValueLine(std::string_view line, std::string_view& name, std::string_view& data) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = trimSpaces(line.substr(0, eq));
    data = line.substr(eq + 1);
    while (!data.empty() && data.front() == ' ')
        data.remove_prefix(1);
    return data.size() >= 2 && data[1] == ':';
}

bool decodeData(std::string_view data, Value& v) {
    if (data[0] == 'i') {
        auto n = parseInt(data.substr(2));
        if (!n)
            return false;
        v.isInt = true;
        v.number = *n;
        return true;
    }
    if (data[0] == 's') {
        auto t = unescape(data.substr(2));
        if (!t)
            return false;
        v.isInt = false;
        v.text = std::move(*t);
        return true;
    }
    return false;
}

bool parseValueLine(std::string_view line, Value& v) {
    std::string_view name, data;
    if (!splitValueLine(line, name, data))
        return false;
    auto decoded = unescape(name);
    if (!decoded || !decodeData(data, v))
        return false;
    v.name = std::move(*decoded);
    return true;
}

// One value, in one pass and without building the rest: what the whole file gives for it,
// i.e. its last readable line. Other sections are skipped header to header.
std::optional<Value> scanValue(LineReader& lines, std::string_view section, std::string_view name) {
    if (!readHeader(lines))
        return std::nullopt;
    // In it, a line that can matter starts with a blank, a '[' or the name itself (plain, or
    // with an escape in it): only those are looked at whole. Most fail on their first byte.
    std::array<bool, 256> firstOfValue{};
    for (unsigned char c : {'[', ' ', '\t', '\\'})
        firstOfValue[c] = true;
    char first = name.empty() ? '=' : name[0];
    firstOfValue[static_cast<unsigned char>(lowerAscii(first))] = true;
    firstOfValue[static_cast<unsigned char>(upperAscii(first))] = true;
    auto mayBeValue = [&](const char* p, const char* end) {
        if (!firstOfValue[static_cast<unsigned char>(*p)])
            return false;
        return *p == '[' || *p == ' ' || *p == '\t' || mayStartWith(p, end, name, "= \t");
    };
    auto mayBeHeader = headerOf(section);
    std::optional<Value> found;
    bool inSection = false;
    std::string_view line;
    while (inSection ? lines.NextWhere(mayBeValue, line) : lines.NextWhere(mayBeHeader, line)) {
        std::string_view header;
        switch (classify(line, header)) {
        case LineKind::Comment:
            continue;
        case LineKind::BrokenSection:
            inSection = false;
            continue;
        case LineKind::Section:
            inSection = escapedNameIs(header, section);
            continue;
        case LineKind::Value:
            break;
        }
        std::string_view escapedName, data;
        if (!inSection || !splitValueLine(line, escapedName, data) ||
            !escapedNameIs(escapedName, name))
            continue;
        Value v;
        if (decodeData(data, v))
            found = std::move(v);
    }
    return found;
}

// The whole store, or with `only` just that section. Linear: duplicates are found through
// an index, not by searching.
Contents parse(LineReader& lines, const char* only = nullptr) {
    Contents c;
    if (!readHeader(lines)) {
        c.damaged = true;
        return c;
    }
    constexpr std::size_t kNone = std::size_t(-1);
    std::unordered_map<std::string, std::size_t> sectionAt; // by lower-case name
    std::vector<std::unordered_map<std::string, std::size_t>> valueAt;
    std::size_t current = kNone;
    bool skipping = only != nullptr; // in a section that `only` leaves out
    std::string_view line;
    auto mayBeHeader = headerOf(only ? only : "");
    while (skipping ? lines.NextWhere(mayBeHeader, line) : lines.Next(line)) {
        std::string_view header;
        switch (classify(line, header)) {
        case LineKind::Comment:
            continue;
        case LineKind::BrokenSection:
            current = kNone;
            skipping = false;
            c.damaged = true;
            continue;
        case LineKind::Section: {
            current = kNone;
            skipping = only && !escapedNameIs(header, only);
            if (skipping)
                continue;
            auto name = unescape(header);
            if (!name) {
                c.damaged = true;
                continue;
            }
            auto [at, added] = sectionAt.try_emplace(lowerKey(*name), c.sections.size());
            if (added) {
                c.sections.push_back(Section{std::move(*name), {}});
                valueAt.emplace_back();
            }
            current = at->second;
            continue;
        }
        case LineKind::Value:
            break;
        }
        if (skipping)
            continue;
        Value v;
        if (current == kNone || !parseValueLine(line, v)) {
            c.damaged = true;
            continue;
        }
        auto& values = c.sections[current].values;
        auto [at, added] = valueAt[current].try_emplace(lowerKey(v.name), values.size());
        if (added) {
            values.push_back(std::move(v));
        } else {
            v.name = std::move(values[at->second].name);
            values[at->second] = std::move(v);
        }
    }
    if (lines.CutOff())
        c.damaged = true;
    return c;
}

std::string serialize(const Contents& c) {
    std::string out = kHeader;
    out += '\n';
    for (const auto& s : c.sections) {
        out += '\n';
        out += '[';
        out += escape(s.name, true);
        out += "]\n";
        for (const auto& v : s.values) {
            out += escape(v.name, true);
            if (v.isInt) {
                out += "=i:";
                out += std::to_string(v.number);
            } else {
                out += "=s:";
                out += escape(v.text, false);
            }
            out += '\n';
        }
    }
    return out;
}

// ---- file access ----

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// The store's file, open for reading and closed at the end of its scope.
class StoreFile {
public:
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Anything but a regular file is never opened: opening a FIFO waits for a writer, and
    // opening a device may act on it. A symbolic link to nothing is not a store either.
    Status Open(const std::string& path, int& error) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = errno;
            if (error == ENOENT) {
                struct stat link {};
                bool dangling = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
                return dangling ? Status::NotAFile : Status::Missing;
            }
            return error == ELOOP ? Status::NotAFile : Status::Failed;
        }
        if (!S_ISREG(st.st_mode))
            return Status::NotAFile;
        if (st.st_size > off_t(kMaxSize))
            return Status::TooBig;
        // Non-blocking all the same, for a FIFO put in its place since.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error = errno;
            return error == ENOENT ? Status::Missing : Status::Failed;
        }
        if (::fstat(fd_, &st) != 0) {
            error = errno;
            return Status::Failed;
        }
        if (!S_ISREG(st.st_mode))
            return Status::NotAFile;
        if (st.st_size > off_t(kMaxSize))
            return Status::TooBig;
        size_ = std::size_t(st.st_size);
        return Status::Ok;
    }

    int Fd() const { return fd_; }
    std::size_t Size() const { return size_; }

    // The whole file at once, for a write that rewrites it.
    Status ReadAll(FileBytes& out, int& error) {
        // One byte more than its size finds a file that grew meanwhile.
        std::size_t capacity = size_ + 1;
        out.data.reset(new char[capacity]);
        out.size = 0;
        for (;;) {
            if (out.size == capacity) {
                if (capacity > kMaxSize)
                    return Status::TooBig;
                std::size_t bigger = std::min(capacity * 2, kMaxSize + 1);
                std::unique_ptr<char[]> grown(new char[bigger]);
                std::memcpy(grown.get(), out.data.get(), out.size);
                out.data = std::move(grown);
                capacity = bigger;
            }
            ssize_t n = ::read(fd_, out.data.get() + out.size, capacity - out.size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return Status::Failed;
            }
            if (n == 0)
                break;
            out.size += std::size_t(n);
        }
        return out.size > kMaxSize ? Status::TooBig : Status::Ok;
    }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

Status readStore(const std::string& path, FileBytes& out, int& error) {
    out.size = 0;
    StoreFile file;
    Status s = file.Open(path, error);
    return s == Status::Ok ? file.ReadAll(out, error) : s;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Creates the folder and any missing parents, private to the user.
bool makeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The one place where the store's file is replaced: the new bytes are written aside in
// the same folder, synced, renamed over the old file, and the folder is synced.
// Through the program's one unit for writing files: aside, synced, renamed into place.
bool replaceFile(const std::string& path, std::string_view bytes) {
    safefile::Options options;
    options.createMode = 0600; // settings are the user's alone, whatever the old file's mode
    options.keepOwnerAndMode = false;
    options.refuseReadOnly = false;
    options.testSteps = false;
    return bool(safefile::Write(path, bytes, options));
}

// Keeps a damaged store aside under a name not yet taken, so that nothing is lost.
bool keepAside(const std::string& path, std::string_view bytes, bool haveBytes) {
    for (int n = 0; n < 1000; ++n) {
        std::string name = path + ".damaged";
        if (n > 0) {
            name += '.';
            name += std::to_string(n);
        }
        if (::link(path.c_str(), name.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (!haveBytes)
            return false;
        // No hard links here: copy what was read, under a name not yet taken.
        safefile::Options options;
        options.createMode = 0600;
        options.keepOwnerAndMode = false;
        options.refuseReadOnly = false;
        options.replaceExisting = false;
        options.testSteps = false;
        const safefile::Result written = safefile::Write(name, bytes, options);
        if (written.error == EEXIST)
            continue;
        return bool(written);
    }
    return false;
}

// The file that writes replace: the target of a symbolic link rather than the link. A link
// to nothing, and anything that is not a regular file, is not written over.
Status writeTarget(const std::string& path, std::string& target, int& error) {
    target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return Status::NotAFile;
        target = real;
        std::free(real);
    }
    if (::stat(target.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? Status::Ok : Status::NotAFile;
    error = errno;
    return error == ENOENT ? Status::Missing : Status::Failed;
}

class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~WriteLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the store under its lock, lets `change` alter it (returning whether anything
// changed), and writes it back. `trouble` tells why a write was refused.
template <typename Change>
bool modify(const std::string& configured, int& trouble, int& error, Change change) {
    if (configured.empty())
        return false;
    std::string path;
    switch (writeTarget(configured, path, error)) {
    case Status::NotAFile:
        trouble = kNotAFile;
        return false;
    case Status::Failed:
        trouble = kUnreadable;
        return false;
    default:
        break;
    }
    if (!makeFolders(folderOf(path)))
        return false;
    WriteLock lock(path);
    if (!lock.Held())
        return false;

    FileBytes bytes;
    Contents contents;
    bool haveBytes = true;
    switch (readStore(path, bytes, error)) {
    case Status::Ok:
        if (bytes.size > 0) {
            LineReader lines(bytes.View());
            contents = parse(lines);
        }
        break;
    case Status::Missing:
        break;
    case Status::TooBig:
        contents.damaged = true;
        haveBytes = false;
        break;
    case Status::NotAFile:
        trouble = kNotAFile;
        return false;
    case Status::Failed:
        trouble = kUnreadable;
        return false; // never write over what we could not read
    }
    bool changed = change(contents);
    if (!changed && !contents.damaged)
        return true;
    std::string out = serialize(contents);
    if (out.size() > kMaxSize) {
        trouble = kTooBigToWrite;
        return false;
    }
    if (contents.damaged && !keepAside(path, bytes.View(), haveBytes))
        return false;
    return replaceFile(path, out);
}

bool writeValue(const std::string& path, int& trouble, int& error, const char* section, Value v) {
    return modify(path, trouble, error, [&](Contents& c) {
        Section* s = findSection(c, section);
        if (!s) {
            c.sections.push_back(Section{section, {}});
            s = &c.sections.back();
        }
        if (Value* old = findValue(*s, v.name)) {
            if (old->isInt == v.isInt && old->number == v.number && old->text == v.text)
                return false;
            v.name = old->name;
            *old = std::move(v);
        } else {
            s->values.push_back(std::move(v));
        }
        return true;
    });
}

int troubleOf(Status s) {
    switch (s) {
    case Status::NotAFile:
        return kNotAFile;
    case Status::TooBig:
        return kTooBigToRead;
    case Status::Failed:
        return kUnreadable;
    default:
        return kNoTrouble;
    }
}

// Runs `scan` over the lines of the store for a read; nothing when the store reads as
// defaults, with the trouble that made it so.
template <typename Scan>
auto readLines(const std::string& path, int& trouble, int& error, Scan scan)
    -> std::optional<decltype(scan(std::declval<LineReader&>()))> {
    if (path.empty())
        return std::nullopt;
    StoreFile file;
    Status s = file.Open(path, error);
    if (s == Status::Ok) {
        LineReader lines(file.Fd(), file.Size());
        auto result = scan(lines);
        s = lines.Result();
        if (s == Status::Ok)
            return result;
        error = lines.Error();
    }
    trouble = troubleOf(s);
    return std::nullopt;
}

std::optional<Value> readValue(const std::string& path, const char* section, const char* name,
                               int& trouble, int& error) {
    auto v = readLines(path, trouble, error,
                       [&](LineReader& lines) { return scanValue(lines, section, name); });
    return v ? std::move(*v) : std::nullopt;
}

std::atomic<ProfileStore*> g_current{nullptr};

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

} // namespace

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)) {}

std::string ProfileStore::DefaultPath(const std::string& company) {
    std::string explicitPath = envOr("ALBUMORA_PROFILE", {});
    if (!explicitPath.empty())
        return explicitPath;
    std::string config = envOr("XDG_CONFIG_HOME", {});
    if (config.empty() || config.front() != '/') // a relative value is to be ignored
        config = HomeFolder() + "/.config";
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    std::string folder = config;
    if (!company.empty())
        folder += "/" + company;
    return folder + "/Albumora.store";
}

ProfileStore* ProfileStore::Current() {
    return g_current.load();
}

namespace {
// The drive table's overrides come from the current store.
DriveOverrides currentDriveOverrides() {
    const ProfileStore* store = ProfileStore::Current();
    return store ? store->GetProfileSectionTexts(kDrivesSection) : DriveOverrides();
}
} // namespace

void ProfileStore::SetCurrent(ProfileStore* store) {
    g_current.store(store);
    DriveTable::SetOverrideReader(store ? &currentDriveOverrides : nullptr);
}

// Said on the terminal only: the raw operations themselves stay silent.
void ProfileStore::Say(int trouble, int error) const {
    if (trouble == kNoTrouble || (said_ & unsigned(trouble)))
        return;
    said_ |= unsigned(trouble);
    const char* path = path_.c_str();
    switch (trouble) {
    case kNotAFile:
        qWarning("Albumora: the settings store \"%s\" is not a regular file: the program runs on "
                 "default settings and saves none.",
                 path);
        break;
    case kUnreadable:
        qWarning("Albumora: the settings store \"%s\" cannot be read (%s): the program runs on "
                 "default settings and saves none.",
                 path, std::strerror(error));
        break;
    case kTooBigToRead:
        qWarning("Albumora: the settings store \"%s\" is larger than %zu bytes: it reads as "
                 "default settings, and is kept aside beside it when a setting is next saved.",
                 path, kMaxSize);
        break;
    case kTooBigToWrite:
        qWarning("Albumora: a setting was not saved: the settings store \"%s\" would grow "
                 "beyond %zu bytes.",
                 path, kMaxSize);
        break;
    }
}

std::int32_t ProfileStore::GetProfileInt(const char* section, const char* name,
                                         std::int32_t def) const {
    if (!section || !name)
        return def;
    int trouble = kNoTrouble, error = 0;
    auto v = readValue(path_, section, name, trouble, error);
    Say(trouble, error);
    return (v && v->isInt) ? v->number : def;
}

std::string ProfileStore::GetProfileString(const char* section, const char* name,
                                           const std::string& def) const {
    if (!section || !name)
        return def;
    int trouble = kNoTrouble, error = 0;
    auto v = readValue(path_, section, name, trouble, error);
    Say(trouble, error);
    return (v && !v->isInt) ? std::move(v->text) : def;
}

std::vector<std::pair<std::string, std::string>>
ProfileStore::GetProfileSectionTexts(const char* section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!section)
        return out;
    int trouble = kNoTrouble, error = 0;
    auto c =
        readLines(path_, trouble, error, [&](LineReader& lines) { return parse(lines, section); });
    Say(trouble, error);
    if (!c)
        return out;
    if (Section* s = findSection(*c, section))
        for (auto& v : s->values)
            if (!v.isInt)
                out.emplace_back(std::move(v.name), std::move(v.text));
    return out;
}

bool ProfileStore::WriteProfileInt(const char* section, const char* name, std::int32_t value) {
    if (!section || !name)
        return false;
    Value v;
    v.name = name;
    v.isInt = true;
    v.number = value;
    int trouble = kNoTrouble, error = 0;
    bool ok = writeValue(path_, trouble, error, section, std::move(v));
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileString(const char* section, const char* name,
                                      const std::string& text) {
    if (!section || !name || text.find('\0') != std::string::npos)
        return false;
    Value v;
    v.name = name;
    v.text = text;
    int trouble = kNoTrouble, error = 0;
    bool ok = writeValue(path_, trouble, error, section, std::move(v));
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileString(const char* section, const char* name, const char* text) {
    if (!section)
        return false;
    if (name && text)
        return WriteProfileString(section, name, std::string(text));
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        if (!name) { // the whole section
            for (auto it = c.sections.begin(); it != c.sections.end(); ++it) {
                if (sameName(it->name, section)) {
                    c.sections.erase(it);
                    return true;
                }
            }
            return false;
        }
        Section* s = findSection(c, section);
        if (!s)
            return false;
        for (auto it = s->values.begin(); it != s->values.end(); ++it) {
            if (sameName(it->name, name)) {
                s->values.erase(it);
                return true;
            }
        }
        return false;
    });
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileSection(const char* section,
                                       const std::vector<ProfileEntry>& entries) {
    if (!section)
        return false;
    std::vector<Value> values;
    values.reserve(entries.size());
    for (const ProfileEntry& e : entries) {
        if (e.text.find('\0') != std::string::npos)
            return false;
        Value v;
        v.name = e.name;
        v.isInt = e.isInt;
        v.number = e.number;
        v.text = e.text;
        values.push_back(std::move(v));
    }
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        auto it = c.sections.begin();
        while (it != c.sections.end() && !sameName(it->name, section))
            ++it;
        if (values.empty()) {
            if (it == c.sections.end())
                return false;
            c.sections.erase(it);
            return true;
        }
        if (it == c.sections.end()) {
            c.sections.push_back(Section{section, std::move(values)});
            return true;
        }
        const bool same = std::equal(
            it->values.begin(), it->values.end(), values.begin(), values.end(),
            [](const Value& a, const Value& b) {
                return a.name == b.name && a.isInt == b.isInt && a.number == b.number &&
                       a.text == b.text;
            });
        if (same)
            return false;
        it->values = std::move(values);
        return true;
    });
    Say(trouble, error);
    return ok;
}

bool ProfileStore::WriteProfileStrings(
    const char* section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (!section)
        return false;
    for (const auto& [name, text] : values)
        if (text.find('\0') != std::string::npos)
            return false;
    int trouble = kNoTrouble, error = 0;
    bool ok = modify(path_, trouble, error, [&](Contents& c) {
        Section* s = findSection(c, section);
        if (!s) {
            if (values.empty())
                return false;
            c.sections.push_back(Section{section, {}});
            s = &c.sections.back();
        }
        bool changed = false;
        for (const auto& [name, text] : values) {
            if (Value* old = findValue(*s, name)) {
                if (!old->isInt && old->text == text)
                    continue;
                old->isInt = false;
                old->number = 0;
                old->text = text;
            } else {
                Value v;
                v.name = name;
                v.text = text;
                s->values.push_back(std::move(v));
            }
            changed = true;
        }
        return changed;
    });
    Say(trouble, error);
    return ok;
}

std::int32_t GetProfileInt(const char* section, const char* name, std::int32_t def) {
    ProfileStore* s = ProfileStore::Current();
    return s ? s->GetProfileInt(section, name, def) : def;
}

std::string GetProfileString(const char* section, const char* name, const std::string& def) {
    ProfileStore* s = ProfileStore::Current();
    return s ? s->GetProfileString(section, name, def) : def;
}

bool WriteProfileInt(const char* section, const char* name, std::int32_t value) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileInt(section, name, value);
}

bool WriteProfileString(const char* section, const char* name, const char* text) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileString(section, name, text);
}

bool WriteProfileSection(const char* section, const std::vector<ProfileEntry>& entries) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileSection(section, entries);
}

bool WriteProfileStrings(const char* section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
    ProfileStore* s = ProfileStore::Current();
    return s && s->WriteProfileStrings(section, values);
}

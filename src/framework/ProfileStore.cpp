#include "ProfileStore.h"

#include "Drives.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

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
// first line is not a store at all and reads entirely as defaults.

namespace {

constexpr const char* kHeader = "# Albumora settings store 1";
constexpr const char* kHeaderStem = "# Albumora settings store ";
// A store is a few kilobytes; anything this big is not one.
constexpr off_t kMaxStoreSize = 16 * 1024 * 1024;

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

bool sameName(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

Section* findSection(Contents& c, const char* name) {
    for (auto& s : c.sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const Section* findSection(const Contents& c, const char* name) {
    return findSection(const_cast<Contents&>(c), name);
}

Value* findValue(Section& s, const char* name) {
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

std::optional<std::string> unescape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '\0')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= in.size())
            return std::nullopt;
        switch (in[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (i + 2 >= in.size())
                return std::nullopt;
            int hi = hexDigit(in[i + 1]);
            int lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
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

// ---- parsing and writing the file ----

void setValue(Section& s, Value v) {
    if (Value* old = findValue(s, v.name.c_str())) {
        v.name = old->name;
        *old = std::move(v);
    } else {
        s.values.push_back(std::move(v));
    }
}

bool parseValueLine(std::string_view line, Value& v) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    auto name = unescape(trimSpaces(line.substr(0, eq)));
    if (!name)
        return false;
    std::string_view rest = line.substr(eq + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.size() < 2 || rest[1] != ':')
        return false;
    v.name = std::move(*name);
    if (rest[0] == 'i') {
        auto n = parseInt(rest.substr(2));
        if (!n)
            return false;
        v.isInt = true;
        v.number = *n;
        return true;
    }
    if (rest[0] == 's') {
        auto t = unescape(rest.substr(2));
        if (!t)
            return false;
        v.isInt = false;
        v.text = std::move(*t);
        return true;
    }
    return false;
}

Contents parse(std::string_view bytes) {
    Contents c;
    if (bytes.empty())
        return c;
    // Split into lines; whatever follows the last line feed is a cut-off line.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            c.damaged = true;
            break;
        }
        std::string_view line = bytes.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // edited on another system
        lines.push_back(line);
        pos = nl + 1;
    }
    if (lines.empty() || lines[0].substr(0, std::strlen(kHeaderStem)) != kHeaderStem ||
        trimSpaces(lines[0].substr(std::strlen(kHeaderStem))) != "1") {
        c.damaged = true;
        c.sections.clear();
        return c;
    }
    Section* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        std::string_view t = trimSpaces(line);
        if (t.empty() || t.front() == '#' || t.front() == ';')
            continue;
        if (t.front() == '[') {
            current = nullptr;
            if (t.back() != ']' || t.size() < 2) {
                c.damaged = true;
                continue;
            }
            auto name = unescape(trimSpaces(t.substr(1, t.size() - 2)));
            if (!name) {
                c.damaged = true;
                continue;
            }
            current = findSection(c, name->c_str());
            if (!current) {
                c.sections.push_back(Section{std::move(*name), {}});
                current = &c.sections.back();
            }
            continue;
        }
        Value v;
        if (!current || !parseValueLine(line, v)) {
            c.damaged = true;
            continue;
        }
        setValue(*current, std::move(v));
    }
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

enum class ReadStatus { Ok, Missing, Failed, TooBig };

ReadStatus readFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (st.st_size > kMaxStoreSize) {
        ::close(fd);
        return ReadStatus::TooBig;
    }
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        out.append(buf, std::size_t(n));
        if (out.size() > std::size_t(kMaxStoreSize)) {
            ::close(fd);
            return ReadStatus::TooBig;
        }
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
    }
    return true;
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

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps a damaged store aside under a name not yet taken, so that nothing is lost.
bool keepAside(const std::string& path, const std::string& bytes, bool haveBytes) {
    for (int n = 0; n < 1000; ++n) {
        std::string name = path + ".damaged";
        if (n > 0)
            name += "." + std::to_string(n);
        if (::link(path.c_str(), name.c_str()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (!haveBytes)
            return false;
        // No hard links here: copy what was read.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (!ok)
            ::unlink(name.c_str());
        return ok;
    }
    return false;
}

// The file that writes replace: the target of a symbolic link rather than the link.
std::string writeTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string r = real;
            std::free(real);
            return r;
        }
    }
    return path;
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

// Reads the store, lets `change` alter it, and writes it back when it changed.
// `change` returns whether anything changed.
template <typename Change> bool modify(const std::string& configured, Change change) {
    if (configured.empty())
        return false;
    std::string path = writeTarget(configured);
    std::string folder = folderOf(path);
    if (!makeFolders(folder))
        return false;
    WriteLock lock(configured);
    if (!lock.Held())
        return false;

    std::string bytes;
    Contents contents;
    bool haveBytes = true;
    switch (readFile(path, bytes)) {
    case ReadStatus::Ok:
        contents = parse(bytes);
        break;
    case ReadStatus::Missing:
        break;
    case ReadStatus::TooBig:
        contents.damaged = true;
        haveBytes = false;
        break;
    case ReadStatus::Failed:
        return false; // never write over what we could not read
    }
    bool changed = change(contents);
    if (!changed && !contents.damaged)
        return true;
    if (contents.damaged && !keepAside(path, bytes, haveBytes))
        return false;

    std::string tmpl = path + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC); // O_EXCL, mode 0600
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, serialize(contents)) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

std::optional<Contents> load(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    std::string bytes;
    if (readFile(path, bytes) != ReadStatus::Ok)
        return std::nullopt;
    return parse(bytes);
}

const Value* lookup(const Contents& c, const char* section, const char* name) {
    const Section* s = findSection(c, section);
    if (!s)
        return nullptr;
    for (const auto& v : s->values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}

bool writeValue(const std::string& path, const char* section, Value v) {
    return modify(path, [&](Contents& c) {
        Section* s = findSection(c, section);
        if (!s) {
            c.sections.push_back(Section{section, {}});
            s = &c.sections.back();
        }
        if (Value* old = findValue(*s, v.name.c_str())) {
            if (old->isInt == v.isInt && old->number == v.number && old->text == v.text)
                return false;
        }
        setValue(*s, std::move(v));
        return true;
    });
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

void ProfileStore::SetCurrent(ProfileStore* store) {
    g_current.store(store);
}

std::int32_t ProfileStore::GetProfileInt(const char* section, const char* name,
                                         std::int32_t def) const {
    if (!section || !name)
        return def;
    auto c = load(path_);
    if (!c)
        return def;
    const Value* v = lookup(*c, section, name);
    return (v && v->isInt) ? v->number : def;
}

std::string ProfileStore::GetProfileString(const char* section, const char* name,
                                           const std::string& def) const {
    if (!section || !name)
        return def;
    auto c = load(path_);
    if (!c)
        return def;
    const Value* v = lookup(*c, section, name);
    return (v && !v->isInt) ? v->text : def;
}

std::vector<std::pair<std::string, std::string>>
ProfileStore::GetProfileSectionTexts(const char* section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!section)
        return out;
    auto c = load(path_);
    if (!c)
        return out;
    if (const Section* s = findSection(*c, section))
        for (const auto& v : s->values)
            if (!v.isInt)
                out.emplace_back(v.name, v.text);
    return out;
}

bool ProfileStore::WriteProfileInt(const char* section, const char* name, std::int32_t value) {
    if (!section || !name)
        return false;
    Value v;
    v.name = name;
    v.isInt = true;
    v.number = value;
    return writeValue(path_, section, std::move(v));
}

bool ProfileStore::WriteProfileString(const char* section, const char* name,
                                      const std::string& text) {
    if (!section || !name || text.find('\0') != std::string::npos)
        return false;
    Value v;
    v.name = name;
    v.text = text;
    return writeValue(path_, section, std::move(v));
}

bool ProfileStore::WriteProfileString(const char* section, const char* name, const char* text) {
    if (!section)
        return false;
    if (!name) {
        return modify(path_, [&](Contents& c) {
            for (auto it = c.sections.begin(); it != c.sections.end(); ++it) {
                if (sameName(it->name, section)) {
                    c.sections.erase(it);
                    return true;
                }
            }
            return false;
        });
    }
    if (!text) {
        return modify(path_, [&](Contents& c) {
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
    }
    return WriteProfileString(section, name, std::string(text));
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

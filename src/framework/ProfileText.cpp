/*
 * Turns the store's text into sections and values and back. scanValue runs through the lines for
 * one value and skips most of the decoding, parse builds the whole Contents or a single section
 * and marks damage, and serialize writes what both can read. The two readers share the helpers for
 * headers, section lines and value lines, and have to agree on the outcome: names match without
 * regard to ASCII case, and the last readable entry of a name wins. Both need a reader that still
 * stands at the first line, because readHeader consumes it.
 */
#include "ProfileText.h"

#include <array>
#include <bit>
#include <climits>
#include <unordered_map>

namespace profiletext {

namespace {

constexpr const char* kHeader = "# Albumora settings store 1";
// This has to stay the beginning of kHeader, up to the version. If the two differ, files written
// by serialize are taken for damaged when read back.
constexpr std::string_view kHeaderStem = "# Albumora settings store ";

// Folds A to Z alone and ignores the locale, so a name matches the same way on every system. Bytes
// outside ASCII are compared as they are.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

namespace {

// Has to fold exactly as sameName does, or the maps in parse would separate names that findSection
// treats as one.
std::string lowerKey(std::string_view s) {
    std::string k(s);
    for (char& c : k)
        c = lowerAscii(c);
    return k;
}

} // namespace

// The pointer leads into the vector and is good until a section is added or removed. findValue has
// the same limit.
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

namespace {

// ---- escaping ----

const char kHex[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned char c) {
    out += "\\x";
    // c is unsigned, so both halves lie between 0 and 15: 0x1F becomes \x1F.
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
        // Names share their line with the syntax, so its characters are escaped in them. Spaces
        // are escaped at the two ends only, where the reader trims: " a=b" becomes "\x20a\x3Db". A
        // text runs to the end of its line and needs none of this.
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
    // The caller makes sure that i is inside the text. After a failure i may stand in the middle
    // of the escape, so decoding cannot go on from there.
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
        // Two digits are required, so i + 1 must still be inside. For "\x3D" hi is 3 and lo is 13,
        // which gives 61, the '=' sign.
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
    // The plain stretches below are copied without passing through decodeOne, so its refusal of
    // NUL is made up for here.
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
        // The length test comes first, since it guards wanted[j]. One byte is decoded at a time,
        // and the first difference ends the comparison.
        if (j >= wanted.size() || !decodeOne(escaped, i, c) ||
            lowerAscii(c) != lowerAscii(wanted[j]))
            return false;
        ++j;
    }
    // Both must end together; otherwise "Wid" would pass for "Width".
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
    // With at most 11 digits the sum stays below 100000000000, far inside a long long, so the
    // range can be tested afterwards without overflow.
    if (s.empty() || s.size() > 11)
        return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // The sign is applied before the range test, so -2147483648 is accepted while 2147483648 is
    // not.
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Whether the bytes at p (up to end) may be `name` as the file writes it, followed by one of
// `after`: false only when they surely are not. An escape, or too few bytes, may be.
bool mayStartWith(const char* p, const char* end, std::string_view name, std::string_view after) {
    // One byte beyond the name is needed, because the last line reads p[name.size()].
    if (std::size_t(end - p) <= name.size())
        return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (p[i] == '\\')
            return true;
        if (lowerAscii(p[i]) != lowerAscii(name[i]))
            return false;
    }
    // The byte after the name sorts out longer names: for "Width", "Width=" may match and
    // "WidthMax=" cannot.
    return after.find(p[name.size()]) != std::string_view::npos;
}

// Outside the section read, only a header naming it can matter.
auto headerOf(std::string_view section) {
    // The returned filter keeps a view of the section name, which has to outlive it. It reads *p
    // at once and so needs at least one byte. Lines starting with a blank pass, as they may be
    // indented headers.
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
    // The version is compared as a whole after trimming, so "10" or "2" is refused. An empty store
    // fails at Next.
    return lines.Next(first) && first.substr(0, kHeaderStem.size()) == kHeaderStem &&
           trimSpaces(first.substr(kHeaderStem.size())) == "1";
}

enum class LineKind { Comment, Section, BrokenSection, Value };

// A section line gives its escaped name in `section`.
LineKind classify(std::string_view line, std::string_view& section) {
    // Only this copy is trimmed. The caller's line stays whole, so blanks at the end of a text
    // survive.
    std::string_view t = trimSpaces(line);
    if (t.empty() || t.front() == '#' || t.front() == ';')
        return LineKind::Comment;
    if (t.front() != '[')
        return LineKind::Value;
    // A lone "[" and an unclosed "[Main" are broken, while "[]" is a section with an empty name.
    if (t.size() < 2 || t.back() != ']')
        return LineKind::BrokenSection;
    section = trimSpaces(t.substr(1, t.size() - 2));
    return LineKind::Section;
}

// "name = k:data" into the escaped name and "k:data".
bool splitValueLine(std::string_view line, std::string_view& name, std::string_view& data) {
    std::size_t eq = line.find('=');
    // The first '=' is the separator, because escape writes one inside a name as \x3D. "Title = s:
    // x" splits into "Title" and "s: x": the space before the kind letter goes, the one after the
    // colon belongs to the text.
    if (eq == std::string_view::npos)
        return false;
    name = trimSpaces(line.substr(0, eq));
    data = line.substr(eq + 1);
    while (!data.empty() && data.front() == ' ')
        data.remove_prefix(1);
    // This check is what lets decodeData read data[0] and cut off two bytes without testing the
    // length.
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
    // An unknown kind letter is a failure: parse marks it as damage, and scanValue passes over the
    // line.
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

} // namespace

std::optional<Value> scanValue(LineReader& lines, std::string_view section, std::string_view name) {
    if (!readHeader(lines))
        return std::nullopt;
    // In it, a line that can matter starts with a blank, a '[' or the name itself (plain, or
    // with an escape in it): only those are looked at whole. Most fail on their first byte.
    std::array<bool, 256> firstOfValue{};
    for (unsigned char c : {'[', ' ', '\t', '\\'})
        firstOfValue[c] = true;
    // A line with an empty name begins with the '=' itself.
    char first = name.empty() ? '=' : name[0];
    firstOfValue[static_cast<unsigned char>(lowerAscii(first))] = true;
    firstOfValue[static_cast<unsigned char>(upperAscii(first))] = true;
    auto mayBeValue = [&](const char* p, const char* end) {
        if (!firstOfValue[static_cast<unsigned char>(*p)])
            return false;
        // Headers have to pass this filter too, since they end the section. Blanks pass because
        // the name may be indented.
        return *p == '[' || *p == ' ' || *p == '\t' || mayStartWith(p, end, name, "= \t");
    };
    auto mayBeHeader = headerOf(section);
    std::optional<Value> found;
    bool inSection = false;
    std::string_view line;
    // The filter is chosen anew for each line, as a header may have just opened or closed the
    // section.
    while (inSection ? lines.NextWhere(mayBeValue, line) : lines.NextWhere(mayBeHeader, line)) {
        std::string_view header;
        switch (classify(line, header)) {
        case LineKind::Comment:
            continue;
        case LineKind::BrokenSection:
            // The lines after a broken header belong to no known section, so none of them may
            // answer for this one.
            inSection = false;
            continue;
        case LineKind::Section:
            inSection = escapedNameIs(header, section);
            continue;
        case LineKind::Value:
            break;
        }
        std::string_view escapedName, data;
        // inSection is tested because the header filter also lets indented value lines through.
        if (!inSection || !splitValueLine(line, escapedName, data) ||
            !escapedNameIs(escapedName, name))
            continue;
        Value v;
        // The scan goes on after a hit, since a later entry or a repeated section may replace it.
        // A later entry that cannot be decoded leaves the earlier one standing, as in parse.
        if (decodeData(data, v))
            found = std::move(v);
    }
    return found;
}

Contents parse(LineReader& lines, const char* only) {
    Contents c;
    if (!readHeader(lines)) {
        c.damaged = true;
        return c;
    }
    constexpr std::size_t kNone = std::size_t(-1);
    // The maps hold positions rather than pointers, because the vectors move their elements as
    // they grow. valueAt[k] belongs to c.sections[k], so the two grow together.
    std::unordered_map<std::string, std::size_t> sectionAt; // by lower-case name
    std::vector<std::unordered_map<std::string, std::size_t>> valueAt;
    std::size_t current = kNone;
    // With `only` set, skipping begins as true, so lines before the first matching header are
    // passed over and not counted as damage.
    bool skipping = only != nullptr; // in a section that `only` leaves out
    std::string_view line;
    auto mayBeHeader = headerOf(only ? only : "");
    while (skipping ? lines.NextWhere(mayBeHeader, line) : lines.Next(line)) {
        std::string_view header;
        switch (classify(line, header)) {
        case LineKind::Comment:
            continue;
        case LineKind::BrokenSection:
            // Value lines that follow are dropped and count as damage until the next good header.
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
            // A repeated section continues the first one: "[A]" with x and later "[a]" with y give
            // one section "A" holding both.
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
        // A value line before any section is damage as well.
        if (current == kNone || !parseValueLine(line, v)) {
            c.damaged = true;
            continue;
        }
        auto& values = c.sections[current].values;
        auto [at, added] = valueAt[current].try_emplace(lowerKey(v.name), values.size());
        if (added) {
            values.push_back(std::move(v));
        } else {
            // A repeated value keeps the first place and spelling and takes the later data:
            // "Width=i:1" then "width=i:2" gives "Width" with 2. The name has to be moved out
            // before the next line overwrites it.
            v.name = std::move(values[at->second].name);
            values[at->second] = std::move(v);
        }
    }
    // Marked as damaged so that modify keeps the file aside before writing over it.
    if (lines.CutOff())
        c.damaged = true;
    return c;
}

std::string serialize(const Contents& c) {
    // Only what Contents holds is written, so comments and unreadable lines of the old file are
    // gone after a rewrite. A section "Main" with the number 640 under "Width" becomes "[Main]"
    // and "Width=i:640".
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

} // namespace profiletext

#include "PageBuilder.h"

#include "DiscMode.h"
#include "Drives.h"
#include "ResourceStrings.h"
#include "Resources.h"
#include "Settings.h"
#include "Text.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>

#include <sys/stat.h>

namespace {

constexpr int kBodyTagWithPicture = 1042;
constexpr int kBodyTagPlain = 1043;
constexpr int kPictureOnLoad = 1045;
// The page script shows the page once the picture has loaded; a picture that cannot be
// loaded shows the page too, with the broken-picture sign and the ALT text above the caption.
constexpr const char* kPictureOnError =
    "document.body.style.display='block'; Picture.style.display='inline';";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendPercent(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// A host path as the path of a file URL: every byte but the unreserved ones, "/" and ":"
// percent-encoded, so nothing in a file name can end the page's SRC attribute.
std::string EncodeFilePath(std::string_view path) {
    std::string out;
    for (unsigned char c : path) {
        if (IsUnreserved(c) || c == '/' || c == ':')
            out += static_cast<char>(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

// A web address stays as written except for what could end the attribute or the URL:
// quotes, angle brackets, backslashes, white space and control bytes, and bytes outside
// ASCII (sent as their UTF-8 percent form, as a browser would).
std::string EncodeWebAddress(std::string_view address) {
    std::string out;
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
            c == '`')
            AppendPercent(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string Sha256Source(std::string_view text) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                 QCryptographicHash::Sha256);
    return "'sha256-" + digest.toBase64().toStdString() + "'";
}

std::string StringResource(int id) {
    const char* text = res::String(id);
    return text ? text : "";
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            return false;
    return true;
}

// The hashes of the page's own event handlers: the values of the on...="..." attributes of
// the body tag and of the picture, each once.
std::string HandlerHashes() {
    static const std::regex handler(R"re((?:^|\s)on[a-z]+\s*=\s*"([^"]*)")re", std::regex::icase);
    std::set<std::string> values;
    for (int id : {kBodyTagWithPicture, kPictureOnLoad}) {
        const std::string tag = StringResource(id);
        for (std::sregex_iterator it(tag.begin(), tag.end(), handler), end; it != end; ++it)
            values.insert((*it)[1].str());
    }
    values.insert(kPictureOnError);
    std::string hashes;
    for (const std::string& value : values)
        hashes += " " + Sha256Source(value);
    return hashes;
}

// The page runs its own script and nothing else: the script is allowed by its hash, the
// two event handler attributes ("ShrinkToFit();") by theirs. Script, onerror attributes or
// javascript: links in a caption from someone else's album match neither and are refused;
// nothing may be fetched, framed or submitted, only pictures shown.
std::string SecurityPolicy(const std::string& script) {
    return "default-src 'none'; img-src file: http: https: data:; style-src 'unsafe-inline'; "
           "script-src " +
           Sha256Source(ScriptBody(script)) + " 'unsafe-hashes'" + HandlerHashes() +
           "; base-uri 'none'; form-action 'none'";
}

std::function<std::string(const std::string&)>& PagePictureConverter() {
    static std::function<std::string(const std::string&)> converter;
    return converter;
}

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : DecodeCodePoints(text)) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '#':
            out += "&#35;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '%':
            out += "&#37;";
            break;
        case '$':
            out += "&#36;";
            break;
        case '@':
            out += "&#64;";
            break;
        default:
            if (c < 128)
                out += static_cast<char>(c);
            else
                out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        }
    }
    return out;
}

std::string CaptionToHtml(std::string_view caption) {
    if (caption.find('<') != std::string_view::npos && caption.find('>') != std::string_view::npos)
        return std::string(caption);
    std::string out;
    out.reserve(caption.size());
    for (char c : caption) {
        if (c == '\r')
            out += "<BR>\n";
        else
            out += c;
    }
    return out;
}

std::string ResolvePicturePath(std::string_view location) {
    if (location.find('\\') == std::string_view::npos)
        return {};
    const char drive = settings::GetPictureDriveLetter();
    // Locations begin with a drive letter (or "..\"); the first character is replaced
    // whatever it is.
    const std::string_view rest = location.substr(1);
    // The program-folder form ("..\Pictures\A.jpg") stands for the program's own folder,
    // which in disc mode is on the disc too; replacing its "." by a drive letter would give
    // a path that is nowhere.
    if (location.front() == '.')
        return ProgramFolderLocation() +
               std::string(location.substr(std::min<std::size_t>(3, location.size())));
    if (IsDiscMode())
        return std::string(1, ProgramDriveLetter()) + std::string(rest);
    if (drive == ' ')
        return std::string(location);
    return std::string(1, drive) + std::string(rest);
}

std::string PictureHostPath(std::string_view location) {
    const std::string stored = LocationToHostPath(ResolvePicturePath(location));
    if (IsUtf8(location))
        return stored;
    // Not UTF-8: an album written on Windows. Its bytes are used when a file has that name;
    // else the file is looked for under the name's text in UTF-8, as files are named here.
    struct stat info;
    if (!stored.empty() && ::stat(stored.c_str(), &info) == 0)
        return stored;
    return LocationToHostPath(ResolvePicturePath(ToUtf8(location)));
}

std::string PictureAddress(std::string_view location) {
    if (location.empty())
        return {};
    if (location.find('\\') == std::string_view::npos)
        return "http://" + EncodeWebAddress(ToUtf8(location));
    const std::string host = PictureHostPath(location);
    if (!host.empty() && PagePictureConverter())
        if (std::string shown = PagePictureConverter()(host); !shown.empty())
            return "file://" + EncodeFilePath(shown);
    // A drive that is not there keeps the location itself, so the broken-picture sign shows.
    return "file://" + EncodeFilePath(host.empty() ? ResolvePicturePath(location) : host);
}

void SetPagePictureConverter(std::function<std::string(const std::string&)> converter) {
    PagePictureConverter() = std::move(converter);
}

std::string ScriptBody(std::string_view script) {
    std::string_view body = script;
    const std::size_t open = script.find('>');
    const std::size_t close = script.rfind("</");
    if (script.substr(0, 7) == "<SCRIPT" || script.substr(0, 7) == "<script") {
        if (open != std::string_view::npos && close != std::string_view::npos && close > open)
            body = script.substr(open + 1, close - open - 1);
    }
    // The browser reads CR LF and a lone CR as LF before the hash is taken.
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            out += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
        } else {
            out += body[i];
        }
    }
    return out;
}

std::string FormatPageScript(std::string_view script, int scaleMode) {
    return FormatText(QString::fromUtf8(script.data(), qsizetype(script.size())),
                      {QString::number(scaleMode)})
        .toStdString();
}

std::string BuildItemPage(std::string_view title, std::string_view caption,
                          std::string_view location, const std::string& script,
                          const std::string& htmlText) {
    const std::string t = EscapeHtml(title);
    const std::string s = PictureAddress(location);
    std::string page;
    // The page is UTF-8: the caption's text (read by the outline's text rule) goes in as it is.
    page += "<HTML>\n<HEAD>\n<META CHARSET=\"UTF-8\">\n";
    page += "<META HTTP-EQUIV=\"Content-Security-Policy\" CONTENT=\"" + SecurityPolicy(script) +
            "\">\n";
    page += "<TITLE>" + t + "</TITLE>\n</HEAD>\n";
    page += StringResource(location.empty() ? kBodyTagPlain : kBodyTagWithPicture) + "\n";
    page += script + "\n</BODY><P>\n";
    if (!location.empty()) {
        page += "<IMG STYLE=\"display:none;\" ID=\"Picture\"" + StringResource(kPictureOnLoad) +
                " onerror=\"" + kPictureOnError + "\" SRC=\"" + s + "\" ALT=\"" + t + "\">\n";
    }
    page += "</P>\n";
    if (!IsBlank(caption))
        page += "<P>\n" + CaptionToHtml(ToUtf8(caption)) + "\n</P>\n";
    if (!htmlText.empty())
        page += "<P>\n" + ToUtf8(htmlText) + "\n</P>\n";
    page += "</BODY>\n</HTML>\n";
    return page;
}

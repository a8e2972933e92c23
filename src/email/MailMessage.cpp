/*
 * Turns the pending items into a mail message, and the message into the mail command's arguments.
 * Each item with a record adds its title, file name and caption to the note, and its picture file
 * to the attachments when the location has a path. Captions are HTML, so a small one-pass reader
 * turns them into the plain lines a reader of the page would see. FirstMissingAttachment tests the
 * same paths that MailCommandArguments passes on, so it belongs between building the message and
 * running the command.
 */
#include "MailMessage.h"

#include "Ids.h"
#include "PageBuilder.h"
#include "PrintfText.h"
#include "ResourceStrings.h"
#include "Text.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name is kept without '&' and ';', and its case counts: "Eacute" and "eacute" are two
// characters.
struct NamedEntity {
    const char* name;
    char32_t code;
};

// The named character references a caption is likely to hold: the markup characters, the
// Latin-1 letters and signs, and the punctuation of typed text. Sorted by name.
constexpr NamedEntity kNamedEntities[] = {
    {"AElig", 0xC6},
    {"Aacute", 0xC1},
    {"Acirc", 0xC2},
    {"Agrave", 0xC0},
    {"Aring", 0xC5},
    {"Atilde", 0xC3},
    {"Auml", 0xC4},
    {"Ccedil", 0xC7},
    {"Dagger", 0x2021},
    {"ETH", 0xD0},
    {"Eacute", 0xC9},
    {"Ecirc", 0xCA},
    {"Egrave", 0xC8},
    {"Euml", 0xCB},
    {"Iacute", 0xCD},
    {"Icirc", 0xCE},
    {"Igrave", 0xCC},
    {"Iuml", 0xCF},
    {"Ntilde", 0xD1},
    {"OElig", 0x152},
    {"Oacute", 0xD3},
    {"Ocirc", 0xD4},
    {"Ograve", 0xD2},
    {"Oslash", 0xD8},
    {"Otilde", 0xD5},
    {"Ouml", 0xD6},
    {"Prime", 0x2033},
    {"Scaron", 0x160},
    {"THORN", 0xDE},
    {"Uacute", 0xDA},
    {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},
    {"Uuml", 0xDC},
    {"Yacute", 0xDD},
    {"Yuml", 0x178},
    {"aacute", 0xE1},
    {"acirc", 0xE2},
    {"acute", 0xB4},
    {"aelig", 0xE6},
    {"agrave", 0xE0},
    {"amp", 0x26},
    {"apos", 0x27},
    {"aring", 0xE5},
    {"atilde", 0xE3},
    {"auml", 0xE4},
    {"bdquo", 0x201E},
    {"brvbar", 0xA6},
    {"bull", 0x2022},
    {"ccedil", 0xE7},
    {"cedil", 0xB8},
    {"cent", 0xA2},
    {"circ", 0x2C6},
    {"copy", 0xA9},
    {"curren", 0xA4},
    {"dagger", 0x2020},
    {"darr", 0x2193},
    {"deg", 0xB0},
    {"divide", 0xF7},
    {"eacute", 0xE9},
    {"ecirc", 0xEA},
    {"egrave", 0xE8},
    {"emsp", 0x2003},
    {"ensp", 0x2002},
    {"eth", 0xF0},
    {"euml", 0xEB},
    {"euro", 0x20AC},
    {"fnof", 0x192},
    {"frac12", 0xBD},
    {"frac14", 0xBC},
    {"frac34", 0xBE},
    {"gt", 0x3E},
    {"harr", 0x2194},
    {"hearts", 0x2665},
    {"hellip", 0x2026},
    {"iacute", 0xED},
    {"icirc", 0xEE},
    {"iexcl", 0xA1},
    {"igrave", 0xEC},
    {"iquest", 0xBF},
    {"iuml", 0xEF},
    {"laquo", 0xAB},
    {"larr", 0x2190},
    {"ldquo", 0x201C},
    {"lsaquo", 0x2039},
    {"lsquo", 0x2018},
    {"lt", 0x3C},
    {"macr", 0xAF},
    {"mdash", 0x2014},
    {"micro", 0xB5},
    {"middot", 0xB7},
    {"nbsp", 0xA0},
    {"ndash", 0x2013},
    {"not", 0xAC},
    {"ntilde", 0xF1},
    {"oacute", 0xF3},
    {"ocirc", 0xF4},
    {"oelig", 0x153},
    {"ograve", 0xF2},
    {"ordf", 0xAA},
    {"ordm", 0xBA},
    {"oslash", 0xF8},
    {"otilde", 0xF5},
    {"ouml", 0xF6},
    {"para", 0xB6},
    {"permil", 0x2030},
    {"plusmn", 0xB1},
    {"pound", 0xA3},
    {"prime", 0x2032},
    {"quot", 0x22},
    {"raquo", 0xBB},
    {"rarr", 0x2192},
    {"rdquo", 0x201D},
    {"reg", 0xAE},
    {"rsaquo", 0x203A},
    {"rsquo", 0x2019},
    {"sbquo", 0x201A},
    {"scaron", 0x161},
    {"sect", 0xA7},
    {"shy", 0xAD},
    {"sup1", 0xB9},
    {"sup2", 0xB2},
    {"sup3", 0xB3},
    {"szlig", 0xDF},
    {"thinsp", 0x2009},
    {"thorn", 0xFE},
    {"tilde", 0x2DC},
    {"times", 0xD7},
    {"trade", 0x2122},
    {"uacute", 0xFA},
    {"uarr", 0x2191},
    {"ucirc", 0xFB},
    {"ugrave", 0xF9},
    {"uml", 0xA8},
    {"uuml", 0xFC},
    {"yacute", 0xFD},
    {"yen", 0xA5},
    {"yuml", 0xFF},
};

// Tags that end a paragraph or a block: the reader sees the text after them on a new line.
bool IsBlockTag(const QString& name) {
    // Names are compared in lower case, as TagName gives them. "br" is not listed because each one
    // ends a line, even an empty one, while a block tag only ends a line that has text.
    static const QStringList blocks = {
        QStringLiteral("p"),          QStringLiteral("div"),   QStringLiteral("h1"),
        QStringLiteral("h2"),         QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),         QStringLiteral("h6"),    QStringLiteral("li"),
        QStringLiteral("ul"),         QStringLiteral("ol"),    QStringLiteral("dl"),
        QStringLiteral("dt"),         QStringLiteral("dd"),    QStringLiteral("tr"),
        QStringLiteral("table"),      QStringLiteral("hr"),    QStringLiteral("pre"),
        QStringLiteral("blockquote"), QStringLiteral("address"), QStringLiteral("center")};
    return blocks.contains(name);
}

bool IsFoldedSpace(QChar c) {
    // The no-break space is not among these, so a run of &nbsp; keeps its width and is not trimmed
    // from a line's ends.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// The character a reference stands for (the text after '&', up to and without ';'); none
// when it is no reference the page would decode.
std::optional<QString> DecodeReference(const QString& ref) {
    if (ref.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = ref.size() > 1 && (ref[1] == QLatin1Char('x') || ref[1] == QLatin1Char('X'));
        const QString digits = ref.mid(hex ? 2 : 1);
        // Eight digits fit a uint in both bases (FFFFFFFF and 99999999), so the conversion below
        // cannot fail by overflow, only on text that is no number.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        // For example, &#150; is 0x96: it goes to DecodeText as that single byte, since as a code
        // point it would be a control character.
        if (code >= 0x80 && code <= 0x9F) {
            // Browsers read these as the Windows-1252 characters they stand for there.
            const char byte = static_cast<char>(code);
            return DecodeText(std::string_view(&byte, 1));
        }
        // Zero, surrogates and codes past the Unicode range still count as references: &#xD800;
        // shows one replacement character instead of its own letters.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        // A code above 0xFFFF becomes two QChars, a surrogate pair.
        return QString::fromUcs4(&c, 1);
    }
    const QByteArray name = ref.toLatin1();
    const auto* end = std::end(kNamedEntities);
    // The binary search needs the table in strcmp order, where capitals come before small letters
    // ("Yuml" before "aacute"); an entry added out of order could hide itself or others. The
    // search gives the first name not below the one wanted, so the names must still be compared:
    // "foo" lands on "frac12" and is turned down.
    const auto* found = std::lower_bound(std::begin(kNamedEntities), end, name,
                                         [](const NamedEntity& e, const QByteArray& n) {
                                             return std::strcmp(e.name, n.constData()) < 0;
                                         });
    if (found == end || name != found->name)
        return std::nullopt;
    return QString::fromUcs4(&found->code, 1);
}

// The tag's name in lower case ("br" for "<BR>", "<br/>", "</br>").
QString TagName(const QString& tag) {
    QString name;
    // Reading stops at the first character that is no letter or digit, which drops attributes: "p
    // class=x" gives "p". A "!DOCTYPE" tag gives an empty name, which matches no case in the
    // reader, so the tag simply disappears.
    qsizetype i = tag.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (; i < tag.size() && (tag[i].isLetterOrNumber()); ++i)
        name += tag[i].toLower();
    return name;
}

} // namespace

// Goes through the HTML once, with each branch moving i past what it has read. Blanks are not
// written when met but noted in space, and the next text writes a single one, unless it starts a
// line. So "One  <b>two</b><p>three" as HTML gives "One two" and "three" on two lines: the two
// blanks fold into one, the b tags vanish, and the p tag ends the line. The result is empty when
// the caption has only tags and blanks.
QString CaptionReaderText(std::string_view caption) {
    // The caption as the page has it: a plain caption's line ends become <BR>.
    const QString html = DecodeText(CaptionToHtml(caption));
    QString out;
    bool space = false;
    const auto text = [&](const QString& t) {
        if (space && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1Char(' ');
        space = false;
        out += t;
    };
    const auto lineEnd = [&] {
        out += QLatin1Char('\n');
        space = false;
    };
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            // Comments are taken before tags, because a '>' inside one would otherwise end it too
            // early. A comment left open swallows the rest of the caption.
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? n : close + 3;
                continue;
            }
            const QChar next = i + 1 < n ? html[i + 1] : QChar();
            const qsizetype close = html.indexOf(QLatin1Char('>'), i);
            // In "a < b" a blank follows the sign, so it is text; so is a '<' with no '>' anywhere
            // after it.
            if (close < 0 || !(next.isLetter() || next == QLatin1Char('/') ||
                               next == QLatin1Char('!') || next == QLatin1Char('?'))) {
                text(QStringLiteral("<")); // not a tag: the reader sees the sign
                ++i;
                continue;
            }
            const QString tag = html.mid(i + 1, close - i - 1);
            const QString name = TagName(tag);
            i = close + 1;
            if (name == QLatin1String("br")) {
                lineEnd();
            } else if (IsBlockTag(name)) {
                // A block tag adds no second line end, so "</p><p>" breaks the line once, while
                // "<br><br>" leaves an empty line between.
                if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                    lineEnd();
                else
                    space = false;
            } else if ((name == QLatin1String("script") || name == QLatin1String("style")) &&
                       !tag.startsWith(QLatin1Char('/'))) {
                // Their content is never shown.
                const qsizetype end =
                    html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
                // The end tag is looked for without regard to case. When it or its '>' is missing,
                // the rest of the caption is skipped.
                const qsizetype endClose = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
                i = endClose < 0 ? n : endClose + 1;
            }
            // Any other tag writes nothing, not even a blank: "a<b>b</b>" reads "ab".
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype semi = html.indexOf(QLatin1Char(';'), i + 1);
            // At least one and at most 11 characters may stand between '&' and ';'. That is room
            // for the longest name in the table (6) and for "#x" with 8 digits (10), and it keeps
            // a distant ';' from being taken for the end of a reference.
            if (semi > i + 1 && semi - i <= 12) {
                if (const std::optional<QString> decoded = DecodeReference(html.mid(i + 1, semi - i - 1))) {
                    // The decoded text goes straight to the output and is not read again:
                    // "&lt;b&gt;" shows as "<b>" and does not become a tag, and "&amp;lt;" shows
                    // as "&lt;".
                    text(*decoded);
                    i = semi + 1;
                    continue;
                }
            }
            // The sign itself is shown and reading goes on right after it, so "salt & pepper; oil"
            // keeps all its characters.
            text(QStringLiteral("&"));
            ++i;
            continue;
        }
        if (IsFoldedSpace(c)) {
            space = true;
            ++i;
            continue;
        }
        text(QString(c));
        ++i;
    }
    // Each line without blanks at its ends; no empty line before the first or after the last.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // lineEnd already drops a blank still waiting; what is cut here comes with references, as
        // &#32; writes a blank as text and &#10; a line end.
        qsizetype from = 0, to = line.size();
        while (from < to && line[from] == QLatin1Char(' '))
            ++from;
        while (to > from && line[to - 1] == QLatin1Char(' '))
            --to;
        line = line.mid(from, to - from);
    }
    // Empty lines between two lines of text stay.
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n"));
}

std::string LocationFileName(std::string_view location) {
    // "D:\Photos\a.jpg" gives "a.jpg". A location without a backslash is returned whole, and one
    // that ends in a backslash gives an empty name.
    const std::size_t slash = location.rfind('\\');
    if (slash == std::string_view::npos)
        return std::string(location);
    return std::string(location.substr(slash + 1));
}

QString EmailRowText(const OutlineTree& tree, HTREEITEM item) {
    const CItemData* record = tree.GetItemData(item);
    if (!record)
        return {};
    // Reads like "Beach (a.jpg)"; an item without a record has an empty row text.
    return DecodeText(tree.GetItemText(item)) + QStringLiteral(" (") +
           DecodeText(LocationFileName(record->location)) + QLatin1Char(')');
}

MailMessage BuildPictureMessage(const OutlineTree& tree, const ItemList& pending) {
    MailMessage message;
    message.subject = LoadResString(ids::IDS_MAIL_SUBJECT);
    QString& note = message.noteText;
    for (const HTREEITEM item : pending) {
        const CItemData* record = tree.GetItemData(item);
        // An item without a record adds neither a line nor an attachment.
        if (!record)
            continue;
        const QString title = DecodeText(tree.GetItemText(item));
        const std::string& location = record->location;
        // The backslash decides whether there is a file to attach: "D:\Photos\a.jpg" is attached
        // and named "a.jpg" in the note, while a bare "a.jpg" is only named there.
        if (location.find('\\') != std::string::npos) {
            note += PrintfResString(ids::IDS_MAIL_PICTURE_LINE,
                                    {title, DecodeText(LocationFileName(location))});
            MailAttachment file;
            file.path = PictureHostPath(location);
            // A drive the table does not know: the resolved location itself, which names no
            // file, so the mail command says the file is missing instead of dropping it.
            if (file.path.empty())
                file.path = ResolvePicturePath(location);
            // This holds the whole location, not just its last part; MailCommandArguments passes
            // on path alone.
            file.fileName = DecodeText(location);
            message.attachments.push_back(std::move(file));
        } else {
            note += PrintfResString(ids::IDS_MAIL_PICTURE_LINE, {title, DecodeText(location)});
        }
        const QString caption = CaptionReaderText(record->caption);
        // The test is on the text as read, so a caption of nothing but markup gets no caption
        // line.
        if (!caption.isEmpty())
            note += PrintfResString(ids::IDS_MAIL_CAPTION_LINE, {caption});
        // Closes each item's part of the note, with or without a caption.
        note += LoadResString(ids::IDS_MAIL_EMPTY_LINE);
    }
    note += LoadResString(ids::IDS_MAIL_CLOSING);
    return message;
}

std::string FirstMissingAttachment(const MailMessage& message) {
    for (const MailAttachment& file : message.attachments) {
        struct stat info;
        // stat follows links, so a link to a picture file passes; a directory, or a file this
        // process may not read, counts as missing just like one that is not there.
        if (::stat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            ::access(file.path.c_str(), R_OK) != 0)
            return file.path;
    }
    return {};
}

std::vector<std::string> MailCommandArguments(const MailMessage& message) {
    // The command takes lines ended by LF and ends them as a mail's lines itself.
    QString body = message.noteText;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Each option and its value are separate entries: five for the texts, then two for each
    // attachment in the message's order, so two pictures make nine. The texts are encoded from
    // QString, while the paths go on as the bytes they are.
    std::vector<std::string> args = {"--utf8", "--subject", EncodeText(message.subject), "--body",
                                     EncodeText(body)};
    for (const MailAttachment& file : message.attachments) {
        args.push_back("--attach");
        args.push_back(file.path);
    }
    return args;
}

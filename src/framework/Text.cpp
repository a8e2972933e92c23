/*
 * Turns bytes of unknown encoding into text and text into UTF-8. The choice is made for the whole
 * input: if all of it is well-formed UTF-8 it is read as that, otherwise each byte is read as one
 * Windows-1252 character, so decoding has no failure result. Utf8SequenceLength does the checking
 * for IsUtf8, on which the decoders and ToUtf8 rely.
 */
#include "Text.h"

#include <array>

namespace {

// Windows-1252 for 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t Cp1252(unsigned char byte) {
    // 0x80 takes entry 0, U+20AC; 0xE9 lies outside the table and stays U+00E9.
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte);
}

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    std::size_t length;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0xF5 up would pass U+10FFFF;
    // like stray continuation bytes they end in the 0 below.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong below U+0800
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            lo = 0x90; // overlong below U+10000
        else if (c == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as malformed. i must be below the size, or
    // the subtraction would wrap.
    if (s.size() - i < length)
        return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    // E0 80 80 fails because 0x80 is below 0xA0, and ED A0 80, which would be U+D800, because 0xA0
    // is above 0x9F.
    if (second < lo || second > hi)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

QString FromCp1252(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char c : bytes)
        *out++ = QChar(Cp1252(c));
    return text;
}

} // namespace

// Empty input counts as UTF-8.
bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString DecodeText(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    // Only a shortcut: plain ASCII reads the same in both encodings.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), size);
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes.data(), size);
    return FromCp1252(bytes);
}

std::u32string DecodeCodePoints(std::string_view bytes) {
    std::u32string out;
    // Enough in either encoding, as no code point takes less than one byte.
    out.reserve(bytes.size());
    if (!IsUtf8(bytes)) {
        for (unsigned char c : bytes)
            out += char32_t(Cp1252(c));
        return out;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives its low bits and each further byte six more: E2 82 AC goes from 0x2
        // to 0x82 to 0x20AC. IsUtf8 has passed, so length is not 0 and the loop moves on.
        char32_t cp = length == 1   ? lead
                      : length == 2 ? lead & 0x1F
                      : length == 3 ? lead & 0x0F
                                    : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        out += cp;
        i += length;
    }
    return out;
}

std::string EncodeText(const QString& text) {
    return text.toUtf8().toStdString();
}

std::string ToUtf8(std::string_view bytes) {
    if (IsUtf8(bytes))
        return std::string(bytes);
    return EncodeText(FromCp1252(bytes));
}

// Unedited text keeps its bytes: a lone E9 reads as U+00E9 and is returned as E9, but with an "a"
// added the result is C3 A9 61.
std::string EncodeEditedText(std::string_view original, const QString& edited) {
    if (DecodeText(original) == edited)
        return std::string(original);
    return EncodeText(edited);
}

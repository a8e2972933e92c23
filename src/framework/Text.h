#pragma once
// The one rule for reading the outline's strings. Strings in the outline are byte strings,
// kept as read; every reader (tree, page, search, e-mail) decodes them here: a string that is
// valid UTF-8 is UTF-8, any other string is Windows-1252 as a whole (an older Windows program
// wrote the whole file that way). New text is stored as UTF-8.

#include <QString>
#include <string>
#include <string_view>

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsUtf8(std::string_view bytes);

// The characters the bytes stand for. Windows-1252 maps 0x80-0x9F to its own table; its five
// unassigned bytes there (81 8D 8F 90 9D) stay the control characters of the same value, as
// Windows reads them, so no byte is lost.
QString DecodeText(std::string_view bytes);
std::u32string DecodeCodePoints(std::string_view bytes);

// Text as it is stored: UTF-8.
std::string EncodeText(const QString& text);

// The bytes as UTF-8: themselves when they are UTF-8 already, else their Windows-1252 text.
std::string ToUtf8(std::string_view bytes);

// What an edited string stores: the original bytes when the text was left as it was (so an
// unedited item keeps its bytes, whatever their encoding), else the new text in UTF-8.
std::string EncodeEditedText(std::string_view original, const QString& edited);

#pragma once
// The outline's byte strings as the item editor shows and takes them.
//
// LOCAL STAND-IN for the shared text unit: a string that is valid UTF-8 is UTF-8, any other
// string is Windows-1252 as a whole; new text is written as UTF-8. Once the shared unit is
// in, these two forward to it (or their callers call it directly).

#include <QString>
#include <string>

QString DecodeItemText(const std::string& bytes);
std::string EncodeItemText(const QString& text);

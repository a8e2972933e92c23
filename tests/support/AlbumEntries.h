#pragma once
// The bytes of an album file written out by hand, for the journeys that check what a save wrote.

#include <QByteArray>

namespace e2e {

// One item entry of an album file: the level, three short texts, three reserved words.
inline QByteArray Entry(int level, const QByteArray& title, const QByteArray& caption = {},
                        const QByteArray& location = {}) {
    QByteArray out;
    const auto word = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    word(quint32(level));
    for (const QByteArray& text : {title, caption, location}) {
        out += char(text.size()); // every text here is shorter than 255 bytes
        out += text;
    }
    word(0);
    word(0);
    word(0);
    return out;
}

} // namespace e2e

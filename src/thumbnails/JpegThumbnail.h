#pragma once
// Thumbnails of JPEG files straight from libjpeg-turbo: the decoder scales by itself while it
// decodes (down to an eighth), with its fast transform and without the smoothing steps that
// a thumbnail cannot show, into the screen's pixel format; the EXIF orientation is applied.
// A camera's embedded preview (the EXIF thumbnail) is used instead of the picture when it is
// at least as large as asked and of the picture's shape, as other photo programs do.
// Safe from any thread.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>

namespace jpegthumb {

struct Result {
    enum class State {
        Decoded,    // image holds the thumbnail, upright
        NotHandled, // not a JPEG this decoder takes (another kind, CMYK): ask another decoder
        Failed,     // a JPEG that cannot be decoded; error says why
    };
    State state = State::NotHandled;
    QImage image;
    QString error;
    bool fromPreview = false; // made from the embedded preview, not the picture itself
};

// The file's picture (or its preview) turned upright, its longest side `pixels` or less,
// never enlarged beyond the picture's own size.
Result Decode(const QByteArray& hostPath, int pixels);
// The same for a JPEG already in memory.
Result DecodeBytes(const unsigned char* data, std::size_t size, int pixels);

// What the EXIF segment of a JPEG says: its orientation (1 to 8) and where its embedded
// preview lies in the same bytes (none when previewSize is 0).
struct Exif {
    int orientation = 1;
    std::size_t previewOffset = 0, previewSize = 0;
    int width = 0, height = 0; // the picture's own size, from its frame header
};
Exif ReadExif(const unsigned char* data, std::size_t size);

} // namespace jpegthumb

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

} // namespace jpegthumb

#pragma once
// Real picture files of every kind the sheet shows, made by the tests themselves: JPEG (with an
// EXIF orientation), PNG, WebP, and HEIC and AVIF through libheif's encoders.

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <libheif/heif.h>

namespace testpictures {

// A picture whose left half is red and right half blue, so a turn can be seen.
inline QImage TwoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return image;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An APP1 "Exif" segment: a little-endian TIFF header, IFD0 with the Orientation entry (when
// orientation is not 0), and IFD1 holding the JPEG preview (when there is one).
inline QByteArray ExifSegment(int orientation, const QByteArray& preview = {}) {
    QByteArray tiff("II\x2a\0\x08\0\0\0", 8);
    auto u16 = [&](int v) { tiff.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](quint32 v) { u16(int(v & 0xffff)); u16(int(v >> 16)); };
    auto entry = [&](int tag, int type, quint32 value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(int(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    const int ifd0Entries = orientation ? 1 : 0;
    const quint32 ifd1 = 8 + 2 + 12 * ifd0Entries + 4;
    u16(ifd0Entries);
    if (orientation)
        entry(0x0112, 3, quint32(orientation));
    u32(preview.isEmpty() ? 0 : ifd1);
    if (!preview.isEmpty()) {
        const quint32 at = ifd1 + 2 + 3 * 12 + 4;
        u16(3);
        entry(0x0103, 3, 6); // compression: JPEG
        entry(0x0201, 4, at);
        entry(0x0202, 4, quint32(preview.size()));
        u32(0);
        tiff.append(preview);
    }
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff);
    const int length = int(app1.size()) + 2;
    QByteArray segment;
    segment.append(char(0xff)).append(char(0xe1)).append(char(length >> 8)).append(char(length & 0xff));
    return segment + app1;
}

inline QByteArray JpegBytes(const QImage& image, int quality = 90) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg", quality);
    return jpeg;
}

// A JPEG, with an EXIF orientation tag when orientation is not 0 (6: turn a quarter clockwise),
// and an embedded preview when one is given (stored as a camera stores it: not turned).
inline bool WriteJpeg(const QString& path, const QImage& image, int orientation = 0,
                      const QImage& preview = {}) {
    QByteArray jpeg = JpegBytes(image);
    if (jpeg.isEmpty())
        return false;
    if (orientation || !preview.isNull())
        jpeg.insert(2, ExifSegment(orientation, preview.isNull() ? QByteArray() : JpegBytes(preview)));
    return WriteBytes(path, jpeg);
}

inline bool WriteHeif(const QString& path, const QImage& picture, heif_compression_format format) {
    static const bool ready = (heif_init(nullptr), true);
    Q_UNUSED(ready);
    if (!heif_have_encoder_for_format(format))
        return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image).code != heif_error_Ok)
        return false;
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
             heif_error_Ok;
        heif_encoder_release(encoder);
    }
    if (ok)
        ok = heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
             heif_error_Ok;
    heif_context_free(context);
    heif_image_release(image);
    return ok;
}

inline bool WriteHeic(const QString& path, const QImage& picture) {
    return WriteHeif(path, picture, heif_compression_HEVC);
}
inline bool WriteAvif(const QString& path, const QImage& picture) {
    return WriteHeif(path, picture, heif_compression_AV1);
}

// A file that says it is a JPEG and is not one.
inline bool WriteDamaged(const QString& path) {
    return WriteBytes(path, QByteArray("\xff\xd8\xff\xe0 not really a picture", 26));
}

} // namespace testpictures

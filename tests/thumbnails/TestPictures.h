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

// A JPEG, with an EXIF orientation tag when orientation is not 0 (6: turn a quarter clockwise).
inline bool WriteJpeg(const QString& path, const QImage& image, int orientation = 0) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpg", 90))
        return false;
    if (orientation) {
        // APP1 "Exif": a little-endian TIFF header and one IFD with the Orientation entry.
        const char tiff[] = {'I', 'I', 0x2a, 0, 8, 0, 0, 0,       // header, IFD at 8
                             1, 0,                                 // one entry
                             0x12, 0x01, 3, 0, 1, 0, 0, 0,         // 0x0112, SHORT, count 1
                             char(orientation), 0, 0, 0,           // value
                             0, 0, 0, 0};                          // no next IFD
        QByteArray app1("Exif\0\0", 6);
        app1.append(tiff, sizeof tiff);
        const int length = int(app1.size()) + 2;
        QByteArray segment;
        segment.append(char(0xff)).append(char(0xe1)).append(char(length >> 8)).append(char(length & 0xff));
        segment.append(app1);
        jpeg.insert(2, segment);
    }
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

#pragma once
// Decoding pictures for thumbnails and for the page: JPEG at reduced size (the decoder's own
// scaling), the EXIF orientation applied, and HEIC, HEIF and AVIF through libheif. Safe from
// any thread.

#include <QImage>
#include <QString>

#include <string>

namespace picturedecoder {

// HEIC, HEIF and AVIF files (by their name's extension, any case), which libheif decodes.
bool IsHeifFamily(const QString& path);

// The picture turned upright, its longest side at most `pixels` (never enlarged); a null
// image and the reason when it cannot be decoded.
QImage DecodeThumbnail(const QString& path, int pixels, QString* error = nullptr);

// The whole picture of a HEIC, HEIF or AVIF file, upright; null when it cannot be decoded.
QImage DecodeHeif(const QString& path, int maxPixels = 0, QString* error = nullptr);

// The picture kinds the program imports and takes from a drop, as lower-case extensions with
// their dot (".jpg", ".heic", ...).
const QStringList& PictureExtensions();

// The JPEG page file that shows a HEIC or HEIF picture in the browser, which cannot show them:
// made in the program's private page folder and reused while the picture file keeps its size
// and modification time. Empty for any other picture, and when it cannot be made.
std::string HeifPageFile(const std::string& hostPath);

} // namespace picturedecoder

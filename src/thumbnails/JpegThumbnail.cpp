#include "JpegThumbnail.h"

#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace jpegthumb {
namespace {

// What the EXIF segment of a JPEG says: its orientation (1 to 8) and where its embedded
// preview lies in the same bytes (none when previewSize is 0).
struct Exif {
    int orientation = 1;
    std::size_t previewOffset = 0, previewSize = 0;
    int width = 0, height = 0; // the picture's own size, from its frame header
};

// Larger decoded pictures are refused rather than allocated (a damaged or hostile header).
constexpr qint64 kMaxDecodedBytes = 64ll * 1024 * 1024;
// A 24-megapixel progressive photograph needs about 72 MiB.
constexpr long kMaxDecoderMemory = 512l * 1024 * 1024;
// A JPEG file larger than this is not read whole into memory here.
constexpr qint64 kMaxFileBytes = 512ll * 1024 * 1024;

class Bytes {
public:
    Bytes(const unsigned char* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), big_(bigEndian) {}
    bool Has(std::size_t at, std::size_t count) const {
        return at <= size_ && count <= size_ - at;
    }
    unsigned U16(std::size_t at) const {
        return big_ ? unsigned(data_[at]) << 8 | data_[at + 1]
                    : unsigned(data_[at + 1]) << 8 | data_[at];
    }
    std::uint32_t U32(std::size_t at) const {
        return big_ ? std::uint32_t(U16(at)) << 16 | U16(at + 2)
                    : std::uint32_t(U16(at + 2)) << 16 | U16(at);
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    bool big_;
};

// The TIFF structure inside the EXIF segment: IFD0's Orientation, IFD1's JPEG preview.
void ReadTiff(const unsigned char* tiff, std::size_t size, std::size_t tiffAt, Exif& exif) {
    if (size < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')))
        return;
    const Bytes b(tiff, size, tiff[0] == 'M');
    if (b.U16(2) != 42)
        return;
    std::size_t ifd = b.U32(4);
    for (int index = 0; index < 2 && ifd != 0; ++index) {
        if (!b.Has(ifd, 2))
            return;
        const unsigned count = b.U16(ifd);
        if (!b.Has(ifd + 2, std::size_t(count) * 12 + 4))
            return;
        std::size_t previewAt = 0, previewSize = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
            const unsigned tag = b.U16(entry), type = b.U16(entry + 2);
            const std::uint32_t value = type == 3 ? b.U16(entry + 8) : b.U32(entry + 8);
            if (index == 0 && tag == 0x0112 && type == 3 && value >= 1 && value <= 8)
                exif.orientation = int(value);
            else if (index == 1 && tag == 0x0201 && (type == 4 || type == 3))
                previewAt = value;
            else if (index == 1 && tag == 0x0202 && (type == 4 || type == 3))
                previewSize = value;
        }
        if (index == 1 && previewAt != 0 && previewSize != 0 && b.Has(previewAt, previewSize)) {
            exif.previewOffset = tiffAt + previewAt;
            exif.previewSize = previewSize;
        }
        const std::size_t next = b.U32(ifd + 2 + std::size_t(count) * 12);
        if (next == ifd)
            return;
        ifd = next;
    }
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr, int) {} // warnings (a file cut short shows what it has)

// The scale the decoder can make by itself (M/8) nearest above the size asked for.
int ScaleNumerator(int longest, int pixels) {
    for (int m = 1; m < 8; ++m)
        if ((longest * m + 7) / 8 >= pixels)
            return m;
    return 8;
}

enum class Outcome { Decoded, NotHandled, Failed, TooSmall };

// Decodes at the smallest of the decoder's own scales that is still at least `pixels` on the
// longest side; with minLongest, gives up before decoding when the picture is smaller than that.
// Locals that live across setjmp are plain values: a failure jumps back here.
Outcome DecodeScaled(const unsigned char* data, std::size_t size, int pixels, int minLongest,
                     QImage* out, QString* error, int* width, int* height) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    errors.message[0] = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        *out = QImage();
        if (error)
            *error = QString::fromLocal8Bit(errors.message);
        return Outcome::Failed;
    }
    jpeg_create_decompress(&info);
    // What the decoder keeps while it decodes (a progressive file's coefficients of the whole
    // picture, whatever the scale): beyond this it fails rather than take gigabytes.
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    *width = int(info.image_width);
    *height = int(info.image_height);
    const int longest = int(std::max(info.image_width, info.image_height));
    if (longest < minLongest) {
        jpeg_destroy_decompress(&info);
        return Outcome::TooSmall;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Outcome::NotHandled;
    }
    info.scale_num = unsigned(ScaleNumerator(longest, pixels));
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    info.out_color_space = JCS_EXT_BGRX; // QImage::Format_RGB32 in memory order
    jpeg_calc_output_dimensions(&info);
    if (qint64(info.output_width) * info.output_height * 4 > kMaxDecodedBytes) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = QStringLiteral("The picture is too large");
        return Outcome::Failed;
    }
    jpeg_start_decompress(&info);
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = QStringLiteral("Not enough memory");
        return Outcome::Failed;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Outcome::Decoded;
}

QImage Upright(QImage image, int orientation) {
    // As the EXIF orientation says: mirrored or flipped first, then turned.
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

QImage Finished(QImage image, int pixels, int orientation) {
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return Upright(std::move(image), orientation);
}

Exif ReadExif(const unsigned char* data, std::size_t size) {
    Exif exif;
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return exif;
    std::size_t at = 2;
    bool seenExif = false;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return exif;
        const unsigned char marker = data[at + 1];
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // end of picture, start of scan
            return exif;
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size)
            return exif;
        const unsigned char* segment = data + at + 4;
        const std::size_t segmentSize = length - 2;
        if (marker == 0xe1 && segmentSize > 6 && std::memcmp(segment, "Exif\0\0", 6) == 0 &&
            !seenExif) {
            seenExif = true;
            ReadTiff(segment + 6, segmentSize - 6, at + 4 + 6, exif);
        }
        // The frame header: every SOF kind but the DHT, JPG and DAC markers in that range.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc && segmentSize >= 5) {
            exif.height = int(segment[1]) << 8 | segment[2];
            exif.width = int(segment[3]) << 8 | segment[4];
        }
        at += 2 + length;
    }
    return exif;
}

// The preview as the thumbnail, when it is big enough and of the picture's shape (cameras put
// a 4:3 preview with black bands before a 3:2 picture).
bool FromPreview(const unsigned char* data, const Exif& exif, int pixels, Result& result) {
    if (exif.previewSize == 0 || exif.width <= 0 || exif.height <= 0)
        return false;
    QImage preview;
    int width = 0, height = 0;
    if (DecodeScaled(data + exif.previewOffset, exif.previewSize, pixels, pixels, &preview, nullptr,
                     &width, &height) != Outcome::Decoded)
        return false;
    const double shape = double(exif.width) / exif.height;
    if (std::abs(double(width) / height - shape) >= 0.02 * shape)
        return false;
    result.state = Result::State::Decoded;
    result.image = Finished(std::move(preview), pixels, exif.orientation);
    result.fromPreview = true;
    return true;
}

Result FromPicture(const unsigned char* data, std::size_t size, int pixels, const Exif& exif) {
    Result result;
    QImage image;
    int width = 0, height = 0;
    switch (DecodeScaled(data, size, pixels, 0, &image, &result.error, &width, &height)) {
    case Outcome::Decoded:
        result.state = Result::State::Decoded;
        result.image = Finished(std::move(image), pixels, exif.orientation);
        break;
    case Outcome::NotHandled:
        result.state = Result::State::NotHandled;
        break;
    default:
        result.state = Result::State::Failed;
        break;
    }
    return result;
}

bool IsJpeg(const unsigned char* data, std::size_t size) {
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

// The EXIF segment is at most 64 KiB and comes first: a preview is found in the file's head.
constexpr std::size_t kHeadBytes = 96 * 1024;

} // namespace

Result Decode(const QByteArray& hostPath, int pixels) {
    Result result;
    pixels = std::max(1, pixels);
    // Not blocking: a named pipe put where the picture was is refused below, not waited on.
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.state = Result::State::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        ::close(fd);
        return result; // left to the general reader
    }
    // Read into memory: the decoder then works on the file as it was when read, never past
    // its end. The head first: with a preview that is all that is needed.
    const std::size_t size = std::size_t(info.st_size);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[std::max<std::size_t>(size, 1)]);
    std::size_t got = 0;
    auto readUpTo = [&](std::size_t end) {
        while (got < end) {
            const ssize_t n = ::read(fd, bytes.get() + got, end - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += std::size_t(n);
        }
        return true;
    };
    // Another kind of picture is left to the general reader after its first bytes.
    readUpTo(std::min<std::size_t>(size, 3));
    if (!IsJpeg(bytes.get(), got)) {
        ::close(fd);
        return result;
    }
    readUpTo(std::min(size, kHeadBytes));
    const Exif exif = ReadExif(bytes.get(), got);
    if (FromPreview(bytes.get(), exif, pixels, result)) {
        ::close(fd);
        return result;
    }
    readUpTo(size);
    ::close(fd);
    const Exif whole = ReadExif(bytes.get(), got);
    // A preview, or the frame header that tells its shape, that lay beyond the head (large
    // segments before it) still counts.
    if ((exif.previewSize == 0 || exif.width <= 0) &&
        FromPreview(bytes.get(), whole, pixels, result))
        return result;
    return FromPicture(bytes.get(), got, pixels, whole);
}

} // namespace jpegthumb

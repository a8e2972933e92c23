/*
 * Turns picture files into QImages for thumbnails, and HEIC or HEIF files into JPEG pages a
 * browser can show. DecodeThumbnail picks the decoder: names of the HEIF family go to DecodeHeif,
 * the rest go to jpegthumb first, and what that leaves goes to QImageReader. DecodeHeif calls
 * libheif only through the function table that Heif loads on first use. HeifPageFile decodes at
 * full size through DecodeHeif and remembers the pages it made. The table and that memory are
 * shared between threads, the first guarded by its one-time initialisation, the second by a mutex.
 */
#include "PictureDecoder.h"

#include "JpegThumbnail.h"
#include "TempFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <libheif/heif.h>

#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace picturedecoder {
namespace {

// The HEIF decoder and its codecs are many large libraries; loaded only when a HEIC, HEIF or
// AVIF picture is first decoded, they cost an ordinary start nothing.
#define ALBUMORA_HEIF_FUNCTIONS(F)                                                                 \
    F(heif_init)                                                                                   \
    F(heif_context_alloc)                                                                          \
    F(heif_context_free)                                                                           \
    F(heif_context_read_from_file)                                                                 \
    F(heif_context_get_primary_image_handle)                                                       \
    F(heif_image_handle_release)                                                                   \
    F(heif_image_handle_get_number_of_thumbnails)                                                  \
    F(heif_image_handle_get_list_of_thumbnail_IDs)                                                 \
    F(heif_image_handle_get_thumbnail)                                                             \
    F(heif_image_handle_get_width)                                                                 \
    F(heif_image_handle_get_height)                                                                \
    F(heif_decode_image)                                                                           \
    F(heif_image_release)                                                                          \
    F(heif_image_get_plane_readonly)                                                               \
    F(heif_image_get_width)                                                                        \
    F(heif_image_get_height)

// One pointer for each function in the list above, typed from libheif's own header. A member has
// the same name as its function, so the :: is needed to reach the global one, and decltype reads
// only the type, which creates no link-time need for the library. A libheif function must be in
// the list before it can be called through the table.
struct HeifLibrary {
#define ALBUMORA_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    ALBUMORA_HEIF_FUNCTIONS(ALBUMORA_HEIF_POINTER)
#undef ALBUMORA_HEIF_POINTER
};

// The decoder, loaded and set up on first use (once, whichever thread asks first); null when
// it cannot be loaded. It stays loaded until the program ends.
const HeifLibrary* Heif() {
    // A failed load is remembered too: later calls get the same null without trying again.
    static const HeifLibrary* const library = []() -> const HeifLibrary* {
        void* handle = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        // Static because its address is returned and must outlive the lambda.
        static HeifLibrary loaded;
        // One symbol that is not found makes this false for good and so rejects the whole library.
        // The test after the lookups reads it before calling heif_init, which therefore is not
        // called through a null pointer.
        bool complete = true;
#define ALBUMORA_HEIF_LOOKUP(name)                                                                 \
    loaded.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                     \
    complete = complete && loaded.name;
        ALBUMORA_HEIF_FUNCTIONS(ALBUMORA_HEIF_LOOKUP)
#undef ALBUMORA_HEIF_LOOKUP
        if (!complete || loaded.heif_init(nullptr).code != heif_error_Ok) {
            ::dlclose(handle);
            return nullptr;
        }
        return &loaded;
    }();
    return library;
}

QString HeifMessage(const heif_error& error) {
    return QString::fromUtf8(error.message ? error.message : "HEIF error");
}

// A limit of 0 or less means no limit. An image that already fits comes back sharing its pixels
// with the argument, which DecodeHeif has to allow for. With a limit of 256, 4000x3000 becomes
// 256x192.
QImage Shrunk(QImage image, int pixels) {
    if (pixels > 0 && (image.width() > pixels || image.height() > pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

// Goes by the text after the last dot, without the dot, and does not look at the contents.
bool IsHeifFamily(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif") ||
           suffix == QLatin1String("avif");
}

// These entries carry their dot, unlike the suffixes compared in IsHeifFamily. The list is built
// once and lives until the program ends, so the reference stays valid.
const QStringList& PictureExtensions() {
    static const QStringList extensions = {
        QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".gif"),
        QStringLiteral(".bmp"),  QStringLiteral(".png"),  QStringLiteral(".webp"),
        QStringLiteral(".avif"), QStringLiteral(".heic"), QStringLiteral(".heif")};
    return extensions;
}

// With maxPixels at 0 the stored thumbnails are passed over and the primary image is decoded at
// full size. The error text is written only on failure, and only when the caller gave a place for
// it.
QImage DecodeHeif(const QString& path, int maxPixels, QString* error) {
    const HeifLibrary* heif = Heif();
    if (!heif) {
        if (error)
            *error = QStringLiteral("The HEIF decoder (libheif) could not be loaded");
        return {};
    }
    // The context, the handle and the image are declared in this order so that they are released
    // in reverse, the context last. The decltype only names the deleter's type; the function that
    // runs is the loaded one.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif->heif_context_alloc(),
                                                                        heif->heif_context_free);
    heif_error e = heif->heif_context_read_from_file(context.get(),
                                                     QFile::encodeName(path).constData(), nullptr);
    heif_image_handle* primary = nullptr;
    // Asked only after a successful read, so e holds the first failure and one check covers both
    // steps.
    if (e.code == heif_error_Ok)
        e = heif->heif_context_get_primary_image_handle(context.get(), &primary);
    if (e.code != heif_error_Ok) {
        if (error)
            *error = HeifMessage(e);
        return {};
    }
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        primary, heif->heif_image_handle_release);
    // A thumbnail the camera stored is used when it is big enough: no full decode.
    if (maxPixels > 0) {
        const int count = heif->heif_image_handle_get_number_of_thumbnails(handle.get());
        std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
        if (count > 0)
            heif->heif_image_handle_get_list_of_thumbnail_IDs(handle.get(), ids.data(), count);
        for (heif_item_id id : ids) {
            heif_image_handle* thumb = nullptr;
            if (heif->heif_image_handle_get_thumbnail(handle.get(), id, &thumb).code !=
                heif_error_Ok)
                continue;
            // The first thumbnail whose longest side reaches the limit is taken, not the smallest
            // such one. For a limit of 256, 160x120 is released and the search goes on, while
            // 320x240 is taken.
            if (std::max(heif->heif_image_handle_get_width(thumb),
                         heif->heif_image_handle_get_height(thumb)) >= maxPixels) {
                // This releases the primary handle and puts the thumbnail in its place, so the
                // decoding below needs no second path. The loop must end here, as the remaining
                // IDs belong to the primary image.
                handle.reset(thumb);
                break;
            }
            heif->heif_image_handle_release(thumb);
        }
    }
    heif_image* decoded = nullptr;
    // Null options leave libheif's defaults, under which it applies the file's own rotation and
    // mirroring, so no orientation step follows.
    e = heif->heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                heif_chroma_interleaved_RGBA, nullptr);
    if (e.code != heif_error_Ok) {
        if (error)
            *error = HeifMessage(e);
        return {};
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded,
                                                                     heif->heif_image_release);
    // The distance in bytes between rows, which can be more than width * 4 because of padding; the
    // view below needs it to find each row.
    int stride = 0;
    const uint8_t* data =
        heif->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0) {
        if (error)
            *error = QStringLiteral("No picture in the file");
        return {};
    }
    // The view shares libheif's pixels: copied (or shrunk) before they are released.
    const QImage view(data, width, height, stride, QImage::Format_RGBA8888);
    QImage result = Shrunk(view, maxPixels);
    // Equal addresses mean that Shrunk had nothing to scale and the result still points into
    // libheif's buffer, which is freed on return. A scaled result already owns its pixels.
    if (result.constBits() == view.constBits())
        result = view.copy();
    return result;
}

QImage DecodeThumbnail(const QString& path, int pixels, QString* error) {
    if (IsHeifFamily(path))
        return DecodeHeif(path, pixels, error);
    // Judged by the file's first bytes, not its name, so a PNG called .jpg comes back as
    // NotHandled and goes on to the general reader. Failed ends the attempt here.
    jpegthumb::Result jpeg = jpegthumb::Decode(QFile::encodeName(path), pixels);
    if (jpeg.state == jpegthumb::Result::State::Decoded)
        return std::move(jpeg.image);
    if (jpeg.state == jpegthumb::Result::State::Failed) {
        if (error)
            *error = jpeg.error;
        return {};
    }
    // Any other kind, and the JPEGs that decoder leaves (CMYK).
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read from the file before any turning. The limit is a square box, so a quarter turn does not
    // change whether the picture fits. When the size is not known, the picture is decoded whole
    // and the last line shrinks it.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > pixels || size.height() > pixels)) {
        // The JPEG decoder decodes at 1/2, 1/4 or 1/8 of the size by itself: asked for exactly
        // that size it does nothing more (the fast transform is good enough at that scale), and
        // the last smooth step to the thumbnail's size is ours.
        const int longest = std::max(size.width(), size.height());
        // Doubles while the longest side stays at or above the limit, so the last step only ever
        // shrinks. For 4000x3000 and a limit of 256 it reaches 8, giving 500x375 and then 256x192;
        // for a longest side of 1000 it stops at 2, as 250 would be too small.
        int denominator = 1;
        while (denominator < 8 && longest / (denominator * 2) >= pixels)
            denominator *= 2;
        if (reader.format() == "jpeg" || reader.format() == "jpg") {
            // Rounded up, as libjpeg rounds its own scaled sizes: 1001 at 1/2 is 501.
            reader.setScaledSize(QSize((size.width() + denominator - 1) / denominator,
                                       (size.height() + denominator - 1) / denominator));
            reader.setQuality(49);
        } else {
            reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    return Shrunk(std::move(image), pixels);
}

std::string HeifPageFile(const std::string& hostPath) {
    const QString path = QString::fromStdString(hostPath);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("heic") && suffix != QLatin1String("heif"))
        return {};
    // Taken before decoding: if the file changes meanwhile, the older stamp is what gets recorded,
    // so the next call sees a difference and makes the page again.
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    struct Made {
        std::int64_t mtime = 0, mtimeNs = 0, size = 0;
        std::string page;
    };
    static std::mutex lock;
    static std::map<std::string, Made> made;
    // Held through decoding and writing, so two requests for one picture do not both do the work;
    // requests for other pictures wait as well.
    std::lock_guard<std::mutex> guard(lock);
    const std::string folder = PrivateTempFolder();
    if (folder.empty())
        return {};
    // Adds a blank entry for a new path. The failure returns below leave the entry as it was, so a
    // later call tries again.
    Made& entry = made[hostPath];
    struct stat pageInfo;
    // The page is reused only if the picture's stamp matches, the page lies in the present folder
    // (the rfind at 0 tests for a prefix) and the file still exists.
    if (!entry.page.empty() && entry.mtime == info.st_mtim.tv_sec &&
        entry.mtimeNs == info.st_mtim.tv_nsec && entry.size == info.st_size &&
        entry.page.rfind(folder, 0) == 0 && ::stat(entry.page.c_str(), &pageInfo) == 0)
        return entry.page;
    const QImage image = DecodeHeif(path);
    if (image.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the RGBA pixels are converted to an opaque format first.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "jpg", 92))
        return {};
    // The hash turns a path of any length, slashes included, into 32 hex digits that fit in one
    // file name.
    const std::string name =
        QCryptographicHash::hash(QByteArray::fromStdString(hostPath), QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    // A new version of the file gets a new name, so the browser never shows the old picture.
    const std::string page = folder + "/heif-" + name + "-" + std::to_string(info.st_mtim.tv_sec) +
                             "-" + std::to_string(info.st_size) + ".jpg";
    if (!ReplaceScratchFile(page, std::string_view(jpeg.constData(), jpeg.size())))
        return {};
    // The old page goes only once the new one is written. The names can be equal, for instance
    // when only the nanoseconds differ, and then removing it would delete the page just made.
    if (!entry.page.empty() && entry.page != page)
        ::unlink(entry.page.c_str());
    entry = Made{info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size, page};
    return page;
}

} // namespace picturedecoder

/*
 * Keeps thumbnails on disk as PNG files in the freedesktop.org layout: a folder for each size, and
 * a file name that is the MD5 of the picture's URI. Store and StoreFailure tag an image with the
 * URI and modification time and write it through WriteAtomically; Find reads it back through
 * Check, which compares both tags. Nothing is held in memory between calls, so the files
 * themselves are the shared state. Callers must pass the same URI text and time to Find as to the
 * storing calls.
 */
#include "ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ALBUMORA_VERSION
// Becomes part of the failure folder's name, so marks left under one version are not found by
// another.
#define ALBUMORA_VERSION "0"
#endif

namespace thumbcache {
namespace {

constexpr const char* kUriKey = "Thumb::URI";
constexpr const char* kMTimeKey = "Thumb::MTime";

// The bytes FileUri writes as they are. Changing this set changes the URI of paths that hold such
// bytes, and with it the MD5 file name, so thumbnails already stored for them would no longer be
// found.
bool KeptInUri(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '/': case '-': case '_': case '.': case '~': case '!': case '\'': case '(':
    case ')': case '*': case '&': case '=': case '+': case ',': case '$': case '@': case ':':
        return true;
    default:
        return false;
    }
}

// Makes each missing folder of the path with mode 0700 (the cache is private to the user).
bool MakeFolders(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // Starts at 1 to skip the leading slash and runs to size() to include the whole path:
    // /home/u/.cache gives /home, /home/u and /home/u/.cache.
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported for a plain file of that name, so the end result is checked to be a
    // folder.
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAtomically(const QString& target, const QImage& image) {
    const QString folder = QFileInfo(target).absolutePath();
    if (!MakeFolders(folder))
        return false;
    // Made beside the target so that the rename stays within one file system and replaces the
    // target in one step: a reader finds the old file or the whole new one. mkstemp fills in the
    // X's in place, so this then holds the real name.
    QByteArray aside = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(aside.data()); // mode 0600
    if (fd < 0)
        return false;
    QFile file;
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (ok) {
        QImageWriter writer(&file, "png");
        writer.setCompression(1); // thumbnails are small: quick to write beats a few bytes
        // Flushed here so that a failed write, such as on a full disk, is noticed before the
        // rename.
        ok = writer.write(image) && file.flush();
        file.close();
    } else {
        ::close(fd);
    }
    if (ok)
        ok = ::rename(aside.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok)
        ::unlink(aside.constData());
    return ok;
}

// Works on its own copy; setting the text leaves the caller's image as it was.
QImage Tagged(QImage image, const QString& uri, std::int64_t mtime) {
    image.setText(QString::fromLatin1(kUriKey), uri);
    image.setText(QString::fromLatin1(kMTimeKey), QString::number(mtime));
    image.setText(QStringLiteral("Software"), QStringLiteral("Albumora"));
    return image;
}

// Whether the PNG at the path is the thumbnail of this URI and version. The keys hold "::",
// which the reader's text lookup splits wrongly: they are read from the decoded image.
Lookup::State Check(const QString& path, const QString& uri, std::int64_t mtime, QImage* image) {
    QImageReader reader(path, "png");
    // Stale and Missing must stay apart, because Find looks for a failure mark only when the
    // thumbnail is Missing.
    if (!reader.canRead())
        return QFileInfo::exists(path) ? Lookup::State::Stale : Lookup::State::Missing;
    QImage read = reader.read();
    if (read.isNull() || read.text(QString::fromLatin1(kUriKey)) != uri ||
        read.text(QString::fromLatin1(kMTimeKey)) != QString::number(mtime))
        return Lookup::State::Stale;
    if (image)
        *image = std::move(read);
    return Lookup::State::Fresh;
}

} // namespace

QString CacheRoot() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value is ignored, as the XDG base directory rules ask.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

// Picks the first size that holds the request, so the sizes must stay in ascending order; larger
// requests share the last folder.
int FolderPixels(int pixels) {
    for (int size : {kNormal, kLarge, kXLarge})
        if (pixels <= size)
            return size;
    return kXXLarge;
}

QString FolderName(int folderPixels) {
    switch (folderPixels) {
    case kNormal: return QStringLiteral("normal");
    case kLarge: return QStringLiteral("large");
    case kXLarge: return QStringLiteral("x-large");
    default: return QStringLiteral("xx-large");
    }
}

QString FileUri(const QByteArray& hostPath) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(hostPath.size() * 3 + 7);
    for (const char ch : hostPath) {
        // Unsigned so that bytes from 0x80 up give an index of 0 to 15 below. A space, 0x20,
        // becomes %20, and the two UTF-8 bytes of é become %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInUri(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return QString::fromLatin1(uri);
}

QString ThumbnailFileName(const QString& uri) {
    return QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString ThumbnailPath(const QString& uri, int folderPixels) {
    return CacheRoot() + QLatin1Char('/') + FolderName(FolderPixels(folderPixels)) +
           QLatin1Char('/') + ThumbnailFileName(uri);
}

QString FailurePath(const QString& uri) {
    return CacheRoot() + QStringLiteral("/fail/albumora-") + QStringLiteral(ALBUMORA_VERSION) +
           QLatin1Char('/') + ThumbnailFileName(uri);
}

// The image is filled only when the state is Fresh. A failure mark counts only for the same
// modification time, so a changed picture is reported as Missing and can be tried again.
Lookup Find(const QString& uri, std::int64_t mtime, int folderPixels) {
    Lookup found;
    found.state = Check(ThumbnailPath(uri, folderPixels), uri, mtime, &found.image);
    if (found.state == Lookup::State::Missing &&
        Check(FailurePath(uri), uri, mtime, nullptr) == Lookup::State::Fresh)
        found.state = Lookup::State::Failed;
    return found;
}

bool Store(const QString& uri, std::int64_t mtime, const QImage& thumbnail, int folderPixels) {
    if (thumbnail.isNull())
        return false;
    return WriteAtomically(ThumbnailPath(uri, folderPixels), Tagged(thumbnail, uri, mtime));
}

bool StoreFailure(const QString& uri, std::int64_t mtime) {
    // The single transparent pixel only makes a valid PNG; what counts is the URI and time tagged
    // onto it.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return WriteAtomically(FailurePath(uri), Tagged(mark, uri, mtime));
}

} // namespace thumbcache

#pragma once
// The desktop's shared thumbnail cache: $XDG_CACHE_HOME/thumbnails/normal, large, x-large and
// xx-large, each thumbnail a PNG named by the MD5 of its picture's file URI and carrying that
// URI and the picture's modification time, so the file manager and other photo programs
// share the work. Pictures that cannot be decoded are noted under fail/albumora-<version>/.
// Safe from any thread: nothing here keeps state.

#include <QImage>
#include <QString>

#include <cstdint>

namespace thumbcache {

// The folder sizes of the cache, in pixels of the longest side.
inline constexpr int kNormal = 128, kLarge = 256, kXLarge = 512, kXXLarge = 1024;

// The cache's root: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that is unset or
// not absolute.
QString CacheRoot();
// The smallest folder size that holds a thumbnail of this many pixels (at most xx-large).
int FolderPixels(int pixels);
// "normal", "large", "x-large" or "xx-large" for a folder size.
QString FolderName(int folderPixels);

// The file URI of an absolute host path as the desktop writes it: "file://" and the path's
// bytes with everything but letters, digits, "/" and -_.~!'()*&=+,$@: percent-encoded
// (upper-case hex); a name that is not UTF-8 is encoded byte for byte.
QString FileUri(const QByteArray& hostPath);
// The thumbnail's file name: the lower-case hex MD5 of the URI, and ".png".
QString ThumbnailFileName(const QString& uri);
QString ThumbnailPath(const QString& uri, int folderPixels);
// Where this program notes a picture it could not decode.
QString FailurePath(const QString& uri);

struct Lookup {
    enum class State { Missing, Fresh, Stale, Failed };
    State state = State::Missing;
    QImage image; // set when Fresh
};
// The cached thumbnail of the picture with this URI and modification time (seconds since the
// epoch) in the folder: Fresh when its Thumb::URI and Thumb::MTime match, Stale when it is
// there but not for this version of the file (or cannot be read), Failed when this program
// noted the same version of the file as undecodable, else Missing.
Lookup Find(const QString& uri, std::int64_t mtime, int folderPixels);

// Writes the thumbnail with its URI and MTime: written aside in the folder with mode 0600 and
// renamed into place, so a reader sees the whole old file or the whole new one; the folders
// are made with mode 0700. False when it could not be written (nothing is left behind).
bool Store(const QString& uri, std::int64_t mtime, const QImage& thumbnail, int folderPixels);
// Notes the picture as undecodable in the failure folder, the same way.
bool StoreFailure(const QString& uri, std::int64_t mtime);

} // namespace thumbcache

#include "Document.h"

#include "Archive.h"
#include "FileDialogs.h"
#include "Ids.h"
#include "LargeBlock.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ResourceStrings.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Error codes of our own, beside errno values.
constexpr int kFormatError = -1;
constexpr int kNotAFile = -2;

// Writes all bytes; false with errno set on failure.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

Document::Document() : title_(LoadResString(ids::IDS_UNTITLED)) {}
Document::~Document() = default;

void Document::SetPathName(const QString& path, bool addToRecent) {
    path_ = QFileInfo(path).absoluteFilePath();
    SetTitle(FileTitle(path_));
    if (addToRecent && addToRecentFiles)
        addToRecentFiles(path_);
}

void Document::SetTitle(const QString& title) {
    title_ = title;
    if (titleChanged)
        titleChanged();
}

QString Document::FileTitle(const QString& path) { return QFileInfo(path).fileName(); }

bool Document::OnNewDocument() {
    DeleteContents();
    path_.clear();
    SetModifiedFlag(false);
    SetTitle(LoadResString(ids::IDS_UNTITLED));
    return true;
}

bool Document::OnOpenDocument(const QString& path) {
    // Read the whole file first: a file that cannot be read leaves the document as it was.
    LargeBlock bytes;
    std::size_t length = 0;
    {
        // Without blocking: a pipe or a device is refused, not waited for or read forever.
        int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            ReportOpenError(path, errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            ReportOpenError(path, S_ISDIR(st.st_mode) ? EISDIR : kNotAFile);
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // One block of the file's size, in large pages: few page faults and no copy between.
        if (!LargeBlock::ReadFile(fd, std::size_t(std::max<off_t>(st.st_size, 0)), bytes, length)) {
            int err = errno;
            ::close(fd);
            ReportOpenError(path, err);
            return false;
        }
        ::close(fd);
    }

    DeleteContents();
    SetModifiedFlag(true);
    if (length != 0) {
        WaitCursor wait;
        // The outline keeps the texts in the bytes read: no copy of its own.
        ArchiveReader reader(std::move(bytes), length);
        Archive ar;
        ar.in = &reader;
        if (Serialize(ar) != SerializeResult::Ok) {
            // The document is a new one before the message shows: a timer tick during the
            // message must not save the empty outline over the previous document.
            DeleteContents();
            path_.clear();
            SetModifiedFlag(false);
            SetTitle(LoadResString(ids::IDS_UNTITLED));
            ReportOpenError(path, kFormatError);
            return false;
        }
    }
    SetModifiedFlag(false);
    return true;
}

QString Document::BeforeReplace(const QString&) { return {}; }

bool Document::OnSaveDocument(const QString& pathIn) {
    // A link is saved through: the file it names is the one replaced.
    QString path = QFileInfo(pathIn).absoluteFilePath();
    if (QFileInfo(path).isSymLink() && QFileInfo(path).exists())
        path = QFileInfo(path).canonicalFilePath();
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());

    // A read-only file is refused, as the file itself would refuse being written; so is
    // anything that is not a plain file.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.constData(), W_OK) != 0)) {
        ReportSaveError(pathIn, S_ISREG(old.st_mode) ? EACCES : EISDIR);
        return false;
    }

    // The new contents go to a fresh file in the same folder, flushed to disk, before the old
    // file is touched.
    QByteArray tmpl = folder + "/.albumora-XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // A writable file in a folder that takes no new files is written where it is, once
        // its new contents are complete in memory.
        if (exists && (err == EACCES || err == EPERM)) {
            std::string bytes;
            {
                WaitCursor wait;
                ArchiveWriter writer(bytes);
                Archive ar;
                ar.out = &writer;
                if (Serialize(ar) != SerializeResult::Ok || !writer.Flush()) {
                    ReportSaveError(pathIn, 0);
                    return false;
                }
            }
            return SaveInPlace(pathIn, target, bytes);
        }
        ReportSaveError(pathIn, err);
        return false;
    }
    mode_t mode = 0666;
    if (exists) {
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), old.st_gid);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
    // Written to the file as it is made, a buffer at a time: no copy of the whole file in memory.
    int writeError = 0;
    bool written = false;
    {
        WaitCursor wait;
        ArchiveWriter writer([fd, &writeError](const char* data, std::size_t size) {
            if (WriteAll(fd, data, size))
                return true;
            writeError = errno;
            return false;
        });
        Archive ar;
        ar.out = &writer;
        written = Serialize(ar) == SerializeResult::Ok && writer.Flush();
        if (written && ::fsync(fd) != 0) {
            writeError = errno;
            written = false;
        }
    }
    if (!written) {
        ::close(fd);
        ::unlink(tmpl.constData());
        ReportSaveError(pathIn, writeError);
        return false;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.constData());
        ReportSaveError(pathIn, err);
        return false;
    }

    const QString movedTo = BeforeReplace(path);
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        int err = errno;
        ::unlink(tmpl.constData());
        // The old file goes back where it was.
        if (!movedTo.isEmpty())
            ::rename(QFile::encodeName(movedTo).constData(), target.constData());
        ReportSaveError(pathIn, err);
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::SaveInPlace(const QString& pathIn, const QByteArray& target,
                           const std::string& bytes) {
    BeforeReplace(QFile::decodeName(target));
    int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        ReportSaveError(pathIn, errno);
        return false;
    }
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ReportSaveError(pathIn, err);
        return false;
    }
    if (::close(fd) != 0) {
        ReportSaveError(pathIn, errno);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::ReportOpenError(const QString& path, int error) {
    int id = ids::IDS_FAILED_TO_OPEN;
    switch (error) {
    case kNotAFile:
        break;
    case kFormatError:
        id = ids::IDS_UNEXPECTED_FORMAT;
        break;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        id = ids::IDS_CANNOT_FIND_FILE;
        break;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
        id = ids::IDS_CANNOT_READ;
        break;
    default:
        break;
    }
    AfxMessageBox(LoadResString(id).replace(QLatin1String("%1"), FileTitle(path)), MsgIcon::Warning);
}

void Document::ReportSaveError(const QString& path, int error) {
    int id = ids::IDS_FAILED_TO_SAVE;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
        id = ids::IDS_CANNOT_WRITE;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        id = ids::IDS_DISK_FULL;
        break;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        id = ids::IDS_INVALID_FILENAME;
        break;
    default:
        break;
    }
    AfxMessageBox(LoadResString(id).replace(QLatin1String("%1"), FileTitle(path)), MsgIcon::Warning);
}

bool Document::SaveModified() {
    if (!IsModified())
        return true;
    QString name = path_.isEmpty() ? title_ : FileTitle(path_);
    int answer = AfxMessageBox(LoadResString(ids::IDS_ASK_TO_SAVE).replace(QLatin1String("%1"), name),
                               MsgIcon::Warning, MsgButtons::YesNoCancel);
    if (answer == ids::IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

bool Document::DoFileSave() {
    if (!path_.isEmpty()) {
        QFileInfo info(path_);
        if (info.exists() && info.isWritable())
            return DoSave(path_);
    }
    return DoSave(QString());
}

QString Document::ProposedFileName() const {
    if (!path_.isEmpty())
        return path_;
    QString name = title_;
    int cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0)
        name.truncate(cut);
    return name + defaultExtension;
}

bool Document::DoSave(const QString& pathIn, bool replace) {
    QString path = pathIn;
    if (path.isEmpty()) {
        QString filter = filterName + QLatin1Char('|') + QLatin1Char('*') + defaultExtension +
                         QLatin1Char('|') + LoadResString(ids::IDS_ALL_FILES_FILTER) + QLatin1String("|*.*||");
        FileChoice choice = ChooseSaveFile(AfxGetMainWnd(), LoadResString(ids::IDS_SAVE_AS_TITLE), ProposedFileName(),
                                           filter, defaultExtension.mid(1));
        if (choice.paths.isEmpty())
            return false;
        path = choice.paths.first();
    }
    if (!OnSaveDocument(path))
        return false;
    if (replace)
        SetPathName(path);
    return true;
}

#include "Document.h"

#include "Archive.h"
#include "DocumentUi.h"
#include "Ids.h"
#include "LargeBlock.h"
#include "Recovery.h"
#include "ResourceStrings.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Error codes of our own, beside errno values.
constexpr int kFormatError = -1;
constexpr int kNotAFile = -2;
// Below this, reading the file costs less than guarding a view of it.
constexpr std::size_t kViewFrom = std::size_t(1) << 20;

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
    onDisk_ = told_ = {};
    SetModifiedFlag(false);
    SetTitle(LoadResString(ids::IDS_UNTITLED));
    return true;
}

void Document::TakeFileOnDiskAsRead() {
    onDisk_ = path_.isEmpty() ? FileIdentity() : FileIdentity::Of(QFile::encodeName(path_).toStdString());
    told_ = {};
}

bool Document::OnOpenDocument(const QString& path) {
    // Read the whole file first: a file that cannot be read leaves the document as it was.
    LargeBlock bytes;
    std::size_t length = 0;
    FileIdentity read;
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
        read = FileIdentity::From(st);
        // A large album is viewed where the page cache holds it, guarded against other
        // writers; otherwise, or where it cannot be guarded, read into one block of the file's
        // size, in large pages: few page faults and no copy between.
        const std::size_t size = std::size_t(std::max<off_t>(st.st_size, 0));
        if (size >= kViewFrom && LargeBlock::ViewFile(fd, size, bytes))
            length = size;
        else if (!LargeBlock::ReadFile(fd, size, bytes, length)) {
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
        BusyScope busy(ui_);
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
            onDisk_ = told_ = {};
            ReportOpenError(path, kFormatError);
            return false;
        }
    }
    SetModifiedFlag(false);
    onDisk_ = read;
    told_ = {};
    return true;
}

bool Document::ChangedOnDisk() const {
    if (path_.isEmpty() || !onDisk_.known)
        return false;
    const FileIdentity now = FileIdentity::Of(QFile::encodeName(path_).toStdString());
    return now.known && now != onDisk_;
}

bool Document::ChangedOnDiskSinceTold() {
    if (!ChangedOnDisk())
        return false;
    const FileIdentity now = FileIdentity::Of(QFile::encodeName(path_).toStdString());
    if (now == told_)
        return false;
    told_ = now;
    return true;
}

bool Document::Reload() {
    if (path_.isEmpty())
        return false;
    const QString path = path_;
    if (!OnOpenDocument(path))
        return false;
    SetPathName(path, false);
    return true;
}

QString Document::BackupPath(const QString&) {
    return {};
}
void Document::OnBackupFailed(const QString&) {}

bool Document::StoreToBytes(std::string& bytes) {
    bytes.clear();
    ArchiveWriter writer(bytes);
    Archive ar;
    ar.out = &writer;
    return Serialize(ar) == SerializeResult::Ok && writer.Flush();
}

bool Document::OnSaveDocument(const QString& pathIn) {
    const QString path = QFileInfo(pathIn).absoluteFilePath();
    // The backup is named after the file replaced: a link's target.
    const std::string target = safefile::TargetOf(QFile::encodeName(path).toStdString());
    const QString backup = BackupPath(QFile::decodeName(target.c_str()));
    safefile::Options options;
    options.inPlace = safefile::InPlace::WithRecoveryCopy;
    options.noteNewFile = true;
    options.backupPath = QFile::encodeName(backup).toStdString();
    safefile::Result result;
    {
        BusyScope busy(ui_);
        // Written to the new file as it is made, a buffer at a time: no copy of the whole
        // file in memory.
        result = safefile::Write(
            target,
            [this](safefile::Sink& sink) {
                ArchiveWriter writer(
                    [&sink](const char* data, std::size_t size) { return sink.Write(data, size); });
                Archive ar;
                ar.out = &writer;
                return Serialize(ar) == SerializeResult::Ok && writer.Flush();
            },
            options);
    }
    // The failure first: a backup warning would say the save went on.
    if (!result) {
        ReportSaveError(pathIn, result.error, result.cause);
        return false;
    }
    lastWritten_ = result.identity;
    if (result.backupFailed)
        OnBackupFailed(backup);
    SetModifiedFlag(false);
    return true;
}

int Document::ShowMessage(const QString& text, MsgIcon icon, MsgButtons buttons, int helpContext) {
    return ui_ ? ui_->Message(text, icon, buttons, helpContext) : EscapeAnswer(buttons);
}

int Document::Ask(const QString& text, MsgIcon icon, MsgButtons buttons, const MsgLabels& labels) {
    return ui_ ? ui_->Ask(text, icon, buttons, labels) : EscapeAnswer(buttons);
}

int Document::AskAboutOutsideChange() {
    MsgLabels labels;
    labels.yes = LoadResString(ids::IDS_OUTSIDE_SAVE_OVER);
    labels.no = LoadResString(ids::IDS_OUTSIDE_SAVE_AS);
    labels.defaultAnswer = ids::IDCANCEL; // saves nothing over anything
    return Ask(FormatResString(ids::IDS_OUTSIDE_CHANGE_SAVE, {FileTitle(path_)}), MsgIcon::Warning,
               MsgButtons::YesNoCancel, labels);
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
    ShowMessage(FormatResString(id, {FileTitle(path)}), MsgIcon::Warning);
}

void Document::ReportSaveError(const QString& path, int error, int cause) {
    // Every message names the album: the framework's texts without a place for the name get
    // it on a line of its own before them, as "Cannot find this file." does.
    const QString name = FileTitle(path);
    auto named = [&name](int id) { return name + QLatin1Char('\n') + LoadResString(id); };
    QString text;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EISDIR:
    case safefile::kNotAFile:
        text = FormatResString(ids::IDS_CANNOT_WRITE, {name});
        break;
    case ENOSPC:
    case EDQUOT:
        text = named(ids::IDS_DISK_FULL);
        break;
    case EFBIG:
        text = FormatResString(ids::IDS_FILE_SIZE_LIMIT, {name});
        break;
    case safefile::kNoRecoveryCopy:
        text = FormatResString(ids::IDS_NO_RECOVERY_COPY,
                               {name, QFile::decodeName(recovery::CopiesFolder().c_str()),
                                QString::fromLocal8Bit(std::strerror(cause))});
        break;
    case ENAMETOOLONG:
    case EINVAL:
    case ENOENT:  // the folder is not there
    case ENOTDIR: // a part of the path is a file
        text = named(ids::IDS_INVALID_FILENAME);
        break;
    default:
        // A folder that went away, an input or output error, a writer that failed.
        text = named(ids::IDS_FAILED_TO_SAVE);
        break;
    }
    ShowMessage(text, MsgIcon::Warning);
}

bool Document::SaveModified() {
    if (!IsModified())
        return true;
    QString name = path_.isEmpty() ? title_ : FileTitle(path_);
    int answer = ShowMessage(FormatResString(ids::IDS_ASK_TO_SAVE, {name}), MsgIcon::Warning,
                             MsgButtons::YesNoCancel);
    if (answer == ids::IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

bool Document::DoFileSave() {
    if (!path_.isEmpty()) {
        QFileInfo info(path_);
        if (info.exists() && info.isWritable()) {
            if (ChangedOnDisk()) {
                const int answer = AskAboutOutsideChange();
                if (answer == IDNO)
                    return DoSave(QString());
                if (answer != IDYES)
                    return false;
            }
            return DoSave(path_);
        }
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
        if (ui_)
            path = ui_->ChooseSaveAs(LoadResString(ids::IDS_SAVE_AS_TITLE), ProposedFileName(),
                                     filter, defaultExtension.mid(1));
        if (path.isEmpty())
            return false;
    }
    if (!OnSaveDocument(path))
        return false;
    if (replace) {
        SetPathName(path);
        onDisk_ = lastWritten_;
        told_ = {};
    }
    if (saved)
        saved(QFileInfo(path).absoluteFilePath());
    return true;
}

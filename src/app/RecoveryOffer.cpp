/*
 * Settles each recovery copy that is found: it is discarded, kept aside, put back or handed to the
 * caller. OfferRecoveryCopies deals with some copies without the dialog: those with no
 * description, those whose album is not damaged and those overtaken by a later change. For the
 * rest, DescribeAlbumFile turns the bytes into text, CRecoveryDialog shows it, and the id of the
 * pressed button decides. Albums for the caller to open, and those still damaged, come back in
 * RecoveryOutcome.
 */
#include "RecoveryOffer.h"

#include "Archive.h"
#include "Dialog.h"
#include "Ids.h"
#include "MessageBox.h"
#include "OutlineFile.h"
#include "OutlineTree.h"
#include "ResourceStrings.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <cstring>
#include <sys/stat.h>

using namespace recovery_dialog;

namespace {

using K = res::ControlKind;

// The labels are empty here and filled in OnInitDialog. The buttons share the labels' span with
// gaps of 4: 7 + 88 + 4 = 99, and so on; the last is 90 wide so that it ends at 373, like the
// labels.
constexpr res::ControlTemplate kControls[] = {
    {K::Label, IDC_TEXT, "", 7, 7, 366, 52, res::kNone},
    {K::Label, IDC_ALBUM_INFO, "", 7, 62, 366, 10, res::kNone},
    {K::Label, IDC_COPY_INFO, "", 7, 74, 366, 10, res::kNone},
    {K::Label, IDC_NOTE, "", 7, 88, 366, 30, res::kNone},
    {K::PushButton, IDC_PUT_BACK, "&Put the Old Album Back", 7, 122, 88, 14, res::kGroup},
    {K::PushButton, IDC_OPEN_AS_IS, "&Open the Album as It Is", 99, 122, 88, 14, res::kNone},
    // The default changes nothing on disk: putting back is a deliberate choice.
    {K::DefaultPushButton, IDC_KEEP_ASIDE, "&Keep the Copy Aside", 191, 122, 88, 14, res::kNone},
    {K::PushButton, IDC_DISCARD, "&Discard the Copy", 283, 122, 90, 14, res::kNone},
};

constexpr res::DialogTemplate kTemplate = {
    IDD_RECOVERY, "Recover Album", 380, 143, "MS Sans Serif", 8, kControls, res::kDlgSysMenu};

class CRecoveryDialog : public Dialog {
public:
    // What the dialog shows. An empty first keeps the template's caption on the first button.
    // openAsIs decides whether the second button is there at all, openAsIsEnabled only whether it
    // can be pressed.
    struct Texts {
        QString text, albumInfo, copyInfo, note, first;
        bool firstEnabled = true, openAsIs = true, openAsIsEnabled = true;
    };
    explicit CRecoveryDialog(Texts texts) : Dialog(&kTemplate), t_(std::move(texts)) {}

protected:
    bool OnInitDialog() override {
        SetControlText(IDC_TEXT, t_.text);
        SetControlText(IDC_ALBUM_INFO, t_.albumInfo);
        SetControlText(IDC_COPY_INFO, t_.copyInfo);
        SetControlText(IDC_NOTE, t_.note);
        if (!t_.first.isEmpty())
            SetControlText(IDC_PUT_BACK, t_.first);
        EnableControl(IDC_PUT_BACK, t_.firstEnabled);
        // A hidden button is disabled as well.
        EnableControl(IDC_OPEN_AS_IS, t_.openAsIs && t_.openAsIsEnabled);
        if (QWidget* asIs = Control(IDC_OPEN_AS_IS))
            asIs->setVisible(t_.openAsIs);
        Dialog::OnInitDialog();
        // The focus, and with it Return, on the button that changes nothing.
        GotoControl(IDC_KEEP_ASIDE);
        // By the Windows dialog convention, false says that the focus has already been placed.
        return false;
    }
    // Each button closes the dialog with its own id, which DoModal returns to the switch in
    // OfferRecoveryCopies.
    void OnButton(int id) override { EndDialog(id); }

private:
    Texts t_;
};

// Paths are kept as the file system's bytes and become text only for display.
QString Decode(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

// The error is an errno value; 0 or less adds nothing. strerror answers in the local encoding,
// hence the conversion.
QString WithReason(QString text, int error) {
    if (error > 0)
        text += QLatin1String("\n\n") + QString::fromLocal8Bit(std::strerror(error));
    return text;
}

QString When(long long seconds) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

// Prefers the path, then the title, and falls back to the untitled name when the copy has neither.
QString AlbumName(const recovery::Found& f) {
    return !f.album.empty()   ? Decode(f.album)
           : !f.title.empty() ? QString::fromStdString(f.title)
                              : LoadResString(ids::IDS_UNTITLED);
}

// Keeps the copy aside and says where; true when it went.
bool KeepAsideAndSay(recovery::Found& f, int messageId) {
    std::string keptAs;
    // A nonzero result is the error number. Failure is reported whatever messageId is; only the
    // message of success can be left out, by passing 0.
    if (int e = recovery::KeepAside(f, keptAs)) {
        AfxMessageBox(WithReason(LoadResString(ids::IDS_RECOVERY_KEEP_FAILED)
                                     .replace(QLatin1String("%1"), Decode(recovery::KeptFolder())),
                                 e),
                      MsgIcon::Warning);
        return false;
    }
    if (messageId != 0) {
        QString text = LoadResString(messageId);
        // Messages come in two forms. With a %2, the album's name goes to %1 and the path to %2;
        // without one, %1 is the path.
        if (text.contains(QLatin1String("%2")))
            text.replace(QLatin1String("%1"), AlbumName(f)).replace(QLatin1String("%2"), Decode(keptAs));
        else
            text.replace(QLatin1String("%1"), Decode(keptAs));
        AfxMessageBox(text, MsgIcon::Information);
    }
    return true;
}

// Tries a full read into a tree that is then thrown away. No bytes at all count as an album, so
// the reader is not asked about them.
bool ReadsAsAlbum(const std::string& bytes) {
    OutlineTree tree;
    ArchiveReader reader(bytes);
    return bytes.empty() || ReadOutline(tree, reader) == OutlineReadResult::Ok;
}

} // namespace

QString DescribeAlbumFile(const std::string& bytes, bool present, long long changedAt) {
    if (!present)
        return LoadResString(ids::IDS_RECOVERY_FILE_MISSING);
    const QString size = QLocale().toString(qulonglong(bytes.size()));
    OutlineTree tree;
    ArchiveReader reader(bytes);
    // The read does two jobs: it shows whether the bytes form an album, and it fills the tree
    // whose count is reported below. Empty bytes skip it and are described by the untouched tree.
    if (!bytes.empty() && ReadOutline(tree, reader) != OutlineReadResult::Ok)
        return LoadResString(ids::IDS_RECOVERY_FILE_UNREADABLE)
            .replace(QLatin1String("%1"), size)
            .replace(QLatin1String("%2"), When(changedAt));
    return LoadResString(ids::IDS_RECOVERY_FILE_INFO)
        .replace(QLatin1String("%1"), size)
        .replace(QLatin1String("%2"), QLocale().toString(qulonglong(tree.GetCount())))
        .replace(QLatin1String("%3"), When(changedAt));
}

RecoveryOutcome OfferRecoveryCopies() {
    RecoveryOutcome out;
    // The list that Find returns lives until the loop ends. Entries are taken by reference because
    // some are moved into the outcome; after such a move f is not used again.
    for (recovery::Found& f : recovery::Find()) {
        // Only the copy's own bytes are known: kept for the user, who is told where.
        if (!f.described) {
            KeepAsideAndSay(f, ids::IDS_RECOVERY_UNDESCRIBED);
            continue;
        }
        // A whole album needs nothing: the save finished, or never changed a byte of it.
        const recovery::AlbumState state = recovery::Examine(f);
        if (state != recovery::AlbumState::Damaged) {
            recovery::Discard(f);
            continue;
        }
        // When neither flag is set, the copy belongs to an interrupted save, the one kind that
        // offers to open the album as it is.
        const bool unsaved = f.kind == recovery::Kind::UnsavedChanges;
        const bool newAlbum = f.kind == recovery::Kind::NewAlbum;
        struct stat st {};
        const bool albumThere = !f.album.empty() && ::stat(f.album.c_str(), &st) == 0;
        // Saved again since: never put back over the newer album. A new version left where
        // the album is missing is offered all the same.
        if (recovery::CompareWithRecord(f) == recovery::SinceRecord::Changed &&
            !(newAlbum && !albumThere)) {
            // Only the wording depends on the kind. In each case the copy is kept aside and no
            // question is asked.
            KeepAsideAndSay(f, unsaved    ? ids::IDS_RECOVERY_STALE_CHANGES
                               : newAlbum ? ids::IDS_RECOVERY_STALE_NEW
                                          : ids::IDS_RECOVERY_STALE);
            continue;
        }
        const QString album = AlbumName(f);
        std::string bytes, albumBytes;
        // Both files are read before the dialog is built, because their contents decide the
        // descriptions as well as which buttons work.
        const bool usable = recovery::ReadCopy(f, bytes);
        const bool albumReadable = recovery::ReadAlbum(f, albumBytes);

        CRecoveryDialog::Texts texts;
        texts.text = LoadResString(unsaved    ? ids::IDS_RECOVERY_UNSAVED
                                   : newAlbum ? ids::IDS_RECOVERY_NEW_ALBUM
                                              : ids::IDS_RECOVERY_INTERRUPTED)
                         .replace(QLatin1String("%1"), album);
        // A copy with no album path leaves this line of the dialog empty.
        if (!f.album.empty())
            texts.albumInfo = LoadResString(ids::IDS_RECOVERY_ALBUM_INFO)
                                  .replace(QLatin1String("%1"),
                                           DescribeAlbumFile(albumBytes, albumThere && albumReadable,
                                                             albumThere ? st.st_mtime : 0));
        texts.copyInfo = LoadResString(ids::IDS_RECOVERY_COPY_INFO)
                             .replace(QLatin1String("%1"), DescribeAlbumFile(bytes, usable, f.writtenAt));
        texts.note = LoadResString(ids::IDS_RECOVERY_KEEP_NOTE)
                         .replace(QLatin1String("%1"), Decode(recovery::KeptPathFor(f)));
        texts.first = LoadResString(unsaved    ? ids::IDS_RECOVERY_OPEN_CHANGES
                                    : newAlbum ? ids::IDS_RECOVERY_PUT_NEW
                                               : ids::IDS_RECOVERY_PUT_BACK);
        // The caller gets at most one album to open. If an earlier copy has already set
        // out.changes or out.openAsIs, a second set of unsaved changes finds this button disabled.
        // Putting an album back on disk is not limited in this way.
        texts.firstEnabled = usable && !(unsaved && (out.changes || out.openAsIs));
        // A whole album needs no warning to open: it simply opens.
        texts.openAsIs = !unsaved && !newAlbum;
        // An album that does not read as one would only open empty.
        texts.openAsIsEnabled = albumReadable && ReadsAsAlbum(albumBytes);
        CRecoveryDialog dialog(std::move(texts));
        switch (dialog.DoModal()) {
        case IDC_PUT_BACK:
            // Unsaved changes are not written over the album here; the copy goes to the caller.
            // The other kinds are put back on disk at once, and a failure is reported before the
            // loop goes on to the next copy.
            if (unsaved) {
                out.changes = std::move(f);
            } else if (int e = recovery::PutBack(f)) {
                AfxMessageBox(WithReason(LoadResString(ids::IDS_RECOVERY_PUT_BACK_FAILED)
                                             .replace(QLatin1String("%1"), album),
                                         e),
                              MsgIcon::Warning);
            }
            break;
        case IDC_OPEN_AS_IS:
            // The first choice takes the one place for opening. A later one joins the damaged
            // list, so the caller still learns of that album and its copy.
            if (!out.changes && !out.openAsIs)
                out.openAsIs = std::move(f);
            else
                out.damaged.push_back(std::move(f));
            break;
        case IDC_KEEP_ASIDE:
            // No message on success, as the dialog's note has already named the place.
            KeepAsideAndSay(f, 0);
            break;
        case IDC_DISCARD:
            recovery::Discard(f);
            break;
        default:
            // Closed: asked again at the next start. A damaged album that opens meanwhile is
            // said to be damaged, and its copy kept aside when it is saved.
            if (!unsaved && !newAlbum)
                out.damaged.push_back(std::move(f));
            break;
        }
    }
    return out;
}

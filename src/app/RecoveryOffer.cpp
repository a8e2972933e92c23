/*
 * Goes through the recovery copies found and settles them one after the other, asking in a modal
 * dialog only where the album is damaged. The dialog ends with the ID of the pressed button, and
 * the loop acts on that ID. Putting back, keeping aside and discarding happen at once, with a
 * warning when one of the first two fails. Unsaved changes to be opened are only set aside in the
 * loop and go to the caller once every copy has been dealt with.
 */
#include "RecoveryOffer.h"

#include "Dialog.h"
#include "Ids.h"
#include "MessageBox.h"
#include "ResourceStrings.h"

#include <QFile>

#include <cstring>

using namespace recovery_dialog;

namespace {

using K = res::ControlKind;

// Both labels start empty because their texts depend on the copy; OnInitDialog fills them. The
// buttons stand 4 units apart and end at 203 + 90 = 293, level with the labels' right edge at 7 +
// 286.
constexpr res::ControlTemplate kControls[] = {
    {K::Label, IDC_TEXT, "", 7, 7, 286, 52, res::kNone},
    {K::Label, IDC_NOTE, "", 7, 62, 286, 30, res::kNone},
    {K::DefaultPushButton, IDC_PUT_BACK, "&Put the Old Album Back", 7, 98, 94, 14, res::kGroup},
    {K::PushButton, IDC_KEEP_ASIDE, "&Keep the Copy Aside", 105, 98, 94, 14, res::kNone},
    {K::PushButton, IDC_DISCARD, "&Discard the Copy", 203, 98, 90, 14, res::kNone},
};

constexpr res::DialogTemplate kTemplate = {
    IDD_RECOVERY, "Recover Album", 300, 119, "MS Sans Serif", 8, kControls, res::kDlgSysMenu};

class CRecoveryDialog : public Dialog {
public:
    CRecoveryDialog(QString text, QString note, QString firstButton, bool firstEnabled)
        : Dialog(&kTemplate), text_(std::move(text)), note_(std::move(note)),
          first_(std::move(firstButton)), firstEnabled_(firstEnabled) {}

protected:
    bool OnInitDialog() override {
        SetControlText(IDC_TEXT, text_);
        SetControlText(IDC_NOTE, note_);
        // An empty caption leaves the template's own text on the first button.
        if (!first_.isEmpty())
            SetControlText(IDC_PUT_BACK, first_);
        EnableControl(IDC_PUT_BACK, firstEnabled_);
        return Dialog::OnInitDialog();
    }
    void OnButton(int id) override { EndDialog(id); }

private:
    QString text_, note_, first_;
    bool firstEnabled_;
};

QString Decode(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

QString WithReason(QString text, int error) {
    // Zero or less carries no system error to explain, so the message then stands alone.
    if (error > 0)
        text += QLatin1String("\n\n") + QString::fromLocal8Bit(std::strerror(error));
    return text;
}

} // namespace

std::optional<recovery::Found> OfferRecoveryCopies() {
    std::optional<recovery::Found> toOpen;
    // Taken by non-const reference, since a chosen entry is moved out of the list below.
    for (recovery::Found& f : recovery::Find()) {
        // A whole album needs nothing: the save finished, or never changed a byte of it.
        const recovery::AlbumState state = recovery::Examine(f);
        if (state != recovery::AlbumState::Damaged) {
            recovery::Discard(f);
            continue;
        }
        const bool unsaved = f.kind == recovery::Kind::UnsavedChanges;
        // The album's path names it if there is one, then the title, then the untitled text. The
        // path is decoded as a file name, the title as UTF-8.
        const QString album = !f.album.empty()   ? Decode(f.album)
                              : !f.title.empty() ? QString::fromStdString(f.title)
                                                 : LoadResString(ids::IDS_UNTITLED);
        std::string bytes;
        // Only whether the copy can be read matters here; the bytes themselves are not used. An
        // unreadable copy can still be kept aside or discarded.
        const bool usable = recovery::ReadCopy(f, bytes);
        // The first button is off for an unreadable copy, and for unsaved changes once toOpen is
        // filled, since only one set can be returned. With one set chosen, a readable copy from an
        // interrupted save can still be put back.
        CRecoveryDialog dialog(
            LoadResString(unsaved ? ids::IDS_RECOVERY_UNSAVED : ids::IDS_RECOVERY_INTERRUPTED)
                .replace(QLatin1String("%1"), album),
            LoadResString(ids::IDS_RECOVERY_KEEP_NOTE)
                .replace(QLatin1String("%1"), Decode(recovery::KeptPathFor(f))),
            unsaved ? LoadResString(ids::IDS_RECOVERY_OPEN_CHANGES) : QString(),
            usable && !(unsaved && toOpen));
        switch (dialog.DoModal()) {
        case IDC_PUT_BACK:
            if (unsaved) {
                // The copy is not discarded here, because the caller still has to open it.
                toOpen = std::move(f);
            } else if (int e = recovery::PutBack(f)) {
                AfxMessageBox(WithReason(LoadResString(ids::IDS_RECOVERY_PUT_BACK_FAILED)
                                             .replace(QLatin1String("%1"), album),
                                         e),
                              MsgIcon::Warning);
            }
            break;
        case IDC_KEEP_ASIDE: {
            std::string keptAs;
            // A non-zero result is the error number. The warning names the folder, and the loop
            // goes on to the next copy.
            if (int e = recovery::KeepAside(f, keptAs))
                AfxMessageBox(
                    WithReason(LoadResString(ids::IDS_RECOVERY_KEEP_FAILED)
                                   .replace(QLatin1String("%1"), Decode(recovery::KeptFolder())),
                               e),
                    MsgIcon::Warning);
            break;
        }
        case IDC_DISCARD:
            recovery::Discard(f);
            break;
        default:
            break; // closed: asked again at the next start
        }
    }
    return toOpen;
}

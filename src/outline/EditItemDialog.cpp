/*
 * Fills the item editor's controls from three byte strings and, on OK, encodes again just the
 * texts that differ from what was shown. A picture location is converted twice on the way in, from
 * program-folder form to full location and then to display text, and once on the way out, where a
 * failure keeps the dialog open. Browse writes to the same field, so a chosen file passes the same
 * check as a typed one.
 */
#include "EditItemDialog.h"

#include "Drives.h"
#include "FileDialogs.h"
#include "Ids.h"
#include "MessageBox.h"
#include "PictureFileOps.h"
#include "PictureItems.h"
#include "Text.h"
#include "ProfileStore.h"
#include "ResourceStrings.h"
#include "Settings.h"
#include "Shell.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// The caption control shows line ends as the user types them; the outline keeps them as
// carriage return and line feed, which the page turns into line breaks.
std::string CaptionBytes(const QString& shown) {
    // A caption typed as "a\nb" is stored as "a\r\nb". The input must hold bare line feeds, since
    // an existing carriage return would be doubled.
    QString text = shown;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return EncodeText(text);
}

} // namespace

CEditItemDialog::CEditItemDialog(int mode, QWidget* parent)
    : Dialog(ids::IDD_EDIT_ITEM, parent), mode_(mode) {
    if (auto* picture = ControlAs<QPlainTextEdit>(ids::IDC_ITEM_PICTURE))
        connect(picture, &QPlainTextEdit::textChanged, this, [this] {
            // Text set by DoDataExchange also fires this signal; filling_ keeps it from counting
            // as the user's edit.
            if (!filling_)
                pictureModified_ = true;
        });
}

std::string CEditItemDialog::ShownLocation(const std::string& location) {
    // The npos test comes first, so an empty location returns before front() is called on it.
    if (location.find('\\') == std::string::npos || location.front() != '.')
        return location;
    const std::string folder = ProgramFolderLocation();
    if (folder.empty())
        return location; // no drive holds the program: nothing to resolve it against
    // For "..\Pictures\A.jpg" the first three characters go and "Pictures\A.jpg" is appended
    // directly, so the folder must end in its own separator. The min keeps substr from throwing on
    // a shorter location.
    return folder + location.substr(std::min<std::size_t>(3, location.size()));
}

bool CEditItemDialog::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        filling_ = true;
        SetControlText(ids::IDC_ITEM_TITLE, DecodeText(title));
        SetControlText(ids::IDC_ITEM_CAPTION, DecodeText(caption));
        SetControlText(ids::IDC_ITEM_PICTURE, DecodeText(LocationToShown(ShownLocation(location))));
        filling_ = false;
        pictureModified_ = false;
        // What the controls show, so that OK can tell what the user changed.
        shownTitle_ = ControlText(ids::IDC_ITEM_TITLE);
        // Read back from the control rather than taken from the member, because the control may
        // return line ends in another form and an untouched caption would then look changed.
        shownCaption_ = ControlText(ids::IDC_ITEM_CAPTION);
        shownPicture_ = ControlText(ids::IDC_ITEM_PICTURE);
        SetControlText(ids::IDC_ITEM_EXAMPLE, ExampleText());

        const bool adding = mode_ == ids::IDS_ADD;
        EnableControl(ids::IDC_ITEM_ADD_NOTE, adding);
        if (QWidget* note = Control(ids::IDC_ITEM_ADD_NOTE))
            note->setVisible(adding);
        setWindowTitle(LoadResString(mode_));
        return true;
    }
    const QString typedTitle = ControlText(ids::IDC_ITEM_TITLE);
    if (typedTitle != shownTitle_)
        title = EncodeText(typedTitle);
    const QString typedCaption = ControlText(ids::IDC_ITEM_CAPTION);
    if (typedCaption != shownCaption_)
        caption = CaptionBytes(typedCaption);
    if (pictureModified_) {
        const QString typedPicture = ControlText(ids::IDC_ITEM_PICTURE);
        // An edit that the user has typed back to the shown text leaves the location alone.
        if (typedPicture != shownPicture_) {
            const std::optional<std::string> stored = ShownToLocation(EncodeText(typedPicture));
            if (!stored) {
                AfxMessageBox(picturefiles::FormatMessage(ids::IDS_LOCATION_ON_NO_DRIVE,
                                                          {typedPicture}),
                              MsgIcon::Warning);
                GotoControl(ids::IDC_ITEM_PICTURE);
                return false;
            }
            location = *stored;
        }
    }
    return true;
}

QString CEditItemDialog::ExampleText() {
    QString home = QFile::decodeName(QByteArray::fromStdString(HomeFolder()));
    // "/home/user/" loses its slash before "/Pictures" is added; a home of "/" becomes empty and
    // still gives "/Pictures/Picture.JPG".
    if (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return QStringLiteral("For example:  %1/Pictures/Picture.JPG\n"
                          "or, on the web:  www.korvanel.example/Pictures/Picture.JPG")
        .arg(home);
}

void CEditItemDialog::OnButton(int id) {
    if (id == ids::IDC_ITEM_BROWSE)
        OnBrowse();
}

void CEditItemDialog::OnBrowse() {
    const int stored = ::GetProfileInt(settings::kSettingsSection, settings::kFilterIndex,
                                       settings::kDefaultFilterIndex);
    const FileChoice choice = ChooseOpenFile(this, QStringLiteral("Browse"), QString(),
                                             PictureFileFilter(), PictureFilterEntry(stored));
    if (!choice.ok)
        return;
    ::WriteProfileInt(settings::kSettingsSection, settings::kFilterIndex, choice.filterIndex);
    // The album keeps the file in drive form, which OK makes of the path shown.
    const std::string chosen = HostPathToLocation(QFile::encodeName(choice.path()).toStdString());
    // The filter choice is already saved at this point, but the field keeps its text.
    if (chosen.empty()) {
        QApplication::beep(); // no drive holds the file
        return;
    }
    SetControlText(ids::IDC_ITEM_PICTURE, DecodeText(LocationToShown(chosen)));
    pictureModified_ = true;
}

void CEditItemDialog::OnHelp() {
    OpenHelp(ids::HelpContextOfDialog(ids::IDD_EDIT_ITEM));
}

/*
 * Carries the settings from the store through the pages' members into the controls and back,
 * without writing to the store. Values are read in a constructor or in OnInitDialog;
 * DoDataExchange(false) fills check boxes, radio buttons and the HTML text, and
 * DoDataExchange(true) reads the controls back for the accessors to hand out. Slider positions,
 * the drive entry and the Startup File controls are set in OnInitDialog instead, after the base
 * call. Handlers in between keep the enabling and the slider numbers in step with the controls.
 */
#include "SettingsPages.h"

#include "FileDialogs.h"
#include "Ids.h"
#include "MessageBox.h"
#include "ResourceStrings.h"
#include "Settings.h"
#include "Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

using namespace ids;

namespace {

// The store counts any value but 0 as on; so does the check box, so that OK never switches a
// value off that the user did not touch.
bool IsOn(int flag) {
    return flag != 0;
}

// The page is the connection's context, so the handler goes when the page does. Qt sends clicked
// for a click but not for setChecked, so a page has to set the matching enabling itself when it
// fills its controls.
void OnClick(Dialog* page, int id, std::function<void()> handler) {
    QObject::connect(page->ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, page,
                     std::move(handler));
}

} // namespace

StoredText::StoredText(std::string bytes) : bytes_(std::move(bytes)) {
    // The bytes are kept beside their decoded form, since decoding and the change of line ends
    // need not be reversible: "a\r\nb" is shown as "a\nb", yet comes back with its "\r\n" when
    // left alone.
    shown_ = DecodeText(bytes_);
    shown_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Starting equal to shown_ makes Bytes() return the stored bytes when Edited() is never
    // called.
    edited_ = shown_;
}

std::string StoredText::Bytes() const {
    // Compares texts, not a changed flag, so an edit that was typed and undone still gives the
    // stored bytes.
    return edited_ == shown_ ? bytes_ : EncodeText(edited_);
}

// Startup File page.

CSettingsStartupFilePage::CSettingsStartupFilePage() : PropertyPage(IDD_STARTUP_FILE_PAGE) {
    SetHasHelp(false);
    OnCommand(IDC_STARTUP_SPECIFY_FILE, [this] { OnSpecifyFile(); });
}

// This page reads the store here and not in its constructor, so until it is shown the option is 0,
// which is none of the three, and the file name is empty.
bool CSettingsStartupFilePage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    fileName_ = StoredText(settings::GetStartupFileName());
    SetControlText(IDC_STARTUP_FILE_NAME, fileName_.Shown());
    const int option = settings::GetRadioButton();
    // Needs the three button ids to be consecutive and in option order: option 2 gives
    // IDC_STARTUP_LOAD_FILE + 1, the recent-file button.
    CheckRadioButton(IDC_STARTUP_LOAD_FILE, IDC_STARTUP_LOAD_NONE,
                     IDC_STARTUP_LOAD_FILE + option - settings::kStartupNamedFile);
    return true;
}

bool CSettingsStartupFilePage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate)
        return true;
    fileName_.Edited(ControlText(IDC_STARTUP_FILE_NAME));
    // Stands when no button of the group is checked.
    option_ = settings::kStartupNone;
    const int buttons[] = {IDC_STARTUP_LOAD_FILE, IDC_STARTUP_LOAD_RECENT, IDC_STARTUP_LOAD_NONE};
    for (int i = 0; i < 3; ++i)
        if (IsChecked(buttons[i]))
            option_ = settings::kStartupNamedFile + i;
    // Tests for an empty name only, not whether the file exists. Focus goes to the button that
    // chooses a file, and false refuses the exchange.
    if (option_ == settings::kStartupNamedFile && ControlText(IDC_STARTUP_FILE_NAME).isEmpty()) {
        AfxMessageBox(IDS_SPECIFY_STARTUP_FILE, MsgIcon::Warning);
        ControlAs(IDC_STARTUP_SPECIFY_FILE)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void CSettingsStartupFilePage::OnSpecifyFile() {
    const FileChoice choice =
        ChooseOpenFile(this, LoadResString(IDS_SELECT_ALBUMORA_FILE),
                       LoadResString(IDS_STARTUP_FILE_PATTERN), LoadResString(IDS_ALBUMORA_FILTER));
    if (!choice.ok)
        return;
    // Choosing a file also selects the option that uses it; a cancelled dialog has left both as
    // they were.
    SetControlText(IDC_STARTUP_FILE_NAME, choice.path());
    CheckRadioButton(IDC_STARTUP_LOAD_FILE, IDC_STARTUP_LOAD_NONE, IDC_STARTUP_LOAD_FILE);
}

// The slider pattern.

SliderPage::SliderPage(int templateId, int sliderId, int numberId)
    : PropertyPage(templateId), sliderId_(sliderId), numberId_(numberId) {
    if (QSlider* slider = Slider())
        connect(slider, &QSlider::valueChanged, this, [this] { ShowPosition(); });
}

QSlider* SliderPage::Slider() const {
    return ControlAs<QSlider>(sliderId_);
}

void SliderPage::SetUpSlider(int low, int high, int position) {
    if (QSlider* slider = Slider()) {
        // Without the blocker, setRange and setValue could each run ShowPosition on the way. The
        // range comes first because setValue clamps to the current one: 120 set under a range of 0
        // to 99 would become 99.
        const QSignalBlocker quiet(slider);
        slider->setRange(low, high);
        slider->setValue(position);
    }
    // Called directly because the signals were blocked, and an unchanged value would send none
    // anyway.
    ShowPosition();
}

void SliderPage::ShowPosition() {
    SetControlText(numberId_, QString::number(SliderPosition()));
}

int SliderPage::SliderPosition() const {
    const QSlider* slider = Slider();
    return slider ? slider->value() : 0;
}

// Saving page.

CSettingsSavingPage::CSettingsSavingPage()
    : SliderPage(IDD_SAVING_PAGE, IDC_SAVING_MINUTES_SLIDER, IDC_SAVING_MINUTES_NUMBER),
      autoSave_(settings::GetAutoSave()), saveBackup_(settings::GetSaveBackup()),
      autoSaveMinutes_(settings::GetAutoSaveMinutes()) {
    SetHasHelp(false);
    OnClick(this, IDC_SAVING_AUTO_SAVE, [this] { UpdatePeriodEnabling(); });
}

bool CSettingsSavingPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // A stored period outside the range is moved to the nearer end by the slider, and reading back
    // then yields that end.
    SetUpSlider(settings::kMinAutoSaveMinutes, settings::kMaxAutoSaveMinutes,
                settings::GetAutoSaveMinutes());
    // Reads the check box, so it must follow the base call.
    UpdatePeriodEnabling();
    return true;
}

bool CSettingsSavingPage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        SetChecked(IDC_SAVING_AUTO_SAVE, IsOn(autoSave_));
        SetChecked(IDC_SAVING_BACKUP, IsOn(saveBackup_));
        return true;
    }
    // Reading back reduces the value to 0 or 1: a stored 5 shows checked and returns as 1.
    autoSave_ = IsChecked(IDC_SAVING_AUTO_SAVE) ? 1 : 0;
    saveBackup_ = IsChecked(IDC_SAVING_BACKUP) ? 1 : 0;
    autoSaveMinutes_ = SliderPosition(); // also while the slider is disabled
    return true;
}

void CSettingsSavingPage::UpdatePeriodEnabling() {
    const bool on = IsChecked(IDC_SAVING_AUTO_SAVE);
    for (int id : {IDC_SAVING_MINUTES_SLIDER, IDC_SAVING_MINUTES_NUMBER, IDC_SAVING_MINUTES_LABEL})
        EnableControl(id, on);
}

// Appearance page.

CSettingsAppearancePage::CSettingsAppearancePage()
    : PropertyPage(IDD_APPEARANCE_PAGE), showToolbar_(settings::GetShowToolbar()),
      showStatusbar_(settings::GetShowStatusbar()) {
    SetHasHelp(false);
}

bool CSettingsAppearancePage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        SetChecked(IDC_APPEARANCE_TOOLBAR, IsOn(showToolbar_));
        SetChecked(IDC_APPEARANCE_STATUSBAR, IsOn(showStatusbar_));
        return true;
    }
    showToolbar_ = IsChecked(IDC_APPEARANCE_TOOLBAR) ? 1 : 0;
    showStatusbar_ = IsChecked(IDC_APPEARANCE_STATUSBAR) ? 1 : 0;
    return true;
}

// Pictures page.

CSettingsPicturesPage::CSettingsPicturesPage()
    : PropertyPage(IDD_PICTURES_PAGE), scaleMode_(settings::GetScaleMode()),
      driveLetter_(settings::GetPictureDriveLetter()) {
    SetHasHelp(false);
    // The choice is the button's offset in its group: a space, meaning no override, gives 0 and
    // any letter gives 1.
    driveChoice_ = driveLetter_ != ' ' ? 1 : 0;
    driveCombo_.Attach(ControlAs<QComboBox>(IDC_PICTURES_DRIVE_COMBO));
    OnClick(this, IDC_PICTURES_THIS_DRIVE,
            [this] { EnableControl(IDC_PICTURES_DRIVE_COMBO, true); });
    OnClick(this, IDC_PICTURES_ORIGINAL_DRIVE,
            [this] { EnableControl(IDC_PICTURES_DRIVE_COMBO, false); });
}

bool CSettingsPicturesPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // Must precede the search below, which replaces the default selection; when no entry matches,
    // that default stays.
    driveCombo_.FillWithDrives();
    if (driveLetter_ != ' ') {
        if (QComboBox* box = driveCombo_.Box()) {
            for (int i = 0; i < box->count(); ++i) {
                const QString entry = box->itemText(i);
                // Only the entry is upper-cased, so a match needs driveLetter_ in upper case.
                if (!entry.isEmpty() && entry.at(0).toUpper() == QChar::fromLatin1(driveLetter_))
                    box->setCurrentIndex(i);
            }
        }
        EnableControl(IDC_PICTURES_DRIVE_COMBO, true);
    }
    return true;
}

bool CSettingsPicturesPage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        // A value that matches no button leaves its group cleared.
        CheckRadioButton(IDC_PICTURES_ORIGINAL_DRIVE, IDC_PICTURES_THIS_DRIVE,
                         driveChoice_ == 0   ? IDC_PICTURES_ORIGINAL_DRIVE
                         : driveChoice_ == 1 ? IDC_PICTURES_THIS_DRIVE
                                             : 0);
        // Mode 1 checks the second button of the group; 3 or -1 passes 0 and checks none.
        CheckRadioButton(IDC_PICTURES_SCALE_REDUCE, IDC_PICTURES_SCALE_NONE,
                         scaleMode_ >= 0 && scaleMode_ <= 2 ? IDC_PICTURES_SCALE_REDUCE + scaleMode_
                                                            : 0);
        return true;
    }
    const int drive = CheckedRadioButton(IDC_PICTURES_ORIGINAL_DRIVE, IDC_PICTURES_THIS_DRIVE);
    // With no button checked the choice becomes -1, which a later fill shows as a cleared group
    // again.
    driveChoice_ = drive ? drive - IDC_PICTURES_ORIGINAL_DRIVE : -1;
    const int scale = CheckedRadioButton(IDC_PICTURES_SCALE_REDUCE, IDC_PICTURES_SCALE_NONE);
    scaleMode_ = scale ? scale - IDC_PICTURES_SCALE_REDUCE : -1;
    if (driveChoice_ == 0) {
        driveLetter_ = ' ';
    } else if (QComboBox* box = driveCombo_.Box(); box && box->currentIndex() >= 0) {
        const QString entry = box->currentText();
        if (!entry.isEmpty())
            driveLetter_ = entry.at(0).toLatin1();
    }
    return true;
}

// Slide Show page.

CSettingsSlideShowPage::CSettingsSlideShowPage()
    : SliderPage(IDD_SLIDE_SHOW_PAGE, IDC_SLIDES_SECONDS_SLIDER, IDC_SLIDES_SECONDS_NUMBER),
      seconds_(settings::GetSlideShowSeconds()), loop_(settings::GetSlideShowContinuousLoop()),
      fullScreen_(settings::GetSlideShowFullScreen()) {
    SetHasHelp(false);
}

bool CSettingsSlideShowPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    SetUpSlider(settings::kMinSlideShowSeconds, settings::kMaxSlideShowSeconds,
                settings::GetSlideShowSeconds());
    return true;
}

// The slider is read here but not filled, as OnInitDialog has already placed it.
bool CSettingsSlideShowPage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        SetChecked(IDC_SLIDES_LOOP, IsOn(loop_));
        SetChecked(IDC_SLIDES_FULL_SCREEN, IsOn(fullScreen_));
        return true;
    }
    loop_ = IsChecked(IDC_SLIDES_LOOP) ? 1 : 0;
    fullScreen_ = IsChecked(IDC_SLIDES_FULL_SCREEN) ? 1 : 0;
    seconds_ = SliderPosition();
    return true;
}

// Misc page.

CSettingsMiscPage::CSettingsMiscPage()
    : SliderPage(IDD_MISC_PAGE, IDC_MISC_MRU_SLIDER, IDC_MISC_MRU_NUMBER),
      mruFiles_(settings::GetMRUFiles()), htmlText_(settings::GetHTMLText()) {
    SetHasHelp(false);
}

bool CSettingsMiscPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // Uses the count held since the page was built, where the other slider pages ask the store
    // again.
    SetUpSlider(settings::kMinMRUFiles, settings::kMaxMRUFiles, mruFiles_);
    return true;
}

bool CSettingsMiscPage::DoDataExchange(bool saveAndValidate) {
    if (!saveAndValidate) {
        SetControlText(IDC_MISC_HTML_TEXT, htmlText_.Shown());
        return true;
    }
    // Hands over the text even when untouched; StoredText decides whether the stored bytes still
    // stand.
    htmlText_.Edited(ControlText(IDC_MISC_HTML_TEXT));
    mruFiles_ = SliderPosition();
    return true;
}

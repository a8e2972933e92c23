#pragma once
// The six pages of the settings sheet, each on its template. A page holds the values it edits;
// all but the Startup File page read them from the store when they are built, fill their
// controls when first shown and read them back when the user leaves the page or presses OK.
// A page never shown keeps the values read when it was built. On/off values show checked when
// the store holds anything but 0, as the store itself counts them.

#include "DriveCombo.h"
#include "PropertySheet.h"

#include <QString>
#include <string>

class QSlider;

// A text value shown in an edit: what is written back is the stored bytes when the text was
// left as it was, else the edited text in UTF-8.
class StoredText {
public:
    StoredText() = default;
    explicit StoredText(std::string bytes);
    QString Shown() const { return shown_; } // line ends as the edit has them
    void Edited(const QString& text) { edited_ = text; }
    std::string Bytes() const;

private:
    std::string bytes_;
    QString shown_;
    QString edited_;
};

// Startup File (104): which album opens when the program starts.
class CSettingsStartupFilePage : public PropertyPage {
    Q_OBJECT
public:
    CSettingsStartupFilePage();

    int StartupOption() const { return option_; } // "RadioButton": 1, 2 or 3
    std::string StartupFileName() const { return fileName_.Bytes(); }

protected:
    bool OnInitDialog() override;
    // Reading back refuses option 1 without a file.
    bool DoDataExchange(bool saveAndValidate) override;

private:
    void OnSpecifyFile();

    int option_ = 0;
    StoredText fileName_;
};

// The slider pattern of three pages: a range, a position and the number beside it.
class SliderPage : public PropertyPage {
    Q_OBJECT
public:
    SliderPage(int templateId, int sliderId, int numberId);

protected:
    // Sets the range and the position, then shows the number.
    void SetUpSlider(int low, int high, int position);
    void ShowPosition();
    int SliderPosition() const;
    QSlider* Slider() const;

private:
    int sliderId_;
    int numberId_;
};

// Saving (165): the automatic save and its period, the backup copy.
class CSettingsSavingPage : public SliderPage {
    Q_OBJECT
public:
    CSettingsSavingPage();

    int AutoSave() const { return autoSave_; }
    int AutoSaveMinutes() const { return autoSaveMinutes_; }
    int SaveBackup() const { return saveBackup_; }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    void UpdatePeriodEnabling();

    int autoSave_;
    int saveBackup_;
    int autoSaveMinutes_;
};

// Appearance (167): the toolbar and the status bar.
class CSettingsAppearancePage : public PropertyPage {
    Q_OBJECT
public:
    CSettingsAppearancePage();

    int ShowToolbar() const { return showToolbar_; }
    int ShowStatusbar() const { return showStatusbar_; }

protected:
    bool DoDataExchange(bool saveAndValidate) override;

private:
    int showToolbar_;
    int showStatusbar_;
};

// Pictures (168): the drive-letter override and the scaling.
class CSettingsPicturesPage : public PropertyPage {
    Q_OBJECT
public:
    CSettingsPicturesPage();

    char PictureDriveLetter() const { return driveLetter_; } // a space: as written
    int ScaleMode() const { return scaleMode_; }
    CDriveCombo& DriveCombo() { return driveCombo_; }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    CDriveCombo driveCombo_;
    int driveChoice_;
    int scaleMode_;
    char driveLetter_;
};

// Slide Show (169): the seconds per picture, the loop and the full screen.
class CSettingsSlideShowPage : public SliderPage {
    Q_OBJECT
public:
    CSettingsSlideShowPage();

    int SlideShowSeconds() const { return seconds_; }
    int SlideShowContinuousLoop() const { return loop_; }
    int SlideShowFullScreen() const { return fullScreen_; }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    int seconds_;
    int loop_;
    int fullScreen_;
};

// Misc (166): the recent-file count and the HTML text of the picture window.
class CSettingsMiscPage : public SliderPage {
    Q_OBJECT
public:
    CSettingsMiscPage();

    int MRUFiles() const { return mruFiles_; }
    std::string HTMLText() const { return htmlText_.Bytes(); }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    int mruFiles_;
    StoredText htmlText_;
};

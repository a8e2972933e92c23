#pragma once
// The settings sheet (Options > Settings): six pages, OK and Cancel. Every opening starts from
// the store as it is; Cancel writes nothing. OK writes all fourteen values in a fixed order and
// applies at once what can be: the toolbar and the status bar, and the picture pane's page.

#include "PropertySheet.h"
#include "SettingsPages.h"

#include <functional>

// What the sheet applies after OK, given by the main window; an empty function is skipped.
struct SettingsSheetHooks {
    // Shows or hides a bar as the store now says: 0 the toolbar, 1 the status bar.
    std::function<void(int which)> showBar;
    // Shows the selected item again in the picture pane (scale mode, HTML text, drive letter).
    std::function<void()> showSelectedItem;
};

class CSettingsSheet : public PropertySheet {
    Q_OBJECT
public:
    explicit CSettingsSheet(SettingsSheetHooks hooks = {}, QWidget* parent = nullptr);

    // Runs the sheet; after OK the values are written and applied before it returns.
    int DoModal() override;

    // The pages, in the order of their tabs.
    CSettingsStartupFilePage m_startupFilePage;
    CSettingsSavingPage m_savingPage;
    CSettingsAppearancePage m_appearancePage;
    CSettingsPicturesPage m_picturesPage;
    CSettingsSlideShowPage m_slideShowPage;
    CSettingsMiscPage m_miscPage;

protected:
    bool OnInitDialog() override;

private:
    void WriteAndApply();

    SettingsSheetHooks hooks_;
};

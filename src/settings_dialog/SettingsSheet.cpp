/*
 * Gathers six pages on one sheet and, once the modal run ends with OK, moves their values into the
 * settings store. Until then the edits live only in the pages, so a run ended any other way leaves
 * the store alone. The hooks run between and after the writes because they work from stored
 * values.
 */
#include "SettingsSheet.h"

#include "Ids.h"
#include "ResourceStrings.h"
#include "Settings.h"

#include <QPushButton>

CSettingsSheet::CSettingsSheet(SettingsSheetHooks hooks, QWidget* parent)
    : PropertySheet(LoadResString(ids::IDS_SETTINGS), parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("settingsSheet"));
    RemoveApplyButton();
    RemoveHelpButton();
    // The page members are built before this body runs; the order here gives the order of the
    // tabs.
    for (PropertyPage* page :
         std::initializer_list<PropertyPage*>{&m_startupFilePage, &m_savingPage, &m_appearancePage,
                                              &m_picturesPage, &m_slideShowPage, &m_miscPage})
        AddPage(page);
}

bool CSettingsSheet::OnInitDialog() {
    if (QPushButton* ok = Button(ids::IDOK))
        ok->setText(LoadResString(ids::IDS_OK));
    if (QPushButton* cancel = Button(ids::IDCANCEL))
        cancel->setText(LoadResString(ids::IDS_CANCEL));
    return PropertySheet::OnInitDialog();
}

int CSettingsSheet::DoModal() {
    const int result = PropertySheet::DoModal();
    // The pages are members, so their values can still be read after the run has ended.
    if (result == ids::IDOK)
        WriteAndApply();
    return result;
}

void CSettingsSheet::WriteAndApply() {
    settings::SetStartupFileName(m_startupFilePage.StartupFileName());
    settings::SetRadioButton(m_startupFilePage.StartupOption());
    settings::SetAutoSave(m_savingPage.AutoSave());
    settings::SetAutoSaveMinutes(m_savingPage.AutoSaveMinutes());
    settings::SetSaveBackup(m_savingPage.SaveBackup());
    settings::SetShowToolbar(m_appearancePage.ShowToolbar());
    settings::SetShowStatusbar(m_appearancePage.ShowStatusbar());
    // Both bar values must be stored before this point, since the hook reads them from the store.
    if (hooks_.showBar) {
        hooks_.showBar(0);
        hooks_.showBar(1);
    }
    settings::SetPictureDriveLetter(m_picturesPage.PictureDriveLetter());
    settings::SetScaleMode(m_picturesPage.ScaleMode());
    settings::SetSlideShowSeconds(m_slideShowPage.SlideShowSeconds());
    settings::SetSlideShowContinuousLoop(m_slideShowPage.SlideShowContinuousLoop());
    settings::SetSlideShowFullScreen(m_slideShowPage.SlideShowFullScreen());
    settings::SetMRUFiles(m_miscPage.MRUFiles());
    settings::SetHTMLText(m_miscPage.HTMLText());
    // Last, because the redrawn page depends on the drive letter, scale mode and HTML text written
    // above.
    if (hooks_.showSelectedItem)
        hooks_.showSelectedItem();
}

// Dialog templates, in dialog units of their font ("MS Sans Serif" 8 throughout).

#include "Ids.h"
#include "Resources.h"

#include <iterator>

namespace res {

namespace {

using namespace ids;
using K = ControlKind;

// Shared by every row of kDialogs. Dialog units are measured from the font, a quarter of its
// average character width across and an eighth of its height down, so another font here changes
// the real size of all the positions and sizes above and below, not only the look of the text.
constexpr const char* kFont = "MS Sans Serif";
// Goes together with kFont: the label widths and heights in the templates were laid out in units
// of this size. A longer text needs its width checked in the same units, since nothing in a
// template grows by itself.
constexpr int kFontSize = 8;

// About Albumora (100).
constexpr ControlTemplate kAbout[] = {
    {K::Icon, -1, ":/icons/128.png", 78, 52, 21, 20, kNone},
    {K::Label, -1, "Albumora v. 1.08 for Windows 95, Windows 98, and NT", 10, 86, 157, 20, kCenter},
    {K::DefaultPushButton, IDOK, "&OK", 63, 188, 50, 14, kGroup},
};

// Startup File page (104).
constexpr ControlTemplate kStartupFilePage[] = {
    {K::RadioButton, IDC_STARTUP_LOAD_FILE, "&Load the following file on start-up:", 10, 10, 121,
     10, kGroup},
    {K::RadioButton, IDC_STARTUP_LOAD_RECENT, "Load &most recently opened file on start-up", 10, 67,
     173, 10, kNone},
    {K::RadioButton, IDC_STARTUP_LOAD_NONE, "&Don't automatically load file on start-up", 10, 80,
     173, 10, kNone},
    {K::PushButton, IDC_STARTUP_SPECIFY_FILE, "&Specify File...", 140, 10, 57, 13, kGroup},
    {K::MultiLineEdit, IDC_STARTUP_FILE_NAME, "", 10, 29, 222, 32, kReadOnly | kBorder},
};

// Item editor (130); its caption is "Add" or "Edit", set when it opens.
constexpr ControlTemplate kEditItem[] = {
    {K::Label, -1, "&Title:", 7, 7, 60, 8, kNone},
    {K::Edit, IDC_ITEM_TITLE, "", 7, 17, 293, 14, kAutoHScroll | kBorder},
    {K::GroupBox, -1, "&Picture File", 7, 38, 293, 76, kNone},
    {K::MultiLineEdit, IDC_ITEM_PICTURE, "", 14, 51, 222, 28, kBorder},
    {K::PushButton, IDC_ITEM_BROWSE, "&Browse...", 243, 51, 50, 14, kNone},
    {K::Label, IDC_ITEM_EXAMPLE,
     "For example:  /home/anna/Pictures/Picture.JPG\n"
     "or, on the web:  www.korvanel.example/Pictures/Picture.JPG",
     14, 86, 279, 20, kNone},
    {K::Label, -1, "C&aption:", 7, 121, 60, 8, kNone},
    {K::MultiLineEdit, IDC_ITEM_CAPTION, "", 7, 131, 293, 86, kBorder | kVScroll | kWantReturn},
    {K::Label, IDC_ITEM_ADD_NOTE,
     "Note:  To add multiple pictures, use the Outline / Import Pictures command", 7, 223, 293, 8,
     kNone},
    {K::DefaultPushButton, IDOK, "&OK", 193, 239, 50, 14, kNone},
    {K::PushButton, IDCANCEL, "&Cancel", 250, 239, 50, 14, kNone},
};

// Slide Show (138); the picture area below the buttons is made at run time.
constexpr ControlTemplate kSlideShow[] = {
    {K::PushButton, IDC_SHOW_PLAY, "&Play (F2)", 0, 0, 55, 14, kNone},
    {K::PushButton, IDC_SHOW_STOP, "&Stop (F3)", 57, 0, 55, 14, kNone},
    {K::PushButton, IDC_SHOW_FIRST, "<< &First (F4)", 114, 0, 55, 14, kNone},
    {K::PushButton, IDC_SHOW_PREVIOUS, "< P&revious (F5)", 171, 0, 55, 14, kNone},
    {K::PushButton, IDC_SHOW_NEXT, "> &Next (F6)", 228, 0, 55, 14, kNone},
    {K::PushButton, IDC_SHOW_LAST, ">> &Last (F7)", 285, 0, 55, 14, kNone},
    {K::PushButton, IDOK, "&Close (Esc)", 342, 0, 55, 14, kNone},
    {K::PushButton, IDC_FOCUS_SINK, "", 0, 20, 50, 14, kHidden},
};

// E-Mail Picture(s) (139).
constexpr ControlTemplate kEmail[] = {
    {K::Label, -1, "&The following pictures are ready to be e-mailed:", 5, 5, 299, 8, kNone},
    {K::ListBox, IDC_EMAIL_LIST, "", 5, 19, 325, 136, kMultiSelect | kBorder | kVScroll},
    {K::Label, -1,
     "Press Send E-Mail to send the above pictures.  Press OK to select more pictures before "
     "sending.",
     5, 163, 325, 8, kNone},
    {K::DefaultPushButton, IDC_EMAIL_SEND, "&Send E-Mail...", 5, 178, 57, 14, kNone},
    {K::PushButton, IDC_EMAIL_REMOVE, "&Remove Picture(s)", 78, 178, 71, 14, kNone},
    {K::PushButton, IDC_EMAIL_REMOVE_ALL, "Remove &All Pictures", 152, 178, 75, 14, kNone},
    {K::PushButton, IDOK, "&OK", 243, 178, 34, 14, kNone},
    {K::PushButton, IDCANCEL, "&Cancel", 281, 178, 49, 14, kNone},
    {K::PushButton, IDC_FOCUS_SINK, "", 310, 2, 15, 14, kHidden},
};

// Rename Picture File (140).
constexpr ControlTemplate kRenameFile[] = {
    {K::Label, -1, "Rename:", 7, 7, 60, 8, kNone},
    {K::Label, IDC_RENAME_OLD_NAME, "", 7, 18, 173, 26, kNone},
    {K::Label, -1, "&To:", 7, 52, 60, 8, kNone},
    {K::Edit, IDC_RENAME_NEW_NAME, "", 7, 62, 173, 14, kAutoHScroll | kBorder},
    {K::DefaultPushButton, IDOK, "&OK", 76, 102, 50, 14, kNone},
    {K::PushButton, IDCANCEL, "&Cancel", 130, 102, 50, 14, kNone},
};

// Search (145).
constexpr ControlTemplate kSearch[] = {
    {K::Label, -1,
     "Enter one or more words separated by spaces.  Phrases must be quoted, e.g. \"Windows 95\".  "
     "Press F1 for further details.",
     8, 5, 231, 24, kNone},
    {K::Label, -1, "&Search for:", 8, 35, 38, 8, kNone},
    {K::ComboBox, IDC_SEARCH_TEXT, "", 49, 35, 188, 185, kVScroll},
    {K::GroupBox, -1, "", 8, 50, 229, 38, kNone},
    {K::RadioButton, IDC_SEARCH_ALL_ITEMS, "S&earch All Outline Items", 13, 59, 114, 10, kGroup},
    {K::RadioButton, IDC_SEARCH_SELECTED_ITEM, "Sea&rch Selected Outline Item", 13, 73, 114, 10,
     kNone},
    {K::GroupBox, -1, "", 8, 92, 111, 38, kNone},
    {K::RadioButton, IDC_SEARCH_TITLES, "Search &Titles", 13, 102, 98, 10, kGroup},
    {K::RadioButton, IDC_SEARCH_TITLES_CAPTIONS, "Search Titles a&nd Captions", 13, 115, 98, 10,
     kNone},
    {K::GroupBox, -1, "", 126, 92, 111, 38, kNone},
    {K::CheckBox, IDC_SEARCH_WHOLE_WORDS, "&Match Whole Word(s) Only", 133, 102, 98, 10, kGroup},
    {K::CheckBox, IDC_SEARCH_MATCH_CASE, "Matc&h Case", 133, 115, 98, 10, kNone},
    {K::GroupBox, IDC_SEARCH_MULTI_WORD_GROUP, "Multiple Word Search Options", 8, 135, 229, 43,
     kNone},
    {K::RadioButton, IDC_SEARCH_ALL_WORDS, "&All words must be found", 13, 148, 115, 10, kGroup},
    {K::RadioButton, IDC_SEARCH_ANY_WORD, "At &least one word must be found", 13, 162, 115, 10,
     kNone},
    {K::DefaultPushButton, IDOK, "&OK", 85, 186, 30, 14, kGroup},
    {K::PushButton, IDCANCEL, "&Cancel", 127, 186, 34, 14, kNone},
};

// Search Results (146); the count label is filled from string 1016 when it opens.
constexpr ControlTemplate kSearchResults[] = {
    {K::Label, IDC_RESULTS_COUNT, "", 6, 4, 275, 8, kNone},
    {K::ListBox, IDC_RESULTS_LIST, "", 6, 18, 275, 131, kBorder | kVScroll | kHScroll},
    {K::DefaultPushButton, IDC_RESULTS_GO_TO_ITEM, "&Go To Item", 6, 154, 45, 14, kNone},
    {K::PushButton, IDC_RESULTS_SLIDE_SHOW, "&Slide Show...", 64, 154, 50, 14, kNone},
    {K::PushButton, IDC_RESULTS_EMAIL, "&E-Mail...", 127, 154, 44, 14, kNone},
    {K::PushButton, IDC_RESULTS_NEW_SEARCH, "&New Search...", 184, 154, 53, 14, kNone},
    {K::PushButton, IDOK, "&Close", 250, 154, 31, 14, kNone},
};

// Session chooser (159). No default button: Enter is Go To New Session.
constexpr ControlTemplate kSession[] = {
    {K::Label, -1,
     "To go to an existing Albumora session, select it and press \"Go To Existing Session\".  "
     "Otherwise, press \"Go To New Session\".",
     5, 4, 206, 23, kNone},
    {K::Label, -1, "&Existing Session(s):", 5, 31, 66, 8, kNone},
    {K::ListBox, IDC_SESSION_LIST, "", 5, 43, 206, 75, kSort | kBorder | kVScroll},
    {K::PushButton, IDC_GO_TO_EXISTING, "&Go To Existing Session", 5, 129, 84, 14, kNone},
    {K::PushButton, IDC_GO_TO_NEW, "Go To &New Session", 97, 129, 71, 14, kNone},
    {K::PushButton, IDCANCEL, "&Cancel", 176, 129, 35, 14, kNone},
};

// Drop (163) and Paste (164): where a branch goes when the target is the first item.
constexpr ControlTemplate kDrop[] = {
    {K::Icon, -1, ":/icons/133.png", 8, 8, 21, 20, kNone},
    {K::RadioButton, IDC_DROP_ABOVE, "Drop &above first item", 38, 9, 106, 10, kGroup},
    {K::RadioButton, IDC_DROP_BELOW, "Drop &below first item", 38, 23, 106, 10, kNone},
    {K::DefaultPushButton, IDOK, "&OK", 38, 46, 50, 14, kGroup},
    {K::PushButton, IDCANCEL, "&Cancel", 94, 46, 50, 14, kNone},
};
// The same layout as kDrop with other ids and wording, so a change to one is normally due in the
// other, and both have a 151 by 67 row in kDialogs. The buttons set that size: Cancel ends at 94 +
// 50 = 144 across and 46 + 14 = 60 down, which leaves 7 units at the right and at the bottom.
// kGroup on the first radio button and again on OK marks off the two choices as one set. The ids
// are unique only within the dialog: IDC_PASTE_ABOVE is 1002, as is IDC_ITEM_PICTURE in the item
// editor.
constexpr ControlTemplate kPaste[] = {
    {K::Icon, -1, ":/icons/133.png", 8, 8, 21, 20, kNone},
    {K::RadioButton, IDC_PASTE_ABOVE, "Paste &above first item", 38, 9, 106, 10, kGroup},
    {K::RadioButton, IDC_PASTE_BELOW, "Paste &below first item", 38, 23, 106, 10, kNone},
    {K::DefaultPushButton, IDOK, "&OK", 38, 46, 50, 14, kGroup},
    {K::PushButton, IDCANCEL, "&Cancel", 94, 46, 50, 14, kNone},
};

// Saving page (165).
constexpr ControlTemplate kSavingPage[] = {
    {K::CheckBox, IDC_SAVING_AUTO_SAVE, "&Automatically save document every", 10, 10, 132, 10,
     kNone},
    {K::Slider, IDC_SAVING_MINUTES_SLIDER, "", 146, 10, 35, 10, kBorder},
    {K::Label, IDC_SAVING_MINUTES_NUMBER, "", 188, 11, 11, 8, kNone},
    {K::Label, IDC_SAVING_MINUTES_LABEL, "minutes", 205, 11, 27, 8, kNone},
    {K::CheckBox, IDC_SAVING_BACKUP, "&Before saving a file, save the old file as <FILENAME>.BAK.",
     10, 27, 202, 10, kNone},
};

// Misc page (166).
constexpr ControlTemplate kMiscPage[] = {
    {K::Label, -1, "&Display up to", 5, 7, 51, 8, kNone},
    {K::Slider, IDC_MISC_MRU_SLIDER, "", 64, 6, 35, 10, kBorder},
    {K::Label, IDC_MISC_MRU_NUMBER, "", 106, 7, 11, 8, kNone},
    {K::Label, IDC_MISC_MRU_NOTE,
     "previously opened files in the File menu MRU list.\n\nThis setting will take effect the "
     "next time Albumora is run.",
     123, 7, 123, 61, kNone},
    {K::Label, -1, "&Insert the following HTML text in the picture window:  (Press F1 for details)",
     5, 73, 243, 12, kNone},
    {K::MultiLineEdit, IDC_MISC_HTML_TEXT, "", 5, 88, 243, 47, kBorder | kVScroll | kWantReturn},
};

// Appearance page (167).
constexpr ControlTemplate kAppearancePage[] = {
    {K::CheckBox, IDC_APPEARANCE_TOOLBAR, "&Display Toolbar", 10, 8, 99, 10, kNone},
    {K::CheckBox, IDC_APPEARANCE_STATUSBAR, "Display Status &Bar", 10, 25, 99, 10, kNone},
};

// Pictures page (168).
constexpr ControlTemplate kPicturesPage[] = {
    {K::GroupBox, -1, "Drive &Letter", 7, 7, 214, 54, kNone},
    {K::RadioButton, IDC_PICTURES_ORIGINAL_DRIVE,
     "&Pictures are stored on the originally specified drive letter", 14, 21, 200, 10, kGroup},
    {K::RadioButton, IDC_PICTURES_THIS_DRIVE, "Pic&tures are stored on this drive letter:", 14, 41,
     145, 10, kNone},
    {K::DropDownList, IDC_PICTURES_DRIVE_COMBO, "", 163, 40, 48, 93, kVScroll | kDisabled | kGroup},
    {K::GroupBox, -1, "&Scaling", 7, 66, 214, 70, kNone},
    {K::RadioButton, IDC_PICTURES_SCALE_REDUCE, "&Reduce pictures to fit in window", 14, 80, 202,
     10, kGroup},
    {K::RadioButton, IDC_PICTURES_SCALE_FIT, "Reduce or &enlarge pictures to fit in window", 14, 99,
     202, 10, kNone},
    {K::RadioButton, IDC_PICTURES_SCALE_NONE, "&Do not reduce or enlarge pictures", 14, 118, 202,
     10, kNone},
};

// Slide Show page (169).
constexpr ControlTemplate kSlideShowPage[] = {
    {K::Label, -1, "&Display a new picture every", 7, 11, 90, 8, kNone},
    {K::Slider, IDC_SLIDES_SECONDS_SLIDER, "", 102, 10, 35, 10, kBorder},
    {K::Label, IDC_SLIDES_SECONDS_NUMBER, "", 144, 11, 11, 8, kNone},
    {K::Label, IDC_SLIDES_SECONDS_LABEL, "seconds", 161, 11, 27, 8, kNone},
    {K::CheckBox, IDC_SLIDES_LOOP, "&Play slideshow in a continuous loop", 7, 38, 180, 10, kNone},
    {K::CheckBox, IDC_SLIDES_FULL_SCREEN, "Display &slide shows using the full screen", 7, 54, 180,
     10, kNone},
};

// Import Pictures (170).
constexpr ControlTemplate kImportPictures[] = {
    {K::CheckBox, IDC_IMPORT_INDENT, "Indent pictures below selected item?", 12, 14, 141, 10,
     kNone},
    {K::CheckBox, IDC_IMPORT_FILE_NAMES, "Use file names as titles", 12, 30, 141, 10, kNone},
    {K::DefaultPushButton, IDOK, "&OK", 24, 54, 50, 14, kGroup},
    {K::PushButton, IDCANCEL, "&Cancel", 91, 54, 50, 14, kNone},
};

// Each row joins a template id, caption, size, font, control list and window style. The id is the
// key and must be unique: Dialog() stops at the first match, so a second row with the same id
// would never be found. Captions cannot serve as a key, since ids 138 and 169 are both "Slide
// Show". The settings pages carry kDlgChild, Drop and Paste kDlgPlain, the others kDlgSysMenu. A
// size must hold its controls: in the slide show the last button ends at 342 + 55 = 397, the full
// width of its row, so a wider button there needs a wider dialog.
const DialogTemplate kDialogs[] = {
    {IDD_ABOUTBOX, "About Albumora", 177, 212, kFont, kFontSize, kAbout, kDlgSysMenu},
    {IDD_STARTUP_FILE_PAGE, "Startup File", 242, 98, kFont, kFontSize, kStartupFilePage, kDlgChild},
    {IDD_EDIT_ITEM, "", 307, 260, kFont, kFontSize, kEditItem, kDlgSysMenu},
    {IDD_SLIDE_SHOW, "Slide Show", 397, 254, kFont, kFontSize, kSlideShow,
     kDlgSysMenu | kDlgResizable | kDlgMaximizeBox},
    {IDD_EMAIL, "E-Mail Picture(s)", 334, 196, kFont, kFontSize, kEmail, kDlgSysMenu},
    {IDD_RENAME_FILE, "Rename Picture File", 187, 123, kFont, kFontSize, kRenameFile, kDlgSysMenu},
    {IDD_SEARCH, "Search", 246, 205, kFont, kFontSize, kSearch, kDlgSysMenu},
    {IDD_SEARCH_RESULTS, "Search Results", 286, 174, kFont, kFontSize, kSearchResults, kDlgSysMenu},
    {IDD_SESSION, "Albumora is Already Running", 216, 148, kFont, kFontSize, kSession, kDlgSysMenu},
    {IDD_DROP, "Drop", 151, 67, kFont, kFontSize, kDrop, kDlgPlain},
    {IDD_PASTE, "Paste", 151, 67, kFont, kFontSize, kPaste, kDlgPlain},
    {IDD_SAVING_PAGE, "Saving", 238, 49, kFont, kFontSize, kSavingPage, kDlgChild},
    {IDD_MISC_PAGE, "Misc", 253, 139, kFont, kFontSize, kMiscPage, kDlgChild},
    {IDD_APPEARANCE_PAGE, "Appearance", 194, 143, kFont, kFontSize, kAppearancePage, kDlgChild},
    {IDD_PICTURES_PAGE, "Pictures", 228, 143, kFont, kFontSize, kPicturesPage, kDlgChild},
    {IDD_SLIDE_SHOW_PAGE, "Slide Show", 194, 143, kFont, kFontSize, kSlideShowPage, kDlgChild},
    {IDD_IMPORT_PICTURES, "Import Pictures", 165, 78, kFont, kFontSize, kImportPictures,
     kDlgSysMenu},
};

} // namespace

// Finds a template by its dialog id, not by a control's id, with a plain walk through kDialogs.
// Dialog(164) passes the rows from 100 to 163 and returns the Paste row, which leads to kPaste.
// The pointer is into the table itself: it stays valid for the whole run, and the caller must not
// delete it.
const DialogTemplate* Dialog(int id) {
    // The icon controls name ":/icons/..." files, which Qt finds only in registered resources, so
    // this comes before a template is handed out. It runs on every call, also when the id then
    // turns out to have no row.
    InitResources();
    // The reference matters: the address of d is returned, and with a copy it would point to a
    // local that is gone after the return.
    for (const DialogTemplate& d : kDialogs)
        if (d.id == id)
            return &d;
    // An id without a row is answered with null, not with a fallback or an error, so the result
    // needs a test before use. IDR_MAINFRAME (128), for one, is a resource id but has no row here.
    return nullptr;
}

// Gives a view of the whole table for callers that go through every template. Nothing is copied:
// the elements are the same objects Dialog() points to, in the order of the rows, and the view
// stays valid as long as the program runs.
std::span<const DialogTemplate> AllDialogs() {
    // Repeated here because a caller may come this way without having called Dialog() before.
    InitResources();
    // The span takes its length from the array's type, 17 rows at present, so a row added to
    // kDialogs is included with no count to keep in step.
    return kDialogs;
}

} // namespace res

// Menu 128, accelerator table 128 and toolbar 128.

#include "Ids.h"
#include "Resources.h"

#include <Qt>

namespace res {

namespace {

using namespace ids;

// Holds the menu, accelerator and toolbar tables for IDR_MAINFRAME as compile-time constants and
// hands each out as a span. The four small builders fill one MenuEntry each, and the flat menu
// array gets its nesting purely from the order of Popup and End entries. A command is tied
// together across the three tables by its ID_ constant, so a new one may need a line in each. The
// three accessors register the compiled-in resources first, then compare the id, and give an empty
// span for any other number.
constexpr MenuEntry Popup(const char* text) {
    return {MenuKind::Popup, 0, text, false};
}
// The part of the text after the tab is only a label here. The key itself is bound in
// kMainAccelerators, so a changed shortcut has to be changed in both places: "&Copy\tCtrl+C" pairs
// with the entry for Key_C and kCtrl. Items start ungrayed, which is why the recent-file
// placeholder is written out with braces.
constexpr MenuEntry Item(int id, const char* text) {
    return {MenuKind::Item, id, text, false};
}
// The text is null, so code walking the table must look at the kind before it reads the text.
constexpr MenuEntry Separator() {
    return {MenuKind::Separator, 0, nullptr, false};
}
// Closes the innermost open popup. Since a marker ends the list, not a stored count, items can be
// added or removed freely, but a forgotten End would make the next popup a submenu of this one.
constexpr MenuEntry End() {
    return {MenuKind::End, 0, nullptr, false};
}

// Entries appear in display order. "O&ptions", for example, takes three entries: Popup, one Item,
// End. A doubled "&&" in a text shows one ampersand and sets no mnemonic.
constexpr MenuEntry kMainMenu[] = {
    Popup("&File"),
    Item(ID_FILE_NEW, "&New\tCtrl+N"),
    Item(ID_FILE_OPEN, "&Open...\tCtrl+O"),
    Item(ID_FILE_SAVE, "&Save\tCtrl+S"),
    Item(ID_FILE_SAVE_AS, "Save &As..."),
    Separator(),
    Item(ID_FILE_PAGESETUP, "Page Set&up..."),
    Item(ID_FILE_PRINT, "&Print...\tCtrl+P"),
    Separator(),
    Item(ID_FILE_EMAIL, "&E-Mail Picture(s)..."),
    Separator(),
    Item(ID_FILE_SPECIFYEDITOR, "Speci&fy Picture Editing Program..."),
    Separator(),
    Item(ID_FILE_EDITPICTURE, "Ed&it Picture File..."),
    Item(ID_FILE_COPYPICTURE, "&Copy Picture File..."),
    Item(ID_FILE_DELETEPICTURE, "&Delete Picture File..."),
    Item(ID_FILE_RENAMEPICTURE, "&Rename Picture File..."),
    Separator(),
    // Stands for the recent-file list, which replaces it when it has entries.
    {MenuKind::Item, ID_FILE_MRU_FIRST, "Recent File", true},
    Separator(),
    Item(ID_APP_EXIT, "E&xit\tCtrl+Q"),
    End(),

    // Also the outline pane's context menu.
    Popup("&Outline"),
    Item(ID_OUTLINE_ADDABOVE, "Add &Above...\tAlt+Shift+Insert"),
    Item(ID_OUTLINE_ADDBELOW, "Add &Below...\tAlt+Insert"),
    Separator(),
    Item(ID_OUTLINE_INDENT, "&Indent\tAlt+Right Arrow"),
    Item(ID_OUTLINE_UNINDENT, "&Un-indent\tAlt+Left Arrow"),
    Separator(),
    Item(ID_OUTLINE_EDIT, "&Edit...\tF2"),
    Separator(),
    Item(ID_OUTLINE_DELETE, "&Delete...\tAlt+Delete"),
    Separator(),
    Item(ID_OUTLINE_IMPORT, "&Import Pictures...\tF3"),
    Separator(),
    Item(ID_OUTLINE_EXPANDALL, "E&xpand All"),
    Item(ID_OUTLINE_COLLAPSEALL, "&Collapse All"),
    End(),

    Popup("&Edit"),
    Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
    Item(ID_EDIT_REDO, "&Redo\tCtrl+Y"),
    Separator(),
    Item(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
    Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
    Item(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
    End(),

    Popup("&View"),
    Item(ID_VIEW_SLIDESHOW, "&Slide Show...\tF4"),
    Separator(),
    Item(ID_VIEW_SWITCH, "S&witch Between Outline && Picture\tF6"),
    Separator(),
    Item(ID_VIEW_MAXIMIZEOUTLINE, "Maximize &Outline"),
    Item(ID_VIEW_MAXIMIZEPICTURE, "Maximize &Picture"),
    Item(ID_VIEW_BOTH, "&Display Outline and Picture"),
    Separator(),
    Item(ID_WINDOW_SPLIT, "&Move Split\tF5"),
    Separator(),
    Item(ID_VIEW_THUMBNAILS, "&Thumbnails\tCtrl+T"),
    Item(ID_VIEW_THUMBNAILS_SMALL, "Sm&all Thumbnails"),
    Item(ID_VIEW_THUMBNAILS_MEDIUM, "M&edium Thumbnails"),
    Item(ID_VIEW_THUMBNAILS_LARGE, "&Large Thumbnails"),
    End(),

    Popup("&Search"),
    Item(ID_SEARCH_SEARCH, "&Search...\tF7"),
    Item(ID_SEARCH_VIEWPREVIOUS, "&View Previous Search Results...\tF8"),
    Separator(),
    Item(ID_SEARCH_NEXT, "&Next Search Item\tF11"),
    Item(ID_SEARCH_PREVIOUS, "&Previous Search Item\tF12"),
    End(),

    Popup("O&ptions"),
    Item(ID_OPTIONS_SETTINGS, "&Settings..."),
    End(),

    Popup("&Help"),
    Item(ID_HELP_FINDER, "&Albumora Help Topics"),
    Item(ID_HELP_USING, "&Using Help"),
    Separator(),
    Item(ID_HELP_WEBSITE, "Visit Our &Web Site"),
    Separator(),
    Item(ID_APP_ABOUT, "&About Albumora..."),
    End(),
};

// In table order: when two entries share a key the first one wins, so F6 is Next Pane and the
// Switch command is reached only through its menu item.
constexpr Accelerator kMainAccelerators[] = {
    {Qt::Key_C, kCtrl, ID_EDIT_COPY},
    {Qt::Key_N, kCtrl, ID_FILE_NEW},
    {Qt::Key_O, kCtrl, ID_FILE_OPEN},
    {Qt::Key_P, kCtrl, ID_FILE_PRINT},
    {Qt::Key_S, kCtrl, ID_FILE_SAVE},
    {Qt::Key_V, kCtrl, ID_EDIT_PASTE},
    {Qt::Key_Backspace, kAlt, ID_EDIT_UNDO},
    {Qt::Key_Delete, kAlt, ID_OUTLINE_DELETE},
    {Qt::Key_Delete, kShift, ID_EDIT_CUT},
    {Qt::Key_Down, kAlt | kShift, ID_OUTLINE_ADDABOVE},
    {Qt::Key_F11, 0, ID_SEARCH_NEXT},
    {Qt::Key_F12, 0, ID_SEARCH_PREVIOUS},
    {Qt::Key_F2, 0, ID_OUTLINE_EDIT},
    {Qt::Key_F3, 0, ID_OUTLINE_IMPORT},
    {Qt::Key_F4, 0, ID_VIEW_SLIDESHOW},
    {Qt::Key_F5, 0, ID_WINDOW_SPLIT},
    {Qt::Key_F6, 0, ID_NEXT_PANE},
    {Qt::Key_F6, 0, ID_VIEW_SWITCH},
    {Qt::Key_F6, kShift, ID_PREV_PANE},
    {Qt::Key_F7, 0, ID_SEARCH_SEARCH},
    {Qt::Key_F8, 0, ID_SEARCH_VIEWPREVIOUS},
    {Qt::Key_Insert, kCtrl, ID_EDIT_COPY},
    {Qt::Key_Insert, kAlt, ID_OUTLINE_ADDBELOW},
    {Qt::Key_Insert, kShift, ID_EDIT_PASTE},
    {Qt::Key_Insert, kAlt | kShift, ID_OUTLINE_ADDABOVE},
    {Qt::Key_Left, kAlt, ID_OUTLINE_UNINDENT},
    {Qt::Key_Right, kAlt, ID_OUTLINE_INDENT},
    {Qt::Key_X, kCtrl, ID_EDIT_CUT},
    {Qt::Key_Z, kCtrl, ID_EDIT_UNDO},
    // Added after the table's own entries, so no earlier key changes its command.
    {Qt::Key_Y, kCtrl, ID_EDIT_REDO},
    {Qt::Key_Z, kCtrl | kShift, ID_EDIT_REDO},
    // The desktop's own keys, beside the table's: none of them is taken above.
    {Qt::Key_Q, kCtrl, ID_APP_EXIT},
    {Qt::Key_F, kCtrl, ID_SEARCH_SEARCH},
    {Qt::Key_T, kCtrl, ID_VIEW_THUMBNAILS},
};

// Buttons of 16 by 15 pixels; 0 is a separator.
// clang-format off
constexpr int kMainToolbar[] = {
    ID_FILE_NEW,     ID_FILE_OPEN,         ID_FILE_SAVE,
    0,               ID_FILE_PRINT,
    0,               ID_FILE_EMAIL,
    0,               ID_OUTLINE_ADDABOVE,  ID_OUTLINE_ADDBELOW,
    0,               ID_OUTLINE_INDENT,    ID_OUTLINE_UNINDENT,
    0,               ID_OUTLINE_EDIT,
    0,               ID_EDIT_CUT,          ID_EDIT_COPY,            ID_EDIT_PASTE,
    0,               ID_OUTLINE_DELETE,
    0,               ID_SEARCH_SEARCH,     ID_SEARCH_VIEWPREVIOUS,
    0,               ID_SEARCH_NEXT,       ID_SEARCH_PREVIOUS,
    0,               ID_VIEW_SLIDESHOW,
    0,               ID_VIEW_MAXIMIZEOUTLINE, ID_VIEW_MAXIMIZEPICTURE, ID_VIEW_BOTH,
                     ID_VIEW_THUMBNAILS,
    0,               ID_APP_ABOUT,         ID_CONTEXT_HELP,
};
// clang-format on

} // namespace

// The span views a static constant array, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const MenuEntry> Menu(int id) {
    InitResources();
    if (id == IDR_MAINFRAME)
        return kMainMenu;
    // An unknown id gives a span of size 0: a loop over it does nothing, but indexing it is not
    // allowed.
    return {};
}

// Returns the table unsorted and unfiltered, because its order decides between entries with equal
// keys. Modifiers are combined bits: kCtrl alone is 2, kCtrl | kShift is 3, which keeps Undo and
// Redo on Key_Z apart.
std::span<const Accelerator> Accelerators(int id) {
    InitResources();
    if (id == IDR_MAINFRAME)
        return kMainAccelerators;
    return {};
}

// Zero marks a gap, so no button may have command id 0. The table starts with three file buttons,
// a gap, then Print.
std::span<const int> Toolbar(int id) {
    // Button pictures are found by command id under ":/toolbar/", so they must be registered
    // before a caller builds buttons from these ids.
    InitResources();
    if (id == IDR_MAINFRAME)
        return kMainToolbar;
    return {};
}

} // namespace res

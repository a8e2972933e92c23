#pragma once
// Numeric resource ids: commands, dialogs and the framework's standard commands.
// Program commands run from 32771, framework commands and strings from 57344.

namespace ids {

// Program commands.
constexpr int ID_OUTLINE_ADDABOVE = 32771;
constexpr int ID_OUTLINE_ADDBELOW = 32772;
constexpr int ID_OUTLINE_INDENT = 32773;
constexpr int ID_OUTLINE_UNINDENT = 32774;
constexpr int ID_OUTLINE_DELETE = 32775;
constexpr int ID_OUTLINE_EDIT = 32776;
constexpr int ID_VIEW_BOTH = 32788;            // Display Outline and Picture
constexpr int ID_VIEW_MAXIMIZEPICTURE = 32789;
constexpr int ID_ACTIVATE_OUTLINE = 32790;
constexpr int ID_ACTIVATE_PICTURE = 32791;
constexpr int ID_OUTLINE_IMPORT = 32792;
constexpr int ID_OPTIONS_SETTINGS = 32794;
constexpr int ID_OUTLINE_EXPANDALL = 32795;
constexpr int ID_OUTLINE_COLLAPSEALL = 32796;
constexpr int ID_SEARCH_SEARCH = 32798;
constexpr int ID_SEARCH_VIEWPREVIOUS = 32799;
constexpr int ID_SEARCH_NEXT = 32801;
constexpr int ID_SEARCH_PREVIOUS = 32803;
constexpr int ID_VIEW_SLIDESHOW = 32804;
constexpr int ID_VIEW_SWITCH = 32807;
constexpr int ID_FILE_EMAIL = 32808;
constexpr int ID_VIEW_MAXIMIZEOUTLINE = 32811;
constexpr int ID_FILE_PAGESETUP = 32814;
constexpr int ID_FILE_DELETEPICTURE = 32815;
constexpr int ID_FILE_RENAMEPICTURE = 32816;
constexpr int ID_FILE_COPYPICTURE = 32817;
constexpr int ID_FILE_EDITPICTURE = 32818;
constexpr int ID_FILE_SPECIFYEDITOR = 32819;
constexpr int ID_HELP_WEBSITE = 32856;

// Framework commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_WINDOW_SPLIT = 57653;         // Move Split
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_FINDER = 57666;
constexpr int ID_HELP_USING = 57668;
constexpr int ID_CONTEXT_HELP = 57669;
constexpr int ID_HELP = 57670;
constexpr int ID_DEFAULT_HELP = 57671;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Windows and bars.
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;
constexpr int AFX_IDW_PANE_FIRST = 59648;

// Resources.
constexpr int IDR_MAINFRAME = 128;             // menu, accelerators, toolbar, icon, template string
constexpr int IDB_TREEIMAGES = 132;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Help contexts named by message boxes.
constexpr int HELP_CONTEXT_130 = 130;
constexpr int HELP_CONTEXT_131 = 131;
constexpr int HELP_CONTEXT_134 = 134;
constexpr int HELP_CONTEXT_136 = 136;

} // namespace ids

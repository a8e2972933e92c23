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
// The thumbnail sheet and its sizes: beyond the table above, so no id there ever changes.
constexpr int ID_VIEW_THUMBNAILS = 33024;
constexpr int ID_VIEW_THUMBNAILS_SMALL = 33025;
constexpr int ID_VIEW_THUMBNAILS_MEDIUM = 33026;
constexpr int ID_VIEW_THUMBNAILS_LARGE = 33027;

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
constexpr int ID_EDIT_REDO = 57644;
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
// Help contexts of commands and dialog templates: the id above its own base, so they never
// meet the message boxes' contexts. The help file names each as its "context-N" anchor.
constexpr int HelpContextOfCommand(int commandId) {
    return 0x10000 + commandId;
}
constexpr int HelpContextOfDialog(int templateId) {
    return 0x20000 + templateId;
}

// Status bar indicators.
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

// Icons and cursors (the program icon is IDR_MAINFRAME).
constexpr int IDI_PLACE_QUESTION = 133;        // the Drop and Paste dialogs' icon
constexpr int IDCUR_DRAG_ITEM = 163;           // pointer while an outline item is dragged

// Dialog templates.
constexpr int IDD_STARTUP_FILE_PAGE = 104;
constexpr int IDD_EDIT_ITEM = 130;
constexpr int IDD_SLIDE_SHOW = 138;
constexpr int IDD_EMAIL = 139;
constexpr int IDD_RENAME_FILE = 140;
constexpr int IDD_SEARCH = 145;
constexpr int IDD_SEARCH_RESULTS = 146;
constexpr int IDD_SESSION = 159;
constexpr int IDD_DROP = 163;
constexpr int IDD_PASTE = 164;
constexpr int IDD_SAVING_PAGE = 165;
constexpr int IDD_MISC_PAGE = 166;
constexpr int IDD_APPEARANCE_PAGE = 167;
constexpr int IDD_PICTURES_PAGE = 168;
constexpr int IDD_SLIDE_SHOW_PAGE = 169;
constexpr int IDD_IMPORT_PICTURES = 170;

// Program strings.
constexpr int IDS_DELETE_ITEM_QUESTION = 1000;
constexpr int IDS_ADD = 1001;                  // item editor caption while adding
constexpr int IDS_EDIT = 1002;                 // item editor caption while editing
constexpr int IDS_PICTURE_FILTER = 1003;
constexpr int IDS_IMPORT_PICTURES = 1005;
constexpr int IDS_SETTINGS = 1006;
constexpr int IDS_STARTUP_FILE_PATTERN = 1007;
constexpr int IDS_SPECIFY_STARTUP_FILE = 1008;
constexpr int IDS_SELECT_ALBUMORA_FILE = 1009;
constexpr int IDS_ALBUMORA_FILTER = 1010;
constexpr int IDS_COMPANY = 1011;
constexpr int IDS_STARTUP_FILE_FAILED = 1012;
constexpr int IDS_BACKUP_FAILED = 1013;
constexpr int IDS_ENTER_WORDS = 1014;
constexpr int IDS_NO_ITEMS_FOUND = 1015;
constexpr int IDS_ITEMS_FOUND = 1016;
constexpr int IDS_NO_PICTURES_TO_DISPLAY = 1019;
constexpr int IDS_SLIDE_SHOW_CAPTION = 1020;
constexpr int IDS_EMPTY_OUTLINE_PROMPT = 1021;
constexpr int IDS_MAIL_SUBJECT = 1022;
constexpr int IDS_MAIL_CLOSING = 1023;
constexpr int IDS_MAIL_PICTURE_LINE = 1024;
constexpr int IDS_MAIL_CAPTION_LINE = 1025;
constexpr int IDS_MAIL_EMPTY_LINE = 1026;
constexpr int IDS_NO_PICTURES_TO_EMAIL = 1027;
constexpr int IDS_OK = 1028;
constexpr int IDS_CANCEL = 1029;
constexpr int IDS_BROWSER_TOO_OLD = 1030;
constexpr int IDS_DELETE_PICTURE_QUESTION = 1031;
constexpr int IDS_CANNOT_DELETE_PICTURE = 1032;
constexpr int IDS_FILENAME_BLANK = 1033;
constexpr int IDS_FILENAME_UNCHANGED = 1034;
constexpr int IDS_CANNOT_RENAME_PICTURE = 1035;
constexpr int IDS_CANNOT_COPY_PICTURE = 1036;
constexpr int IDS_CANNOT_COPY_PICTURE_TO = 1037;
constexpr int IDS_COPY_PICTURE_TO = 1038;
constexpr int IDS_PROGRAM_FILTER = 1039;
constexpr int IDS_SPECIFY_EDITING_PROGRAM = 1040;
constexpr int IDS_BODY_WITH_PICTURE = 1042;
constexpr int IDS_BODY_PLAIN = 1043;
constexpr int IDS_IMG_ONLOAD = 1045;
// Safe saving and recovery copies.
constexpr int IDS_LOCATION_ON_NO_DRIVE = 1300; // "%s": the typed host path
constexpr int IDS_FILE_SIZE_LIMIT = 1100;
constexpr int IDS_NO_RECOVERY_COPY = 1101;
constexpr int IDS_RECOVERY_INTERRUPTED = 1102;
constexpr int IDS_RECOVERY_UNSAVED = 1103;
constexpr int IDS_RECOVERY_KEEP_NOTE = 1104;
constexpr int IDS_RECOVERY_OPEN_CHANGES = 1105;
constexpr int IDS_RECOVERY_PUT_BACK_FAILED = 1106;
constexpr int IDS_RECOVERY_KEEP_FAILED = 1107;
constexpr int IDS_RECOVERY_ALBUM_INFO = 1140;     // "%1": one of the three below
constexpr int IDS_RECOVERY_COPY_INFO = 1141;
constexpr int IDS_RECOVERY_FILE_INFO = 1142;      // bytes, items, time of change
constexpr int IDS_RECOVERY_FILE_UNREADABLE = 1143; // bytes, time of change
constexpr int IDS_RECOVERY_FILE_MISSING = 1144;
constexpr int IDS_RECOVERY_OPEN_AS_IS = 1145;
constexpr int IDS_RECOVERY_PUT_BACK = 1146;
constexpr int IDS_RECOVERY_STALE = 1147;          // album, where the copy went
constexpr int IDS_RECOVERY_UNDESCRIBED = 1148;    // where the copy went
constexpr int IDS_RECOVERY_DAMAGED = 1149;        // said before a damaged album shows
constexpr int IDS_RECOVERY_KEPT_ON_SAVE = 1150;   // where the copy went
constexpr int IDS_RECOVERY_STALE_CHANGES = 1161;  // album, where the copy went
constexpr int IDS_RECOVERY_STALE_NEW = 1162;      // album, where the new album went
constexpr int IDS_RECOVERY_NEW_ALBUM = 1163;      // a whole new album beside its album
constexpr int IDS_RECOVERY_PUT_NEW = 1164;
// An album changed on disk by someone else.
constexpr int IDS_OUTSIDE_CHANGE_SAVE = 1151;
constexpr int IDS_OUTSIDE_SAVE_OVER = 1152;
constexpr int IDS_OUTSIDE_SAVE_AS = 1153;
constexpr int IDS_OUTSIDE_AUTOSAVE_SKIPPED = 1154;
constexpr int IDS_OUTSIDE_CHANGE_NOTICE = 1155;
constexpr int IDS_OUTSIDE_RELOAD = 1156;
constexpr int IDS_OUTSIDE_KEEP_MINE = 1157;
constexpr int IDS_OPEN_ELSEWHERE = 1158;
constexpr int IDS_OPEN_ELSEWHERE_GO = 1159;
constexpr int IDS_OPEN_ELSEWHERE_HERE = 1160;
// Undo and Redo.
constexpr int IDS_UNDO_MENU = 1200; // "&Undo\tCtrl+Z": nothing named
constexpr int IDS_REDO_MENU = 1201;
constexpr int IDS_UNDO_MENU_NAMED = 1202; // "&Undo %1\tCtrl+Z"
constexpr int IDS_REDO_MENU_NAMED = 1203;
constexpr int IDS_UNDO_PROMPT_NAMED = 1204; // status text and tooltip naming the step
constexpr int IDS_REDO_PROMPT_NAMED = 1205;
constexpr int IDS_UNDO_RENAME_FAILED = 1206;
constexpr int IDS_UNDO_TRASH_FAILED = 1207;
constexpr int IDS_REDO_RENAME_FAILED = 1208;
constexpr int IDS_REDO_TRASH_FAILED = 1209;
constexpr int IDS_UNDO_FILE_GONE = 1210;
constexpr int IDS_UNDO_FILE_NOT_IN_TRASH = 1211;
constexpr int IDS_UNDO_FILE_NAME_TAKEN = 1212;
// The thumbnail sheet's tooltips.
constexpr int IDS_THUMB_FILE_MISSING = 1400;   // "%1": the picture file
constexpr int IDS_THUMB_CANNOT_READ = 1401;    // "%1": the picture file
constexpr int IDS_THUMB_WEB_PICTURE = 1402;    // "%1": the web address
constexpr int IDS_THUMB_PROGRESS = 1403;       // the progress bar's format: "%v" made of "%m"
constexpr int IDS_MAIL_FAILED = 1046;          // "%s": one of the three reasons below
constexpr int IDS_MAIL_NOT_FOUND = 1047;       // "%s": the mail command
constexpr int IDS_MAIL_EXIT_CODE = 1048;       // "%s", "%d": the mail command, its exit code
constexpr int IDS_MAIL_STOPPED = 1049;         // "%s": the mail command
constexpr int IDS_MAIL_FILE_MISSING = 1050;    // "%s": the picture file

// Framework strings.
constexpr int IDS_APP_TITLE = 57344;
constexpr int IDS_IDLE_MESSAGE = 57345;        // "Ready"
constexpr int IDS_OPEN_TITLE = 61440;
constexpr int IDS_SAVE_AS_TITLE = 61441;
constexpr int IDS_ALL_FILES_FILTER = 61442;
constexpr int IDS_UNTITLED = 61443;
constexpr int IDS_INVALID_FILENAME = 61696;
constexpr int IDS_FAILED_TO_OPEN = 61697;
constexpr int IDS_FAILED_TO_SAVE = 61698;
constexpr int IDS_ASK_TO_SAVE = 61699;
constexpr int IDS_UNEXPECTED_FORMAT = 61728;
constexpr int IDS_CANNOT_FIND_FILE = 61729;
constexpr int IDS_DISK_FULL = 61730;
constexpr int IDS_CANNOT_READ = 61731;
constexpr int IDS_CANNOT_WRITE = 61732;

// Controls, by dialog. Numbers repeat between dialogs; a name says which dialog it belongs to.
// Item editor (130).
constexpr int IDC_ITEM_TITLE = 1000;
constexpr int IDC_ITEM_CAPTION = 1001;
constexpr int IDC_ITEM_PICTURE = 1002;
constexpr int IDC_ITEM_BROWSE = 1006;
constexpr int IDC_ITEM_ADD_NOTE = 1039;
constexpr int IDC_ITEM_EXAMPLE = 1007; // the example lines, naming a file in the home folder
// Paste (164) and Drop (163).
constexpr int IDC_PASTE_ABOVE = 1002;
constexpr int IDC_PASTE_BELOW = 1003;
constexpr int IDC_DROP_ABOVE = 1072;
constexpr int IDC_DROP_BELOW = 1073;
// Import Pictures (170).
constexpr int IDC_IMPORT_INDENT = 1037;
constexpr int IDC_IMPORT_FILE_NAMES = 1038; // "Use file names as titles"
// Rename Picture File (140).
constexpr int IDC_RENAME_OLD_NAME = 1041;
constexpr int IDC_RENAME_NEW_NAME = 1042;
// Session chooser (159).
constexpr int IDC_SESSION_LIST = 1042;
constexpr int IDC_GO_TO_EXISTING = 1043;
constexpr int IDC_GO_TO_NEW = 1044;
// Search (145).
constexpr int IDC_SEARCH_TITLES = 1011;
constexpr int IDC_SEARCH_TITLES_CAPTIONS = 1012;
constexpr int IDC_SEARCH_WHOLE_WORDS = 1013;
constexpr int IDC_SEARCH_MATCH_CASE = 1014;
constexpr int IDC_SEARCH_ALL_WORDS = 1053;
constexpr int IDC_SEARCH_ANY_WORD = 1054;
constexpr int IDC_SEARCH_MULTI_WORD_GROUP = 1057;
constexpr int IDC_SEARCH_ALL_ITEMS = 1062;
constexpr int IDC_SEARCH_SELECTED_ITEM = 1063;
constexpr int IDC_SEARCH_TEXT = 1082;
// Search Results (146).
constexpr int IDC_RESULTS_LIST = 1015;
constexpr int IDC_RESULTS_GO_TO_ITEM = 1016;
constexpr int IDC_RESULTS_SLIDE_SHOW = 1021;
constexpr int IDC_RESULTS_NEW_SEARCH = 1022;
constexpr int IDC_RESULTS_EMAIL = 1038;
constexpr int IDC_RESULTS_COUNT = 1059;
// Slide Show (138); 1019 is also the E-Mail dialog's hidden focus button.
constexpr int IDC_SHOW_FIRST = 1010;
constexpr int IDC_SHOW_LAST = 1011;
constexpr int IDC_SHOW_NEXT = 1012;
constexpr int IDC_SHOW_PREVIOUS = 1013;
constexpr int IDC_SHOW_PLAY = 1014;
constexpr int IDC_SHOW_STOP = 1015;
constexpr int IDC_FOCUS_SINK = 1019;
// E-Mail Picture(s) (139).
constexpr int IDC_EMAIL_LIST = 1031;
constexpr int IDC_EMAIL_SEND = 1032;
constexpr int IDC_EMAIL_REMOVE = 1034;
constexpr int IDC_EMAIL_REMOVE_ALL = 1036;
// Startup File page (104).
constexpr int IDC_STARTUP_SPECIFY_FILE = 1028;
constexpr int IDC_STARTUP_LOAD_FILE = 1031;
constexpr int IDC_STARTUP_LOAD_RECENT = 1032;
constexpr int IDC_STARTUP_LOAD_NONE = 1033;
constexpr int IDC_STARTUP_FILE_NAME = 1034;
// Pictures page (168).
constexpr int IDC_PICTURES_ORIGINAL_DRIVE = 1022;
constexpr int IDC_PICTURES_THIS_DRIVE = 1023;
constexpr int IDC_PICTURES_DRIVE_COMBO = 1024;
constexpr int IDC_PICTURES_SCALE_REDUCE = 1044;
constexpr int IDC_PICTURES_SCALE_FIT = 1045;
constexpr int IDC_PICTURES_SCALE_NONE = 1046;
// Saving page (165).
constexpr int IDC_SAVING_BACKUP = 1036;
constexpr int IDC_SAVING_AUTO_SAVE = 1064;
constexpr int IDC_SAVING_MINUTES_SLIDER = 1065;
constexpr int IDC_SAVING_MINUTES_NUMBER = 1066;
constexpr int IDC_SAVING_MINUTES_LABEL = 1067;
// Appearance page (167).
constexpr int IDC_APPEARANCE_TOOLBAR = 1080;
constexpr int IDC_APPEARANCE_STATUSBAR = 1081;
// Slide Show page (169).
constexpr int IDC_SLIDES_SECONDS_LABEL = 1015;
constexpr int IDC_SLIDES_SECONDS_NUMBER = 1016;
constexpr int IDC_SLIDES_SECONDS_SLIDER = 1017;
constexpr int IDC_SLIDES_LOOP = 1018;
constexpr int IDC_SLIDES_FULL_SCREEN = 1020;
// Misc page (166).
constexpr int IDC_MISC_HTML_TEXT = 1040;
constexpr int IDC_MISC_MRU_NOTE = 1067;
constexpr int IDC_MISC_MRU_SLIDER = 1078;
constexpr int IDC_MISC_MRU_NUMBER = 1079;

} // namespace ids

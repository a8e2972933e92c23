// The string table: program strings from 1000, command prompts by command id, and the
// framework's own strings from 57344 on. A command prompt is "status text\ntooltip".

#include "Resources.h"

#include <algorithm>
#include <iterator>

#ifndef ALBUMORA_WEB_SITE
// The guard lets a build define its own value first; this one applies only when none was given.
// The value must be a quoted string literal, because entry 1023 places it right after another
// literal and relies on the compiler to join the two. A variable or an unquoted word there would
// not compile.
#define ALBUMORA_WEB_SITE "https://www.korvanel.example/"
#endif

// The compiled-in resources live in their own object file of this static library; naming
// its initialiser here links it into every program that uses the string table.
static int RegisterCompiledResources() {
    // The declaration sits inside the function, and a function declared this way belongs to the
    // nearest enclosing namespace. RegisterCompiledResources is therefore kept at global scope:
    // moved into namespace res, the same line would name res::qInitResources_resources, which is
    // not the function Qt's resource compiler generates, and linking would fail. The suffix after
    // the underscore comes from the resource collection's name, so renaming that collection means
    // changing both lines here.
    extern int qInitResources_resources();
    // The int is passed back only so that InitResources has a value to initialise its static with;
    // nothing reads it as a result or an error code.
    return qInitResources_resources();
}

namespace res {

// Can be reached in two ways: from kRegisteredAtStart while the program's static objects are being
// set up, and from every table accessor. Whichever comes first does the registration. That matters
// because the order in which different source files set up their statics is not fixed, so another
// file's initialiser may ask for a string before kRegisteredAtStart has run.
void InitResources() {
    // A static local is initialised once, on the first pass through this line, and the language
    // makes other threads arriving at that moment wait until it is done. Later calls only test
    // that it has been set, which keeps the call cheap enough to stand at the top of each
    // accessor. As a plain local it would register the resources again on every call. The cast
    // below merely keeps the compiler from warning about an unused variable.
    static const int registered = RegisterCompiledResources();
    (void)registered;
}

// Registered as soon as the program starts, so ":/..." paths work before any table is read.
static const bool kRegisteredAtStart = (InitResources(), true);

namespace {

// One row of the lookup table that String searches. An id without a text has no row at all, not a
// row with a null pointer: 1004, 1017 and 1041 are simply skipped. This keeps "no such string"
// down to a single case for String to report, so new rows should always carry a text, even if it
// is short.
struct StringEntry {
    // The search key, which must rise from row to row. Numbers may have gaps of any size, since
    // rows are found by comparing ids and not by using the id as an index. For command prompts
    // this is the command's own number, so renumbering a command means moving its row as well.
    int id;
    // A literal in one of several layouts, depending on the id. Command prompts may hold a status
    // text and a tooltip split by "\n", but 32792 has no tooltip part. Row 128 holds seven fields
    // split by "\n" whose second is empty, so splitting it must keep empty fields or the later
    // ones shift. File filters such as 1010 alternate description and pattern with "|" and end in
    // "||". Long texts are written as several adjacent literals, which the compiler joins without
    // adding a space or line break.
    const char* text;
};

// Sorted by id. Entries marked "standard wording" have no text of their own elsewhere in the
// program's documents; they use the wording users know from other programs.
constexpr StringEntry kStrings[] = {
    // Document template: window title, document name, File New name, filter, extension,
    // shell type id, shell type description.
    {128,
     "Albumora\n\nAlbumora\nAlbumora Files (*.abm)\n.abm\nAlbumora.Document\nAlbumora Document"},

    {1000, "Delete \"%s\"?\r\n\r\nNOTE:  Only the outline item will be deleted.  The picture file "
           "will not be deleted."},
    {1001, "Add"},
    {1002, "Edit"},
    {1003, "JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|Windows Bitmaps (*.bmp)|*.bmp|"
           "Portable Network Graphics (*.png)|*.png|Windows Metafiles (*.wmf)|*.wmf|"
           "EMF Files (*.emf)|*.emf|All Files (*.*)|*.*||"},
    // 1004: no text.
    {1005, "Import Pictures"},
    {1006, "Settings"},
    {1007, "*.abm"},
    {1008, "Press the Specify File button to select a file to load on start-up."},
    {1009, "Select Albumora File"},
    {1010, "Albumora Files (*.abm)|*.abm||"},
    {1011, "Korvanel"},
    {1012, "Go to the Options menu and select \"Settings\" and specify a valid filename."},
    {1013, "Warning:  Cannot save backup file %s."},
    {1014, "Please enter word(s) to search for"},
    {1015, "No items found"},
    {1016, "&Items Found (%d):"},
    // 1017, 1018: no text.
    {1019, "No pictures to display"},
    {1020, "Slide Show [%s (%d of %d)]"},
    {1021, "---> Select Outline / Add Below to add items <---"},
    {1022, "Photographs from Albumora"},
    {1023, "These photographs were sent to you by the Albumora program.\r\n"
           "Download your copy from " ALBUMORA_WEB_SITE},
    {1024, "%s - %s\r\n"},
    {1025, "%s\r\n"},
    {1026, "\r\n"},
    {1027, "No pictures to e-mail"},
    {1028, "&OK"},
    {1029, "&Cancel"},
    {1030, "Albumora requires Microsoft Internet Explorer 5 or later.\r\n\r\nYou must install "
           "Microsoft Internet Explorer 4 or later in order to run Albumora."},
    {1031, "Delete picture file \"%s\"?"},
    {1032, "Cannot delete picture file \"%s\""},
    {1033, "Filename must not be blank"},
    {1034, "Filename must be changed"},
    {1035, "Cannot rename picture file \"%s\" to \"%s\""},
    {1036, "Cannot copy picture file"},
    {1037, "Cannot copy picture file %s to %s"},
    {1038, "Copy Picture File to:"},
    {1039, "Program Files (*.exe)|*.exe||"},
    {1040, "Specify Picture Editing Program"},
    // 1041: no text.
    {1042, "<BODY STYLE=\"display:none\"  topmargin=\"10\" leftmargin=\"10\" bottommargin=\"10\" "
           "rightmargin = \"10\" onresize=\"ShrinkToFit();\">"},
    {1043, "<BODY>"},
    // 1044: no text.
    {1045, "onload=\"ShrinkToFit();\""},
    // The mail program could not take the message; this program's wording.
    {1046, "Your e-mail program could not take the pictures: %s.\r\n\r\nNo message was made. "
           "The pictures are still in the E-Mail Picture(s) list, so you can send them again."},
    {1047, "%s was not found"},
    {1048, "%s ended with error %d"},
    {1049, "%s was stopped before it finished"},
    {1050, "the picture file %s is not there"},


    // Safe saving and recovery copies: this program's wording.
    {1100, "%1\nThe album would be larger than the largest file this program may write (the file "
           "size limit it was started with)."},
    {1101, "%1\nThis folder takes no new files, so the album would be rewritten where it is, but "
           "the copy that keeps it safe meanwhile could not be made in %2: %3. The album was not "
           "changed."},
    {1102, "A save of the album\n%1\nwas interrupted, and the album is now cut short or cannot be "
           "read. A copy of the album as it was before that save is kept. Putting it back "
           "replaces the album as it is now."},
    {1103, "Albumora was ended before the changes to the album\n%1\nwere saved. They are kept in "
           "a recovery copy."},
    {1104, "Keep the Copy Aside keeps it as\n%1\nchanges nothing else and does not ask again. "
           "Closing this window asks again at the next start."},
    {1105, "&Open the Changes"},
    {1106, "Cannot put the old album back in %1."},
    {1107, "Cannot keep the recovery copy aside in %1."},
    {1140, "The album now:  %1"},
    {1141, "The copy:  %1"},
    {1142, "%1 bytes, %2 items, changed %3"},
    {1143, "%1 bytes, cannot be read as an album, changed %2"},
    {1144, "not there"},
    {1145, "&Open the Album as It Is"},
    {1146, "&Put the Old Album Back"},
    {1147, "The album\n%1\nwas saved again after a save of it had been interrupted, so the copy "
           "of the album as it was before that save is out of date. It was not put back; it is "
           "kept as\n%2"},
    {1148, "A recovery copy was found whose description cannot be read. It is kept as\n%1\nOpen "
           "it to see what it holds."},
    {1149, "The album\n%1\nis damaged: a save of it was interrupted, and it is cut short or "
           "mixed with its new contents. It opens as it is now.\n\nThe album as it was before that "
           "save is kept in a recovery copy. When you save this album, that copy is kept aside, "
           "so what the damage lost can still be found there."},
    {1150, "The copy of the album as it was before the interrupted save, with what the damage "
           "lost, is kept as\n%1"},
    {1151, "%1\nThis album was changed on disk by another program (or another Albumora window) "
           "since you opened or last saved it.\n\nSave over it, and the other version is lost "
           "(but for the backup file, where backups are on)? Or save your album under another "
           "name?"},
    {1152, "Save &Over It"},
    {1153, "Save &As..."},
    {1154, "%1 was changed by another program: not saved automatically. Save it to choose what "
           "happens."},
    {1155, "%1\nThis album was changed on disk by another program (or another Albumora window)."
           "\n\nReload it from disk? Changes you have not saved are then lost. Or keep your "
           "album as it is here?"},
    {1156, "&Reload"},
    {1157, "&Keep Mine"},
    {1158, "The album\n%1\nis open in another Albumora window. Go to that window?\n\nOpening it "
           "here as well lets the two windows save over each other's changes."},
    {1159, "&Go to That Window"},
    {1160, "Open It &Here"},
    {1161, "The album\n%1\nwas changed after Albumora was ended with unsaved changes to it, so "
           "those changes are out of date. They were not opened; they are kept as\n%2"},
    {1162, "The album\n%1\nwas changed after a save of it was stopped, so the new version that "
           "save left beside it is out of date. It was not put in place; it is kept as\n%2"},
    {1163, "A save of the album\n%1\nwas stopped before the new version took the album's place. "
           "The album is as it was before that save (or is not there); the new version is kept "
           "beside it. Putting it in place replaces the album as it is now."},
    {1164, "&Put the New Album in Place"},

    // Undo and Redo: this program's wording.
    {1200, "&Undo\tCtrl+Z"},
    {1201, "&Redo\tCtrl+Y"},
    {1202, "&Undo %1\tCtrl+Z"},
    {1203, "&Redo %1\tCtrl+Y"},
    {1204, "Undo the last action: %1\nUndo %1"},
    {1205, "Redo the previously undone action: %1\nRedo %1"},
    {1206, "Cannot rename picture file \"%1\" back to \"%2\": %3\r\n\r\nOnly the outline item's "
           "picture location was put back."},
    {1207, "Cannot put picture file \"%1\" back from the trash: %2\r\n\r\nOnly the outline item's "
           "picture location was put back."},
    {1208, "Cannot rename picture file \"%1\" to \"%2\" again: %3\r\n\r\nOnly the outline item's "
           "picture location was changed."},
    {1209, "Cannot move picture file \"%1\" to the trash again: %2\r\n\r\nOnly the outline item's "
           "picture location was changed."},
    {1210, "the file is no longer there."},
    {1211, "the file is no longer in the trash."},
    {1212, "a file of that name is there now."},

    // The item editor: a typed folder that no drive of the table holds.
    {1300, "The picture \"%s\" is in a folder the album cannot name: it is on none of the drives "
           "Albumora knows (see Drives in the help)."},

    // The thumbnail sheet's tooltips and progress: this program's wording.
    {1400, "File not found: %1"},
    {1401, "This picture cannot be read: %1"},
    {1402, "A picture on the web, not shown here: %1"},
    {1403, "Making thumbnails: %v of %m"},

    // Program command prompts.
    {32771, "Add new outline item above selected item\nAdd above selected outline item"},
    {32772, "Add new outline item below selected item\nAdd below selected outline item"},
    {32773, "Indent selected outline item\nIndent selected outline item"},
    {32774, "Un-indent selected outline item\nUn-indent selected outline item"},
    {32775, "Delete selected outline item\nDelete selected outline item"},
    {32776, "Change selected item's title, picture, caption, and scaling\nEdit selected item"},
    {32788, "Display both the outline and picture windows\nDisplay outline and picture"},
    {32789, "Make the picture window as large as possible\nMaximize picture"},
    // 32790, 32791 (activate a pane): no menu item, no text.
    {32792, "Create outline items from picture files"},
    {32794, "Configure Albumora based on your preferences"},
    {32795, "Expand all outline items"},
    {32796, "Collapse all outline items"},
    {32798, "Search for outline items containing specific text\nSearch for outline items"},
    {32799, "View outline items found by previous search\nView previous search results"},
    {32801, "Go to next item containing the searched-for text\nNext Search Item"},
    {32803, "Go to previous item containing the searched-for text\nPrevious Search Item"},
    {32804, "Dispaly a slide show\nSlide Show"},
    // 32807: no text of its own; this program's wording.
    {32807, "Move the keyboard focus between the outline and picture windows\n"
            "Switch between outline and picture"},
    {32808, "E-Mail Picture(s)\nE-Mail Picture(s)"},
    {32811, "Make the outline window as large as possible\nMaximize outline"},
    {32814, "Changes paper, headers and footers, orientation and margins for printing"},
    {32815, "Delete current picture file"},
    {32816, "Rename current picture file"},
    {32817, "Copy current picture file to another subdirectory or disk"},
    {32818, "Edit the current picture file with the specified picture editing program"},
    {32819, "Choose an image editing program for editing picture files"},
    {32856, "Visit Korvanel' Web Site"},
    // The thumbnail sheet: this program's own wording.
    {33024, "Show the pictures of the selected item's branch as thumbnails, or its page again\n"
            "Thumbnails"},
    {33025, "Show small thumbnails\nSmall thumbnails"},
    {33026, "Show medium thumbnails\nMedium thumbnails"},
    {33027, "Show large thumbnails\nLarge thumbnails"},

    // Framework strings.
    {57344, "Albumora"},
    {57345, "Ready"},

    // Framework command prompts. Standard wording: 57600-57604, 57616-57631, 57634-57637,
    // 57643, 57644, 57664-57671, 57680, 57681.
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57607, "Print the active document\nPrint"},
    {57616, "Open this document"},
    {57617, "Open this document"},
    {57618, "Open this document"},
    {57619, "Open this document"},
    {57620, "Open this document"},
    {57621, "Open this document"},
    {57622, "Open this document"},
    {57623, "Open this document"},
    {57624, "Open this document"},
    {57625, "Open this document"},
    {57626, "Open this document"},
    {57627, "Open this document"},
    {57628, "Open this document"},
    {57629, "Open this document"},
    {57630, "Open this document"},
    {57631, "Open this document"},
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},
    {57635, "Cut the selection and put it on the Clipboard\nCut"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57643, "Undo the last action\nUndo"},
    {57644, "Redo the previously undone action\nRedo"},
    {57653, "Move the divider between the outline and picture windows"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57666, "List Help topics\nHelp Topics"},
    {57668, "Display instructions about how to use help\nHelp"},
    {57669, "Display help for clicked on buttons, menus and windows\nHelp"},
    {57670, "Display help for current task or command\nHelp"},
    {57671, "List Help topics\nHelp Topics"},
    {57680, "Switch to the next window pane\nNext Pane"},
    {57681, "Switch back to the previous window pane\nPrevious Pane"},

    // Status bar indicators (standard wording).
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},

    // Window menu prompts (standard wording).
    {61184, "Change the window size"},
    {61185, "Change the window position"},
    {61186, "Reduce the window to an icon"},
    {61187, "Enlarge the window to full size"},
    {61190, "Close the active window and prompts to save the documents"},
    {61202, "Restore the window to normal size"},

    // File dialogs and document messages.
    {61440, "Open"},
    {61441, "Save As"},
    {61442, "All Files (*.*)"},
    {61443, "Untitled"},
    {61696, "Invalid filename."},
    {61697, "Failed to open document."},
    {61698, "Failed to save document."},
    {61699, "Save changes to %1?"},
    {61728, "Unexpected file format."},
    {61729, "%1\nCannot find this file.\nPlease verify that the correct path and file name are "
            "given."},
    {61730, "Destination disk drive is full."},
    {61731, "Unable to read from %1, it is opened by someone else."},
    {61732, "Unable to write to %1, it is read-only or opened by someone else."},
};

// Runs in the compiler, for the static_assert below, so the check costs nothing when the program
// runs. It needs kStrings to be constexpr; a row whose text was worked out at run time would not
// be accepted there.
constexpr bool IsSorted() {
    // Starts at 1 because each row is compared with the one before it; the first pair is 128 and
    // 1000. The comparison uses >=, so equal ids fail as well as falling ones: 1046 followed by
    // 1047 passes, while 1046 followed by another 1046 is rejected.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    // Comparing neighbours is enough: if every id is greater than the one just before it, it is
    // greater than all earlier ones too.
    return true;
}
// String uses a binary search, which can miss rows that exist when the ids are out of order. A
// misplaced row would then show up as a missing text for some ids only, so it stops the build here
// instead. A new row therefore goes where its number belongs, not at the end of the table: 1051
// would stand between 1050 and 1100.
static_assert(IsSorted(), "string table must be sorted by id without repeats");

} // namespace

// Finds the text by binary search over kStrings. The pointer refers to a literal that lives as
// long as the program, so callers neither free nor copy it to keep it. Placeholders come back
// unfilled and in different styles: 1000 has a printf-style %s, while 1101 has %1 to %3. The
// caller has to pick the formatting that suits the id, and must handle a null result before
// formatting.
const char* String(int id) {
    // The search itself needs no resources, since the table is a compile-time constant. The call
    // is here to keep the promise in Resources.h that users of any table find the pictures and
    // script already registered.
    InitResources();
    // Gives the first row whose id is not less than the one asked for, which is not yet a match.
    // The comparison takes a row on the left and a plain number on the right, so no dummy
    // StringEntry has to be built for the key.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry& e, int key) { return e.id < key; });
    // The end test must come first, because the end position has no row to read. Asking for 70000
    // runs past the last row, 61732, and stops at that test. Asking for 1004 lands on 1005 and
    // fails the second test, and asking for 0 lands on 128 and fails it too. All three return
    // nullptr.
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    // Reached only on an exact match; 1005, for example, gives "Import Pictures". No row holds a
    // null text, so a null result from this function always means that the id has no row.
    return it->text;
}

} // namespace res

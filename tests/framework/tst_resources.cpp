// The resource tables as the program shows them: prompts for every command a user can reach,
// the accelerator order that decides F6, the page body tag and script, and dialog templates
// whose controls stay inside their dialog.

#include "Ids.h"
#include "Resources.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

#include <cstring>
#include <string>

namespace {

// The closed height of a combo box; its template height is the height of its open list.
constexpr int kComboClosedHeight = 12;

// Turns a null string into an empty array, so callers can compare without a null check. A missing
// id and an empty string look alike here; a test that must tell them apart calls res::String
// itself.
QByteArray Prompt(int id) {
    const char* s = res::String(id);
    return s ? QByteArray(s) : QByteArray();
}

} // namespace

// Most slots walk a whole table, so an added entry is checked without a new row. The exact counts
// and end positions do need changing along with the tables, and they also keep a loop over an
// empty table from passing.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void menuCommandsHavePrompts();
    void toolbarButtonsHaveTooltipsAndPictures();
    void menuPopupsAreBalanced();
    void acceleratorsKeepTableOrder_data();
    void acceleratorsKeepTableOrder();
    void stringsStandExactly_data();
    void stringsStandExactly();
    void unknownStringIsNull();
    void pageScriptLoads();
    void dialogControlsFitAndIdsAreUnique_data();
    void dialogControlsFitAndIdsAreUnique();
    void dialogIconsExist();
    void treeImagesAndProgramIcon();
};

void TestResources::menuCommandsHavePrompts() {
    int items = 0;
    for (const res::MenuEntry& e : res::Menu(ids::IDR_MAINFRAME)) {
        // Entries that open or close a popup are not commands, so they need no prompt and stay out
        // of the count.
        if (e.kind != res::MenuKind::Item)
            continue;
        ++items;
        const QByteArray prompt = Prompt(e.id);
        QVERIFY2(!prompt.isEmpty(),
                 qPrintable(QString("menu command %1 (%2) has no prompt").arg(e.id).arg(e.text)));
        // The status-bar part comes first and is never empty.
        QVERIFY2(!prompt.startsWith('\n'), qPrintable(QString::number(e.id)));
    }
    QCOMPARE(items, 47); // the original's 43 and the four of the thumbnail sheet
    // Every entry of the recent-file list has its prompt too.
    for (int id = ids::ID_FILE_MRU_FIRST; id <= ids::ID_FILE_MRU_LAST; ++id)
        QCOMPARE(Prompt(id), QByteArray("Open this document"));
}

void TestResources::toolbarButtonsHaveTooltipsAndPictures() {
    auto bar = res::Toolbar(ids::IDR_MAINFRAME);
    int buttons = 0;
    for (int id : bar) {
        // A zero in the bar is not a button: it has no prompt or picture and is not counted.
        if (id == 0)
            continue;
        ++buttons;
        const QByteArray prompt = Prompt(id);
        const int nl = prompt.indexOf('\n');
        // The newline must have text on both sides. indexOf gives -1 when there is none, which
        // fails the first half. For "Dispaly a slide show\nSlide Show" it stands at 20 in a size
        // of 31, so 21 < 31 holds.
        QVERIFY2(nl > 0 && nl + 1 < prompt.size(),
                 qPrintable(QString("button %1 lacks a status text or tooltip").arg(id)));
        // Pictures are found by command id, so renumbering a command means renaming its file. A
        // missing file gives a null image.
        QImage picture(QString(":/toolbar/%1.png").arg(id));
        QVERIFY2(!picture.isNull(), qPrintable(QString("button %1 has no picture").arg(id)));
        QCOMPARE(picture.size(), QSize(16, 15));
    }
    QCOMPARE(buttons, 25); // the original's 24 and Thumbnails
    QCOMPARE(bar.front(), ids::ID_FILE_NEW);
    QCOMPARE(bar.back(), ids::ID_CONTEXT_HELP);
}

void TestResources::menuPopupsAreBalanced() {
    int depth = 0;
    QStringList popups;
    for (const res::MenuEntry& e : res::Menu(ids::IDR_MAINFRAME)) {
        if (e.kind == res::MenuKind::Popup) {
            // Popups may not nest: a new one may open only after the last has closed. Depth goes 0
            // to 1 at a popup, stays 1 for its entries and returns to 0 at its end, so a submenu
            // would fail here.
            QCOMPARE(depth, 0);
            popups << e.text;
            ++depth;
        } else if (e.kind == res::MenuKind::End) {
            --depth;
            // A stray end entry would bring the depth to -1.
            QCOMPARE(depth, 0);
        } else {
            QCOMPARE(depth, 1);
        }
    }
    // Catches a last popup that was never closed, which would leave the depth at 1.
    QCOMPARE(depth, 0);
    QCOMPARE(popups,
             QStringList({"&File", "&Outline", "&Edit", "&View", "&Search", "O&ptions", "&Help"}));
}

void TestResources::acceleratorsKeepTableOrder_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<unsigned>("modifiers");
    // Each row gives a key, its exact modifier mask and the command expected from the first match.
    QTest::addColumn<int>("command"); // the first entry for the key, the one that wins
    QTest::newRow("F6 is Next Pane") << int(Qt::Key_F6) << 0u << ids::ID_NEXT_PANE;
    QTest::newRow("Shift+F6") << int(Qt::Key_F6) << unsigned(res::kShift) << ids::ID_PREV_PANE;
    QTest::newRow("Alt+Shift+Down")
        << int(Qt::Key_Down) << unsigned(res::kAlt | res::kShift) << ids::ID_OUTLINE_ADDABOVE;
    QTest::newRow("Alt+Shift+Insert")
        << int(Qt::Key_Insert) << unsigned(res::kAlt | res::kShift) << ids::ID_OUTLINE_ADDABOVE;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << unsigned(res::kShift)
                                  << ids::ID_EDIT_CUT;
    QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << unsigned(res::kAlt)
                                << ids::ID_OUTLINE_DELETE;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << unsigned(res::kAlt)
                               << ids::ID_OUTLINE_INDENT;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0u << ids::ID_WINDOW_SPLIT;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << unsigned(res::kCtrl) << ids::ID_EDIT_UNDO;
    QTest::newRow("Alt+Backspace")
        << int(Qt::Key_Backspace) << unsigned(res::kAlt) << ids::ID_EDIT_UNDO;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << unsigned(res::kCtrl) << ids::ID_EDIT_REDO;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << unsigned(res::kCtrl | res::kShift)
                                  << ids::ID_EDIT_REDO;
    QTest::newRow("Ctrl+Q exits") << int(Qt::Key_Q) << unsigned(res::kCtrl) << ids::ID_APP_EXIT;
    QTest::newRow("Ctrl+F searches") << int(Qt::Key_F) << unsigned(res::kCtrl)
                                     << ids::ID_SEARCH_SEARCH;
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << unsigned(res::kCtrl) << ids::ID_VIEW_THUMBNAILS;
}

void TestResources::acceleratorsKeepTableOrder() {
    QFETCH(int, key);
    QFETCH(unsigned, modifiers);
    QFETCH(int, command);
    auto table = res::Accelerators(ids::IDR_MAINFRAME);
    // The fixed size also makes sure that the positions counted back from the end, further down,
    // exist.
    QCOMPARE(int(table.size()), 34);
    int first = -1;
    // The mask must be equal, not merely contain the bits, so Shift+Delete and Alt+Delete find
    // different commands. The search stops at the first match because a key may stand in the table
    // twice; with no match, first stays -1 and the comparison fails.
    for (const res::Accelerator& a : table)
        if (a.qtKey == key && a.modifiers == modifiers) {
            first = a.command;
            break;
        }
    QCOMPARE(first, command);

    // Switch is in the table, after Next Pane, and so never reached from the keyboard.
    int nextPane = -1, switchPanes = -1;
    // Looks for both plain F6 entries by position, whatever the current row is. An index left at
    // -1 means that the entry is absent.
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[i].qtKey == Qt::Key_F6 && table[i].modifiers == 0) {
            if (table[i].command == ids::ID_NEXT_PANE)
                nextPane = i;
            if (table[i].command == ids::ID_VIEW_SWITCH)
                switchPanes = i;
        }
    }
    QVERIFY(nextPane >= 0);
    // Since nextPane is at least 0, this also proves that the Switch entry is present.
    QVERIFY(switchPanes > nextPane);

    // Redo's keys follow every entry the table had before, then the desktop's own keys and the
    // thumbnail sheet's.
    QCOMPARE(table[table.size() - 5].command, ids::ID_EDIT_REDO);
    QCOMPARE(table[table.size() - 4].command, ids::ID_EDIT_REDO);
    // With 34 entries the tail reads: undo at 28, redo at 29 and 30, exit at 31, search at 32,
    // thumbnails at 33. Appending an entry shifts all of these offsets.
    QCOMPARE(table[table.size() - 6].command, ids::ID_EDIT_UNDO);
    QCOMPARE(table[table.size() - 3].command, ids::ID_APP_EXIT);
    QCOMPARE(table[table.size() - 2].command, ids::ID_SEARCH_SEARCH);
    QCOMPARE(table[table.size() - 1].command, ids::ID_VIEW_THUMBNAILS);
}

void TestResources::stringsStandExactly_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("text");
    // The comparison is byte for byte, so the two spaces before topmargin and the spaces around
    // one equals sign count.
    QTest::newRow("1042 body tag")
        << 1042
        << QByteArray("<BODY STYLE=\"display:none\"  topmargin=\"10\" leftmargin=\"10\" "
                      "bottommargin=\"10\" rightmargin = \"10\" onresize=\"ShrinkToFit();\">");
    QTest::newRow("1000 delete question")
        << 1000
        << QByteArray("Delete \"%s\"?\r\n\r\nNOTE:  Only the outline item will be deleted.  The "
                      "picture file will not be deleted.");
    // Seven fields parted by newlines, the second of them empty. Dropping the empty one would move
    // each later field up by one place.
    QTest::newRow("128 template")
        << 128
        << QByteArray("Albumora\n\nAlbumora\nAlbumora Files (*.abm)\n.abm\nAlbumora.Document\n"
                      "Albumora Document");
    // Pairs of a label and a pattern, parted by bars, with a double bar closing the list.
    QTest::newRow("1003 picture filter")
        << 1003
        << QByteArray("JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|Windows Bitmaps "
                      "(*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png|Windows Metafiles "
                      "(*.wmf)|*.wmf|EMF Files (*.emf)|*.emf|All Files (*.*)|*.*||");
    QTest::newRow("32804 odd spelling") << 32804 << QByteArray("Dispaly a slide show\nSlide Show");
    QTest::newRow("61729 not found")
        << 61729
        << QByteArray("%1\nCannot find this file.\nPlease verify that the correct path and file "
                      "name are given.");
    QTest::newRow("1013 backup") << 1013 << QByteArray("Warning:  Cannot save backup file %s.");
    QTest::newRow("57344 title") << 57344 << QByteArray("Albumora");
    QTest::newRow("59137 caps") << 59137 << QByteArray("CAP");
}

void TestResources::stringsStandExactly() {
    QFETCH(int, id);
    QFETCH(QByteArray, text);
    // A missing id arrives as an empty array, which no row expects, so it fails too.
    QCOMPARE(Prompt(id), text);
}

void TestResources::unknownStringIsNull() {
    // Asks the table directly, because Prompt would hide the difference between null and empty.
    // The id lies in a gap between strings that exist, so a lookup returning the nearest entry
    // would be caught.
    QVERIFY(res::String(1004) == nullptr);
    QVERIFY(res::String(0) == nullptr);
    QVERIFY(res::String(99999) == nullptr);
    QVERIFY(res::Dialog(101) == nullptr);
    // An unknown menu gives an empty list, where strings and dialogs give null.
    QVERIFY(res::Menu(129).empty());
}

void TestResources::pageScriptLoads() {
    QFile file(":/script.js");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray script = file.readAll();
    QVERIFY(script.startsWith("<SCRIPT>\r\n"));
    QVERIFY(script.endsWith("\r\n</SCRIPT>\r\n"));
    // Exactly one place for a number may stand in the script, and the next check ties it to
    // ScaleMode. Another %d anywhere, even in a script comment, fails.
    QCOMPARE(script.count("%d"), 1);
    QVERIFY(script.contains("var ScaleMode = %d;"));
    // Every line ends in CR LF, and no CR stands alone.
    QCOMPARE(script.count('\n'), script.count("\r\n"));
    QCOMPARE(script.count('\r'), script.count("\r\n"));
    // The print handlers in the form the browser engine understands.
    QCOMPARE(script.count("window.onbeforeprint = function ()\r\n{"), 1);
    QCOMPARE(script.count("window.onafterprint = function ()\r\n{"), 1);
    // Standard JavaScript does not allow a dotted name in a function declaration, so the handlers
    // must be assigned as function values.
    QVERIFY(!script.contains("function window."));
    QVERIFY(script.contains("function ShrinkToFit()\r\n{\r\n\tif (OriginalWidth == null"));
}

void TestResources::dialogControlsFitAndIdsAreUnique_data() {
    QTest::addColumn<int>("id");
    // One row per template, named by its id, so a new dialog is tested without a change here.
    for (const res::DialogTemplate& d : res::AllDialogs())
        QTest::newRow(qPrintable(QString::number(d.id))) << d.id;
}

void TestResources::dialogControlsFitAndIdsAreUnique() {
    QFETCH(int, id);
    // Fetches the template by id instead of from the list, which also proves that the lookup
    // returns the matching one.
    const res::DialogTemplate* d = res::Dialog(id);
    QVERIFY(d);
    QCOMPARE(d->id, id);
    QCOMPARE(QByteArray(d->fontName), QByteArray("MS Sans Serif"));
    QCOMPARE(d->fontSize, 8);
    QVERIFY(!d->controls.empty());
    QSet<int> seen;
    for (const res::ControlTemplate& c : d->controls) {
        const QString what = QString("control %1 \"%2\"").arg(c.id).arg(c.text);
        const bool combo =
            c.kind == res::ControlKind::ComboBox || c.kind == res::ControlKind::DropDownList;
        // Only the closed box has to fit. A combo at y 100 with a template height of 60 counts as
        // 12 and ends at 112, which fits a dialog 120 high, though its open list would reach 160.
        // A template height below 12 is kept as it is.
        const int height = combo ? std::min(c.cy, kComboClosedHeight) : c.cy;
        QVERIFY2(c.x >= 0 && c.y >= 0 && c.cx > 0 && c.cy > 0, qPrintable(what));
        // Touching the right or bottom edge is allowed; only going past it fails.
        QVERIFY2(c.x + c.cx <= d->cx, qPrintable(what + " is too wide"));
        QVERIFY2(c.y + height <= d->cy, qPrintable(what + " is too low"));
        QVERIFY(c.text);
        // Several controls may share -1, so it is left out of the search for repeats. Any other id
        // must be unique within its dialog, but may occur again in another.
        if (c.id != -1) {
            QVERIFY2(!seen.contains(c.id), qPrintable(what + " repeats an id"));
            seen.insert(c.id);
        }
    }
}

void TestResources::dialogIconsExist() {
    QCOMPARE(QByteArray(res::Dialog(ids::IDD_ABOUTBOX)->caption), QByteArray("About Albumora"));
    int icons = 0;
    for (const res::DialogTemplate& d : res::AllDialogs())
        for (const res::ControlTemplate& c : d.controls)
            if (c.kind == res::ControlKind::Icon) {
                ++icons;
                // For an icon control the text is the path of its picture, not a caption, so it
                // must load as an image.
                QVERIFY2(!QImage(c.text).isNull(), c.text);
            }
    QCOMPARE(icons, 3); // About, Drop and Paste
}

void TestResources::treeImagesAndProgramIcon() {
    for (int i = 0; i < 6; ++i) {
        QImage image(QString(":/tree/%1.png").arg(i));
        // A picture that is missing has size 0 by 0, so the size check covers loading as well.
        QCOMPARE(image.size(), QSize(18, 18));
    }
    // Each selected image differs from its plain one.
    for (int i = 0; i < 6; i += 2)
        QVERIFY(QImage(QString(":/tree/%1.png").arg(i)) !=
                QImage(QString(":/tree/%1.png").arg(i + 1)));
    QCOMPARE(QImage(":/icons/128.png").size(), QSize(32, 32));
    QCOMPARE(QImage(":/icons/128-48.png").size(), QSize(48, 48));
    QCOMPARE(QImage(":/icons/128-256.png").size(), QSize(256, 256));
    QCOMPARE(QImage(":/cursors/163.png").size(), QSize(32, 32));
}

// This main creates no GUI application, so pictures here must be loaded as QImage; QPixmap needs
// one.
QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"

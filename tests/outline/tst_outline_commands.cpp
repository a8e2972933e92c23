// The outline pane's editing commands as the user meets them: the item editor and the Paste
// dialog answered through their controls, the Delete question, what each command makes of the
// outline, when each is available, and the modified flag after each accepted and each
// cancelled command.
#include "../document/OutlineNotation.h"
#include "AlbumoraTreeView.h"
#include "Dialog.h"
#include "Drives.h"
#include "EditItemDialog.h"
#include "Ids.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "OutlinePaneFixture.h"
#include "OutlineCommands.h"
#include "OutlineEdits.h"
#include "ProfileStore.h"
#include "Shell.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <tuple>

using namespace notation;

namespace {

using fixture::Page;

// Every command of the pane that this part adds.
const QList<int> kCommands = {
    ids::ID_OUTLINE_ADDABOVE,  ids::ID_OUTLINE_ADDBELOW,    ids::ID_OUTLINE_EDIT,
    ids::ID_OUTLINE_INDENT,    ids::ID_OUTLINE_UNINDENT,    ids::ID_OUTLINE_DELETE,
    ids::ID_OUTLINE_EXPANDALL, ids::ID_OUTLINE_COLLAPSEALL, ids::ID_EDIT_CUT,
    ids::ID_EDIT_COPY,         ids::ID_EDIT_PASTE,
};

// Fills the item editor and closes it with OK (or Cancel when title is null).
ModalDriver::AnswerFn Editor(const QString& title, const QString& caption = {},
                             const QString& picture = {}) {
    // The strings are captured by copy because the answer runs later, from inside the command,
    // when the parameters of Editor are long gone.
    return [=](QWidget* m) {
        // Null and empty differ here: Editor(QString()) cancels, while an empty but non-null title
        // would be typed in and accepted with OK.
        if (title.isNull()) {
            PressDialogButton(m, ids::IDCANCEL);
            return;
        }
        SetControlText(m, ids::IDC_ITEM_TITLE, title);
        // The caption is set on each accepted answer, so leaving the argument out empties the
        // field. A test that wants the caption unchanged has to pass the text exactly as the
        // editor shows it, with plain \n line ends.
        SetControlText(m, ids::IDC_ITEM_CAPTION, caption);
        // A null picture leaves the field as the dialog filled it, so the stored location can be
        // checked as untouched; an empty, non-null string would clear the field.
        if (!picture.isNull())
            SetControlText(m, ids::IDC_ITEM_PICTURE, picture);
        PressDialogButton(m, ids::IDOK);
    };
}

} // namespace

// Each test builds an outline from a short notation, queues answers for the dialogs it expects,
// and only then runs the command, which comes back once those dialogs are closed. The results are
// read from the outline itself, from pages (what the picture pane was asked to show) and from
// modified (how often the album was marked as changed). Queuing an answer after Run would be too
// late, since the dialog would already have been waiting for it.
class TestOutlineCommands : public fixture::OutlinePaneTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theItemEditor_data();
    void theItemEditor();
    void addAndEdit_data();
    void addAndEdit();
    void editKeepsWhatWasNotChanged();
    void pictureField_data();
    void pictureField();
    void aTypedFolderOnNoDriveIsRefused();
    void theExampleNamesTheHomeFolder();
    void deleteAsks_data();
    void deleteAsks();
    void indentAndUnindent();
    void expandAllAndCollapseAll();
    void cutCopyPaste();
    void pasteOnTheFirstItem_data();
    void pasteOnTheFirstItem();
    void availability_data();
    void availability();
    void renameInPlaceIsTheDocumentsRename();
    void dialogHelp();
    void everyCommandHasItsHelpSection();

private:
    OutlineTree& Tree() { return *outline; }
    // Looks the label up in the outline at each call, so a test that changes a title takes its
    // handle first, as deleteAsks does.
    HTREEITEM Item(const char* label) { return Find(Tree(), label); }
    // True when the command was available and ran, even if the user then cancelled its dialog;
    // false when it was unavailable and nothing happened.
    bool Run(int id) { return view->RunCommand(id); }

};

// Runs once for the whole class, while init and cleanup run around each test and each data row.
// Settings written to the store are therefore shared, and the tests that change them set or
// restore the values they depend on.
void TestOutlineCommands::initTestCase() {
    OpenStore();
}

void TestOutlineCommands::init() {
    MakePane();
}

void TestOutlineCommands::cleanup() {
    // An answer still queued means that a command did not open a dialog the test expected; the
    // next check catches a dialog that nobody expected. Tests rely on this pair and do not check
    // for either themselves.
    QCOMPARE(ModalDriver::PendingAnswers(), 0);
    QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    DropPane();
}

void TestOutlineCommands::theItemEditor_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("note");
    QTest::newRow("Add Above") << ids::ID_OUTLINE_ADDABOVE << "Add" << true;
    QTest::newRow("Add Below") << ids::ID_OUTLINE_ADDBELOW << "Add" << true;
    QTest::newRow("Edit") << ids::ID_OUTLINE_EDIT << "Edit" << false;
}

void TestOutlineCommands::theItemEditor() {
    QFETCH(int, command);
    QFETCH(QString, caption);
    QFETCH(bool, note);
    Build(Tree(), "*A");
    QString shownCaption, focus, noteText;
    // Both flags start as the opposite of what is expected, so the comparisons below fail if the
    // answer never ran.
    bool noteShown = !note, noteEnabled = !note;
    QSize size, expected;
    QStringList kinds;
    ModalDriver::Answer([&](QWidget* m) {
        auto* dialog = qobject_cast<Dialog*>(m);
        QVERIFY(dialog);
        shownCaption = m->windowTitle();
        size = m->size();
        // The expected size is given in dialog units, and the dialog itself converts them to
        // pixels, so it has to be worked out while the dialog is open.
        expected = QSize(dialog->UnitsToPixelsX(307), dialog->UnitsToPixelsY(260));
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
        // The order matches the class list compared below. A missing control gives "none", which
        // shows up as a readable mismatch instead of a null pointer being followed. The names are
        // compared exactly, so replacing a control by a subclass with its own Q_OBJECT changes the
        // result.
        for (int id : {1000, 1001, 1002, 1006, 1039, 1, 2})
            kinds << QString::fromLatin1(
                FindControl(m, id) ? FindControl(m, id)->metaObject()->className() : "none");
        QWidget* n = FindControl(m, ids::IDC_ITEM_ADD_NOTE);
        noteShown = n->isVisible();
        noteEnabled = n->isEnabled();
        noteText = WidgetText(n);
        PressDialogButton(m, ids::IDCANCEL);
    });
    // True although the editor is cancelled: the outline and the modified count below are what
    // show that nothing changed.
    QVERIFY(Run(command));
    QCOMPARE(ModalDriver::Log().value(0).dialogId, ids::IDD_EDIT_ITEM);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(size, expected);
    QCOMPARE(focus, QStringLiteral("ctl1000"));
    QCOMPARE(kinds, (QStringList{"QLineEdit", "QPlainTextEdit", "QPlainTextEdit", "QPushButton",
                                 "QLabel", "QPushButton", "QPushButton"}));
    QCOMPARE(noteShown, note);
    QCOMPARE(noteEnabled, note);
    QCOMPARE(noteText,
             QStringLiteral(
                 "Note:  To add multiple pictures, use the Outline / Import Pictures command"));
    QCOMPARE(modified, 0);
    QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
}

void TestOutlineCommands::addAndEdit_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    const int above = ids::ID_OUTLINE_ADDABOVE, below = ids::ID_OUTLINE_ADDBELOW,
              edit = ids::ID_OUTLINE_EDIT;
    // In the notation * marks the selected item, + an expanded one, and brackets hold the
    // children. An added item ends up selected, hence *Beach in the accepted Add rows.
    QTest::newRow("add below into an empty outline") << "" << below << true << "*Beach";
    QTest::newRow("add below, cancelled") << "*A" << below << false << "*A";
    // Below an open item means directly under it on the screen, so the new item becomes its first
    // child: +A[A1] turns into +A[*Beach A1]. Below a closed item, as in the next row, it becomes
    // the next sibling, after the whole hidden branch.
    QTest::newRow("add below an expanded item") << "*+A[A1]" << below << true << "+A[*Beach A1]";
    QTest::newRow("add below a collapsed item") << "*A[A1] B" << below << true << "A[A1] *Beach B";
    QTest::newRow("add above the first item") << "*A B" << above << true << "*Beach A B";
    QTest::newRow("add above a first child") << "+A[*A1]" << above << true << "+A[*Beach A1]";
    QTest::newRow("add above, cancelled") << "A *B" << above << false << "A *B";
    QTest::newRow("edit") << "A *B[B1]" << edit << true << "A *Beach[B1]";
    QTest::newRow("edit, cancelled") << "A *B[B1]" << edit << false << "A *B[B1]";
}

void TestOutlineCommands::addAndEdit() {
    QFETCH(QString, outline);
    QFETCH(int, command);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    Build(Tree(), outline);
    // Building the outline may already have shown pages. Clearing them here makes the list hold
    // only what the command shows, which must be nothing when it is cancelled.
    pages.clear();
    ModalDriver::Answer(ok ? Editor(QStringLiteral("Beach"), QStringLiteral("Sand\nand sea"),
                                    QStringLiteral("C:\\Pictures\\Beach.jpg"))
                           : Editor(QString()));
    QVERIFY(Run(command));
    QCOMPARE(Describe(Tree()), expected);
    QCOMPARE(modified, ok ? 1 : 0);
    if (!ok) {
        QVERIFY(pages.empty());
        return;
    }
    const HTREEITEM item = Tree().GetSelectedItem();
    const CItemData* record = Tree().GetItemData(item);
    QCOMPARE(record->caption, std::string("Sand\r\nand sea")); // line ends as the page needs them
    QCOMPARE(record->location, std::string("C:\\Pictures\\Beach.jpg"));
    // The outline and the view each have a notion of the current item; after an accepted command
    // both must point at the item added or edited.
    QCOMPARE(view->currentIndex(), view->IndexOf(item));
    QVERIFY(!pages.empty());
    QCOMPARE(pages.back(), Page("Beach", "Sand\r\nand sea", "C:\\Pictures\\Beach.jpg"));
}

void TestOutlineCommands::editKeepsWhatWasNotChanged() {
    // An album written on Windows: Windows-1252 title, CR LF caption.
    const HTREEITEM item = Tree().InsertItem("Caf\xE9 du Port");
    // The caption mixes a CR LF with a lone CR on purpose. The editor shows both as \n, so the
    // text it hands back no longer tells which was which, and only the stored bytes can.
    Tree().SetItemData(item, std::make_unique<CItemData>("Line one\r\nLine two\rthree", "pic.jpg"));
    Tree().SelectItem(item);
    QString title, caption;
    ModalDriver::Answer([&](QWidget* m) {
        title = WidgetText(FindControl(m, ids::IDC_ITEM_TITLE));
        caption = WidgetText(FindControl(m, ids::IDC_ITEM_CAPTION));
        PressDialogButton(m, ids::IDOK);
    });
    pages.clear();
    QVERIFY(Run(ids::ID_OUTLINE_EDIT));
    QCOMPARE(title, QStringLiteral("Café du Port"));
    QCOMPARE(caption, QStringLiteral("Line one\nLine two\nthree"));
    QCOMPARE(Tree().GetItemText(item), std::string("Caf\xE9 du Port"));
    QCOMPARE(Tree().GetItemData(item)->caption, std::string("Line one\r\nLine two\rthree"));
    QCOMPARE(modified, 0); // OK with nothing changed changes nothing: the album is not marked
    // OK shows the page once even when nothing changed, unlike Cancel, which shows none.
    QCOMPARE(pages.size(), std::size_t(1));

    // A changed title is written as UTF-8; the caption left alone keeps its bytes.
    ModalDriver::Answer(
        Editor(QStringLiteral("Café du Port!"), QStringLiteral("Line one\nLine two\nthree")));
    QVERIFY(Run(ids::ID_OUTLINE_EDIT));
    QCOMPARE(Tree().GetItemText(item), std::string("Caf\xC3\xA9 du Port!"));
    // The caption counts as unchanged because it equals the text the editor showed, not the stored
    // bytes. Had it been written back, its line ends would have become CR LF, as in addAndEdit,
    // and the lone CR before "three" would be lost.
    QCOMPARE(Tree().GetItemData(item)->caption, std::string("Line one\r\nLine two\rthree"));
    QCOMPARE(Tree().GetItemData(item)->location, std::string("pic.jpg"));
    QCOMPARE(modified, 1);
}

void TestOutlineCommands::pictureField_data() {
    QTest::addColumn<QString>("stored");
    // "none", "type" (adds an x), "replace:<text>" or "browse", "browse-cancel"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shownExpected"); // the field as the editor opens
    QTest::addColumn<QString>("expected");      // the location kept after OK
    const std::string program = ProgramFolderLocation();
    QVERIFY(!program.empty());
    // The two parts are joined without a separator, so these rows need a program folder location
    // that already ends in one.
    const QString resolved = QString::fromStdString(program) + "Pictures\\A.jpg";
    const QString resolvedHost = QString::fromStdString(LocationToHostPath(resolved.toStdString()));
    const QString home = QDir::homePath();
    // The field shows the full host path, yet OK without typing keeps the relative form. Typing a
    // single x, as in the next row, makes it a new location: the absolute path ending in A.jpgx.
    QTest::newRow("program folder, untouched") << "..\\Pictures\\A.jpg"
                                               << "none" << resolvedHost
                                               << "..\\Pictures\\A.jpg";
    QTest::newRow("program folder, typed over") << "..\\Pictures\\A.jpg"
                                                << "type" << resolvedHost << resolved + "x";
    QTest::newRow("program folder, browsed") << "..\\Pictures\\A.jpg"
                                             << "browse" << resolvedHost
                                             << "C:\\Pictures\\Beach.PNG";
    QTest::newRow("web address, browse cancelled") << "www.example.com/a.jpg"
                                                   << "browse-cancel"
                                                   << "www.example.com/a.jpg"
                                                   << "www.example.com/a.jpg";
    QTest::newRow("home file shows its host path") << "C:\\Pictures\\Beach.PNG"
                                                   << "none" << home + "/Pictures/Beach.PNG"
                                                   << "C:\\Pictures\\Beach.PNG";
    // The lower-case c: shows the same host path as C: does. Converting that path back would give
    // C:\Pictures\Beach.PNG, so a kept lower-case letter proves that the stored text was not
    // rewritten.
    QTest::newRow("untouched keeps the stored bytes") << "c:\\Pictures\\Beach.PNG"
                                                      << "none"
                                                      << home + "/Pictures/Beach.PNG"
                                                      << "c:\\Pictures\\Beach.PNG";
    QTest::newRow("drive not in the table shows as stored") << "Q:\\Old\\a.jpg"
                                                            << "type"
                                                            << "Q:\\Old\\a.jpg"
                                                            << "Q:\\Old\\a.jpgx";
    // Drive Z stands for the root folder here, so /tmp/x y.jpg becomes Z:\tmp\x y.jpg, with the
    // space kept.
    QTest::newRow("typed host path") << ""
                                     << "replace:/tmp/x y.jpg"
                                     << ""
                                     << "Z:\\tmp\\x y.jpg";
    // The home folder lies under the root as well, so both C and Z could name this file. The
    // result has to use C, the drive of the home folder, and ~ has to be expanded first.
    QTest::newRow("typed home path") << "www.example.com/a.jpg"
                                     << "replace:~/Pictures/b.jpg"
                                     << "www.example.com/a.jpg"
                                     << "C:\\Pictures\\b.jpg";
    QTest::newRow("typed drive form") << "C:\\a.jpg"
                                      << "replace:Z:\\srv\\b.jpg" << home + "/a.jpg"
                                      << "Z:\\srv\\b.jpg";
}

void TestOutlineCommands::pictureField() {
    QFETCH(QString, stored);
    QFETCH(QString, action);
    QFETCH(QString, shownExpected);
    QFETCH(QString, expected);
    const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(pictures));
    QFile png(pictures + "/Beach.PNG");
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.close();
    // The accepted browse row leaves 4 in this setting, so each row puts back 0, the state in
    // which no filter was chosen yet.
    store->WriteProfileInt("Settings", "FilterIndex", 0);

    const HTREEITEM item = Tree().InsertItem("A");
    Tree().SetItemData(item, std::make_unique<CItemData>("", stored.toStdString()));
    Tree().SelectItem(item);
    QString shown, afterBrowse, chooserTitle, chooserFilter;
    const bool browse = action.startsWith("browse");
    ModalDriver::Answer([&](QWidget* m) {
        shown = WidgetText(FindControl(m, ids::IDC_ITEM_PICTURE));
        if (action == "type") {
            auto* field = qobject_cast<QPlainTextEdit*>(FindControl(m, ids::IDC_ITEM_PICTURE));
            // Without this the x would go in wherever the cursor happens to stand; the rows expect
            // it after the last character.
            field->moveCursor(QTextCursor::End);
            QTest::keyClicks(field, "x");
        }
        if (action.startsWith("replace:")) {
            auto* field = qobject_cast<QPlainTextEdit*>(FindControl(m, ids::IDC_ITEM_PICTURE));
            field->selectAll();
            // Drops the eight characters of "replace:". Cutting by length rather than at a colon
            // keeps the colon in Z:\srv\b.jpg.
            QTest::keyClicks(field, action.mid(8));
        }
        if (browse) // the chooser opens once this answer is done; the editor is asked again
            QTimer::singleShot(0, m, [m] { PressDialogButton(m, ids::IDC_ITEM_BROWSE); });
        else
            PressDialogButton(m, ids::IDOK);
    });
    // Browsing takes three answers in this order: the editor, the chooser, then the editor again.
    // The last one presses OK, as the location is stored only when the editor itself is accepted.
    if (browse) {
        ModalDriver::Answer([&](QWidget* m) {
            auto* chooser = qobject_cast<QFileDialog*>(m);
            chooserTitle = chooser->windowTitle();
            chooserFilter = chooser->selectedNameFilter();
            if (action == "browse")
                AnswerFileDialog(m, {png.fileName()}, 4);
            else
                chooser->reject();
        });
        ModalDriver::Answer([&](QWidget* m) {
            afterBrowse = WidgetText(FindControl(m, ids::IDC_ITEM_PICTURE));
            PressDialogButton(m, ids::IDOK);
        });
    }
    QVERIFY(Run(ids::ID_OUTLINE_EDIT));
    QCOMPARE(shown, shownExpected);
    QCOMPARE(QString::fromStdString(Tree().GetItemData(item)->location), expected);
    if (browse) {
        QCOMPARE(chooserTitle, QStringLiteral("Browse"));
        // Never chosen before: the chooser opens on every picture kind at once.
        QCOMPARE(chooserFilter, QStringLiteral("All Picture Files"));
        // An accepted chooser puts the host path in the field, not the drive form that is stored
        // afterwards; a cancelled one leaves the field as it was.
        QCOMPARE(afterBrowse, action == "browse" ? png.fileName() : shownExpected);
        // The filter is remembered only when a file was chosen. The default of -1 differs from
        // both expected values, so a missing entry cannot pass for a stored one.
        QCOMPARE(store->GetProfileInt("Settings", "FilterIndex", -1), action == "browse" ? 4 : 0);
    }
}

void TestOutlineCommands::aTypedFolderOnNoDriveIsRefused() {
    // No root drive: a folder outside the home cannot be named in the album.
    store->WriteProfileString("Drives", "Z", "");
    const HTREEITEM item = Tree().InsertItem("A");
    Tree().SetItemData(item, std::make_unique<CItemData>("", "C:\\a.jpg"));
    Tree().SelectItem(item);
    bool stillOpen = false;
    ModalDriver::Answer([&](QWidget* m) {
        auto* field = qobject_cast<QPlainTextEdit*>(FindControl(m, ids::IDC_ITEM_PICTURE));
        field->selectAll();
        QTest::keyClicks(field, "/srv/b.jpg");
        // Queued from inside the editor's own answer because the message box comes up during the
        // next line. That press returns once the box is closed, so stillOpen tells whether the
        // editor outlived the refusal, and the Cancel after it is what ends the command.
        ModalDriver::Answer([](QWidget* box) { PressMessageBoxButton(box, ids::IDOK); });
        PressDialogButton(m, ids::IDOK);
        stillOpen = m->isVisible();
        PressDialogButton(m, ids::IDCANCEL);
    });
    QVERIFY(Run(ids::ID_OUTLINE_EDIT));
    // Put back before the first check, since a failing check leaves the function at once and later
    // tests would then run without a root drive.
    store->WriteProfileString("Drives", "Z", "/");
    QVERIFY(stillOpen);
    // Entry 0 of the log is the editor; the message box came up second.
    const ModalRecord refused = ModalDriver::Log().value(1);
    QCOMPARE(refused.kind, QStringLiteral("message"));
    QVERIFY2(refused.text.startsWith("The picture \"/srv/b.jpg\" is in a folder"),
             qPrintable(refused.text));
    QCOMPARE(Tree().GetItemData(item)->location, std::string("C:\\a.jpg"));
    QCOMPARE(modified, 0);
}

void TestOutlineCommands::theExampleNamesTheHomeFolder() {
    QString example;
    ModalDriver::Answer([&](QWidget* m) {
        example = WidgetText(FindControl(m, ids::IDC_ITEM_EXAMPLE));
        PressDialogButton(m, ids::IDCANCEL);
    });
    // No outline is built for this test: Add Below is available even when the outline is empty.
    QVERIFY(Run(ids::ID_OUTLINE_ADDBELOW));
    QCOMPARE(example, "For example:  " + QDir::homePath() +
                          "/Pictures/Picture.JPG\nor, on the web:  "
                          "www.korvanel.example/Pictures/Picture.JPG");
}

void TestOutlineCommands::deleteAsks_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << "Beach" << IDYES;
    QTest::newRow("no") << "Beach" << IDNO;
    QTest::newRow("an empty title") << "" << IDYES;
}

void TestOutlineCommands::deleteAsks() {
    QFETCH(QString, title);
    QFETCH(int, answer);
    Build(Tree(), "A B[B1] C");
    // The handle is taken while the item is still called B, because the next line may give it
    // another title or none at all.
    const HTREEITEM b = Item("B");
    Tree().SetItemText(b, title.toStdString());
    Tree().SelectItem(b);
    pages.clear();
    ModalDriver::Answer([answer](QWidget* m) { PressMessageBoxButton(m, answer); });
    QVERIFY(Run(ids::ID_OUTLINE_DELETE));
    const ModalRecord asked = ModalDriver::Log().value(0);
    QCOMPARE(asked.kind, QStringLiteral("message"));
    QCOMPARE(asked.title, QStringLiteral("Albumora"));
    QCOMPARE(asked.text, "Delete \"" + title +
                             "\"?\r\n\r\nNOTE:  Only the outline item will be deleted.  The "
                             "picture file will not be deleted.");
    QCOMPARE(asked.icon, int(MsgIcon::Warning));
    QCOMPARE(asked.buttons, int(MsgButtons::YesNo));
    // The picture pane shows the selection again whatever the answer.
    QCOMPARE(pages.empty(), false);
    if (answer == IDYES) {
        // B1 goes with its parent, and the selection moves on to the next sibling, C.
        QCOMPARE(Describe(Tree()), QStringLiteral("A *C"));
        QCOMPARE(modified, 1);
        QCOMPARE(std::get<0>(pages.back()), std::string("C"));
    } else {
        QCOMPARE(Tree().GetCount(), std::size_t(4));
        QCOMPARE(Tree().GetSelectedItem(), b);
        QCOMPARE(modified, 0);
    }
}

void TestOutlineCommands::indentAndUnindent() {
    // B starts open and with a child, to show that the whole branch moves and what becomes of its
    // open state. Indenting makes it the last child of A, the sibling before it, and opens A so
    // that B shows, while B itself ends up closed.
    Build(Tree(), "A[A1] *+B[B1]");
    QVERIFY(Run(ids::ID_OUTLINE_INDENT));
    QCOMPARE(Describe(Tree()), QStringLiteral("+A[A1 *B[B1]]"));
    // The moved item shows, selected, in the pane and in the picture pane.
    const HTREEITEM b = Tree().GetSelectedItem();
    QCOMPARE(view->currentIndex(), view->IndexOf(b));
    QVERIFY(view->isExpanded(view->IndexOf(Item("A"))));
    QVERIFY(!view->isExpanded(view->IndexOf(b)));
    QCOMPARE(std::get<0>(pages.back()), std::string("B"));
    QCOMPARE(modified, 1);
    QVERIFY(Run(ids::ID_OUTLINE_UNINDENT));
    // B comes back as the sibling right after A. This is not quite the starting outline: A stays
    // open and B stays closed.
    QCOMPARE(Describe(Tree()), QStringLiteral("+A[A1] *B[B1]"));
    QCOMPARE(modified, 2);
    QCOMPARE(view->currentIndex(), view->IndexOf(Tree().GetSelectedItem()));
    // Unavailable: nothing happens.
    Tree().SelectItem(Item("A"));
    // A is the first top-level item: it has no sibling before it to go under and no parent to
    // leave. The count of 2 below shows that neither attempt marked the album.
    QVERIFY(!Run(ids::ID_OUTLINE_INDENT));
    QVERIFY(!Run(ids::ID_OUTLINE_UNINDENT));
    QCOMPARE(modified, 2);
}

void TestOutlineCommands::expandAllAndCollapseAll() {
    Build(Tree(), "A[A1[*A11]] B[B1]");
    QVERIFY(Run(ids::ID_OUTLINE_EXPANDALL));
    QCOMPARE(Describe(Tree()), QStringLiteral("+A[+A1[*A11]] +B[B1]"));
    QVERIFY(view->isExpanded(view->IndexOf(Item("A1"))));
    // Painting must be on again and the override cursor gone when the command returns; left as
    // they were, the pane would stop redrawing or the application would keep a busy cursor.
    QVERIFY(view->updatesEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Opening the branches above pushes rows down, so the selected item must also end up within
    // the visible part of the pane.
    QVERIFY(view->visualRect(view->IndexOf(Item("A11"))).intersects(view->viewport()->rect()));
    pages.clear();
    QVERIFY(Run(ids::ID_OUTLINE_COLLAPSEALL));
    // The selection inside a closed branch ends on its top-level item, which the pane shows.
    QCOMPARE(Describe(Tree()), QStringLiteral("*A[A1[A11]] B[B1]"));
    QVERIFY(!view->isExpanded(view->IndexOf(Item("A"))));
    QCOMPARE(std::get<0>(pages.back()), std::string("A"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(modified, 0); // expansion is not part of the album
}

void TestOutlineCommands::cutCopyPaste() {
    Build(Tree(), "A *+B[B1] C");
    // The clipboard starts empty, and Paste depends on it: the copy below makes Paste available
    // without marking the album as changed.
    QVERIFY(!view->IsCommandEnabled(ids::ID_EDIT_PASTE));
    QVERIFY(Run(ids::ID_EDIT_COPY));
    QCOMPARE(modified, 0);
    QVERIFY(view->IsCommandEnabled(ids::ID_EDIT_PASTE));
    QVERIFY(Run(ids::ID_EDIT_CUT));
    QCOMPARE(Describe(Tree()), QStringLiteral("A *C"));
    QCOMPARE(std::get<0>(pages.back()), std::string("C"));
    QCOMPARE(modified, 1);
    // Any item but the first pastes without asking; twice gives two branches.
    QVERIFY(Run(ids::ID_EDIT_PASTE));
    QVERIFY(Run(ids::ID_EDIT_PASTE));
    // Each paste goes after the selected item and selects the new branch, so the second lands
    // after the first: from A *C to A C *B[B1], then to A C B[B1] *B[B1]. The branch was open when
    // copied but is pasted closed.
    QCOMPARE(Describe(Tree()), QStringLiteral("A C B[B1] *B[B1]"));
    QVERIFY(ModalDriver::Log().isEmpty());
    // One for the cut and one for each of the two pastes.
    QCOMPARE(modified, 3);
    QCOMPARE(view->currentIndex(), view->IndexOf(Tree().GetSelectedItem()));
    QVERIFY(StrayRecords(Tree()).isEmpty());
    // Nothing selected: the branch becomes the first item.
    Tree().SelectItem(TVI_NONE);
    QVERIFY(Run(ids::ID_EDIT_PASTE));
    // The branch becomes the first item without a question. A dialog here would have no answer
    // queued and would be counted as unexpected in cleanup.
    QCOMPARE(Describe(Tree()), QStringLiteral("*B[B1] A C B[B1] B[B1]"));
}

void TestOutlineCommands::pasteOnTheFirstItem_data() {
    QTest::addColumn<QString>("answer"); // "below", "above", "cancel"
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("modifiedAfter");
    QTest::newRow("below, the default") << "below"
                                        << "A[A1] *C B C" << 1;
    QTest::newRow("above") << "above"
                           << "*C A[A1] B C" << 1;
    QTest::newRow("cancel") << "cancel"
                            << "*A[A1] B C" << 0;
}

void TestOutlineCommands::pasteOnTheFirstItem() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(int, modifiedAfter);
    // C is copied, not cut, so it appears twice in the results: the original at the end and the
    // pasted one, selected, next to A. "Below" puts it after the whole branch of A, not among its
    // children.
    Build(Tree(), "A[A1] B *C");
    QVERIFY(Run(ids::ID_EDIT_COPY));
    Tree().SelectItem(Item("A"));
    QString title, aboveText, belowText;
    // Both flags start with the wrong value, so the checks below hold only if the dialog was
    // really read.
    bool belowChecked = false, aboveChecked = true;
    ModalDriver::Answer([&](QWidget* m) {
        title = m->windowTitle();
        aboveText = WidgetText(FindControl(m, ids::IDC_PASTE_ABOVE));
        belowText = WidgetText(FindControl(m, ids::IDC_PASTE_BELOW));
        aboveChecked =
            qobject_cast<QRadioButton*>(FindControl(m, ids::IDC_PASTE_ABOVE))->isChecked();
        belowChecked =
            qobject_cast<QRadioButton*>(FindControl(m, ids::IDC_PASTE_BELOW))->isChecked();
        // For "below" nothing is clicked, so that row also proves that OK alone takes the default.
        if (answer == "above")
            SetControlChecked(m, ids::IDC_PASTE_ABOVE, true);
        PressDialogButton(m, answer == "cancel" ? ids::IDCANCEL : ids::IDOK);
    });
    QVERIFY(Run(ids::ID_EDIT_PASTE));
    QCOMPARE(ModalDriver::Log().value(0).dialogId, ids::IDD_PASTE);
    QCOMPARE(title, QStringLiteral("Paste"));
    QCOMPARE(aboveText, QStringLiteral("Paste &above first item"));
    QCOMPARE(belowText, QStringLiteral("Paste &below first item"));
    QVERIFY(belowChecked);
    QVERIFY(!aboveChecked);
    QCOMPARE(Describe(Tree()), expected);
    QCOMPARE(modified, modifiedAfter);
}

void TestOutlineCommands::availability_data() {
    QTest::addColumn<QString>("outline");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QList<int>>("enabled");
    using namespace ids;
    // What any selected item makes available, wherever it stands. The rows add the rest: Indent
    // needs a sibling before the item, Unindent needs a parent, and Paste needs only a filled
    // clipboard.
    const QList<int> selected = {ID_OUTLINE_ADDABOVE, ID_OUTLINE_ADDBELOW,  ID_OUTLINE_EDIT,
                                 ID_OUTLINE_DELETE,   ID_OUTLINE_EXPANDALL, ID_OUTLINE_COLLAPSEALL,
                                 ID_EDIT_CUT,         ID_EDIT_COPY};
    QTest::newRow("empty outline") << "" << false << QList<int>{ID_OUTLINE_ADDBELOW};
    QTest::newRow("empty outline, clipboard")
        << "" << true << QList<int>{ID_OUTLINE_ADDBELOW, ID_EDIT_PASTE};
    QTest::newRow("items, no selection")
        << "A B" << false << QList<int>{ID_OUTLINE_EXPANDALL, ID_OUTLINE_COLLAPSEALL};
    QTest::newRow("items, no selection, clipboard")
        << "A B" << true << QList<int>{ID_OUTLINE_EXPANDALL, ID_OUTLINE_COLLAPSEALL, ID_EDIT_PASTE};
    QTest::newRow("first top-level item") << "*A[A1] B" << false << selected;
    QTest::newRow("second top-level item")
        << "A *B" << false << selected + QList<int>{ID_OUTLINE_INDENT};
    QTest::newRow("first child") << "+A[*A1 A2]" << false
                                 << selected + QList<int>{ID_OUTLINE_UNINDENT};
    QTest::newRow("second child, clipboard")
        << "+A[A1 *A2]" << true
        << selected + QList<int>{ID_OUTLINE_INDENT, ID_OUTLINE_UNINDENT, ID_EDIT_PASTE};
}

void TestOutlineCommands::availability() {
    QFETCH(QString, outline);
    QFETCH(bool, clipboard);
    QFETCH(QList<int>, enabled);
    // The clipboard is filled from a throwaway item, which is removed before the real outline is
    // built. The branch has to outlive the item it was copied from, or the clipboard rows would
    // find Paste unavailable.
    if (clipboard) {
        Build(Tree(), "X");
        view->Commands()->Clipboard().CopyBranch(Tree(), Item("X"));
        Tree().DeleteAllItems();
    }
    Build(Tree(), outline);
    const QString before = Describe(Tree());
    // The available commands are only asked about, not run, since several would open a dialog or
    // change the outline. The unavailable ones are run too, to show that the refusal lies in the
    // command and not just in a greyed menu entry.
    for (int id : kCommands) {
        QCOMPARE(view->IsCommandEnabled(id), enabled.contains(id));
        if (!enabled.contains(id))
            QVERIFY(!Run(id)); // an unavailable command does nothing
    }
    QCOMPARE(Describe(Tree()), before);
    QCOMPARE(modified, 0);
}

void TestOutlineCommands::renameInPlaceIsTheDocumentsRename() {
    Build(Tree(), "*Beach");
    std::vector<OutlineEditKind> told;
    edits->applied = [&](const OutlineEdit& e) { told.push_back(e.kind); };
    view->edit(view->IndexOf(Item("Beach")));
    // The in-place editor is a child of the viewport and exists only while a row is being edited,
    // so it has to be looked up after edit().
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Sunset"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Return through the event loop, so the title may not have
    // changed yet when keyClick returns. The check of told has to come after this wait.
    QTRY_COMPARE(Tree().GetItemText(Tree().GetRootItem()), std::string("Sunset"));
    QCOMPARE(told, std::vector<OutlineEditKind>{OutlineEditKind::Rename});
    QVERIFY(modified >= 1);
}

void TestOutlineCommands::dialogHelp() {
    QTemporaryDir help;
    QFile page(help.filePath(QStringLiteral("albumora.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    qputenv("ALBUMORA_HELP_DIR", QFile::encodeName(help.path()));
    QStringList opened;
    // Takes the place of the real opener, so no browser starts and only the section asked for is
    // noted.
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << url.fragment();
        return true;
    });
    Build(Tree(), "*A B");
    // Paste needs a filled clipboard to be available, and A, the first item, has to be selected
    // for its dialog to appear at all.
    view->Commands()->Clipboard().CopyBranch(Tree(), Item("B"));
    ModalDriver::Answer([](QWidget* m) {
        // F1 goes to a field inside the editor here and to the dialog itself in the Paste case, so
        // help has to work from both.
        QTest::keyClick(FindControl(m, ids::IDC_ITEM_TITLE), Qt::Key_F1);
        PressDialogButton(m, ids::IDCANCEL);
    });
    QVERIFY(Run(ids::ID_OUTLINE_EDIT));
    ModalDriver::Answer([](QWidget* m) {
        QTest::keyClick(m, Qt::Key_F1);
        PressDialogButton(m, ids::IDCANCEL);
    });
    QVERIFY(Run(ids::ID_EDIT_PASTE));
    // The opener holds a reference to the local list opened, so it must not stay installed after
    // this function returns.
    SetUrlOpenerForTesting({});
    // One request from each dialog, in the order they were opened. 0x20000 is 131072, so the first
    // section is context-131202 and the second context-131236.
    QCOMPARE(opened, (QStringList{QString("context-%1").arg(0x20000 + 130),
                                  QString("context-%1").arg(0x20000 + 164)}));
}

void TestOutlineCommands::everyCommandHasItsHelpSection() {
    // The macro has to expand to a quoted string, because the compiler joins it to the literal
    // after it. The test reads the help page from the docs folder, two levels above the test data.
    QFile help(QStringLiteral(ALBUMORA_TEST_DATA "/../../docs/help/albumora.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    QList<int> contexts;
    for (int id : kCommands)
        contexts << ids::HelpContextOfCommand(id);
    contexts << ids::HelpContextOfDialog(ids::IDD_EDIT_ITEM)
             << ids::HelpContextOfDialog(ids::IDD_PASTE);
    // The closing quote is part of the text searched for, so a section whose number merely begins
    // with this one does not count as a match.
    for (int context : contexts)
        QVERIFY2(text.contains(QStringLiteral("id=\"context-%1\"").arg(context)),
                 qPrintable(QString::number(context)));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestOutlineCommands)
#include "tst_outline_commands.moc"

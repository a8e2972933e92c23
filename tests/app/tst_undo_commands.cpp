// Undo and Redo in the real main window: at the top of the Edit menu with texts and prompts that
// name the step, their keys with the focus in the outline and in the picture pane, the item put
// back selected, shown and opened as it was, the label editor's own typing, and the album's
// modified mark.
#include "CommandBars.h"
#include "MainWindowFixture.h"
#include "MessageBox.h"
#include "StatusBar.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace fixture;
using namespace notation;

// One window serves all the tests: it opens before the first and closes after the last, and each
// test that changes an album begins with a fresh one through Start. In the outline notation *
// marks the selected item, + an open one, and brackets hold its children, so "+A[*B] C" is an open
// A with B selected inside it, then C.
class TestUndoCommands : public QObject, public fixture::MainWindowFixture {
    Q_OBJECT
    UndoHistory& History() { return app->Document()->History(); }

    // A fresh album holding outline, as if just opened.
    void Start(const QString& outline) {
        // The qualified name is needed: this Start hides the one in the fixture, and a plain call
        // would call itself without end.
        MainWindowFixture::Start(outline);
        // The tests count and name steps from here, so building the outline must not leave one in
        // the history.
        QVERIFY(!History().CanUndo());
    }
    void DeleteSelected() {
        // The answer has to be waiting before the command runs, since the question is modal and
        // holds RunCommand until it is answered.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, IDYES); });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_DELETE));
    }

private slots:
    void initTestCase() { Open(); }
    void cleanupTestCase() { Close(); }
    void init() { ModalDriver::ClearLog(); }
    void cleanup() { NoModalLeft(); }

    void theEditMenuNamesTheStep() {
        Start("A *B[B1] C");
        QMenu* edit = PopupAt(frame()->menuBar(), 2);
        const QList<QAction*> items = edit->actions();
        // Checked first because the indexes below would otherwise reach past the end of a shorter
        // menu.
        QVERIFY(items.size() >= 6);
        QCOMPARE(CommandIdOf(items[0]), ids::ID_EDIT_UNDO);
        QCOMPARE(CommandIdOf(items[1]), ids::ID_EDIT_REDO);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(CommandIdOf(items[3]), ids::ID_EDIT_CUT);

        // Texts and states are refreshed by this call, so it is repeated after each change before
        // they are read again. The part after the tab is the key shown at the right of the item.
        frame()->Router()->UpdateMenu(edit);
        QCOMPARE(items[0]->text(), QStringLiteral("&Undo\tCtrl+Z"));
        QCOMPARE(items[1]->text(), QStringLiteral("&Redo\tCtrl+Y"));
        QVERIFY(!items[0]->isEnabled());
        QVERIFY(!items[1]->isEnabled());

        DeleteSelected();
        frame()->Router()->UpdateMenu(edit);
        QVERIFY(items[0]->isEnabled());
        QCOMPARE(items[0]->text(), QStringLiteral("&Undo Delete\tCtrl+Z"));
        // Unlike the menu text, the tool tip carries neither the ampersand nor the key.
        QCOMPARE(items[0]->toolTip(), QStringLiteral("Undo Delete"));
        QVERIFY(!items[1]->isEnabled());
        // Hovering the item shows its prompt in the status bar, naming the step.
        emit items[0]->hovered();
        QCOMPARE(frame()->MessagePaneText(), QStringLiteral("Undo the last action: Delete"));

        items[0]->trigger();
        QCOMPARE(Describe(Tree()), QStringLiteral("A *B[B1] C"));
        frame()->Router()->UpdateMenu(edit);
        QVERIFY(!items[0]->isEnabled());
        QCOMPARE(items[0]->text(), QStringLiteral("&Undo\tCtrl+Z"));
        QCOMPARE(items[1]->text(), QStringLiteral("&Redo Delete\tCtrl+Y"));
        emit items[1]->hovered();
        QCOMPARE(frame()->MessagePaneText(),
                 QStringLiteral("Redo the previously undone action: Delete"));
        // Nothing is left to undo here, so the prompt falls back to its general form without a
        // step's name.
        emit items[0]->hovered();
        QCOMPARE(frame()->MessagePaneText(), QStringLiteral("Undo the last action"));
        items[1]->trigger();
        // Redo repeats the deletion with its selection too: B's place is taken by the next item,
        // C.
        QCOMPARE(Describe(Tree()), QStringLiteral("A *C"));
        QVERIFY(app->Document()->IsModified());
    }

    void keys_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("undoKeys");
        QTest::addColumn<QString>("redoKeys");
        // Two panes by two pairs of keys make four rows, so each pair is tried with the focus in
        // either pane.
        for (bool picture : {false, true}) {
            const char* pane = picture ? "picture pane" : "outline pane";
            QTest::addRow("Ctrl+Z, Ctrl+Y, %s", pane) << picture << "Ctrl+Z"
                                                      << "Ctrl+Y";
            QTest::addRow("Alt+Backspace, Ctrl+Shift+Z, %s", pane) << picture << "Alt+Backspace"
                                                                   << "Ctrl+Shift+Z";
        }
    }
    void keys() {
        QFETCH(bool, picture);
        QFETCH(QString, undoKeys);
        QFETCH(QString, redoKeys);
        Start("A *B C");
        // Indenting B makes it a child of A and opens A, which gives the undo both a move and an
        // open state to take back.
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_INDENT));
        QCOMPARE(Describe(Tree()), QStringLiteral("+A[*B] C"));
        Focus(picture);
        Key(undoKeys);
        QTRY_COMPARE(Describe(Tree()), QStringLiteral("A *B C"));
        // The mark follows the position in the history: back at the starting point the album
        // counts as unchanged, and the redo below marks it again.
        QVERIFY(!app->Document()->IsModified());
        Key(undoKeys); // nothing more to undo: nothing happens
        QCOMPARE(Describe(Tree()), QStringLiteral("A *B C"));
        Key(redoKeys);
        QTRY_COMPARE(Describe(Tree()), QStringLiteral("+A[*B] C"));
        QVERIFY(app->Document()->IsModified());
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    void theItemComesBackSelectedShownAndOpen() {
        Start("A +B[+B1[B11] B2] C");
        // Selected through the view, then read from the tree, to show that the two agree before
        // anything is deleted.
        outline()->setCurrentIndex(outline()->IndexOf(Item("B1")));
        QCOMPARE(Tree().GetSelectedItem(), Item("B1"));
        QVERIFY(outline()->isExpanded(outline()->IndexOf(Item("B1"))));
        // The pages the pane asks for, recorded; the picture pane gets them back afterwards.
        std::vector<std::string> pages;
        // The recorder refers to the local list, so the window, which lives on after this test,
        // must not keep it.
        outline()->SetPageShower([&](const std::string& title, const std::string&,
                                     const std::string&) { pages.push_back(title); });
        // Done in a destructor so that it also happens when a failed check returns early. Being
        // declared after the list, it is destroyed before it, and the recorder is gone while the
        // list still exists.
        struct Restore {
            CMainFrame* frame;
            ~Restore() {
                // The pointer is copied into the function because this object is gone by the time
                // a page is asked for.
                frame->OutlinePane()->SetPageShower(
                    [f = frame](const std::string& t, const std::string& c, const std::string& l) {
                        f->PicturePane()->ShowItemPage(t, c, l);
                    });
            }
        } restore{frame()};
        Tree().SelectItem(Item("B"));
        DeleteSelected();
        QCOMPARE(Describe(Tree()), QStringLiteral("A *C"));
        // Pages asked for by the selection and the deletion are dropped, so what is recorded next
        // comes from the undo.
        pages.clear();
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QCOMPARE(Describe(Tree()), QStringLiteral("A *+B[+B1[B11] B2] C"));
        // Selected and shown in the pane, its open branches open again.
        QCOMPARE(outline()->currentIndex(), outline()->IndexOf(Item("B")));
        QVERIFY(outline()->isExpanded(outline()->IndexOf(Item("B"))));
        QVERIFY(outline()->isExpanded(outline()->IndexOf(Item("B1"))));
        QVERIFY(!pages.empty());
        QCOMPARE(pages.back(), std::string("B"));

        // An edit undone shows the texts as they were, though the selection stays.
        ModalDriver::Answer([](QWidget* m) {
            SetControlText(m, ids::IDC_ITEM_TITLE, QStringLiteral("Bee"));
            PressDialogButton(m, ids::IDOK);
        });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_EDIT));
        QCOMPARE(pages.back(), std::string("Bee"));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        // The selected item is the same before and after, so no change of selection would refresh
        // the page; the undo has to ask for it itself.
        QCOMPARE(pages.back(), std::string("B"));
        QCOMPARE(outline()->model()->data(outline()->IndexOf(Item("B"))).toString(),
                 QStringLiteral("B"));

        // Undoing an indent closes the item it opened, and the moved branch opens as it was.
        Tree().SelectItem(Item("C"));
        // B is closed but B1 keeps its own open state, which is why the + before B1 stays in the
        // notation.
        outline()->collapse(outline()->IndexOf(Item("B")));
        QCOMPARE(Describe(Tree()), QStringLiteral("A B[+B1[B11] B2] *C"));
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_INDENT));
        // C becomes the last child of B, and B opens to show it; the undo must close B again, as
        // it was closed before.
        QCOMPARE(Describe(Tree()), QStringLiteral("A +B[+B1[B11] B2 *C]"));
        QVERIFY(outline()->isExpanded(outline()->IndexOf(Item("B"))));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QCOMPARE(Describe(Tree()), QStringLiteral("A B[+B1[B11] B2] *C"));
        QVERIFY(!outline()->isExpanded(outline()->IndexOf(Item("B"))));
        Tree().SelectItem(Item("B"));
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_INDENT));
        // The moved branch arrives with B1 closed, so the undo cannot just move it back: it has to
        // restore B1's open state from before the step.
        QCOMPARE(Describe(Tree()), QStringLiteral("+A[*B[B1[B11] B2]] C"));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QCOMPARE(Describe(Tree()), QStringLiteral("A *B[+B1[B11] B2] C"));
        QVERIFY(!outline()->isExpanded(outline()->IndexOf(Item("A"))));
        // An item's open state is kept even under a closed parent, so B1 counts as open while B is
        // shut.
        QVERIFY(outline()->isExpanded(outline()->IndexOf(Item("B1"))));
    }

    void theLabelEditorUndoesItsOwnTyping() {
        Start("*A B");
        // With this step in the history, an Undo that went past the editor to the album would show
        // at once, as A would come back.
        DeleteSelected(); // a step of the album's own
        QCOMPARE(Describe(Tree()), QStringLiteral("*B"));
        Focus(false);
        outline()->edit(outline()->IndexOf(Item("B")));
        auto* editor = outline()->viewport()->findChild<QLineEdit*>();
        // The editor exists only while a label is being edited; without this check a null pointer
        // would be used below.
        QVERIFY(editor);
        // Nothing typed yet: Undo is the editor's and has nothing to take back.
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_EDIT_UNDO));
        editor->selectAll();
        // Typing over the selected "B" is taken back in one go, so a single Undo leads from
        // "Beach" to "B" and a single Redo back.
        QTest::keyClicks(editor, QStringLiteral("Beach"));
        QCOMPARE(editor->text(), QStringLiteral("Beach"));
        QVERIFY(frame()->IsCommandEnabled(ids::ID_EDIT_UNDO));
        QTest::keyClick(editor, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(editor->text(), QStringLiteral("B"));
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("Beach"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("B"));
        // The album did not move.
        QCOMPARE(Describe(Tree()), QStringLiteral("*B"));
        // The deletion is the one step there is; the typing and its undoing inside the editor
        // added none.
        QCOMPARE(History().UndoCount(), std::size_t(1));
        // End drops the selection that may be left by the undo and puts the cursor last, so "ay"
        // is added to "B" and gives "Bay".
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("ay"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Describe(Tree()), QStringLiteral("*Bay"));
        // Only the finished edit becomes a step of the album, one for the whole label. The first
        // Undo below therefore takes back the rename and the second the deletion.
        QCOMPARE(QString::fromStdString(History().UndoName()), QStringLiteral("Rename"));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QCOMPARE(Describe(Tree()), QStringLiteral("*B"));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QCOMPARE(Describe(Tree()), QStringLiteral("*A B"));
        QVERIFY(!app->Document()->IsModified());
    }

    void helpHasTheirSections() {
        QFile help(QStringLiteral(ALBUMORA_TEST_DATA "/../../docs/help/albumora.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(help.readAll());
        // The help page is matched by the number of each command's help context, so a section
        // whose id differs from that number fails here.
        for (int id : {ids::ID_EDIT_UNDO, ids::ID_EDIT_REDO})
            QVERIFY2(text.contains(
                         QStringLiteral("id=\"context-%1\"").arg(ids::HelpContextOfCommand(id))),
                     qPrintable(QString::number(id)));
        // What Undo leaves alone is said there too.
        QVERIFY(text.contains(QStringLiteral("Items brought back by Undo do not come back")));
    }

    void undoneToTheSavedStateAsksNothing() {
        Start("*A B");
        DeleteSelected();
        QVERIFY(app->Document()->IsModified());
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_UNDO));
        QVERIFY(!app->Document()->IsModified());
        // The deletion asked its own question; the log is emptied so that only a box from the new
        // album would show.
        ModalDriver::ClearLog();
        QVERIFY(frame()->RunCommand(ids::ID_FILE_NEW)); // no "Save changes?" question
        QVERIFY(ModalDriver::Log().isEmpty());
        // A new album starts with an empty history; the deletion that could still be redone a
        // moment ago belongs to the old one.
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_EDIT_UNDO));
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_EDIT_REDO));
    }
};

QTEST_MAIN(TestUndoCommands)
#include "tst_undo_commands.moc"

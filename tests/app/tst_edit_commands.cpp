// The outline's editing commands in the real main window: their keys with the focus in the
// outline and in the picture pane (whose browser would keep the standard editing keys for
// itself), the menu, the toolbar and the context menu, the document's modified flag, and the
// clipboard living across New and Open.
#include "CommandBars.h"
#include "MainWindowFixture.h"
#include "MessageBox.h"
#include "OutlineCommands.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace fixture;
using namespace notation;

// All tests share one main window, opened once before the first and closed after the last, so each
// lays out its own outline with Start and must not leave an unsaved change behind. In the outline
// strings, * marks the selected item and brackets hold an item's children: "A *B[B1]" is two
// top-level items, with B selected and B1 under it.
class TestEditCommands : public QObject, public fixture::MainWindowFixture {
    Q_OBJECT
    CItemClipboard& Clipboard() { return outline()->Commands()->Clipboard(); }

private slots:
    void initTestCase() { Open(); }
    void cleanupTestCase() { Close(); }
    // Emptying the log here lets a test read entry 0 as the first question it raised itself.
    void init() { ModalDriver::ClearLog(); }
    void cleanup() { NoModalLeft(); }

    void keys_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("asks"); // dialog template, -1 for the Delete question, 0 none
        QTest::addColumn<bool>("copied");
        struct Row {
            const char* keys;
            const char* before;
            bool clipboard;
            const char* after;
            int asks;
            bool copied;
        };
        // Rows that raise a question expect the outline unchanged, because the test answers Cancel
        // or No. The paste rows select the last item, where X goes in below without asking: "A *B"
        // becomes "A B *X".
        const Row rows[] = {
            {"Alt+Ins", "*A", false, "*A", ids::IDD_EDIT_ITEM, false},
            {"Alt+Shift+Ins", "*A", false, "*A", ids::IDD_EDIT_ITEM, false},
            {"Alt+Shift+Down", "*A", false, "*A", ids::IDD_EDIT_ITEM, false},
            {"F2", "*A", false, "*A", ids::IDD_EDIT_ITEM, false},
            {"Alt+Right", "A *B", false, "+A[*B]", 0, false},
            {"Alt+Left", "+A[*B]", false, "A *B", 0, false},
            {"Alt+Del", "*A", false, "*A", -1, false},
            {"Ctrl+C", "*A", false, "*A", 0, true},
            {"Ctrl+Ins", "*A", false, "*A", 0, true},
            {"Ctrl+X", "A *B", false, "*A", 0, true},
            {"Shift+Del", "A *B", false, "*A", 0, true},
            {"Ctrl+V", "A *B", true, "A B *X", 0, true},
            {"Shift+Ins", "A *B", true, "A B *X", 0, true},
        };
        // Every key runs once per pane, with the same expected result in both.
        for (bool picture : {false, true})
            for (const Row& r : rows)
                QTest::addRow("%s, %s", r.keys, picture ? "picture pane" : "outline pane")
                    << picture << r.keys << r.before << r.clipboard << r.after << r.asks
                    << r.copied;
    }
    void keys() {
        QFETCH(bool, picture);
        QFETCH(QString, keys);
        QFETCH(QString, before);
        QFETCH(bool, clipboard);
        QFETCH(QString, after);
        QFETCH(int, asks);
        QFETCH(bool, copied);
        // The branch to paste is copied from a real item, so an outline holding X must exist
        // before the clipboard is filled. The second Start then replaces that outline, and only
        // the clipboard still holds X.
        Start("X");
        Clipboard().Clear();
        if (clipboard)
            Clipboard().CopyBranch(Tree(), Item("X"));
        Start(before);
        Focus(picture);
        // The answer has to be arranged before the key is sent, since the dialog is modal and
        // would hold up the test with nobody to close it.
        if (asks != 0)
            ModalDriver::Answer([asks](QWidget* m) {
                if (asks == -1)
                    PressMessageBoxButton(m, IDNO);
                else
                    PressDialogButton(m, ids::IDCANCEL);
            });
        // Only the first chord of the sequence is sent, so a row can name just one key
        // combination.
        const QKeyCombination key = QKeySequence(keys)[0];
        // The key goes to whichever widget holds the focus, not to the outline directly; that is
        // what puts the picture pane's own key handling to the test.
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(Describe(Tree()), after);
        // With an empty log, value(0) yields a default entry, so a question that never came fails
        // the comparison instead of reading out of range.
        if (asks > 0)
            QCOMPARE(ModalDriver::Log().value(0).dialogId, asks);
        else if (asks == -1)
            QCOMPARE(ModalDriver::Log().value(0).kind, QStringLiteral("message"));
        else
            QVERIFY(ModalDriver::Log().isEmpty());
        // Paste rows expect true as well: pasting leaves the clipboard filled.
        QCOMPARE(!Clipboard().IsEmpty(), copied);
        // The flag must follow the outline exactly: Ctrl+C leaves "*A" as it was and the document
        // unmodified, while Ctrl+X turns "A *B" into "*A" and marks it.
        QCOMPARE(app->Document()->IsModified(), before != after);
    }

    void menuToolbarAndContextMenu() {
        Start("A *B[B1]");
        Clipboard().Clear();
        QMenuBar* bar = frame()->menuBar();
        QMenu* outlineMenu = PopupAt(bar, 1);
        QMenu* editMenu = PopupAt(bar, 2);
        // Enabled states are read from the actions, so they have to be refreshed after each change
        // to the selection, outline or clipboard.
        frame()->Router()->UpdateMenu(outlineMenu);
        frame()->Router()->UpdateMenu(editMenu);
        const auto menuEnabled = [&](int id) { return FindCommandAction(bar, id)->isEnabled(); };
        // B can be indented under A, its upper neighbour, but is already at the top level and
        // cannot move out. Its child B1 gives Expand All something to act on, and the cleared
        // clipboard rules out Paste.
        QVERIFY(menuEnabled(ids::ID_OUTLINE_INDENT));
        QVERIFY(!menuEnabled(ids::ID_OUTLINE_UNINDENT));
        QVERIFY(menuEnabled(ids::ID_OUTLINE_EXPANDALL));
        QVERIFY(menuEnabled(ids::ID_EDIT_CUT));
        QVERIFY(!menuEnabled(ids::ID_EDIT_PASTE));

        QToolBar* toolbar = frame()->ToolBar();
        frame()->Router()->UpdateToolBars();
        QVERIFY(FindCommandAction(toolbar, ids::ID_OUTLINE_INDENT)->isEnabled());
        QVERIFY(!FindCommandAction(toolbar, ids::ID_OUTLINE_UNINDENT)->isEnabled());
        FindCommandAction(toolbar, ids::ID_OUTLINE_INDENT)->trigger();
        QCOMPARE(Describe(Tree()), QStringLiteral("+A[*B[B1]]"));
        frame()->Router()->UpdateMenu(outlineMenu);
        QVERIFY(menuEnabled(ids::ID_OUTLINE_UNINDENT));
        FindCommandAction(outlineMenu, ids::ID_OUTLINE_UNINDENT)->trigger();
        QCOMPARE(Describe(Tree()), QStringLiteral("A *B[B1]"));
        FindCommandAction(editMenu, ids::ID_EDIT_COPY)->trigger();
        frame()->Router()->UpdateToolBars();
        QVERIFY(FindCommandAction(toolbar, ids::ID_EDIT_PASTE)->isEnabled());
        FindCommandAction(toolbar, ids::ID_EDIT_PASTE)->trigger();
        QCOMPARE(Describe(Tree()), QStringLiteral("A B[B1] *B[B1]"));

        // The context menu is the "&Outline" menu, with the same availability.
        Tree().SelectItem(Item("A"));
        // Both start at the opposite of the expected value, so the checks fail if the timer's code
        // never runs.
        bool indentShown = true, collapseShown = false;
        // Queued before the click, because the menu is open only while its own event loop runs;
        // the callback inspects it from inside that loop and then closes it.
        QTimer::singleShot(0, outline(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // A is the first item, with nothing above it to be indented under.
            indentShown = FindCommandAction(menu, ids::ID_OUTLINE_INDENT)->isEnabled();
            collapseShown = FindCommandAction(menu, ids::ID_OUTLINE_COLLAPSEALL)->isEnabled();
            FindCommandAction(menu, ids::ID_OUTLINE_DELETE)->trigger();
            menu->close();
        });
        // Delete, triggered from the context menu, asks first; this Yes must be waiting by then.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, IDYES); });
        // visualRect gives viewport coordinates, so the click is sent to the viewport.
        const QPoint onA = outline()->visualRect(outline()->IndexOf(Item("A"))).center();
        QTest::mouseClick(outline()->viewport(), Qt::RightButton, {}, onA);
        QVERIFY(!indentShown);
        QVERIFY(collapseShown);
        QTRY_COMPARE(Describe(Tree()), QStringLiteral("*B[B1] B[B1]"));
        QVERIFY(app->Document()->IsModified());
    }

    void theClipboardLivesAcrossNewAndOpen() {
        Start("*A[A1] B");
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_COPY));
        QVERIFY(frame()->RunCommand(ids::ID_FILE_NEW));
        // The outline is empty now, so what Paste brings back, child included, can only come from
        // the clipboard.
        QCOMPARE(Tree().GetCount(), std::size_t(0));
        QVERIFY(frame()->IsCommandEnabled(ids::ID_EDIT_PASTE));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_PASTE));
        QCOMPARE(Describe(Tree()), QStringLiteral("*A[A1]"));
        QVERIFY(app->Document()->IsModified());

        QTemporaryDir dir;
        const QString album = dir.filePath("Other.abm");
        {
            OutlineTree other;
            Build(other, "C D");
            std::string bytes;
            ArchiveWriter w(bytes);
            WriteOutline(other, w);
            // The bytes are written to disk only after the flush, so that nothing is left behind
            // in the writer.
            w.Flush();
            WriteFile(album, QByteArray::fromStdString(bytes));
        }
        // The paste above marked the document; clearing the flag lets Open go ahead without
        // unsaved changes in the way.
        app->Document()->SetModifiedFlag(false);
        QVERIFY(app->OpenDocumentFile(album));
        QCOMPARE(Describe(Tree()), QStringLiteral("*C D"));
        // The first item is selected after Open: Paste asks where; below is the default.
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDOK); });
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_PASTE));
        QCOMPARE(Describe(Tree()), QStringLiteral("C *A[A1] D"));
        app->Document()->SetModifiedFlag(false);
    }

    void theModifiedFlag() {
        Start("*A");
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDCANCEL); });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_ADDBELOW));
        QVERIFY(!app->Document()->IsModified());
        // OK with nothing changed changes nothing: the album is not marked.
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDOK); });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_EDIT));
        QVERIFY(!app->Document()->IsModified());
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_EDIT_UNDO));
        ModalDriver::Answer([](QWidget* m) {
            // The caption is separate from the item's text: Item("A") still finds the item further
            // down.
            SetControlText(m, ids::IDC_ITEM_CAPTION, QStringLiteral("A caption"));
            PressDialogButton(m, ids::IDOK);
        });
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_EDIT));
        QVERIFY(app->Document()->IsModified());
        app->Document()->SetModifiedFlag(false);
        // Expanding and copying touch only the view and the clipboard, so neither may mark the
        // document.
        QVERIFY(frame()->RunCommand(ids::ID_OUTLINE_EXPANDALL));
        QVERIFY(frame()->RunCommand(ids::ID_EDIT_COPY));
        QVERIFY(!app->Document()->IsModified());
        // Renaming in place is the document's rename.
        outline()->edit(outline()->IndexOf(Item("A")));
        auto* editor = outline()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegate commits on Return through a queued call, so the rename shows only
        // once events have run.
        QTRY_VERIFY(app->Document()->IsModified());
        QCOMPARE(Tree().GetItemText(Tree().GetRootItem()), std::string("Renamed"));
        app->Document()->SetModifiedFlag(false);
    }
};

QTEST_MAIN(TestEditCommands)
#include "tst_edit_commands.moc"

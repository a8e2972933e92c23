// The keys and marks a desktop user expects in the real main window: Ctrl+Q, Ctrl+F and the
// Delete key from either pane and in the label editor, the title bar's mark for unsaved
// changes, and the split between the panes kept from one start to the next.
#include "MainWindowFixture.h"
#include "MessageBox.h"

#include "InstanceRegistry.h"

#include <QDir>
#include <QLineEdit>
#include <QLocalSocket>
#include <QTemporaryDir>

using namespace fixture;
using namespace notation;

// Keys go to one running application, started once and shared by the tests. A test that needs an
// outline calls Start(), which clears the modified flag before File > New so that no save question
// appears, and builds the outline from notation, the star marking the selected item. An answer to
// a dialog is queued before the key that opens it; cleanup() then fails the test if an answer was
// left unused or a dialog came up unasked.
class TestDesktop : public QObject, public fixture::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { Open(); }
    void cleanupTestCase() { Close(); }
    // The log belongs to ModalDriver and not to the test object, so it is emptied here; the tests
    // count its entries and read the first one.
    void init() { ModalDriver::ClearLog(); }
    void cleanup() { NoModalLeft(); }

    void deleteKey_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");
        // Deleting B takes its child B1 along, and the selection moves on to C.
        QTest::newRow("outline, yes") << false << int(IDYES) << "A *C";
        QTest::newRow("outline, no") << false << int(IDNO) << "A *B[B1] C";
        // The picture pane has no items to delete: the key is not the outline's there.
        QTest::newRow("picture pane") << true << 0 << "A *B[B1] C";
    }
    void deleteKey() {
        QFETCH(bool, picture);
        QFETCH(int, answer);
        QFETCH(QString, after);
        Start("A *B[B1] C");
        Focus(picture);
        // Queued before the key is pressed, since the message box may open and wait inside Key()
        // itself.
        if (answer)
            ModalDriver::Answer([answer](QWidget* m) { PressMessageBoxButton(m, answer); });
        Key(QStringLiteral("Del"));
        // With "no" and in the picture pane the outline is already as expected, so this passes at
        // once; the log and the modified flag below tell those rows apart.
        QTRY_COMPARE(Describe(Tree()), after);
        if (answer) {
            // The question of Alt+Delete.
            QCOMPARE(ModalDriver::Log().value(0).kind, QStringLiteral("message"));
            QVERIFY(ModalDriver::Log().value(0).text.startsWith(QStringLiteral("Delete \"B\"?")));
        } else {
            QVERIFY(ModalDriver::Log().isEmpty());
        }
        QCOMPARE(app->Document()->IsModified(), answer == IDYES);
    }

    void deleteInTheLabelEditorEditsTheLabel() {
        Start("*Anna");
        Focus(false);
        outline()->edit(outline()->IndexOf(Item("Anna")));
        QLineEdit* editor = nullptr;
        // The assignment sits inside the condition so that every retry looks for the editor again.
        // The focus matters because Key() presses in the focus widget.
        QTRY_VERIFY((editor = outline()->viewport()->findChild<QLineEdit*>()) &&
                    editor->hasFocus());
        // Moving the cursor also drops any selection; with the whole label selected, Delete would
        // empty it instead of taking just the first letter.
        editor->setCursorPosition(0);
        Key(QStringLiteral("Del"));
        QCOMPARE(editor->text(), QStringLiteral("nna"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(Describe(Tree()), QStringLiteral("*nna"));
        QVERIFY(ModalDriver::Log().isEmpty());
        // The rename left the document modified. Clearing the flag keeps a later New or exit from
        // asking to save.
        app->Document()->SetModifiedFlag(false);
    }

    void aDialogKeepsItsKeys() {
        Start("*Anna");
        Focus(false);
        QString title;
        // No count can be -1, so the comparison with 0 below fails if the answer never ran.
        int modalsInside = -1;
        ModalDriver::Answer([&](QWidget* m) {
            auto* edit = qobject_cast<QLineEdit*>(FindControl(m, ids::IDC_ITEM_TITLE));
            QVERIFY(edit);
            edit->setFocus();
            edit->setCursorPosition(0);
            // The open dialog is in the log already, so the difference taken below counts only
            // what the three keys opened.
            const int before = int(ModalDriver::Log().size());
            // Delete is the field's; the window's Ctrl+F and Ctrl+Q do not reach past the dialog.
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
            // Anything the keys have posted gets its turn before the count is taken.
            QCoreApplication::processEvents();
            modalsInside = int(ModalDriver::Log().size()) - before;
            title = edit->text();
            // Cancel drops the edit: the field read "nna" here, yet the outline below still says
            // "Anna".
            PressDialogButton(m, ids::IDCANCEL);
        });
        Key(QStringLiteral("F2"));
        QTRY_COMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(title, QStringLiteral("nna"));
        QCOMPARE(modalsInside, 0);
        QCOMPARE(Describe(Tree()), QStringLiteral("*Anna"));
        QVERIFY(frame()->isVisible());
    }

    void ctrlFSearches_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("outline pane") << false;
        QTest::newRow("picture pane") << true;
    }
    void ctrlFSearches() {
        QFETCH(bool, picture);
        Start("*A");
        Focus(picture);
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDCANCEL); });
        Key(QStringLiteral("Ctrl+F"));
        QTRY_COMPARE(ModalDriver::Log().size(), 1);
        // One modal alone would not prove much; the id shows that it was the search dialog.
        QCOMPARE(ModalDriver::Log().value(0).dialogId, ids::IDD_SEARCH);
    }

    void ctrlQExits_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("outline pane") << false;
        QTest::newRow("picture pane") << true;
    }
    void ctrlQExits() {
        QFETCH(bool, picture);
        Start("*A");
        // The flag alone is enough to bring up the question; no edit is needed.
        app->Document()->SetModifiedFlag(true);
        Focus(picture);
        // As File > Exit: unsaved changes are asked about first; Cancel keeps the program.
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDCANCEL); });
        Key(QStringLiteral("Ctrl+Q"));
        QTRY_COMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log().value(0).kind, QStringLiteral("message"));
        QVERIFY2(ModalDriver::Log().value(0).text.contains(QStringLiteral("Untitled")),
                 qPrintable(ModalDriver::Log().value(0).text));
        QVERIFY(frame()->isVisible());
        app->Document()->SetModifiedFlag(false);
    }

    void theTitleMarksUnsavedChanges() {
        Start("*A");
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Albumora"));
        // The title is compared right after the edit without waiting, so the mark has to be set
        // within the call.
        app->Document()->Edits().Rename(Item("A"), "B");
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled* - Albumora"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Trip.abm"));
        QVERIFY(app->Document()->DoSave(path));
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm - Albumora"));
        app->Document()->Edits().Rename(Item("B"), "C");
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm* - Albumora"));
        // Undone back to the saved album: no mark; done again: marked again.
        app->Document()->OnEditUndo();
        QCOMPARE(Describe(Tree()), QStringLiteral("*B"));
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm - Albumora"));
        app->Document()->OnEditRedo();
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm* - Albumora"));
        // Undone past the saved state, the album differs from the file again.
        app->Document()->OnEditUndo();
        // The edits went from A to B, saved, and then to C. The first undo returns to the saved B,
        // the second goes on to A, which the file does not hold, so the mark comes back.
        app->Document()->OnEditUndo();
        QCOMPARE(Describe(Tree()), QStringLiteral("*A"));
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm* - Albumora"));
        // Saving makes A the saved state, although it was reached by undoing.
        QVERIFY(app->Document()->DoSave(path));
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Trip.abm - Albumora"));
        // New lets go of the path before the temporary folder is removed at the end of the
        // function.
        QVERIFY(frame()->RunCommand(ids::ID_FILE_NEW));
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Albumora"));
    }

    // What a second start's session chooser lists: the title as the window shows it.
    void aSecondStartSeesTheMark() {
        Start("*A");
        app->Document()->Edits().Rename(Item("A"), "B");
        const QDir folder(QString::fromStdString(InstanceFolder()));
        // The process id in the pattern leaves out other running instances. QDir lists sockets
        // only with the System filter.
        const QStringList own = folder.entryList(
            {QStringLiteral("instance-%1-*").arg(QCoreApplication::applicationPid())},
            QDir::System);
        QCOMPARE(own.size(), 1);
        QLocalSocket socket;
        socket.connectToServer(folder.filePath(own.first()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("ALBUMORA/1 TITLE\n");
        QByteArray answer;
        // The answer comes from this same process, so events must keep running during the wait. It
        // may arrive in pieces, which are joined until the newline.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).endsWith('\n'), 10000);
        // The newline is trimmed first, then the percent escapes are decoded, which brings back
        // the spaces and the star of the title.
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(answer.trimmed())),
                 QStringLiteral("ALBUMORA/1 TITLE Untitled* - Albumora"));
        app->Document()->SetModifiedFlag(false);
    }

    void theSplitIsKeptAcrossStarts() {
        const int total = frame()->Splitter()->sizes().value(0) +
                          frame()->Splitter()->sizes().value(1);
        // Off the middle, so an even split cannot pass: a total of 1000 gives 537 and 463.
        const int chosen = total / 2 + 37;
        frame()->SetColumnWidths(chosen, total - chosen);
        QTRY_COMPARE(frame()->Splitter()->sizes().value(0), chosen);
        // The next start builds a new frame, so only what was stored outside it can bring the
        // width back.
        StopApp(app);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
        QCOMPARE(frame()->Splitter()->sizes().value(0), chosen);

        // A pane maximised: the split kept is the last one with both panes showing.
        const int second = total / 3;
        // Differs from the first width, 333 against 537 for a total of 1000, so the value kept
        // earlier cannot pass for this one.
        frame()->SetColumnWidths(second, total - second);
        QTRY_COMPARE(frame()->Splitter()->sizes().value(0), second);
        QVERIFY(frame()->RunCommand(ids::ID_VIEW_MAXIMIZEPICTURE));
        // The outline pane is now 0 wide, and that is the width that must not be kept at the stop.
        QTRY_COMPARE(frame()->Splitter()->sizes().value(0), 0);
        StopApp(app);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
        QCOMPARE(frame()->Splitter()->sizes().value(0), second);
        QVERIFY(frame()->Splitter()->sizes().value(1) > 0);
    }

    void theHelpNamesWhatIsNew() {
        QFile help(QStringLiteral(ALBUMORA_TEST_DATA "/../../docs/help/albumora.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(help.readAll());
        for (const char* anchor : {"paths", "drives", "file-name-titles", "drop-files",
                                   "desktop-keys", "title-bar", "settings-saving", "kept-split",
                                   "email-captions", "changes"})
            QVERIFY2(text.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(anchor))),
                     anchor);
        // These are looked for in the raw HTML, tags included, so a phrase broken over two lines
        // in the help would not be found.
        for (const char* words : {"Use file names as titles", "All Picture Files",
                                  "<kbd>Ctrl+Q</kbd>", "<kbd>Ctrl+F</kbd>", "<code>.jpeg</code>",
                                  "Family.abm* - Albumora", "takes effect when you press"})
            QVERIFY2(text.contains(QLatin1String(words)), words);
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"

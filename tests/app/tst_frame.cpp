// The main window: the command route, the accelerators, the pane layout commands, moving the
// divider from the keyboard, the bars and the About box.

#include "AppFixture.h"
#include "AlbumoraTreeView.h"
#include "CommandBars.h"
#include "Ids.h"
#include "MessageBox.h"
#include "PaneSplitter.h"
#include "Shell.h"
#include "StatusBar.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QUrl>

using namespace fixture;

// Checks the main window as a whole by running commands, sending keys and reading back the
// splitter, the bars and the dialogs that open. One program serves all the tests, and Qt Test runs
// them in the order they are declared, so the pane sizes, settings and modified flag that one test
// leaves are what the next one starts with. The starting split is therefore measured before the
// tests that maximize panes or move the divider. Dialogs are handled by answers queued in
// ModalDriver before the command runs, and what they saw is compared after it returns.
class TestFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;
    CMainFrame* frame() { return app->Frame(); }
    CPaneSplitter* splitter() { return frame()->Splitter(); }
    QWidget* outline() { return static_cast<QWidget*>(frame()->OutlinePane()); }
    QWidget* picture() { return static_cast<QWidget*>(frame()->PicturePane()); }

    // Gives tests that send keys a known start: later keys go to whichever widget has the focus,
    // so the wait must succeed first.
    void FocusOutline() {
        frame()->activateWindow();
        static_cast<QWidget*>(frame()->OutlinePane())->setFocus();
        QTRY_VERIFY(splitter()->FocusInPane(0));
    }

private slots:
    void initTestCase() {
        // Both settings are written before StartApp because startsWithItsSettings expects the
        // program to have come up with them.
        Store().WriteProfileInt("Settings", "ShowToolbar", 0);
        Store().WriteProfileInt("Settings", "AutoSaveMinutes", 3);
        app = StartApp();
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowActive(frame(), 30000));
    }
    void cleanupTestCase() { StopApp(app); }
    void init() { ModalDriver::ClearLog(); }

    void startsWithItsSettings() {
        QCOMPARE(frame()->windowTitle(), QStringLiteral("Untitled - Albumora"));
        // The setting is in minutes and the interval in milliseconds: 3 gives 180000.
        QCOMPARE(frame()->AutoSaveInterval(), 3 * 60000);
        // "ShowToolbar" 0: no toolbar until the setting is on and the bar is shown again.
        QVERIFY(!frame()->ToolBar()->isVisible());
        Store().WriteProfileInt("Settings", "ShowToolbar", 1);
        // Writing the setting alone does not change the window; ShowBar applies it, with 0 for the
        // toolbar and 1 for the status bar.
        frame()->ShowBar(0);
        QVERIFY(frame()->ToolBar()->isVisible());
        QVERIFY(frame()->Status()->isVisible());
        Store().WriteProfileInt("Settings", "ShowStatusbar", 0);
        frame()->ShowBar(1);
        QVERIFY(!frame()->Status()->isVisible());
        // Turned on again so that later tests run with the bar visible.
        Store().WriteProfileInt("Settings", "ShowStatusbar", 1);
        frame()->ShowBar(1);
        QVERIFY(frame()->Status()->isVisible());
    }

    void theSplitIsAQuarterAndThreeQuarters() {
        const QList<int> sizes = splitter()->sizes();
        const int total = sizes[0] + sizes[1];
        // One pixel is allowed for rounding: with a total of 1003 the quarter is 250, and 249 to
        // 251 pass. QSplitter's sizes leave out the divider's own width.
        QVERIFY(qAbs(sizes[0] - total / 4) <= 1);
    }

    void aPictureCommandRunsWhileTheOutlineHasTheFocus() {
        FocusOutline();
        QString shown;
        // The class name is noted while the dialog exists and compared after the command has
        // returned. Rejecting it leaves the page settings alone.
        ModalDriver::Answer([&](QWidget* m) {
            shown = QString::fromLatin1(m->metaObject()->className());
            qobject_cast<QDialog*>(m)->reject();
        });
        QVERIFY(frame()->RunCommand(ids::ID_FILE_PAGESETUP));
        QCOMPARE(shown, QStringLiteral("QPageSetupDialog"));
        QVERIFY(frame()->IsCommandEnabled(ids::ID_FILE_PRINT));
    }

    void commandsNobodyHandlesAreDisabled() {
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_EDIT_UNDO));
        QVERIFY(frame()->IsCommandEnabled(ids::ID_FILE_SAVE));
        // The recent-file entries are disabled while the list is empty.
        QVERIFY(!frame()->IsCommandEnabled(ids::ID_FILE_MRU_FIRST));
        QMenu* file = PopupAt(frame()->menuBar(), 0);
        frame()->Router()->UpdateMenu(file);
        // Looks up the first recent-file entry, whose action must agree with IsCommandEnabled once
        // the menu is updated.
        QAction* undoless = FindCommandAction(frame()->menuBar(), ids::ID_FILE_MRU_FIRST);
        QVERIFY(undoless);
        QVERIFY(!undoless->isEnabled());
        // A disabled command's accelerator does nothing: with nothing to undo, Ctrl+Z shows
        // no dialog and changes nothing.
        FocusOutline();
        QTest::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ModalDriver::Log().isEmpty());
    }

    void f6RunsNextPaneAndTheMenuRunsSwitch() {
        QList<QShortcut*> f6;
        for (QShortcut* s : frame()->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::Key_F6))
                f6 << s;
        // Two shortcuts on one key would be ambiguous to Qt, which then runs neither in the
        // ordinary way, so there must be exactly one.
        QCOMPARE(f6.size(), 1);
        QCOMPARE(CommandIdOf(f6.first()), ids::ID_NEXT_PANE);

        FocusOutline();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_VERIFY(splitter()->FocusInPane(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QTRY_VERIFY(splitter()->FocusInPane(0));

        QAction* sw = FindCommandAction(frame()->menuBar(), ids::ID_VIEW_SWITCH);
        QVERIFY(sw);
        // The part after the tab is only shown as a key, so it adds no second F6 shortcut; the
        // doubled ampersand appears as one.
        QCOMPARE(sw->text(), QStringLiteral("S&witch Between Outline && Picture\tF6"));
        // The same command goes both ways: the first trigger moves to the picture, the second back
        // to the outline.
        sw->trigger();
        QTRY_VERIFY(splitter()->FocusInPane(1));
        sw->trigger();
        QTRY_VERIFY(splitter()->FocusInPane(0));
    }

    void maximizeThenDisplayBothGivesEqualPanes() {
        FocusOutline();
        frame()->RunCommand(ids::ID_VIEW_MAXIMIZEOUTLINE);
        QList<int> sizes = splitter()->sizes();
        QCOMPARE(sizes[1], 0);
        QVERIFY(splitter()->FocusInPane(0));
        frame()->RunCommand(ids::ID_VIEW_BOTH);
        sizes = splitter()->sizes();
        // Display Both gives halves and does not go back to the quarter of the start. An odd total
        // leaves one pixel over: 1001 splits into 500 and 501.
        QVERIFY2(qAbs(sizes[0] - sizes[1]) <= 1, qPrintable(QString("%1 %2").arg(sizes[0]).arg(sizes[1])));
        QVERIFY(splitter()->FocusInPane(0));  // the focus does not move
    }

    void maximizePictureLeavesTheFocusThere() {
        FocusOutline();
        frame()->RunCommand(ids::ID_VIEW_MAXIMIZEPICTURE);
        QCOMPARE(splitter()->sizes()[0], 0);
        // The outline now has no width, so the focus has to be moved to the pane that can be seen.
        QTRY_VERIFY(splitter()->FocusInPane(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_VERIFY(splitter()->FocusInPane(0));
        // Gives both panes a width again, which the divider test after this one needs in order to
        // move the divider either way.
        frame()->RunCommand(ids::ID_VIEW_BOTH);
    }

    void theDividerMovesFromTheKeyboard() {
        FocusOutline();
        const QList<int> before = splitter()->sizes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(splitter()->IsTracking());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // One arrow key moves the divider 8 pixels, so two make 16; the single Left below gives 8
        // the other way.
        QCOMPARE(splitter()->sizes()[0], before[0] + 16);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // puts it back
        QVERIFY(!splitter()->IsTracking());
        QCOMPARE(splitter()->sizes(), before);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // keeps it
        QVERIFY(!splitter()->IsTracking());
        QCOMPARE(splitter()->sizes()[0], before[0] - 8);

        // Another window coming forward ends the move and puts the divider back.
        const QList<int> kept = splitter()->sizes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // The event is sent straight to the frame, which stands in for a second window taking
        // over.
        QEvent away(QEvent::WindowDeactivate);
        QApplication::sendEvent(frame(), &away);
        QVERIFY(!splitter()->IsTracking());
        QCOMPARE(splitter()->sizes(), kept);
    }

    void helpAndTheWebSite_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("url");
        QTest::newRow("topics") << ids::ID_HELP_FINDER << "albumora.html";
        QTest::newRow("using help") << ids::ID_HELP_USING << "albumora.html#using-help";
        QTest::newRow("web site") << ids::ID_HELP_WEBSITE << "https://www.korvanel.example/";
    }
    void helpAndTheWebSite() {
        QFETCH(int, command);
        // Only the end of the address, as the help file's folder differs from one installation to
        // another.
        QFETCH(QString, url);
        QUrl opened;
        // Catches the address in place of opening it; returning true reports that it was opened.
        SetUrlOpenerForTesting([&](const QUrl& u) {
            opened = u;
            return true;
        });
        QVERIFY(frame()->RunCommand(command));
        // The opener writes to the local variable opened, so it must not stay set once this
        // function has ended.
        SetUrlOpenerForTesting(nullptr);
        QVERIFY2(opened.toString().endsWith(url), qPrintable(opened.toString()));
    }

    void theAboutBox() {
        QString product;
        int id = 0;
        ModalDriver::Answer([&](QWidget* m) {
            // The driver has logged the dialog by the time its answer runs, so the last entry is
            // the About box itself.
            id = ModalDriver::Log().last().dialogId;
            // The label is found by how its text starts; if none matches, product stays empty and
            // the comparison fails.
            for (QLabel* l : m->findChildren<QLabel*>())
                if (l->text().startsWith("Albumora v."))
                    product = l->text();
            PressDialogButton(m, ids::IDOK);
        });
        QVERIFY(frame()->RunCommand(ids::ID_APP_ABOUT));
        QCOMPARE(id, ids::IDD_ABOUTBOX);
        QCOMPARE(product, QStringLiteral("Albumora v. 1.08 for Windows 95, Windows 98, and NT"));
        QCOMPARE(ModalDriver::Log().last().title, QStringLiteral("About Albumora"));
    }

    // The results of a search show their pictures in the real slide show and offer them to the
    // real e-mail dialog, as the frame wires them.
    void searchResultsReachTheSlideShowAndTheEmailDialog() {
        const HTREEITEM beach = AddItem("Beach", "", "C:\\Pictures\\beach.jpg");
        const HTREEITEM logo = AddItem("Logo", "", "www.example.com/logo.png");
        // The results are put in place directly, so ID_SEARCH_VIEWPREVIOUS can show them without a
        // search being run.
        app->Document()->SearchResults().Replace({beach, logo});
        QList<int> shown;
        // Stays -1 if the e-mail dialog or its list never appears, which differs from a list with
        // 0 rows.
        int emailRows = -1;
        // This answer runs while the results dialog is open and queues a further answer just
        // before each button that opens a dialog on top of it.
        ModalDriver::Answer([&](QWidget* results) {
            ModalDriver::Answer([&](QWidget* show) {
                shown << ModalDriver::Log().last().dialogId;
                QTest::keyClick(show, Qt::Key_Escape);
            });
            QVERIFY(PressDialogButton(results, ids::IDC_RESULTS_SLIDE_SHOW));
            // The slide show's answer must have been taken before the e-mail answer is queued, or
            // the two could meet the wrong dialog.
            QTRY_COMPARE(ModalDriver::PendingAnswers(), 0);
            ModalDriver::Answer([&](QWidget* email) {
                shown << ModalDriver::Log().last().dialogId;
                if (auto* list = email->findChild<QListWidget*>())
                    emailRows = list->count();
                PressDialogButton(email, ids::IDCANCEL);
            });
            QVERIFY(PressDialogButton(results, ids::IDC_RESULTS_EMAIL));
            QTRY_COMPARE(ModalDriver::PendingAnswers(), 0);
            PressDialogButton(results, ids::IDCANCEL);
        });
        QVERIFY(frame()->RunCommand(ids::ID_SEARCH_VIEWPREVIOUS));
        // Checks both that the two dialogs opened and that they came in this order.
        QTRY_COMPARE(shown, (QList<int>{ids::IDD_SLIDE_SHOW, ids::IDD_EMAIL}));
        QCOMPARE(emailRows, 2);
        app->Document()->SetModifiedFlag(false);
    }

    void closingAsksToSaveChanges() {
        AddItem("unsaved");
        // Set explicitly, so the question does not depend on whether AddItem marks the document.
        app->Document()->SetModifiedFlag(true);
        ModalDriver::Answer([](QWidget* m) { PressMessageBoxButton(m, ids::IDCANCEL); });
        // Cancel has to refuse the close event: close() returns false and the window stays.
        QVERIFY(!frame()->close());
        QVERIFY(frame()->isVisible());
        QCOMPARE(ModalDriver::Log().value(0).text, QStringLiteral("Save changes to Untitled?"));
        // Otherwise cleanupTestCase would stop the program with unsaved changes and no answer
        // queued.
        app->Document()->SetModifiedFlag(false);
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"

// Options > Settings in the real main window: the bars follow their check boxes at once, the
// picture pane is built again with the new picture settings, and a new automatic-save period
// waits for the next start.
#include "AlbumoraTreeView.h"
#include "AppFixture.h"
#include "CommandBars.h"
#include "Ids.h"
#include "SettingsSheet.h"
#include "StatusBar.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolBar>
#include <functional>

using namespace fixture;

// Changes settings through the Settings sheet of a running application and checks what the main
// window does with them. One application serves the whole class, so each test finds the window and
// the profile store as the test before left them. Settings() queues an answer and runs the menu
// command; the answer then works in the open sheet by way of Tab() and Click(). OK brings the
// bars, the picture page and the automatic-save interval to their new values without a restart,
// while Cancel leaves the bars and the interval alone.
class TestSettingsInFrame : public QObject {
    Q_OBJECT
    std::unique_ptr<CAlbumoraApp> app;
    CMainFrame* frame() { return app->Frame(); }

    // Options > Settings through the menu's command; answer works in the open sheet.
    void Settings(const std::function<void(CSettingsSheet*)>& answer) {
        // Queued before the command runs, because the sheet is modal and the command returns when
        // the answer has closed it. The empty queue checked at the end shows that a sheet did open
        // and took the answer.
        ModalDriver::Answer([answer](QWidget* m) {
            auto* sheet = qobject_cast<CSettingsSheet*>(m);
            QVERIFY(sheet);
            answer(sheet);
        });
        QVERIFY(frame()->IsCommandEnabled(ids::ID_OPTIONS_SETTINGS));
        QVERIFY(frame()->RunCommand(ids::ID_OPTIONS_SETTINGS));
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
    }
    static void Tab(CSettingsSheet* s, int index) {
        s->TabBar()->setCurrentIndex(index);
        // Two passes, so that work queued during the first also gets a turn before the page's
        // controls are used.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void Click(PropertyPage& page, int id) {
        // The id must name a button on that page, as the cast is used unchecked. click() flips a
        // check box from its present state and does nothing on a disabled one.
        qobject_cast<QAbstractButton*>(page.Control(id))->click();
    }
    QString PageFile() {
        QFile f(QString::fromStdString(frame()->PicturePane()->PagePath()));
        // A page file that cannot be opened reads as empty text, so a retried check simply looks
        // again.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        // Written before the application starts, so that the frame comes up with the period the
        // last check but one expects: 3 * 60000 = 180000 ms.
        Store().WriteProfileInt("Settings", "AutoSaveMinutes", 3);
        app = StartApp();
        QVERIFY(app);
    }
    void cleanupTestCase() { StopApp(app); }
    void init() { ModalDriver::ClearLog(); }
    void cleanup() { QCOMPARE(ModalDriver::UnexpectedCount(), 0); }

    void barsFollowAtOnce() {
        QVERIFY(frame()->ToolBar()->isVisible());
        QVERIFY(frame()->Status()->isVisible());
        bool openWhileSheet = true;
        Settings([&](CSettingsSheet* s) {
            Tab(s, 2);
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_TOOLBAR);
            openWhileSheet = frame()->ToolBar()->isVisible(); // nothing before OK
            s->Button(ids::IDOK)->click();
        });
        QVERIFY(openWhileSheet);
        QVERIFY(!frame()->ToolBar()->isVisible());
        QVERIFY(!frame()->ToolBar()->isEnabled());
        QVERIFY(frame()->Status()->isVisible());
        // The default of -1 tells a value that was never stored from a stored 0.
        QCOMPARE(Store().GetProfileInt("Settings", "ShowToolbar", -1), 0);

        Settings([](CSettingsSheet* s) {
            Tab(s, 2);
            // Clicks are relative: the bar hidden above comes back, and the status bar, still
            // shown, goes.
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_TOOLBAR);
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_STATUSBAR);
            s->Button(ids::IDOK)->click();
        });
        QVERIFY(frame()->ToolBar()->isVisible());
        QVERIFY(!frame()->Status()->isVisible());

        // Cancel after changes leaves the window as it is.
        Settings([](CSettingsSheet* s) {
            Tab(s, 2);
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_STATUSBAR);
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_TOOLBAR);
            s->Button(ids::IDCANCEL)->click();
        });
        QVERIFY(frame()->ToolBar()->isVisible());
        QVERIFY(!frame()->Status()->isVisible());
        // Brings the status bar back for the tests that follow in the same window.
        Settings([](CSettingsSheet* s) {
            Tab(s, 2);
            Click(s->m_appearancePage, ids::IDC_APPEARANCE_STATUSBAR);
            s->Button(ids::IDOK)->click();
        });
        QVERIFY(frame()->Status()->isVisible());
    }

    void pictureSettingsReachThePane() {
        Tree().DeleteAllItems();
        const HTREEITEM item = AddItem("Harbour", "Boats at dusk", "C:\\Pictures\\harbour.jpg");
        Tree().SelectItem(item);
        QTRY_VERIFY(PageFile().contains("<TITLE>Harbour</TITLE>"));
        QVERIFY(PageFile().contains("var ScaleMode = 0;"));
        Settings([](CSettingsSheet* s) {
            Tab(s, 3);
            Click(s->m_picturesPage, ids::IDC_PICTURES_SCALE_NONE);
            Click(s->m_picturesPage, ids::IDC_PICTURES_THIS_DRIVE);
            Tab(s, 5);
            qobject_cast<QPlainTextEdit*>(s->m_miscPage.Control(ids::IDC_MISC_HTML_TEXT))
                ->setPlainText("<I>Photos by Anna</I>");
            s->Button(ids::IDOK)->click();
        });
        // Built again at once, with the new scale mode, text and drive.
        QTRY_VERIFY(PageFile().contains("var ScaleMode = 2;"));
        QVERIFY(PageFile().contains("<I>Photos by Anna</I>"));
        // The letter is kept as its character code, 67 for C.
        QCOMPARE(Store().GetProfileInt("Settings", "PictureDriveLetter", -1), int('C'));
        QCOMPARE(Store().GetProfileInt("Settings", "ScaleMode", -1), 2);
        Tree().DeleteAllItems();
    }

    void autoSavePeriodTakesEffectAtOk() {
        QCOMPARE(frame()->AutoSaveInterval(), 3 * 60000);
        // Cancelled, the running period stays.
        Settings([](CSettingsSheet* s) {
            Tab(s, 1);
            s->m_savingPage.findChild<QSlider*>()->setValue(30);
            s->Button(ids::IDCANCEL)->click();
        });
        QCOMPARE(frame()->AutoSaveInterval(), 3 * 60000);
        Settings([](CSettingsSheet* s) {
            Tab(s, 1);
            s->m_savingPage.findChild<QSlider*>()->setValue(30);
            s->Button(ids::IDOK)->click();
        });
        QCOMPARE(Store().GetProfileInt("Settings", "AutoSaveMinutes", -1), 30);
        QCOMPARE(frame()->AutoSaveInterval(), 30 * 60000);
        // One minute: the next save comes within the minute, not after the old period.
        Settings([](CSettingsSheet* s) {
            Tab(s, 1);
            s->m_savingPage.findChild<QSlider*>()->setValue(1);
            s->Button(ids::IDOK)->click();
        });
        QCOMPARE(frame()->AutoSaveInterval(), 60000);
        // The lower bound matters, since a negative remainder would also pass the upper bound.
        // That bound is 60000 ms plus a tenth, far below the 1800000 ms of the old period.
        QVERIFY(frame()->AutoSaveRemaining() >= 0);
        // A coarse timer may be a few per cent late; the old period had thirty minutes to run.
        QVERIFY2(frame()->AutoSaveRemaining() <= 66000,
                 qPrintable(QString::number(frame()->AutoSaveRemaining())));
        Store().WriteProfileInt("Settings", "AutoSaveMinutes", 3);
    }

    void settingsInTheOptionsMenu() {
        auto* bar = qobject_cast<QMenuBar*>(frame()->menuBar());
        QAction* action = FindCommandAction(bar, ids::ID_OPTIONS_SETTINGS);
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("&Settings..."));
        bool shown = false;
        ModalDriver::Answer([&](QWidget* m) {
            shown = qobject_cast<CSettingsSheet*>(m) != nullptr;
            static_cast<CSettingsSheet*>(m)->Button(ids::IDCANCEL)->click();
        });
        // Goes through the menu's own action instead of RunCommand, so the link from menu entry to
        // sheet is tested too.
        action->trigger();
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestSettingsInFrame)
#include "tst_settings_in_frame.moc"

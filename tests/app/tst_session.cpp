// The session chooser: what it lists, what each button and key does, and start-up's step
// when another instance runs (before any setting is read or window made).

#include "InstanceFixture.h"
#include "AppFixture.h"
#include "Ids.h"
#include "SessionDialog.h"
#include "WindowActivation.h"

#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

using namespace fixture;
using namespace instance_fixture;

namespace {

// The mixed letter case matters: by character code "Banana" (B is 66) would sort before "apple" (a
// is 97), so only a sort that ignores case gives apple, Banana, cherry.
const QString kApple = QStringLiteral("apple.abm - Albumora");
const QString kBanana = QStringLiteral("Banana.abm - Albumora");
const QString kCherry = QStringLiteral("cherry.abm - Albumora");

// Null when the control is not found or is not a list widget.
QListWidget* List(QWidget* dialog) {
    return qobject_cast<QListWidget*>(FindControl(dialog, ids::IDC_SESSION_LIST));
}

QStringList Entries(QWidget* dialog) {
    QStringList texts;
    if (QListWidget* list = List(dialog))
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    return texts;
}

// A key press as the window system delivers it, with the time of the press.
void PressKey(QWidget* target, int key, std::uint64_t time) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The event is built by hand to carry a chosen time, which startUpGoesToTheChosenSession
    // expects to find again in the forwarded request.
    press.setTimestamp(time);
    QApplication::sendEvent(target, &press);
}

// What the user does in the chooser.
void Act(QWidget* dialog, const QString& action) {
    QListWidget* list = List(dialog);
    auto button = [dialog](int id) { return qobject_cast<QPushButton*>(FindControl(dialog, id)); };
    if (action == QLatin1String("enter")) {
        QTest::keyClick(list, Qt::Key_Return);
    } else if (action == QLatin1String("go to existing")) {
        QTest::mouseClick(button(ids::IDC_GO_TO_EXISTING), Qt::LeftButton);
    } else if (action == QLatin1String("down, go to existing")) {
        // The chooser opens on row 0, so one Down moves to row 1, "Banana.abm".
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(button(ids::IDC_GO_TO_EXISTING), Qt::LeftButton);
    } else if (action == QLatin1String("double click the second")) {
        // As the window system sends it: a click, then the second press as a double click.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else if (action == QLatin1String("nothing selected, go to existing")) {
        // This clears the selection but not the current item: row 0 stays current. The case
        // therefore shows that the button goes by what is selected.
        list->clearSelection();
        QTest::mouseClick(button(ids::IDC_GO_TO_EXISTING), Qt::LeftButton);
    } else if (action == QLatin1String("enter on go to existing")) {
        button(ids::IDC_GO_TO_EXISTING)->setFocus();
        // The same key as in "enter", but sent to the button: there it means the selected
        // instance, while on the list it means a new session.
        QTest::keyClick(button(ids::IDC_GO_TO_EXISTING), Qt::Key_Return);
    } else if (action == QLatin1String("go to new")) {
        QTest::mouseClick(button(ids::IDC_GO_TO_NEW), Qt::LeftButton);
    } else if (action == QLatin1String("cancel")) {
        QTest::mouseClick(button(ids::IDCANCEL), Qt::LeftButton);
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else if (action == QLatin1String("close box")) {
        dialog->close();
    }
}

// topLevelWidgets also returns hidden windows, so a frame that was made but not yet shown is found
// too.
bool FrameExists() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame*>(w))
            return true;
    return false;
}

} // namespace

// Each test runs against three fresh instances from init(). Since a modal dialog blocks its
// caller, a test first queues an answer with ModalDriver, then opens the dialog; the answer acts
// on it and closes it. Values seen in the dialog are stored in locals and compared afterwards,
// because a failing QCOMPARE inside the lambda would only leave the lambda. Qt Test runs the slots
// in the order of declaration, which the last test depends on.
class TestSession : public QObject {
    Q_OBJECT
    std::string folder;
    // Held by pointer so that a test can end all the instances midway, as
    // noInstanceLeftMeansANewSession does; the second reset in cleanup() then does nothing.
    std::unique_ptr<Servers> servers;
    // Turns the path a chooser returns back into a title. A path that is not a key, such as the
    // empty one when nothing was chosen, yields a null QString, which equals the QString() in the
    // expected data.
    std::map<std::string, QString> titleOf; // socket -> title

    void StartInstances(const QStringList& titles) {
        servers = std::make_unique<Servers>();
        for (const QString& t : titles) {
            const std::string path = servers->Add(folder, t);
            QVERIFY(!path.empty());
            titleOf[path] = t;
        }
    }

private slots:
    void initTestCase() {
        folder = InstanceFolder();
        QVERIFY(!folder.empty());
    }
    void init() {
        // startUpCancelled counts the log entries, so those of earlier tests must be gone.
        ModalDriver::ClearLog();
        titleOf.clear();
        // Started out of order: the list sorts them.
        StartInstances({kCherry, kBanana, kApple});
    }
    void cleanup() {
        // Done before the checks, because a failing QCOMPARE returns at once and would leave the
        // instances running into the next test.
        servers.reset();
        QCOMPARE(ModalDriver::PendingAnswers(), 0);
        QCOMPARE(ModalDriver::UnexpectedCount(), 0);
    }

    void theChooserListsTheInstancesByTitle() {
        QStringList shown;
        // Qt reports -1 for "no current row", so -2 can only mean that the answer never ran.
        int current = -2;
        bool selected = false;
        QString caption;
        ModalDriver::Answer([&](QWidget* m) {
            shown = Entries(m);
            current = List(m)->currentRow();
            selected = List(m)->currentItem() && List(m)->currentItem()->isSelected();
            caption = m->windowTitle();
            PressDialogButton(m, ids::IDCANCEL);
        });
        CSessionDialog chooser;
        QCOMPARE(chooser.DoModal(), ids::IDCANCEL);
        QCOMPARE(caption, QStringLiteral("Albumora is Already Running"));
        // Without regard to letter case: "apple" before "Banana".
        QCOMPARE(shown, (QStringList{kApple, kBanana, kCherry}));
        QCOMPARE(current, 0);
        QVERIFY(selected);
    }

    // Three outcomes: IDOK with no title means a new session, IDC_GO_TO_EXISTING comes with the
    // title of the chosen instance, and IDCANCEL has no title.
    void theChoice_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("chosen");
        const int existing = ids::IDC_GO_TO_EXISTING;
        QTest::newRow("enter") << "enter" << ids::IDOK << QString();
        QTest::newRow("go to existing") << "go to existing" << existing << kApple;
        QTest::newRow("the second") << "down, go to existing" << existing << kBanana;
        QTest::newRow("double click") << "double click the second" << existing << kBanana;
        QTest::newRow("enter on the button") << "enter on go to existing" << existing << kApple;
        QTest::newRow("nothing selected")
            << "nothing selected, go to existing" << ids::IDOK << QString();
        QTest::newRow("go to new") << "go to new" << ids::IDOK << QString();
        QTest::newRow("cancel") << "cancel" << ids::IDCANCEL << QString();
        QTest::newRow("escape") << "escape" << ids::IDCANCEL << QString();
        QTest::newRow("close box") << "close box" << ids::IDCANCEL << QString();
    }
    void theChoice() {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(QString, chosen);
        ModalDriver::Answer([action](QWidget* m) { Act(m, action); });
        CSessionDialog chooser;
        QCOMPARE(chooser.DoModal(), result);
        QCOMPARE(titleOf[chooser.ChosenInstance()], chosen);
        // The dialog only reports the choice and sends nothing to the instance; the request goes
        // out during InitInstance, as startUpGoesToTheChosenSession checks.
        QVERIFY(servers->Forwarded().empty());
    }

    void noInstanceLeftMeansANewSession() {
        servers.reset();
        // Starts non-empty, so an empty list at the end must have been read from the dialog.
        QStringList shown{QStringLiteral("not filled")};
        ModalDriver::Answer([&](QWidget* m) {
            shown = Entries(m);
            // With nothing in the list to select, this button gives the same result as asking for
            // a new session.
            PressDialogButton(m, ids::IDC_GO_TO_EXISTING);
        });
        CSessionDialog chooser;
        QCOMPARE(chooser.DoModal(), ids::IDOK);
        QCOMPARE(shown, QStringList());
        QVERIFY(chooser.ChosenInstance().empty());
    }

    // What an instance does when asked: its window comes forward restored, or its modal
    // dialog comes forward instead.
    void anInstanceComesForward_data() {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("modal");
        QTest::newRow("behind another window") << false << false;
        QTest::newRow("minimised") << true << false;
        QTest::newRow("showing a modal dialog") << false << true;
        QTest::newRow("minimised with a modal dialog") << true << true;
    }
    void anInstanceComesForward() {
        QFETCH(bool, minimised);
        QFETCH(bool, modal);
        QWidget main;
        main.setWindowTitle(QStringLiteral("Main"));
        main.show();
        QWidget other;
        other.show();
        // Makes the other window active and waits up to five seconds for it, since activation is
        // asynchronous. Without this start, main might be active already and the test would prove
        // nothing.
        auto activateOther = [&] {
            other.activateWindow();
            return QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000);
        };
        QVERIFY(activateOther());
        if (minimised)
            main.showMinimized();
        QWidget* active = nullptr;
        bool restored = false;
        auto comeForward = [&] {
            BringWindowForward(&main, 77);
            // Whether it came forward is what the caller checks, through `active`.
            (void)QTest::qWaitFor([&] { return QApplication::activeWindow() != &other; }, 5000);
            // Read here, while the modal dialog is still open; once it closes, the active window
            // may change.
            active = QApplication::activeWindow();
            restored = !main.isMinimized() && main.isVisible();
        };
        // Declared after its parent main, so it is destroyed first; otherwise main would try to
        // delete an object on the stack.
        QDialog dialog(&main);
        dialog.setWindowModality(Qt::WindowModal); // the other window stays usable
        if (modal) {
            // exec() blocks, so the steps run from the answer. If the other window cannot be
            // activated, comeForward is skipped, `active` stays null and `restored` false, and the
            // checks below fail.
            ModalDriver::Answer([&](QWidget* m) {
                if (activateOther())
                    comeForward();
                m->close();
            });
            dialog.exec();
        } else {
            comeForward();
        }
        // Holds for the modal rows too: in "minimised with a modal dialog", main must be restored
        // although the dialog is what becomes active.
        QVERIFY(restored);
        QCOMPARE(active, modal ? static_cast<QWidget*>(&dialog) : &main);
    }

    // Start-up with instances running: the chooser comes before the settings store and before
    // any window of the new instance.
    void startUpCancelled() {
        // Both start as the opposite of what is expected, so the test fails if the answer never
        // runs.
        bool storeChosen = true, frameMade = true;
        ModalDriver::Answer([&](QWidget* m) {
            storeChosen = ProfileStore::Current() != nullptr;
            frameMade = FrameExists();
            PressDialogButton(m, ids::IDCANCEL);
        });
        CAlbumoraApp second;
        QVERIFY(!second.InitInstance({}));
        QVERIFY(!storeChosen);
        QVERIFY(!frameMade);
        QVERIFY(!second.Frame());
        QVERIFY(!FrameExists());
        QVERIFY(servers->Forwarded().empty());
        QCOMPARE(ModalDriver::Log().size(), 1);
        QCOMPARE(ModalDriver::Log()[0].dialogId, ids::IDD_SESSION);
    }

    void startUpGoesToTheChosenSession() {
        ModalDriver::Answer([](QWidget* m) {
            // From "apple.abm" at row 0 to "Banana.abm" at row 1, the title expected in the
            // forwarded request.
            QTest::keyClick(List(m), Qt::Key_Down);
            // The user's key press, at the window system's time 4242.
            PressKey(FindControl(m, ids::IDC_GO_TO_EXISTING), Qt::Key_Return, 4242);
        });
        CAlbumoraApp second;
        QVERIFY(!second.InitInstance({QStringLiteral("some.abm")}));
        QVERIFY(!second.Frame());
        QVERIFY(!FrameExists());
        QCOMPARE(servers->Forwarded().size(), std::size_t(1));
        QCOMPARE(servers->Forwarded()[0].title, kBanana);
        // The time set on the key event has to arrive unchanged, not the time at which the request
        // was sent.
        QCOMPARE(servers->Forwarded()[0].time, std::uint64_t(4242));
    }

    // Last: from here on this process is an instance itself.
    void startUpGoesOnAsAFurtherSession() {
        ModalDriver::Answer([](QWidget* m) { PressDialogButton(m, ids::IDC_GO_TO_NEW); });
        auto app = StartApp();
        QVERIFY(app);
        QVERIFY(app->Frame()->isVisible());
        QVERIFY(servers->Forwarded().empty());
        // The others still answer, and the new instance does not find itself.
        QStringList others;
        for (const RunningInstance& i : FindInstances(folder, 5000))
            others << i.title;
        // Sorted here so that the check does not depend on the order in which the instances are
        // found.
        others.sort(Qt::CaseInsensitive);
        QCOMPARE(others, (QStringList{kApple, kBanana, kCherry}));
        // Its own socket is there beside the others'.
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::System).size(), 4);
        StopApp(app);
    }
};

// Provides the QApplication that the widgets in these tests need.
QTEST_MAIN(TestSession)
#include "tst_session.moc"

// Menus, toolbar and shortcuts bound to the command route.
#include "CommandBars.h"
#include "Ids.h"
#include "Resources.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QToolBar>
#include <map>

namespace {

// A link of the route: its own map first, then the next target.
class Target : public CommandTarget {
public:
    // Null ends the route. init() points frame at doc, so an id that frame has no handler for goes
    // on to doc. The pointer is borrowed, not owned.
    CommandTarget* next = nullptr;
    // Reading an absent id with [] inserts 0, so a command that did not run can be compared with 0
    // directly.
    std::map<int, int> runs;
    std::map<int, bool> enabled; // missing: enabled
    // An absent id means SetCheck is not called, which differs from a stored 0 that calls
    // SetCheck(0).
    std::map<int, int> check;
    std::map<int, QString> text;

    // Registers a run handler and an availability handler for the id. Both look in the maps when
    // they are called, so a test may change enabled, check or text after Handle() and the next
    // query sees the new value. They capture this, so the target has to stay alive and in place
    // while they can still be called.
    void Handle(int id) {
        OnCommand(
            id, [this, id] { ++runs[id]; },
            [this, id](CmdUI& ui) {
                // Looked up with find, because [] would insert false for a missing id and so turn
                // the default "enabled" into "disabled".
                auto e = enabled.find(id);
                ui.Enable(e == enabled.end() || e->second);
                if (check.count(id))
                    ui.SetCheck(check[id]);
                if (text.count(id))
                    ui.SetText(text[id]);
            });
    }
    // Own handlers come first, so a target earlier in the route hides a later one for the same id.
    // False from the last target means that nobody took the command.
    bool OnCmdMsg(int id, CmdUI* ui) override {
        if (HandleOwn(id, ui))
            return true;
        return next && next->OnCmdMsg(id, ui);
    }
};

using res::MenuKind;
// PopupAt counts the popups from 0, so File is 0 and View is 1. The final true marks the
// recent-file entry as a placeholder. No test registers a handler for 40000, which makes it the
// unhandled case.
const res::MenuEntry kMenu[] = {
    {MenuKind::Popup, 0, "&File", false},
    {MenuKind::Item, ids::ID_FILE_OPEN, "&Open...\tCtrl+O", false},
    {MenuKind::Separator, 0, nullptr, false},
    {MenuKind::Item, ids::ID_FILE_MRU_FIRST, "Recent File", true},
    {MenuKind::End, 0, nullptr, false},
    {MenuKind::Popup, 0, "&View", false},
    {MenuKind::Item, ids::ID_VIEW_SWITCH, "S&witch Between Outline && Picture\tF6", false},
    {MenuKind::Item, ids::ID_VIEW_MAXIMIZEOUTLINE, "Maximize &Outline", false},
    {MenuKind::Item, 40000, "&Nobody Handles This", false},
    {MenuKind::End, 0, nullptr, false},
};

// F6 is listed twice so that the order of entries decides between the two commands; swapping those
// lines would reverse what the tests expect.
const res::Accelerator kAccels[] = {
    {Qt::Key_F6, 0, ids::ID_NEXT_PANE},
    {Qt::Key_F6, 0, ids::ID_VIEW_SWITCH},
    {Qt::Key_D, res::kCtrl, ids::ID_OUTLINE_DELETE},
    {Qt::Key_Insert, res::kAlt | res::kShift, ids::ID_OUTLINE_ADDABOVE},
};

// The 0 becomes a separator, which keeps action indexes equal to array indexes: maximize is action
// 2 and 40000 is action 3.
const int kButtons[] = {ids::ID_FILE_OPEN, 0, ids::ID_VIEW_MAXIMIZEOUTLINE, 40000};

} // namespace

// Drives a real CommandRouter over a two-link route, frame then doc. The tests register their
// handlers on doc, so a command that runs has also proved that frame passed it on.
class TestCommandBars : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so handlers, run counts and
    // status messages do not carry over from one to the next.
    void init() {
        frame = std::make_unique<Target>();
        doc = std::make_unique<Target>();
        frame->next = doc.get();
        router = std::make_unique<CommandRouter>(frame.get());
        messages.clear();
        router->SetStatusSink([this](const QString& m) { messages << m; });
    }

    void secondTargetOfRouteRunsTheMenuCommand() {
        doc->Handle(ids::ID_VIEW_MAXIMIZEOUTLINE);
        std::unique_ptr<QMenuBar> bar(router->BuildMenuBar(kMenu));
        QAction* a = FindCommandAction(bar.get(), ids::ID_VIEW_MAXIMIZEOUTLINE);
        QVERIFY(a);
        a->trigger();
        QCOMPARE(doc->runs[ids::ID_VIEW_MAXIMIZEOUTLINE], 1);
    }

    // The part after the tab is text for display. The action itself must have no shortcut, since
    // keys are bound separately by InstallAccelerators and a second binding would compete with
    // that one.
    void menuItemsShowTextButBindNoKey() {
        std::unique_ptr<QMenuBar> bar(router->BuildMenuBar(kMenu));
        QAction* open = FindCommandAction(bar.get(), ids::ID_FILE_OPEN);
        QCOMPARE(open->text(), QStringLiteral("&Open...\tCtrl+O"));
        QVERIFY(open->shortcut().isEmpty());
        QCOMPARE(PopupAt(bar.get(), 1)->title(), QStringLiteral("&View"));
        QVERIFY(!PopupAt(bar.get(), 2));
    }

    // A check of -1 or an empty newText leaves doc's map without an entry, so that setter is not
    // called. The "new text" row stores 0 instead, which calls SetCheck(0) and expects an
    // unchecked item.
    void menuAsksAvailabilityBeforeOpening_data() {
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("expectEnabled");
        QTest::addColumn<bool>("expectChecked");
        QTest::addColumn<QString>("expectText");
        const QString text = QStringLiteral("Maximize &Outline");
        QTest::newRow("handled") << true << true << -1 << QString() << true << false << text;
        QTest::newRow("disabled") << true << false << -1 << QString() << false << false << text;
        QTest::newRow("nobody handles")
            << false << true << -1 << QString() << false << false << text;
        QTest::newRow("checked") << true << true << 1 << QString() << true << true << text;
        QTest::newRow("new text") << true << true << 0 << QStringLiteral("&Restore") << true
                                  << false << QStringLiteral("&Restore");
    }
    void menuAsksAvailabilityBeforeOpening() {
        QFETCH(bool, handled);
        QFETCH(bool, enable);
        QFETCH(int, check);
        QFETCH(QString, newText);
        const int id = ids::ID_VIEW_MAXIMIZEOUTLINE;
        if (handled) {
            doc->Handle(id);
            doc->enabled[id] = enable;
            if (check >= 0)
                doc->check[id] = check;
            if (!newText.isEmpty())
                doc->text[id] = newText;
        }
        QMainWindow window;
        QMenuBar* bar = router->BuildMenuBar(kMenu, &window);
        window.setMenuBar(bar);
        QMenu* view = PopupAt(bar, 1);
        QAction* a = FindCommandAction(view, id);
        // popup() returns at once, unlike exec(), so the test can read the item's state while the
        // menu is open.
        view->popup(QPoint(0, 0));
        QTEST(a->isEnabled(), "expectEnabled");
        QTEST(a->isChecked(), "expectChecked");
        QTEST(a->text(), "expectText");
        view->hide();
        // A disabled item does not run, even when triggered directly.
        a->trigger();
        QCOMPARE(doc->runs[id], (handled && enable) ? 1 : 0);
    }

    void placeholderStaysGrayed() {
        // Even when the recent-file commands are handled, the placeholder stays grayed.
        doc->Handle(ids::ID_FILE_MRU_FIRST);
        std::unique_ptr<QMenuBar> bar(router->BuildMenuBar(kMenu));
        // The menu is not opened here, so the update is requested directly. doc would enable the
        // command, as it has no entry in enabled, and the gray state must therefore come from the
        // placeholder flag.
        router->UpdateCmdUI();
        QVERIFY(!FindCommandAction(bar.get(), ids::ID_FILE_MRU_FIRST)->isEnabled());
    }

    void hoverShowsPromptAndClosingShowsReady() {
        std::unique_ptr<QMenuBar> bar(router->BuildMenuBar(kMenu));
        QMenu* view = PopupAt(bar.get(), 1);
        view->popup(QPoint(0, 0));
        // hover() emits the action's signal without a mouse. Nothing handles the command in this
        // test, so the prompt must appear for an unavailable item too.
        FindCommandAction(view, ids::ID_VIEW_MAXIMIZEOUTLINE)->hover();
        QCOMPARE(messages.last(), QStringLiteral("Make the outline window as large as possible"));
        view->hide();
        QCOMPARE(messages.last(), QStringLiteral("Ready"));
    }

    void contextMenuIsTheSecondPopup() {
        doc->Handle(ids::ID_VIEW_SWITCH);
        // Index 1 is the View popup. The caller owns the menu returned here, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(router->BuildPopupMenu(kMenu, 1));
        QVERIFY(menu);
        QList<int> commands;
        for (QAction* a : menu->actions())
            commands << CommandIdOf(a);
        QCOMPARE(commands, QList<int>({ids::ID_VIEW_SWITCH, ids::ID_VIEW_MAXIMIZEOUTLINE, 40000}));
        menu->actions().first()->trigger();
        QCOMPARE(doc->runs[ids::ID_VIEW_SWITCH], 1);
    }

    void firstAcceleratorOfAKeyWins() {
        doc->Handle(ids::ID_NEXT_PANE);
        doc->Handle(ids::ID_VIEW_SWITCH);
        QMainWindow window;
        QMenuBar* bar = router->BuildMenuBar(kMenu, &window);
        window.setMenuBar(bar);
        const QList<QShortcut*> made = router->InstallAccelerators(kAccels, &window);
        // Four entries give three shortcuts, because the second F6 entry is skipped.
        QCOMPARE(made.size(), 3);
        window.show();
        // Shortcuts react to keys in the active window, so the key press has to wait for
        // activation, for up to 30 seconds.
        QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
        QTest::keyClick(&window, Qt::Key_F6);
        QCOMPARE(doc->runs[ids::ID_NEXT_PANE], 1);
        QCOMPARE(doc->runs[ids::ID_VIEW_SWITCH], 0);
        // The menu item still runs the switch.
        FindCommandAction(bar, ids::ID_VIEW_SWITCH)->trigger();
        QCOMPARE(doc->runs[ids::ID_VIEW_SWITCH], 1);
        QCOMPARE(doc->runs[ids::ID_NEXT_PANE], 1);
    }

    void disabledCommandsShortcutDoesNothing() {
        doc->Handle(ids::ID_OUTLINE_DELETE);
        doc->Handle(ids::ID_OUTLINE_ADDABOVE);
        doc->enabled[ids::ID_OUTLINE_DELETE] = false;
        QMainWindow window;
        router->InstallAccelerators(kAccels, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(doc->runs[ids::ID_OUTLINE_DELETE], 0);
        // The flag changes after the shortcut was installed and no update is requested, so
        // availability has to be asked again at the key press.
        doc->enabled[ids::ID_OUTLINE_DELETE] = true;
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(doc->runs[ids::ID_OUTLINE_DELETE], 1);
        QTest::keyClick(&window, Qt::Key_Insert, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(doc->runs[ids::ID_OUTLINE_ADDABOVE], 1);
    }

    void toolbarButtonsFollowTheRoute() {
        doc->Handle(ids::ID_FILE_OPEN);
        doc->Handle(ids::ID_VIEW_MAXIMIZEOUTLINE);
        doc->enabled[ids::ID_VIEW_MAXIMIZEOUTLINE] = false;
        std::unique_ptr<QToolBar> bar(router->BuildToolBar(kButtons));
        const QList<QAction*> actions = bar->actions();
        QCOMPARE(actions.size(), 4);
        QVERIFY(actions[1]->isSeparator());
        QAction* maximize = actions[2];
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize outline"));
        QCOMPARE(maximize->statusTip(),
                 QStringLiteral("Make the outline window as large as possible"));
        QVERIFY(actions[0]->isEnabled());
        QVERIFY(!maximize->isEnabled());
        QVERIFY(!actions[3]->isEnabled()); // nobody handles 40000
        doc->enabled[ids::ID_VIEW_MAXIMIZEOUTLINE] = true;
        // A toolbar has no opening moment at which to ask for availability, so the changed flag is
        // fetched by this call.
        router->UpdateToolBars();
        QVERIFY(maximize->isEnabled());
        maximize->trigger();
        QCOMPARE(doc->runs[ids::ID_VIEW_MAXIMIZEOUTLINE], 1);
        maximize->hover();
        QCOMPARE(messages.last(), QStringLiteral("Make the outline window as large as possible"));
    }

    // Uses the tables found under IDR_MAINFRAME instead of kMenu and kAccels, to check that F6
    // resolves the same way there.
    void programTablesBindF6ToNextPane() {
        doc->Handle(ids::ID_NEXT_PANE);
        doc->Handle(ids::ID_VIEW_SWITCH);
        QMainWindow window;
        QMenuBar* bar = router->BuildMenuBar(ids::IDR_MAINFRAME, &window);
        window.setMenuBar(bar);
        router->InstallAccelerators(ids::IDR_MAINFRAME, &window);
        QCOMPARE(PopupAt(bar, 1)->title(), QStringLiteral("&Outline"));
        QAction* recent = FindCommandAction(bar, ids::ID_FILE_MRU_FIRST);
        QVERIFY(recent);
        QCOMPARE(recent->text(), QStringLiteral("Recent File"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, 30000));
        QTest::keyClick(&window, Qt::Key_F6);
        QCOMPARE(doc->runs[ids::ID_NEXT_PANE], 1);
        QCOMPARE(doc->runs[ids::ID_VIEW_SWITCH], 0);
    }

private:
    // Declared before router, so they are destroyed after it and the router's pointer to frame
    // stays valid until the router is gone.
    std::unique_ptr<Target> frame, doc;
    std::unique_ptr<CommandRouter> router;
    QStringList messages;
};

QTEST_MAIN(TestCommandBars)
#include "tst_command_bars.moc"

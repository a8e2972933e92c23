// The Slide Show and E-Mail buttons on a real toolbar, refreshed as the program refreshes it:
// they follow every change of the outline (an edit, a new location, an insert, a delete, an
// undo), and the refreshes themselves never walk the outline; a change costs one walk at most.
#include "CommandBars.h"
#include "EmailCommands.h"
#include "Ids.h"
#include "ItemList.h"
#include "MailClient.h"
#include "OutlineEdits.h"
#include "PictureAvailability.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "SlideShowCommands.h"
#include "UndoHistory.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {

// The route of the main window, reduced to the two commands.
class Route : public CommandTarget {
public:
    Route(CommandTarget& a, CommandTarget& b) : a_(a), b_(b) {}
    bool OnCmdMsg(int id, CmdUI* ui) override {
        return a_.OnCmdMsg(id, ui) || b_.OnCmdMsg(id, ui);
    }

private:
    CommandTarget& a_;
    CommandTarget& b_;
};

constexpr int kButtons[] = {ids::ID_VIEW_SLIDESHOW, ids::ID_FILE_EMAIL};

CItemData Texts(const char* title, const char* location) {
    CItemData texts(std::string_view(), location);
    texts.title = title;
    return texts;
}

} // namespace

class TestPictureAvailability : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;

    static bool Enabled(QToolBar* bar, int id) {
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id)
                return a->isEnabled();
        return false;
    }

private slots:
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
        QVERIFY(settings::SetMailCommand("/bin/true"));
        ForgetMailCommandForTesting();
        QVERIFY(IsMailCommandAvailable());
    }

    void followsTheOutlineWithoutWalkingItWhileIdle() {
        // 100 collapsed branches of 1,000 items, then a top-level leaf: no picture anywhere.
        OutlineTree tree;
        tree.BeginBulkChange();
        ItemList tops;
        for (int b = 0; b < 100; ++b) {
            const HTREEITEM top = tree.InsertItem("Branch");
            tops.push_back(top);
            for (int i = 0; i < 1000; ++i)
                tree.SetItemData(tree.InsertItem("Item", top), std::make_unique<CItemData>());
        }
        const HTREEITEM leaf = tree.InsertItem("Leaf");
        tree.SetItemData(leaf, std::make_unique<CItemData>());
        tree.EndBulkChange();
        tree.SelectItem(leaf);

        TrackedItemList pending(tree);
        CSlideShowCommands show(tree);
        CEmailCommands mail(tree, pending, &show.Availability());
        const PictureAvailability& pictures = show.Availability();
        Route route(show, mail);
        QMainWindow window;
        CommandRouter router(&route);
        QToolBar* bar = router.BuildToolBar(kButtons, &window);
        window.addToolBar(bar);
        window.show();
        auto slideShow = [&] { return router.IsAvailable(ids::ID_VIEW_SLIDESHOW); };
        auto email = [&] { return router.IsAvailable(ids::ID_FILE_EMAIL); };

        // The toolbar refreshes by itself; over many refreshes the outline is walked once.
        QVERIFY(!slideShow());
        QVERIFY(!email());
        const std::size_t first = pictures.Walks();
        QVERIFY(first <= 1);
        auto* refresh = bar->parent()->findChild<QTimer*>();
        if (!refresh)
            refresh = router.findChild<QTimer*>();
        QVERIFY(refresh && refresh->isActive());
        QSignalSpy ticks(refresh, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 30, 30000); // three seconds and more
        for (int i = 0; i < 100; ++i)
            router.UpdateToolBars();
        QCOMPARE(pictures.Walks(), first);

        // Another item of the same scope: nothing to walk again.
        tree.SelectItem(tops[0]);
        QVERIFY(!slideShow());
        const std::size_t branch = pictures.Walks();
        tree.SelectItem(leaf);
        QVERIFY(!slideShow());
        QVERIFY(pictures.Walks() <= branch + 1);

        // Each change is seen at the next refresh, with one walk at most.
        std::function<void()> setModified = [] {};
        OutlineEdits edits(tree, setModified);
        UndoHistory history(tree);
        edits.applied = [&](OutlineEdit& edit) { history.Record(edit); };
        const HTREEITEM deep = tree.GetChildAt(tops[50], 999);
        struct Step {
            const char* what;
            std::function<void()> change;
            bool slideShow; // with the leaf selected: the whole outline
            bool email;     // the leaf alone
        };
        const Step steps[] = {
            {"a picture given to an item deep inside",
             [&] { edits.Edit(deep, Texts("Item", "C:\\a.jpg")); }, true, false},
            {"its picture taken away again", [&] { edits.Edit(deep, Texts("Item", "")); },
             false, false},
            {"undo", [&] { history.Undo(); }, true, false},
            {"redo", [&] { history.Redo(); }, false, false},
            {"a new location for it",
             [&] { edits.SetLocation("Rename", deep, "C:\\b.jpg", nullptr); }, true, false},
            {"its branch deleted", [&] { edits.Delete(tops[50]); }, false, false},
            {"undo of the delete", [&] { history.Undo(); }, true, false},
            {"a picture for the leaf itself",
             [&] { edits.Edit(leaf, Texts("Leaf", "C:\\c.jpg")); }, true, true},
        };
        for (const Step& step : steps) {
            tree.SelectItem(leaf);
            step.change();
            tree.SelectItem(leaf);
            const std::size_t before = pictures.Walks();
            for (int i = 0; i < 20; ++i)
                router.UpdateToolBars();
            QVERIFY2(slideShow() == step.slideShow, step.what);
            QVERIFY2(email() == step.email, step.what);
            QVERIFY2(pictures.Walks() <= before + 1, step.what);
        }
        QCOMPARE(Enabled(bar, ids::ID_VIEW_SLIDESHOW), true);
        window.hide();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestPictureAvailability test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picture_availability.moc"

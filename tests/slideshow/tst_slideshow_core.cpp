// The slide show without its window: which pictures a branch gives, where the show starts,
// and what the buttons and the timer do to the show.
#include "PictureCollections.h"
#include "ProfileStore.h"
#include "Settings.h"
#include "SlideShowState.h"

#include <QtTest>
#include <map>
#include <memory>

namespace {

// A small album:
//   A            (no picture)
//     A1, A2     (pictures)
//   B            (picture)
//     B1         (no picture, no children)
//     B2         (picture)
//       B21      (picture)
//   C            (picture, no children)
//   D            (no picture, no children)
//   E            (no picture)
//     E1         (no picture)
struct Album {
    // The handles in the map below belong to this tree, so the two are used together.
    OutlineTree tree;
    std::map<QString, HTREEITEM> items;

    // Appends an item under the parent; without a parent it becomes a top-level item. What makes
    // an item count as a picture is its non-empty path, so Add("A1", true, a) gives it
    // C:\Photos\A1.jpg and Add("B1", false, b) leaves the path empty.
    HTREEITEM Add(const char* title, bool picture, HTREEITEM parent = TVI_NONE) {
        const HTREEITEM h = tree.InsertItem(title, parent);
        tree.SetItemData(h, std::make_unique<CItemData>(
                                "", picture ? std::string("C:\\Photos\\") + title + ".jpg" : ""));
        // Titles serve as keys here, so they must stay unique within the album: a second item with
        // the same title would replace the first handle.
        items[QString::fromUtf8(title)] = h;
        return h;
    }
    // A parent has to be added before its children, since they need its handle. The order of the
    // calls also fixes the order of siblings, which the expected picture lists rely on.
    Album() {
        const HTREEITEM a = Add("A", false);
        Add("A1", true, a);
        Add("A2", true, a);
        const HTREEITEM b = Add("B", true);
        Add("B1", false, b);
        const HTREEITEM b2 = Add("B2", true, b);
        Add("B21", true, b2);
        Add("C", true);
        Add("D", false);
        const HTREEITEM e = Add("E", false);
        Add("E1", false, e);
    }
    // The empty title stands for "nothing selected", which lets a data row express that case as
    // plain text. A misspelt title throws from at() instead of quietly giving some other item.
    HTREEITEM operator[](const QString& title) const {
        return title.isEmpty() ? TVI_NONE : items.at(title);
    }
    // Turns handles into titles in the same order, so a failed comparison prints readable names
    // rather than handle values.
    QStringList Titles(const ItemList& list) const {
        QStringList out;
        for (HTREEITEM h : list)
            out << QString::fromStdString(tree.GetItemText(h));
        return out;
    }
};

// Records what the state asks of its window.
class FakeHost : public SlideShowHost {
public:
    QList<int> shown; // indexes shown, in order
    // Stays -1 until the first picture is shown, so a missing call can't pass for an empty show.
    int count = -1;   // the count given with the last picture
    int refreshes = 0;
    // Counts starts separately from timerRunning, which shows whether a running show restarted its
    // timer or left it alone.
    int timerStarts = 0;
    int timerMs = -1;
    bool timerRunning = false;
    bool stopKey = false;

    void RefreshButtons() override { ++refreshes; }
    // The handle is ignored: the tests judge the show by the indexes alone.
    void ShowPicture(HTREEITEM, int index, int n) override {
        shown << index;
        count = n;
    }
    // No real timer runs. The tests call Tick() themselves, so an interval passes without waiting.
    void StartTimer(int ms) override {
        ++timerStarts;
        timerMs = ms;
        timerRunning = true;
    }
    void StopTimer() override { timerRunning = false; }
    // Reading the key press also clears it, so one press is reported once and a second call
    // returns false.
    bool TakeStopKeyPress() override {
        const bool was = stopKey;
        stopKey = false;
        return was;
    }
};

// Makes n distinct handles, 100, 101 and so on, that belong to no tree. CSlideShowState is built
// from a list and a start item alone, so its tests need no album.
ItemList Handles(int n) {
    ItemList list;
    for (int i = 0; i < n; ++i)
        list.push_back(static_cast<HTREEITEM>(100 + i));
    return list;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the test
// of the same name, and init() runs before each row. The tests share the current profile store, so
// a setting changed by one would carry over to the next without that reset.
class TestSlideShowCore : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileStore> store_;

private slots:
    // The settings functions take no store argument and work on the current one, so it has to be
    // set before the first init(). SetCurrent gets a bare pointer; store_ keeps the ownership for
    // as long as the test object lives.
    void initTestCase() {
        store_ = std::make_unique<ProfileStore>(ProfileStore::DefaultPath("Korvanel"));
        ProfileStore::SetCurrent(store_.get());
    }
    // Puts back the default interval and turns the loop off, so a test only has to set what
    // differs from that.
    void init() {
        QVERIFY(settings::SetSlideShowSeconds(settings::kDefaultSlideShowSeconds));
        QVERIFY(settings::SetSlideShowContinuousLoop(0));
    }

    void slideShowScope_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("startIndex");
        // The outline's pictures in tree order, a parent before its children. C is the last of
        // six, hence start index 5 in its row.
        const QStringList whole = {"A1", "A2", "B", "B2", "B21", "C"};
        QTest::newRow("parent without picture, children with")
            << "A" << QStringList{"A1", "A2"} << 0;
        QTest::newRow("parent with picture") << "B" << QStringList{"B", "B2", "B21"} << 0;
        QTest::newRow("leaf without picture: its parent's branch")
            << "B1" << QStringList{"B", "B2", "B21"} << 0;
        QTest::newRow("leaf with picture starts there") << "A2" << QStringList{"A1", "A2"} << 1;
        QTest::newRow("deep leaf: its parent first") << "B21" << QStringList{"B2", "B21"} << 1;
        QTest::newRow("top-level leaf: the whole outline, from it") << "C" << whole << 5;
        QTest::newRow("top-level leaf without picture: the whole outline") << "D" << whole << 0;
        QTest::newRow("nothing selected: the whole outline") << "" << whole << 0;
        QTest::newRow("branch without any picture") << "E" << QStringList{} << 0;
        QTest::newRow("leaf in a branch without any picture") << "E1" << QStringList{} << 0;
    }
    // Follows the path of the command: the selection gives a root and a start item, the root gives
    // the list, and the state looks the start item up in that list. For B21 the root is B2, the
    // list is B2, B21, and the start index is 1.
    void slideShowScope() {
        QFETCH(QString, selected);
        QFETCH(QStringList, pictures);
        QFETCH(int, startIndex);
        Album album;
        const SlideShowScope scope = SlideShowScopeFor(album.tree, album[selected]);
        ItemList list;
        CollectPictureItems(album.tree, list, scope.root, true);
        QCOMPARE(album.Titles(list), pictures);
        // The command is available exactly when the show has something to show.
        QCOMPARE(HasPictureItems(album.tree, scope.root, true), !pictures.isEmpty());
        // A start item that is not in the list gives index 0, and so does an empty list, as in the
        // rows for E and E1.
        CSlideShowState state(list, scope.start);
        QCOMPARE(state.CurrentIndex(), startIndex);
    }

    void collectPictureItemsLeavesTheItemOutWithoutTheFlag() {
        Album album;
        ItemList list;
        CollectPictureItems(album.tree, list, album["B"], false);
        QCOMPARE(album.Titles(list), (QStringList{"B2", "B21"}));
        // A leaf is never its own branch: nothing below it.
        list.clear();
        // C has a picture and the flag is set, yet nothing is collected. CollectBranchPictures
        // differs here: for the same leaf it gives the leaf itself.
        CollectPictureItems(album.tree, list, album["C"], true);
        QVERIFY(list.empty());
        QVERIFY(!HasPictureItems(album.tree, album["C"], true));
        // The list is appended to.
        list = {album["C"]};
        CollectPictureItems(album.tree, list, album["A"], true);
        QCOMPARE(album.Titles(list), (QStringList{"C", "A1", "A2"}));
    }

    void collectBranchPictures_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("branch, its item without picture") << "A" << QStringList{"A1", "A2"};
        QTest::newRow("branch, its item first") << "B" << QStringList{"B", "B2", "B21"};
        QTest::newRow("leaf with picture: itself") << "C" << QStringList{"C"};
        QTest::newRow("leaf without picture: nothing") << "B1" << QStringList{};
        QTest::newRow("branch without any picture") << "E" << QStringList{};
        QTest::newRow("no item") << "" << QStringList{};
    }
    // Unlike the scope of a show, this never moves up to the parent: B1 gives nothing, although
    // its parent's branch has pictures. No item also gives nothing, whereas CollectPictureItems
    // takes TVI_NONE as the whole outline.
    void collectBranchPictures() {
        QFETCH(QString, selected);
        QFETCH(QStringList, pictures);
        Album album;
        ItemList list;
        CollectBranchPictures(album.tree, list, album[selected]);
        QCOMPARE(album.Titles(list), pictures);
        QCOMPARE(HasBranchPictures(album.tree, album[selected]), !pictures.isEmpty());
    }

    void aDeletedItemGivesNothing() {
        Album album;
        // The handle is kept past the deletion on purpose, to see how a stale one is treated.
        const HTREEITEM b = album["B"];
        QVERIFY(album.tree.DeleteItem(b));
        ItemList list;
        CollectPictureItems(album.tree, list, b, true);
        // Both functions append to the same list, so the one check for emptiness covers them both.
        CollectBranchPictures(album.tree, list, b);
        QVERIFY(list.empty());
        QVERIFY(!HasPictureItems(album.tree, b, true));
        // A stale selection counts as no selection, so the scope falls back to the whole outline.
        QCOMPARE(SlideShowScopeFor(album.tree, b).root, TVI_NONE);
    }

    // One chain of 100000 items, each the only child of the one above. A walk that called itself
    // for every level could run out of stack here.
    void aVeryDeepOutlineIsWalkedWithoutRecursion() {
        OutlineTree tree;
        constexpr int kDepth = 100000;
        HTREEITEM parent = TVI_NONE, top = TVI_NONE, deepest = TVI_NONE;
        for (int level = 0; level < kDepth; ++level) {
            deepest = tree.InsertItem("level", parent);
            tree.SetItemData(deepest, std::make_unique<CItemData>());
            if (top == TVI_NONE)
                top = deepest;
            parent = deepest;
        }
        // Only the deepest item gets a picture, so neither the collecting nor the check can finish
        // before reaching the bottom.
        tree.GetItemData(deepest)->location = "C:\\deep.jpg";
        ItemList list;
        CollectPictureItems(tree, list, TVI_NONE, true);
        QCOMPARE(list, ItemList{deepest});
        QVERIFY(HasPictureItems(tree, top, true));
        list.clear();
        CollectBranchPictures(tree, list, top);
        QCOMPARE(list, ItemList{deepest});
    }

    void startsAtTheStartItemsLastPlace() {
        // 7 stands at indexes 0 and 2, and the later one wins; 42 is not in the list, so the show
        // starts at 0.
        const ItemList list = {7, 8, 7, 9};
        QCOMPARE(CSlideShowState(list, 7).CurrentIndex(), 2);
        QCOMPARE(CSlideShowState(list, 9).CurrentIndex(), 3);
        QCOMPARE(CSlideShowState(list, 42).CurrentIndex(), 0);
        QCOMPARE(CSlideShowState(list, TVI_NONE).CurrentIndex(), 0);
    }

    void playAtThreeOfFive_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("afterEnd"); // index after the tick past the last, -1: stopped
        QTest::newRow("loop off") << false << -1;
        QTest::newRow("loop on") << true << 0;
    }
    // Starts at index 2 of 5. Play shows 2 and then 3, the first tick shows 4, and the second tick
    // either stops the show or wraps to 0.
    void playAtThreeOfFive() {
        QFETCH(bool, loop);
        QFETCH(int, afterEnd);
        QVERIFY(settings::SetSlideShowContinuousLoop(loop ? 1 : 0));
        const ItemList list = Handles(5);
        CSlideShowState state(list, list[2]);
        FakeHost host;
        state.SetHost(&host);

        state.Play();
        // Picture 3 again, then picture 4 at once; the timer at the default five seconds.
        QCOMPARE(host.shown, (QList<int>{2, 3}));
        QCOMPARE(host.count, 5);
        QVERIFY(state.IsPlaying());
        QVERIFY(host.timerRunning);
        QCOMPARE(host.timerMs, 5000);

        state.Tick(); // one interval later: picture 5
        QCOMPARE(state.CurrentIndex(), 4);
        state.Tick();
        if (afterEnd < 0) {
            QVERIFY(!state.IsPlaying());
            QVERIFY(!host.timerRunning);
            QCOMPARE(state.CurrentIndex(), 4);
            // The three are 2, 3 and 4: reaching the end leaves the last picture in place and does
            // not show it again.
            QCOMPARE(host.shown.size(), 3);
        } else {
            QVERIFY(state.IsPlaying());
            QCOMPARE(state.CurrentIndex(), afterEnd);
            QCOMPARE(host.shown.last(), afterEnd);
        }
        // Neither the ticks nor the wrap to the first picture start the timer again; the one
        // started by Play keeps going.
        QCOMPARE(host.timerStarts, 1);
    }

    void onePicture_data() {
        QTest::addColumn<bool>("loop");
        QTest::newRow("loop off") << false;
        QTest::newRow("loop on") << true;
    }
    void onePicture() {
        QFETCH(bool, loop);
        QVERIFY(settings::SetSlideShowContinuousLoop(loop ? 1 : 0));
        CSlideShowState state(Handles(1), TVI_NONE);
        FakeHost host;
        state.SetHost(&host);
        QVERIFY(!state.CanGoBack());
        // Holds with the loop on as well, although a tick then wraps to the same picture.
        QVERIFY(!state.CanGoForward());
        state.Play();
        // The immediate tick wraps to the same picture, or ends the show at once.
        QCOMPARE(host.shown, loop ? (QList<int>{0, 0}) : (QList<int>{0}));
        QCOMPARE(state.IsPlaying(), loop);
        QCOMPARE(host.timerRunning, loop);
        // One start even when the show ends at once: Play starts the timer before its immediate
        // tick, and that tick stops it again. In the other order the timer would be left running
        // with no show.
        QCOMPARE(host.timerStarts, 1);
    }

    void nextAtTheLastPictureWhileStopped() {
        const ItemList list = Handles(3);
        CSlideShowState state(list, list[2]);
        FakeHost host;
        state.SetHost(&host);
        state.Next(); // loop off: Stop, which does nothing while stopped
        QCOMPARE(state.CurrentIndex(), 2);
        QVERIFY(host.shown.isEmpty());
        // Attaching the host asks for no refresh either, so the count is still 0 here.
        QCOMPARE(host.refreshes, 0);
        QVERIFY(!state.IsPlaying());
        // The same state object obeys the new value, so the loop setting is read when Next is
        // called and not when the state is built.
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        state.Next();
        QCOMPARE(state.CurrentIndex(), 0);
        QCOMPARE(host.shown, QList<int>{0});
    }

    void steppingByHand() {
        const ItemList list = Handles(4);
        CSlideShowState state(list, list[1]);
        FakeHost host;
        state.SetHost(&host);
        state.Last();
        QCOMPARE(state.CurrentIndex(), 3);
        state.Previous();
        QCOMPARE(state.CurrentIndex(), 2);
        state.First();
        QCOMPARE(state.CurrentIndex(), 0);
        state.Previous(); // nothing before the first
        QCOMPARE(state.CurrentIndex(), 0);
        // Three entries for four steps, because Previous at the first picture shows nothing.
        QCOMPARE(host.shown, (QList<int>{3, 2, 0}));
        // While playing, stepping keeps the show and its timer going.
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        state.Play();
        state.Last();
        state.Previous();
        QVERIFY(state.IsPlaying());
        QCOMPARE(host.timerStarts, 1);
        state.Play(); // already playing: nothing
        QCOMPARE(host.timerStarts, 1);
    }

    // With the old press dropped, Play shows index 0 and its immediate tick moves on to 1. Had the
    // press been kept, that tick would have stopped the show at 0.
    void theStopKeyStopsAtTheNextTick() {
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        const ItemList list = Handles(5);
        CSlideShowState state(list, TVI_NONE);
        FakeHost host;
        state.SetHost(&host);
        host.stopKey = true; // pressed before Play: forgotten
        state.Play();
        QVERIFY(state.IsPlaying());
        QCOMPARE(state.CurrentIndex(), 1);
        host.stopKey = true; // pressed while playing
        // The key is looked at before the step forward, so the show stops on the picture it has,
        // index 1.
        state.Tick();
        QVERIFY(!state.IsPlaying());
        QVERIFY(!host.timerRunning);
        QCOMPARE(state.CurrentIndex(), 1);
        state.Tick(); // a stray tick while stopped
        QCOMPARE(state.CurrentIndex(), 1);
    }

    void theIntervalIsReadAtEveryPlay_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("1 second") << 1 << 1000;
        QTest::newRow("60 seconds") << 60 << 60000;
        // The setter still returns true for 0 and 61, as the test requires; the show then runs at
        // the default five seconds.
        QTest::newRow("0 is out of range") << 0 << 5000;
        QTest::newRow("61 is out of range") << 61 << 5000;
    }
    void theIntervalIsReadAtEveryPlay() {
        QFETCH(int, stored);
        QFETCH(int, milliseconds);
        QVERIFY(settings::SetSlideShowContinuousLoop(1));
        CSlideShowState state(Handles(3), TVI_NONE);
        FakeHost host;
        state.SetHost(&host);
        state.Play();
        QCOMPARE(host.timerMs, 5000);
        // Needed before the second Play, which would do nothing while the show is playing and so
        // would not pick up the new interval.
        state.Stop();
        QVERIFY(settings::SetSlideShowSeconds(stored));
        state.Play();
        QCOMPARE(host.timerMs, milliseconds);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSlideShowCore)
#include "tst_slideshow_core.moc"

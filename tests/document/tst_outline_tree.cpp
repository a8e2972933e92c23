/*
 * Exercises OutlineTree with Qt Test: where inserted items land, how long handles stay valid, who
 * owns the records, and what observers are told and in which order. Each test builds its own tree,
 * changes it, and compares it with literal expectations or with a standard container that was
 * changed in step. Add gives an item a record whose caption derives from its label, so later
 * checks can tell whose record they see. DeletionListener passes deletion notices to a lambda,
 * while Recorder turns the other notices into strings that can be compared as one list.
 */
#include "OutlineTree.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Listens for the tree's deletion notices as long as it lives.
struct DeletionListener : OutlineObserver {
    // Held by reference because the destructor unregisters from it, so the tree has to outlive the
    // listener. Declaring the listener after the tree in the same scope gives that order, as
    // locals are destroyed in reverse.
    OutlineTree& tree;
    std::function<void(HTREEITEM, CItemData*)> notice;
    // Registration is by address, so the listener has to stay where it was constructed until its
    // destructor takes that address back out.
    DeletionListener(OutlineTree& t, std::function<void(HTREEITEM, CItemData*)> f)
        : tree(t), notice(std::move(f)) {
        tree.AddObserver(this);
    }
    ~DeletionListener() override { tree.RemoveObserver(this); }
    void ItemDeleted(HTREEITEM item, CItemData* record) override { notice(item, record); }
};

// Labels of the children of parent, space separated.
std::string Children(const OutlineTree& tree, HTREEITEM parent) {
    std::string out;
    // A zero parent stands for the top level, whose walk starts at the root item instead of at a
    // first child. A zero handle from GetNextSiblingItem ends the loop.
    for (HTREEITEM h = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); h;
         h = tree.GetNextSiblingItem(h))
        out += (out.empty() ? "" : " ") + tree.GetItemText(h);
    return out;
}

// Inserts an item and gives it a record of its own. The caption is the label behind a fixed
// prefix, so "b1" gets "caption of b1", and the location is empty. Tests that need an item without
// a record call InsertItem directly.
HTREEITEM Add(OutlineTree& tree, const char* label, HTREEITEM parent = TVI_NONE,
              HTREEITEM after = TVI_LAST) {
    HTREEITEM h = tree.InsertItem(label, parent, after);
    tree.SetItemData(h, std::make_unique<CItemData>(std::string("caption of ") + label, ""));
    return h;
}

// Logs notices as text in order of arrival, handles as numbers, so TVI_NONE appears as 0.
// ItemDeleted is not overridden, which keeps per-item deletion notices out of the log.
struct Recorder : OutlineObserver {
    std::vector<std::string> events;
    void BeforeInsert(HTREEITEM p, int row) override {
        events.push_back("BeforeInsert " + std::to_string(p) + " " + std::to_string(row));
    }
    void AfterInsert(HTREEITEM) override { events.push_back("AfterInsert"); }
    void BeforeRemove(HTREEITEM p, int row) override {
        events.push_back("BeforeRemove " + std::to_string(p) + " " + std::to_string(row));
    }
    void AfterRemove() override { events.push_back("AfterRemove"); }
    void BeforeReset() override { events.push_back("BeforeReset"); }
    void AfterReset() override { events.push_back("AfterReset"); }
    void LabelChanged(HTREEITEM) override { events.push_back("LabelChanged"); }
    void ExpandedChanged(HTREEITEM, bool e) override {
        events.push_back(std::string("ExpandedChanged ") + (e ? "1" : "0"));
    }
    void SelectionChanged(HTREEITEM o, HTREEITEM n) override {
        events.push_back("SelectionChanged " + std::to_string(o) + " " + std::to_string(n));
    }
    // Converted to QStringList so that QCOMPARE can report the first entry that differs when a
    // sequence is wrong.
    QStringList List() const {
        QStringList l;
        for (const auto& e : events)
            l << QString::fromStdString(e);
        return l;
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data is not a test itself: it
// fills the table for the slot of the same name, which then runs once per row and reads its
// columns with QFETCH.
class TestOutlineTree : public QObject {
    Q_OBJECT
private slots:
    void insertPosition_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "first"
                               << "n a b c";
        QTest::newRow("last") << "last"
                              << "a b c n";
        QTest::newRow("after a") << "a"
                                 << "a n b c";
        QTest::newRow("after c") << "c"
                                 << "a b c n";
        // An "after" handle that is no child of the given parent, be it a stranger's child, the
        // parent itself or a deleted item, makes the new item go last instead of making the insert
        // fail.
        QTest::newRow("after another parent's child") << "x"
                                                      << "a b c n";
        QTest::newRow("after the parent itself") << "p"
                                                 << "a b c n";
        QTest::newRow("after a deleted item") << "gone"
                                              << "a b c n";
    }
    void insertPosition() {
        QFETCH(QString, where);
        QFETCH(QString, expected);
        OutlineTree tree;
        std::map<QString, HTREEITEM> h;
        h["p"] = Add(tree, "p");
        HTREEITEM other = Add(tree, "other");
        h["x"] = Add(tree, "x", other);
        h["a"] = Add(tree, "a", h["p"]);
        // Sits between a and b until it is deleted below, so an insert that still honoured its old
        // position would give "a n b c" and not the expected "a b c n".
        h["gone"] = Add(tree, "gone", h["p"]);
        h["b"] = Add(tree, "b", h["p"]);
        h["c"] = Add(tree, "c", h["p"]);
        QVERIFY(tree.DeleteItem(h["gone"]));
        // The two special positions go into the same map as real handles, so a row can name either
        // kind in its "where" column.
        h["first"] = TVI_FIRST;
        h["last"] = TVI_LAST;
        HTREEITEM n = tree.InsertItem("n", h["p"], h[where]);
        QVERIFY(n != TVI_NONE);
        QCOMPARE(QString::fromStdString(Children(tree, h["p"])), expected);
        QCOMPARE(tree.GetParentItem(n), h["p"]);
        // Row and handle must be inverse to each other: asking for the child at the row reported
        // for n has to lead back to n.
        QCOMPARE(tree.GetChildAt(h["p"], tree.GetItemRow(n)), n);
        // The row that names x as position must not pull the new item over into x's family.
        QCOMPARE(Children(tree, other), std::string("x"));
    }

    void insertUnderInvalidParentFails() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        tree.DeleteItem(a);
        // The handle of a deleted item is refused as parent. The insert gives TVI_NONE and does
        // not fall back to the top level, which the count of 0 confirms.
        QCOMPARE(tree.InsertItem("b", a), TVI_NONE);
        QCOMPARE(tree.GetCount(), std::size_t(0));
    }

    void countsEveryLevel() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        Add(tree, "b", a);
        HTREEITEM c = Add(tree, "c", a);
        QCOMPARE(tree.GetCount(), std::size_t(3));
        Add(tree, "d", c);
        Add(tree, "e");
        QCOMPARE(tree.GetCount(), std::size_t(5));
        tree.DeleteItem(c);
        // Deleting c takes its child d along, so the count falls from 5 to 3: a, b and e. Of these
        // a and e are top level, and b is the one child a has left.
        QCOMPARE(tree.GetCount(), std::size_t(3));
        QCOMPARE(tree.GetChildCount(TVI_NONE), 2);
        QCOMPARE(tree.GetChildCount(a), 1);
    }

    void recordIsOwnedWithEmptyTitle() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "Beach");
        QCOMPARE(tree.GetItemText(a), std::string("Beach"));
        QVERIFY(tree.GetItemData(a));
        // Add passes a caption and a location only, so the title has to start out empty.
        QVERIFY(tree.GetItemData(a)->title.empty());
        QCOMPARE(tree.GetItemData(a)->caption, std::string("caption of Beach"));
    }

    // Every removed item is reported once, children included, with the record it owned.
    void deletionNoticeOncePerItem_data() {
        QTest::addColumn<QString>("victim");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("left");
        QTest::newRow("leaf") << "b1"
                              << "b1"
                              << "a b b2 b21 c";
        QTest::newRow("branch") << "b"
                                << "b b1 b2 b21"
                                << "a c";
        QTest::newRow("everything") << "*"
                                    << "a b b1 b2 b21 c"
                                    << "";
    }
    void deletionNoticeOncePerItem() {
        QFETCH(QString, victim);
        QFETCH(QString, reported);
        QFETCH(QString, left);
        OutlineTree tree;
        std::map<QString, HTREEITEM> h;
        h["a"] = Add(tree, "a");
        h["b"] = Add(tree, "b");
        h["b1"] = Add(tree, "b1", h["b"]);
        h["b2"] = Add(tree, "b2", h["b"]);
        h["b21"] = Add(tree, "b21", h["b2"]);
        h["c"] = Add(tree, "c");
        // Taken before the deletion, since the tree no longer gives out a record once its item is
        // gone. The listener compares the reported pointers with these.
        std::map<HTREEITEM, CItemData*> records;
        for (auto& [name, handle] : h)
            records[handle] = tree.GetItemData(handle);

        std::map<HTREEITEM, int> seen;
        QStringList names;
        DeletionListener listener(tree, [&](HTREEITEM item, CItemData* record) {
            ++seen[item];
            // A failing QCOMPARE returns from the lambda alone, not from the test. The test is
            // still marked as failed, and the name is then missing from the list compared below.
            QCOMPARE(record, records[item]);
            // Reading the caption here relies on the record still being alive during the notice.
            // The prefix "caption of " is 11 characters long, so mid(11) of "caption of b21" gives
            // "b21".
            names << QString::fromStdString(record->caption).mid(11);
        });
        if (victim == "*")
            tree.DeleteAllItems();
        else
            QVERIFY(tree.DeleteItem(h[victim]));
        // Sorted because this test leaves the order of the notices open; it checks which items are
        // reported and how often.
        names.sort();
        QCOMPARE(names.join(' '), reported);
        for (auto& [item, times] : seen) {
            QCOMPARE(times, 1);
            QVERIFY(!tree.IsValid(item));
        }
        QStringList remaining;
        // The map iterates in key order, so the surviving names come out sorted, as the "left"
        // column has them.
        for (auto& [name, handle] : h)
            if (tree.IsValid(handle))
                remaining << name;
        QCOMPARE(remaining.join(' '), left);
        QCOMPARE(tree.GetCount(), std::size_t(remaining.size()));
    }

    void takenRecordIsNotDestroyedWithItem() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        std::unique_ptr<CItemData> record = tree.TakeItemData(a);
        QVERIFY(record);
        QVERIFY(!tree.GetItemData(a));
        // A non-null marker that is never dereferenced. If it started as nullptr, a notice that
        // never came would look the same as one that reported no record.
        CItemData* reported = reinterpret_cast<CItemData*>(1);
        DeletionListener listener(tree, [&](HTREEITEM, CItemData* r) { reported = r; });
        tree.DeleteItem(a);
        QCOMPARE(reported, static_cast<CItemData*>(nullptr));
        // The record now belongs to the local pointer, so its caption must still be readable after
        // the item is gone.
        QCOMPARE(record->caption, std::string("caption of a"));
    }

    void staleHandlesAreNeverFollowedNorReused() {
        OutlineTree tree;
        std::vector<HTREEITEM> old;
        // Three rounds of filling and emptying give six dead handles. Repeating the cycle gives
        // the tree a chance to hand out an old value again, which the loop below would notice.
        for (int round = 0; round < 3; ++round) {
            HTREEITEM a = Add(tree, "a");
            old.push_back(a);
            old.push_back(Add(tree, "b", a));
            tree.DeleteAllItems();
        }
        HTREEITEM top = Add(tree, "top");
        for (HTREEITEM h : old) {
            QVERIFY(h != TVI_NONE);
            QVERIFY(h != top);
            QVERIFY(!tree.IsValid(h));
            // Queries on a stale handle give neutral answers (empty text, null, TVI_NONE, row -1),
            // and changes are refused. The final count of 1 shows that none of the inserts under a
            // stale parent took effect.
            QCOMPARE(tree.GetItemText(h), std::string());
            QVERIFY(!tree.GetItemData(h));
            QCOMPARE(tree.GetParentItem(h), TVI_NONE);
            QCOMPARE(tree.GetNextSiblingItem(h), TVI_NONE);
            QCOMPARE(tree.GetItemRow(h), -1);
            QVERIFY(!tree.DeleteItem(h));
            QVERIFY(!tree.SelectItem(h));
            QCOMPARE(tree.InsertItem("under stale", h), TVI_NONE);
        }
        QVERIFY(tree.IsValid(top));
        QCOMPARE(tree.GetCount(), std::size_t(1));
    }

    void expandedNeedsChildren() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        tree.Expand(a, true);
        // The flag and the visible state are separate. Expanding a childless item stores the flag,
        // but IsItemExpanded stays false until there is a child, and then turns true without a
        // second call to Expand.
        QVERIFY(tree.GetExpandedFlag(a));
        QVERIFY(!tree.IsItemExpanded(a));
        HTREEITEM b = Add(tree, "b", a);
        QVERIFY(tree.ItemHasChildren(a));
        QVERIFY(tree.IsItemExpanded(a));
        tree.DeleteItem(b);
        QVERIFY(!tree.ItemHasChildren(a));
        QVERIFY(!tree.IsItemExpanded(a));
        tree.Expand(a, false);
        Add(tree, "c", a);
        // A new child does not open the item by itself: with the flag cleared before, it stays
        // collapsed.
        QVERIFY(!tree.IsItemExpanded(a));
    }

    void deletingSelectionClearsIt_data() {
        QTest::addColumn<QString>("victim");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("the selected item") << "b1" << true;
        // The selection is b1, so deleting b clears it as well, although b itself was not
        // selected.
        QTest::newRow("its parent") << "b" << true;
        QTest::newRow("a sibling") << "b2" << false;
        QTest::newRow("another branch") << "a" << false;
    }
    void deletingSelectionClearsIt() {
        QFETCH(QString, victim);
        QFETCH(bool, cleared);
        OutlineTree tree;
        std::map<QString, HTREEITEM> h;
        h["a"] = Add(tree, "a");
        h["b"] = Add(tree, "b");
        h["b1"] = Add(tree, "b1", h["b"]);
        h["b2"] = Add(tree, "b2", h["b"]);
        QVERIFY(tree.SelectItem(h["b1"]));
        // Attached after SelectItem, so the log holds just what the deletion causes and the count
        // of SelectionChanged entries is not off by one.
        Recorder rec;
        tree.AddObserver(&rec);
        tree.DeleteItem(h[victim]);
        QCOMPARE(tree.GetSelectedItem(), cleared ? TVI_NONE : h["b1"]);
        QCOMPARE(rec.List().filter("SelectionChanged").size(), cleared ? 1 : 0);
        // The selection notice has to come last, after the removal is complete, with b1 as the old
        // handle and 0 as the new one.
        if (cleared)
            QCOMPARE(rec.events.back(), "SelectionChanged " + std::to_string(h["b1"]) + " 0");
    }

    void observerNotices() {
        OutlineTree tree;
        Recorder rec;
        tree.AddObserver(&rec);
        HTREEITEM a = tree.InsertItem("a");
        HTREEITEM b = tree.InsertItem("b", a);
        // Inserted first, c takes row 0 and pushes b to row 1. That is why the later removal of b
        // is announced as row 1 of a.
        HTREEITEM c = tree.InsertItem("c", a, TVI_FIRST);
        tree.SetItemText(c, "C");
        tree.Expand(a, true);
        tree.Expand(a, true); // no change, no notice
        tree.SelectItem(b);
        tree.DeleteItem(b);
        std::string sa = std::to_string(a), sb = std::to_string(b);
        QStringList expected{"BeforeInsert 0 0",
                             "AfterInsert",
                             QString::fromStdString("BeforeInsert " + sa + " 0"),
                             "AfterInsert",
                             QString::fromStdString("BeforeInsert " + sa + " 0"),
                             "AfterInsert",
                             "LabelChanged",
                             "ExpandedChanged 1",
                             QString::fromStdString("SelectionChanged 0 " + sb),
                             QString::fromStdString("BeforeRemove " + sa + " 1"),
                             "AfterRemove",
                             QString::fromStdString("SelectionChanged " + sb + " 0")};
        QCOMPARE(rec.List(), expected);

        rec.events.clear();
        // Inside a bulk change the 100 inserts send no notices of their own; one reset pair stands
        // for all of them. The selection change is held back too and arrives after AfterReset.
        tree.BeginBulkChange();
        for (int i = 0; i < 100; ++i)
            tree.InsertItem("x", a);
        tree.SelectItem(c);
        tree.EndBulkChange();
        QCOMPARE(rec.List(),
                 (QStringList{"BeforeReset", "AfterReset",
                              QString::fromStdString("SelectionChanged 0 " + std::to_string(c))}));
        rec.events.clear();
        tree.DeleteAllItems();
        // Emptying the tree is announced as a reset, not as single removals, and the lost
        // selection follows once the reset is over.
        QCOMPARE(rec.List(), (QStringList{"BeforeReset", "AfterReset",
                                          QString::fromStdString("SelectionChanged " +
                                                                 std::to_string(c) + " 0")}));
    }

    // Rows stay right through inserts and removals in the middle of a long child list.
    void rowsFollowMiddleChanges() {
        OutlineTree tree;
        HTREEITEM p = tree.InsertItem("p");
        std::vector<HTREEITEM> expected;
        for (int i = 0; i < 2000; ++i)
            expected.push_back(tree.InsertItem(std::to_string(i), p));
        for (int step = 0; step < 50; ++step) {
            // Steps of 37 spread the changes over the list: rows 0, 37, 74 and so on up to 1813.
            // Since the list never gets shorter than 1999 items, the modulo is just a guard here.
            std::size_t at = std::size_t(step * 37 % int(expected.size()));
            if (step % 3 == 0) {
                tree.DeleteItem(expected[at]);
                expected.erase(expected.begin() + std::ptrdiff_t(at));
            } else {
                HTREEITEM n = tree.InsertItem("n", p, expected[at]);
                // Mirrors the insert after expected[at], hence the + 1. In step 1, at is 37 and
                // the new item gets row 38.
                expected.insert(expected.begin() + std::ptrdiff_t(at) + 1, n);
            }
            // Looks at a row just behind the change, where a row number not updated would show
            // first. After an insert this is the new item itself.
            std::size_t probe = (at + 1) % expected.size();
            QCOMPARE(tree.GetItemRow(expected[probe]), int(probe));
        }
        // Of the 50 steps 17 delete and 33 insert, so the 2000 children end up as 2016.
        QCOMPARE(tree.GetChildCount(p), int(expected.size()));
        HTREEITEM walk = tree.GetChildItem(p);
        for (std::size_t row = 0; row < expected.size(); ++row) {
            QCOMPARE(tree.GetChildAt(p, int(row)), expected[row]);
            QCOMPARE(tree.GetItemRow(expected[row]), int(row));
            QCOMPARE(walk, expected[row]);
            // Walks the sibling links and the row lookup side by side, since both have to describe
            // the same order. The first child has no predecessor and the walk must end in TVI_NONE
            // after the last.
            QCOMPARE(tree.GetPrevSiblingItem(walk), row ? expected[row - 1] : TVI_NONE);
            walk = tree.GetNextSiblingItem(walk);
        }
        QCOMPARE(walk, TVI_NONE);
        QCOMPARE(tree.GetLastChildItem(p), expected.back());
        QCOMPARE(tree.GetChildAt(p, int(expected.size())), TVI_NONE);
        QCOMPARE(tree.GetChildAt(p, -1), TVI_NONE);
        // The children in one list, appended to what the list holds already.
        std::vector<HTREEITEM> listed{p};
        tree.AppendChildItems(p, listed);
        QCOMPARE(listed.size(), expected.size() + 1);
        QVERIFY(std::equal(expected.begin(), expected.end(), listed.begin() + 1));
        listed.clear();
        tree.AppendChildItems(TVI_NONE, listed);
        QCOMPARE(listed, std::vector<HTREEITEM>{p});
        listed.clear();
        tree.AppendChildItems(expected.front(), listed); // a leaf
        tree.AppendChildItems(HTREEITEM(999999), listed); // no such item
        QVERIFY(listed.empty());
    }

    // A record taken from one item and given to another keeps its texts; the first item is left
    // without one, and each item's notice reports what it holds when it goes.
    void recordHandedOverKeepsItsTexts() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        // Inserted without Add, so b starts without a record and whatever it holds later can only
        // have come from a.
        HTREEITEM b = tree.InsertItem("b");
        QVERIFY(!tree.GetItemData(b));
        std::unique_ptr<CItemData> record = tree.TakeItemData(a);
        QVERIFY(record);
        record->location = "C:\\Pictures\\a.jpg";
        record->title = "kept title";
        tree.SetItemData(b, std::move(record));
        QVERIFY(!tree.GetItemData(a));
        // Taking a second time gives null, as the first call left a without a record.
        QVERIFY(!tree.TakeItemData(a));
        const CItemData* moved = tree.GetItemData(b);
        QVERIFY(moved);
        QCOMPARE(moved->caption, std::string("caption of a"));
        QCOMPARE(moved->location, std::string("C:\\Pictures\\a.jpg"));
        QCOMPARE(moved->title, std::string("kept title"));

        std::map<HTREEITEM, std::string> reported;
        DeletionListener listener(tree, 
            [&](HTREEITEM item, CItemData* r) { reported[item] = r ? r->caption : "none"; });
        tree.DeleteAllItems();
        QCOMPARE(reported[a], std::string("none"));
        QCOMPARE(reported[b], std::string("caption of a"));
    }

    // Setting a record replaces the old one whole; setting none leaves the item without one.
    void setItemDataReplaces_data() {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("caption");
        QTest::newRow("another record") << true << "second caption that is long enough for a heap";
        QTest::newRow("no record") << false << "";
    }
    void setItemDataReplaces() {
        QFETCH(bool, second);
        QFETCH(QString, caption);
        OutlineTree tree;
        HTREEITEM a = tree.InsertItem("a");
        // Long texts on purpose: the first record holds 100 and 80 characters, so leftovers of it
        // would show in the shorter one that follows.
        tree.SetItemData(a,
                         std::make_unique<CItemData>(std::string(100, 'c'), std::string(80, 'l')));
        tree.SetItemData(a,
                         second ? std::make_unique<CItemData>(caption.toStdString(), "") : nullptr);
        const CItemData* r = tree.GetItemData(a);
        QCOMPARE(r != nullptr, second);
        if (r) {
            QCOMPARE(r->caption, caption.toStdString());
            // The second record has an empty location, so the 80 characters of the first must not
            // shine through.
            QVERIFY(r->location.empty());
        }
        // An invalid item takes nothing: the record is simply destroyed.
        HTREEITEM gone = tree.InsertItem("gone");
        tree.DeleteItem(gone);
        tree.SetItemData(gone, std::make_unique<CItemData>("x", "y"));
        QVERIFY(!tree.GetItemData(gone));
    }

    // The record of an item stays where it is while the item lives, however the tree grows and
    // shrinks around it; handing an item its own record back changes nothing.
    void recordStaysWhileItemLives() {
        OutlineTree tree;
        HTREEITEM a = Add(tree, "a");
        CItemData* record = tree.GetItemData(a);
        record->location = "D:\\beach.jpg";
        std::vector<HTREEITEM> others;
        // Odd numbers go under a and even ones to the top level, so both a's own family and the
        // list it stands in grow by 10000.
        for (int i = 0; i < 20000; ++i)
            others.push_back(Add(tree, "x", i % 2 ? a : TVI_NONE));
        // Every third index is alternately even and odd, so the deletions thin out both families.
        for (std::size_t i = 0; i < others.size(); i += 3)
            tree.DeleteItem(others[i]);
        QCOMPARE(tree.GetItemData(a), record);
        QCOMPARE(record->caption, std::string("caption of a"));
        QCOMPARE(tree.GetItemData(a)->location, std::string("D:\\beach.jpg"));
        // For a moment the temporary pointer and the tree both own the same record. SetItemData
        // therefore has to recognise its own record and must not destroy the old one before
        // keeping the new one.
        tree.SetItemData(a, std::unique_ptr<CItemData>(tree.GetItemData(a)));
        QCOMPARE(tree.GetItemData(a), record);
        QCOMPARE(record->caption, std::string("caption of a"));
    }

    // Children kept in place and in an array of their own: order and rows stay right while a
    // family grows past the in-place size and shrinks back.
    void familyGrowsAndShrinks_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("victimStep");
        for (int size : {3, 4, 5, 8, 9, 13})
            for (int step : {0, 1, 2})
                QTest::newRow(qPrintable(QString("%1 children, step %2").arg(size).arg(step)))
                    << size << step;
    }
    void familyGrowsAndShrinks() {
        QFETCH(int, size);
        QFETCH(int, victimStep);
        OutlineTree tree;
        HTREEITEM p = tree.InsertItem("p");
        std::vector<HTREEITEM> expected;
        // For size 5 this gives the order 3 1 0 2 4, where the labels are the insertion numbers.
        for (int i = 0; i < size; ++i) {
            // Alternately first and last, so that both ends move.
            HTREEITEM h = tree.InsertItem(std::to_string(i), p, i % 2 ? TVI_FIRST : TVI_LAST);
            if (i % 2)
                expected.insert(expected.begin(), h);
            else
                expected.push_back(h);
        }
        while (!expected.empty()) {
            QCOMPARE(tree.GetChildCount(p), int(expected.size()));
            for (std::size_t row = 0; row < expected.size(); ++row) {
                QCOMPARE(tree.GetChildAt(p, int(row)), expected[row]);
                QCOMPARE(tree.GetItemRow(expected[row]), int(row));
                QCOMPARE(tree.GetParentItem(expected[row]), p);
            }
            QCOMPARE(tree.GetChildItem(p), expected.front());
            QCOMPARE(tree.GetLastChildItem(p), expected.back());
            // Step 0 removes the first child, step 1 the last and step 2 the middle one. With 5
            // children the middle is row 2, with 4 it is also row 2.
            std::size_t at = victimStep == 0   ? 0
                             : victimStep == 1 ? expected.size() - 1
                                               : expected.size() / 2;
            QVERIFY(tree.DeleteItem(expected[at]));
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        }
        QVERIFY(!tree.ItemHasChildren(p));
        QCOMPARE(tree.GetCount(), std::size_t(1));
    }

    // An item's text keeps its bytes, NUL and high bytes included, whatever its length (kept
    // inside up to 11 bytes, on the heap beyond), through copies, moves, assignment from a part
    // of itself, and joins; the outline takes and gives them unchanged.
    void itemTextKeepsItsBytes_data() {
        QTest::addColumn<int>("length");
        // 11 and 12 lie on either side of the limit for texts kept inside.
        for (int length : {0, 1, 11, 12, 15, 16, 255, 70000})
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }
    void itemTextKeepsItsBytes() {
        QFETCH(int, length);
        std::string bytes;
        // Every seventh byte, starting at index 3, is NUL and the others run from 0x80 to 0xE3.
        // Code that stopped at a NUL would cut the text down to three bytes.
        for (int i = 0; i < length; ++i)
            bytes.push_back(char(i % 7 == 3 ? 0 : 0x80 + i % 100));
        const ItemText text(bytes);
        QCOMPARE(text.size(), bytes.size());
        QCOMPARE(std::string(text), bytes);
        ItemText copy = text;
        ItemText moved = std::move(copy);
        QVERIFY(moved == bytes);
        QVERIFY(copy.empty());
        ItemText part = text;
        // The source is a view into the very text being assigned to, so the bytes must be copied
        // before the old storage is released. At length 12 the text also moves from the heap to
        // the inside, as 6 bytes remain.
        part = part.view().substr(part.size() / 2);
        QCOMPARE(part.str(), bytes.substr(bytes.size() / 2));
        QCOMPARE(text + "!", bytes + "!");
        QCOMPARE("<" + text, "<" + bytes);

        OutlineTree tree;
        HTREEITEM h = tree.InsertItem(bytes);
        tree.SetItemData(h, std::make_unique<CItemData>(bytes, bytes + "."));
        QVERIFY(tree.GetItemText(h) == bytes);
        // A copy by value, not a reference: it has to keep its texts after DeleteAllItems has
        // destroyed the record it was made from.
        const CItemData record = *tree.GetItemData(h);
        tree.DeleteAllItems();
        QVERIFY(record.caption == bytes);
        QVERIFY(record.location == bytes + ".");
    }

    void deepChainWithoutStack() {
        // Deep enough that a deletion calling itself once per level would be likely to exhaust the
        // call stack. It has to work without nesting calls that deep.
        const int depth = 100000;
        OutlineTree tree;
        HTREEITEM parent = TVI_NONE, deepest = TVI_NONE;
        for (int i = 0; i < depth; ++i)
            parent = deepest = Add(tree, "level", parent);
        QCOMPARE(tree.GetCount(), std::size_t(depth));
        tree.SelectItem(deepest);
        int notices = 0;
        // Counts just the notices that carry a record. Add gave one to each level, so the total
        // must equal depth.
        DeletionListener listener(tree, [&](HTREEITEM, CItemData* r) { notices += r ? 1 : 0; });
        // One call at the root removes the whole chain, including the selected item 99999 levels
        // further down, so the selection has to be cleared as well.
        QVERIFY(tree.DeleteItem(tree.GetRootItem()));
        QCOMPARE(notices, depth);
        QCOMPARE(tree.GetCount(), std::size_t(0));
        QCOMPARE(tree.GetSelectedItem(), TVI_NONE);
        QVERIFY(!tree.IsValid(deepest));
    }
};

// The guiless variant runs on a QCoreApplication, so the tests need no display. The moc include
// after it is needed because a class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestOutlineTree)
#include "tst_outline_tree.moc"

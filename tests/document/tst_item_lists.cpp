// The item lists kept beside the outline follow deletions through the tree's notices, side by
// side with any other listener.
#include "ItemList.h"

#include <QTest>

namespace {

// Another listener beside the lists, as the outline pane's model is.
struct DeletionCounter : OutlineObserver {
    int deleted = 0;
    int removals = 0;
    void ItemDeleted(HTREEITEM, CItemData*) override { ++deleted; }
    void AfterRemove() override { ++removals; }
};

} // namespace

class TestItemLists : public QObject {
    Q_OBJECT
private slots:
    void deletedItemsLeaveEveryList() {
        OutlineTree tree;
        DeletionCounter counter;
        tree.AddObserver(&counter);
        TrackedItemList results(tree);
        TrackedItemList email(tree);
        const HTREEITEM a = tree.InsertItem("A");
        const HTREEITEM b = tree.InsertItem("B");
        const HTREEITEM b1 = tree.InsertItem("B1", b);
        const HTREEITEM b2 = tree.InsertItem("B2", b);
        const HTREEITEM c = tree.InsertItem("C");
        results.Replace({c, b2, a, b1});
        email.Replace({b1, a, b1, c});

        QVERIFY(tree.DeleteItem(b)); // the branch B, B1, B2
        QCOMPARE(counter.deleted, 3);
        QCOMPARE(counter.removals, 1);
        // Later entries move up; the order of the others stays.
        QCOMPARE(results.Items(), (ItemList{c, a}));
        QCOMPARE(email.Items(), (ItemList{a, c}));

        results.push_back(c); // an entry added after a removal still follows the tree
        tree.DeleteItem(c);
        QCOMPARE(results.Items(), (ItemList{a}));
        QCOMPARE(email.Items(), (ItemList{a}));

        tree.DeleteAllItems(); // closing the album
        QVERIFY(results.empty());
        QVERIFY(email.empty());
        QCOMPARE(counter.deleted, 5);
        tree.RemoveObserver(&counter);
    }

    void listsLeaveTheTreeWhenTheyGo() {
        OutlineTree tree;
        const HTREEITEM a = tree.InsertItem("A");
        {
            TrackedItemList gone(tree);
            gone.Replace({a});
        }
        DeletionCounter counter;
        tree.AddObserver(&counter);
        QVERIFY(tree.DeleteItem(a)); // no notice reaches the list that went
        QCOMPARE(counter.deleted, 1);
        tree.RemoveObserver(&counter);
    }

    // A list read while its items are being deleted (from another listener) already holds
    // none of those deleted so far.
    void readingDuringARemoval() {
        OutlineTree tree;
        TrackedItemList results(tree);
        const HTREEITEM a = tree.InsertItem("A");
        const HTREEITEM a1 = tree.InsertItem("A1", a);
        const HTREEITEM b = tree.InsertItem("B");
        results.Replace({a1, b, a});
        struct Reader : OutlineObserver {
            TrackedItemList* list = nullptr;
            std::vector<std::size_t> sizes;
            void ItemDeleted(HTREEITEM, CItemData*) override { sizes.push_back(list->size()); }
        } reader;
        reader.list = &results;
        tree.AddObserver(&reader);
        tree.DeleteItem(a);
        // The list listens first, so each reader sees the item just deleted gone already.
        QCOMPARE(reader.sizes, (std::vector<std::size_t>{2, 1}));
        QCOMPARE(results.Items(), (ItemList{b}));
        tree.RemoveObserver(&reader);
    }
};

QTEST_GUILESS_MAIN(TestItemLists)
#include "tst_item_lists.moc"

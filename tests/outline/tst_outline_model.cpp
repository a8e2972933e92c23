// The model over the outline tree: what an edit stores, and that the model stays consistent
// through every kind of change. What a label shows is in the text rule's test.
#include "OutlineModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>
#include <memory>

// Drives an OutlineModel through the OutlineTree it is built on and checks that the two agree.
// Each test makes a tree and then its model, changes the tree by handle (the edit test goes
// through setData instead), and reads the result back through the model. Changes reach the model
// as they happen, so no test refreshes it by hand. Indexes are looked up again from the handle
// after a change, because rows shift when items come and go.
class TestOutlineModel : public QObject {
    Q_OBJECT
private slots:
    void editStoresUtf8_data();
    void editStoresUtf8();
    void followsTreeChanges();
    void rowsAndParentsMatchTree();
    void iconIndex();
};

// In the Windows-1252 rows é is the single byte E9. It stays so while the typed text equals the
// shown text; once the text differs the whole label is written as UTF-8, so the same é becomes C3
// A9.
void TestOutlineModel::editStoresUtf8_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("new text") << QByteArray("Old") << QString::fromUtf8("Été")
                              << QByteArray("\xC3\x89t\xC3\xA9");
    QTest::newRow("emptied") << QByteArray("Old") << QString() << QByteArray();
    // Text left as it was keeps the bytes of an older Windows file.
    QTest::newRow("unchanged windows-1252")
        << QByteArray("Caf\xE9") << QString::fromUtf8("Café") << QByteArray("Caf\xE9");
    QTest::newRow("changed windows-1252")
        << QByteArray("Caf\xE9") << QString::fromUtf8("Café!") << QByteArray("Caf\xC3\xA9!");
}

void TestOutlineModel::editStoresUtf8() {
    QFETCH(QByteArray, original);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    OutlineTree tree;
    OutlineModel model(tree);
    const HTREEITEM item = tree.InsertItem(original.toStdString());
    // setData has to report success in the unchanged row too, where the bytes stay as they were.
    QVERIFY(model.setData(model.IndexOf(item), typed, Qt::EditRole));
    QCOMPARE(QByteArray::fromStdString(tree.GetItemText(item)), stored);
    QCOMPARE(model.data(model.IndexOf(item)).toString(), typed);
}

void TestOutlineModel::followsTreeChanges() {
    OutlineTree tree;
    OutlineModel model(tree);
    // Attached before the first insert, so it checks the model's signals and structure through the
    // changes below; in QtTest mode a broken rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const HTREEITEM a = tree.InsertItem("A");
    const HTREEITEM b = tree.InsertItem("B");
    const HTREEITEM a1 = tree.InsertItem("A1", a);
    const HTREEITEM a0 = tree.InsertItem("A0", a, TVI_FIRST);
    tree.InsertItem("A2", a, a1);
    const HTREEITEM b1 = tree.InsertItem("B1", b);
    tree.InsertItem("B11", b1);
    tree.InsertItem("first", TVI_NONE, TVI_FIRST);
    tree.InsertItem("after A", TVI_NONE, a);
    // The top level is now first, A, after A, B, and A holds A0, A1, A2.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.rowCount(model.IndexOf(a)), 3);
    QCOMPARE(model.data(model.index(2, 0, model.IndexOf(a))).toString(), QStringLiteral("A2"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tree.SetItemText(a0, "renamed");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), model.IndexOf(a0));

    tree.DeleteItem(a1);
    tree.DeleteItem(b); // with its branch
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowCount(model.IndexOf(a)), 2);

    // A file read: one reset instead of a notice per item.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    tree.BeginBulkChange();
    // One top item with a chain of 50 below it, so the top level grows only from 3 to 4.
    HTREEITEM parent = tree.InsertItem("bulk");
    for (int i = 0; i < 50; ++i)
        parent = tree.InsertItem("level", parent);
    tree.EndBulkChange();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 4);

    tree.DeleteAllItems();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasChildren());
    tree.InsertItem("again");
    QCOMPARE(model.rowCount(), 1);
}

void TestOutlineModel::rowsAndParentsMatchTree() {
    OutlineTree tree;
    OutlineModel model(tree);
    const HTREEITEM top = tree.InsertItem("top");
    HTREEITEM last = TVI_NONE;
    for (int i = 0; i < 20; ++i)
        last = tree.InsertItem("child " + std::to_string(i), top);
    const QModelIndex index = model.IndexOf(last);
    QCOMPARE(index.row(), 19);
    QCOMPARE(model.ItemOf(index.parent()), top);
    QCOMPARE(model.ItemOf(model.index(19, 0, model.IndexOf(top))), last);
    QVERIFY(!model.index(20, 0, model.IndexOf(top)).isValid());
    QVERIFY(!model.index(0, 1).isValid());
    tree.DeleteItem(last);
    QVERIFY(!model.IndexOf(last).isValid()); // a stale handle names nothing
    QCOMPARE(model.flags(model.IndexOf(top)),
             Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
}

void TestOutlineModel::iconIndex() {
    OutlineTree tree;
    OutlineModel model(tree);
    const HTREEITEM book = tree.InsertItem("book");
    auto icon = [&](HTREEITEM item) {
        return model.data(model.IndexOf(item), OutlineModel::IconIndexRole).toInt();
    };
    // The index is 0 for an open book, 2 for a closed one and 4 for an item without children, plus
    // 1 while the item is selected.
    QCOMPARE(icon(book), 4);
    const HTREEITEM page = tree.InsertItem("page", book);
    QCOMPARE(icon(book), 2);
    tree.Expand(book, true);
    QCOMPARE(icon(book), 0);
    tree.SelectItem(book);
    QCOMPARE(icon(book), 1);
    QCOMPARE(icon(page), 4);
    tree.SelectItem(page);
    QCOMPARE(icon(page), 5);
    QCOMPARE(icon(book), 0);
    tree.Expand(book, false);
    QCOMPARE(icon(book), 2);
    tree.DeleteItem(page);
    QCOMPARE(icon(book), 4); // the flag alone does not make a book
}

QTEST_MAIN(TestOutlineModel)
#include "tst_outline_model.moc"

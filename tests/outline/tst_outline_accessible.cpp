// What a screen reader sees of the outline pane: a tree whose children are the rows shown, each
// with the title, its state and its row; the notices the pane sends as rows, the current item,
// the selection and open branches change (where a reader can listen); and row objects that stay
// few however much is read.
#include "AlbumoraDoc.h"
#include "AlbumoraTreeView.h"
#include "Ids.h"
#include "OutlineAccessible.h"
#include "OutlineEdits.h"
#include "SmallAlbumPane.h"

#include <QAccessible>
#include <QtTest>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Notice {
    QAccessible::Event type = QAccessible::InvalidEvent;
    int child = -1;
    int change = -1; // the table change's kind
    int first = -1;
    int last = -1;
    QAccessible::State states;
};

std::vector<Notice>& Notices() {
    static std::vector<Notice> notices;
    return notices;
}

void Record(QAccessibleEvent* event) {
    Notice n;
    n.type = event->type();
    n.child = event->child();
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        n.change = change->modelChangeType();
        n.first = change->firstRow();
        n.last = change->lastRow();
    } else if (event->type() == QAccessible::StateChanged) {
        n.states = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    Notices().push_back(n);
}

bool Has(QAccessible::Event type, int child) {
    for (const Notice& n : Notices())
        if (n.type == type && n.child == child)
            return true;
    return false;
}

bool HasTableChange(int change, int first, int last) {
    for (const Notice& n : Notices())
        if (n.type == QAccessible::TableModelChanged && n.change == change && n.first == first &&
            n.last == last)
            return true;
    return false;
}

// The interfaces registered with Qt now, by id (ids are handed out upwards from INT_MAX + 1).
int Registered(QAccessible::Id highest) {
    int count = 0;
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; id <= highest; ++id)
        if (QAccessible::accessibleInterface(id))
            ++count;
    return count;
}

} // namespace

class TestOutlineAccessible : public fixture::SmallAlbumPaneTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void paneIsTreeOfShownRows();
    void rowStates();
    void rowsFollowEditsAndOpening();
    void noticesOfChanges();
    void rowObjectsStayFew();

private:
    QAccessibleInterface* Pane() const { return QAccessible::queryAccessibleInterface(view.get()); }
    int RowOf(const std::string& title) const { return int(view->VisibleRowOf(Item(title))); }
    QAccessibleInterface* Row(const std::string& title) const { return Pane()->child(RowOf(title)); }
    // The children's names, as a screen reader reads them, and the titles shown.
    QStringList Names() const {
        QStringList names;
        QAccessibleInterface* pane = Pane();
        for (int i = 0; i < pane->childCount(); ++i)
            names << pane->child(i)->text(QAccessible::Name);
        return names;
    }
    QStringList Titles() const {
        QStringList titles;
        for (std::size_t i = 0; i < view->VisibleRowCount(); ++i)
            titles << QString::fromStdString(doc->Tree().GetItemText(view->VisibleRowAt(i)));
        return titles;
    }

};

void TestOutlineAccessible::init() {
    QAccessible::installUpdateHandler(Record);
    // Asks for it; whether it comes is the platform's (the offscreen one has none): what a
    // reader sees is asked of the interfaces all the same, and the notices only where it comes.
    QAccessible::setActive(true);
    MakeSmallAlbumPane();
    Notices().clear();
}

void TestOutlineAccessible::cleanup() {
    DropSmallAlbumPane();
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    Notices().clear();
}

void TestOutlineAccessible::paneIsTreeOfShownRows() {
    QAccessibleInterface* pane = Pane();
    QVERIFY(pane && pane->isValid());
    QCOMPARE(pane->role(), QAccessible::Tree);
    QCOMPARE(pane->childCount(), 10);
    QCOMPARE(Names(), QStringList({"Album", "2004", "June", "Beach", "Hills", "July", "2005",
                                   "Other", "Page", "Last"}));
    QVERIFY(!pane->child(-1));
    QVERIFY(!pane->child(10));
    QAccessibleTableInterface* table = pane->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 1);
    for (int i = 0; i < pane->childCount(); ++i) {
        QAccessibleInterface* row = pane->child(i);
        QCOMPARE(row->role(), QAccessible::TreeItem);
        QCOMPARE(pane->indexOfChild(row), i);
        QCOMPARE(row->parent(), pane);
        QCOMPARE(row->tableCellInterface()->rowIndex(), i);
        QCOMPARE(row->tableCellInterface()->table(), pane);
        QCOMPARE(table->cellAt(i, 0), row);
        // The same row object each time it is asked for.
        QCOMPARE(pane->child(i), row);
        // Where the row shows on the screen, and what is found there.
        const QRect shown = view->visualRect(view->IndexOf(view->VisibleRowAt(std::size_t(i))));
        QCOMPARE(row->rect(), QRect(view->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
        QCOMPARE(pane->childAt(row->rect().center().x(), row->rect().center().y()), row);
    }
}

void TestOutlineAccessible::rowStates() {
    doc->Tree().SelectItem(Item("June"));
    view->setFocus();
    QAccessibleInterface* pane = Pane();
    QAccessibleInterface* june = Row("June");
    QVERIFY(june->state().selected);
    QVERIFY(june->state().focused);
    QVERIFY(june->state().expandable);
    QVERIFY(june->state().expanded);
    QVERIFY(!june->state().collapsed);
    QCOMPARE(pane->focusChild(), june);
    QCOMPARE(pane->tableInterface()->selectedRows(), QList<int>({RowOf("June")}));
    QCOMPARE(pane->tableInterface()->selectedCells(), QList<QAccessibleInterface*>({june}));

    QAccessibleInterface* beach = Row("Beach");
    QVERIFY(!beach->state().selected);
    QVERIFY(!beach->state().focused);
    QVERIFY(!beach->state().expandable);
    QVERIFY(!beach->state().expanded && !beach->state().collapsed);
    QAccessibleInterface* y2005 = Row("2005");
    QVERIFY(y2005->state().expandable);
    QVERIFY(y2005->state().collapsed);
    QVERIFY(!y2005->state().expanded);

    // A screen reader's "select" moves the selection as a click would.
    QVERIFY(pane->tableInterface()->selectRow(RowOf("Beach")));
    QCOMPARE(doc->Tree().GetSelectedItem(), Item("Beach"));
    QVERIFY(beach->state().selected && beach->state().focused);
    QVERIFY(!june->state().selected && !june->state().focused);
    QCOMPARE(pane->focusChild(), beach);
    y2005->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(doc->Tree().GetSelectedItem(), Item("2005"));
    // The one selected item stays: the pane always has one.
    QVERIFY(!pane->tableInterface()->unselectRow(RowOf("2005")));
    QCOMPARE(doc->Tree().GetSelectedItem(), Item("2005"));

    // A row scrolled out of the pane is off the screen.
    view->resize(300, 3 * view->visualRect(view->IndexOf(Item("Album"))).height());
    QVERIFY(!Row("Album")->state().offscreen);
    QVERIFY(Row("Last")->state().offscreen);
}

void TestOutlineAccessible::rowsFollowEditsAndOpening() {
    QAccessibleInterface* pane = Pane();
    QAccessibleInterface* july = Row("July");
    QCOMPARE(pane->indexOfChild(july), 5);

    doc->Edits().Delete(Item("Hills"));
    QCOMPARE(pane->childCount(), 9);
    QCOMPARE(Names(), Titles());
    QVERIFY(!Names().contains("Hills"));
    // The row object of an item still there follows its row.
    QCOMPARE(pane->indexOfChild(july), 4);
    QCOMPARE(july->text(QAccessible::Name), QString("July"));

    view->RunCommand(ids::ID_EDIT_UNDO);
    QCOMPARE(pane->childCount(), 10);
    QCOMPARE(Names(), Titles());
    QCOMPARE(Names().indexOf("Hills"), 4);
    QCOMPARE(pane->indexOfChild(july), 5);

    view->collapse(view->IndexOf(Item("2004")));
    QCOMPARE(pane->childCount(), 6);
    QCOMPARE(Names(), QStringList({"Album", "2004", "2005", "Other", "Page", "Last"}));
    QVERIFY(Row("2004")->state().collapsed);
    // Its rows no longer show: their objects say so.
    QCOMPARE(pane->indexOfChild(july), -1);
    QCOMPARE(july->tableCellInterface()->rowIndex(), -1);

    view->expand(view->IndexOf(Item("2005")));
    view->expand(view->IndexOf(Item("2004")));
    QCOMPARE(pane->childCount(), 11);
    QCOMPARE(Names(), Titles());
    QVERIFY(Row("2005")->state().expanded);
    QCOMPARE(pane->indexOfChild(july), 5);

    // An item deleted: its row object, if a reader still holds one, is no longer valid.
    QAccessibleInterface* may = Row("May");
    const QAccessible::Id mayId = QAccessible::uniqueId(may);
    doc->Edits().Delete(Item("2005"));
    QCOMPARE(Names(), Titles());
    QVERIFY(!QAccessible::accessibleInterface(mayId) || !may->isValid());

    // All at once (a bulk change, a new file) and emptied.
    view->ExpandAll();
    QCOMPARE(Names(), Titles());
    doc->Tree().DeleteAllItems();
    QCOMPARE(pane->childCount(), 0);
    QVERIFY(!pane->focusChild());
}

void TestOutlineAccessible::noticesOfChanges() {
    if (!QAccessible::isActive())
        QSKIP("no assistive technology can listen on this platform");
    doc->Tree().SelectItem(Item("June"));
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get(), 30000));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    Notices().clear();

    // Down: the reader's focus and the selection move to the row below.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(doc->Tree().GetSelectedItem(), Item("Beach"));
    QVERIFY(Has(QAccessible::Focus, RowOf("Beach")));
    QVERIFY(Has(QAccessible::Selection, RowOf("Beach")));

    // Closing a branch: its state, and the rows under it gone.
    QTest::keyClick(view.get(), Qt::Key_Up);
    Notices().clear();
    QTest::keyClick(view.get(), Qt::Key_Left);
    const int june = RowOf("June");
    QVERIFY(!view->isExpanded(view->IndexOf(Item("June"))));
    bool stateNotice = false;
    for (const Notice& n : Notices())
        stateNotice |= n.type == QAccessible::StateChanged && n.child == june && n.states.expanded &&
                       n.states.collapsed;
    QVERIFY(stateNotice);
    QVERIFY(HasTableChange(QAccessibleTableModelChangeEvent::RowsRemoved, june + 1, june + 2));
    Notices().clear();
    QTest::keyClick(view.get(), Qt::Key_Right);
    QVERIFY(Has(QAccessible::StateChanged, june));
    QVERIFY(HasTableChange(QAccessibleTableModelChangeEvent::RowsInserted, june + 1, june + 2));

    // An item deleted and put back: the rows of the whole branch, where they show.
    Notices().clear();
    const int y2004 = RowOf("2004");
    doc->Edits().Delete(Item("2004"));
    QVERIFY(HasTableChange(QAccessibleTableModelChangeEvent::RowsRemoved, y2004, y2004 + 4));
    Notices().clear();
    view->RunCommand(ids::ID_EDIT_UNDO);
    QVERIFY(HasTableChange(QAccessibleTableModelChangeEvent::RowsInserted, y2004, y2004 + 4));

    // A rename: the row's name.
    Notices().clear();
    doc->Edits().Rename(Item("July"), "August");
    QVERIFY(Has(QAccessible::NameChanged, RowOf("August")));
    QCOMPARE(Row("August")->text(QAccessible::Name), QString("August"));
}

void TestOutlineAccessible::rowObjectsStayFew() {
    // An album of a thousand rows read twice through: the second reading makes no new objects.
    doc->Tree().DeleteAllItems();
    const HTREEITEM album = Add("Album");
    for (int i = 1; i < 1000; ++i)
        Add("Page " + std::to_string(i), album);
    doc->Tree().Expand(album, true);
    QAccessibleInterface* pane = Pane();
    QCOMPARE(pane->childCount(), 1000);
    QAccessible::Id highest = QAccessible::uniqueId(pane);
    auto readAll = [&] {
        for (int i = 0; i < pane->childCount(); ++i) {
            QAccessibleInterface* row = pane->child(i);
            QVERIFY(row);
            QCOMPARE(row->text(QAccessible::Name), i == 0 ? QString("Album") : QString("Page %1").arg(i));
            highest = std::max(highest, QAccessible::uniqueId(row));
        }
    };
    readAll();
    const int first = Registered(highest + 100);
    QVERIFY2(first >= 1000, qPrintable(QString::number(first)));
    readAll();
    QCOMPARE(Registered(highest + 100), first);

    // Ten thousand rows read: only the most recently read are kept.
    const int before = Registered(highest + 100);
    for (int i = 1000; i < 10000; ++i)
        Add("Page " + std::to_string(i), album);
    QCOMPARE(pane->childCount(), 10000);
    for (int i = 0; i < pane->childCount(); ++i)
        highest = std::max(highest, QAccessible::uniqueId(pane->child(i)));
    const int after = Registered(highest + 100);
    QVERIFY2(after <= before - 1000 + int(COutlineAccessible::kKeptRows),
             qPrintable(QString("%1 interfaces after, %2 before").arg(after).arg(before)));
    // The last rows read are there, and still the same objects.
    QAccessibleInterface* last = pane->child(9999);
    QCOMPARE(last->text(QAccessible::Name), QString("Page 9999"));
    QCOMPARE(pane->child(9999), last);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);

    // The rows of deleted items are no longer valid, and are let go when a reader listens.
    doc->Tree().DeleteAllItems();
    QVERIFY(!QAccessible::accessibleInterface(lastId) ||
            !QAccessible::accessibleInterface(lastId)->isValid());
    QCOMPARE(pane->childCount(), 0);
    if (QAccessible::isActive())
        QVERIFY(Registered(highest + 100) <= before - 1000);
}

QTEST_MAIN(TestOutlineAccessible)
#include "tst_outline_accessible.moc"

// The rows the outline pane shows, kept up to date change by change: after every edit, undo,
// opening and closing, the shown rows are those of a plain walk of the tree's open branches,
// in order, one row height apart. Also the keys that move through them, the expand marks,
// and the selection and current item across an edit.
#include "AlbumoraDoc.h"
#include "AlbumoraTreeView.h"
#include "EventWaits.h"
#include "Ids.h"
#include "ItemClipboard.h"
#include "OutlineEdits.h"
#include "SmallAlbumPane.h"

#include <QAccessible>
#include <QScrollBar>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What shows, recomputed the plain way: every top-level item, and the children of each open
// branch above the deepest shown level.
void AppendShown(const OutlineTree& tree, HTREEITEM item, int level, std::vector<HTREEITEM>& out) {
    // The item goes in before its children, so a parent's row always stands above those of its
    // branch, in the order the pane reads from top to bottom.
    out.push_back(item);
    // Top-level items come in as level 1. An item at kMaxOpenLevel still gets its own row, but its
    // children are left out even when its expanded flag is set. An open item without children
    // simply adds nothing more.
    if (level < CAlbumoraTreeView::kMaxOpenLevel && tree.IsItemExpanded(item))
        for (HTREEITEM c = tree.GetChildItem(item); c != TVI_NONE; c = tree.GetNextSiblingItem(c))
            AppendShown(tree, c, level + 1, out);
}

// Reads only the tree's links and expanded flags and never asks the view, so a mistake in the
// view's own row keeping cannot slip into the expected list. An empty tree gives an empty list.
std::vector<HTREEITEM> Expected(const OutlineTree& tree) {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM top = tree.GetRootItem(); top != TVI_NONE; top = tree.GetNextSiblingItem(top))
        AppendShown(tree, top, 1, rows);
    return rows;
}

// Joins the titles into one string so that a failed comparison prints names a reader can follow;
// handles alone would say little. Items with equal titles look alike here, so CheckRows compares
// the handles as well.
std::string Titles(const OutlineTree& tree, const std::vector<HTREEITEM>& rows) {
    std::string s;
    for (HTREEITEM h : rows)
        s += tree.GetItemText(h) + " ";
    return s;
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of its _data table,
// so every data row gets its own MakeSmallAlbumPane call. The doc and view used throughout come
// from the base fixture.
class TestOutlineRows : public fixture::SmallAlbumPaneTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsFollowEachChange_data();
    void rowsFollowEachChange();
    void keysMoveThroughRows_data();
    void keysMoveThroughRows();
    void markClickOpensAndCloses();
    void doubleClickOpensAndCloses();
    void selectionSurvivesEdits();
    void typingFindsShownItem();
    void withAccessibilityOn();
    void albumReadWhileHidden_data();
    void albumReadWhileHidden();

private:
    // Returns the handles by value, so a list taken before a click can be compared with one taken
    // after it.
    std::vector<HTREEITEM> Shown() const {
        std::vector<HTREEITEM> rows;
        for (std::size_t i = 0; i < view->VisibleRowCount(); ++i)
            rows.push_back(view->VisibleRowAt(i));
        return rows;
    }
    // The view's rows are the plain walk's, and each shows one row below the one before.
    void CheckRows() {
        const OutlineTree& tree = doc->Tree();
        const std::vector<HTREEITEM> expected = Expected(tree);
        // Titles are compared first for the readable message, then handles for identity. A failed
        // QCOMPARE returns from this helper only; the calling test is marked as failed but carries
        // on after the call.
        QCOMPARE(Titles(tree, Shown()), Titles(tree, expected));
        QCOMPARE(Shown(), expected);
        // visualRect answers in viewport coordinates, so the first row has top 0 only when the
        // view is scrolled to the very start. This moves the scroll position: a test that cares
        // where the view has scrolled must check that before calling CheckRows.
        view->verticalScrollBar()->setValue(0);
        // The first row's height stands for all of them, so the loop also proves that rows are
        // equally high. With an empty tree the loop has no turns and the value goes unused.
        const int height = view->visualRect(view->IndexOf(tree.GetRootItem())).height();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const QRect row = view->visualRect(view->IndexOf(expected[i]));
            // With rows 20 pixels high, the row at index 3 must have its top at 60. A missing,
            // doubled or wrongly sized row above shifts every later one and fails here.
            QCOMPARE(row.top(), int(i) * height);
            // The way back: a point just inside the row's left edge, at half its height, must lead
            // to the same item. This catches a view whose drawing positions and hit testing
            // disagree.
            QCOMPARE(view->ItemOf(view->indexAt(QPoint(row.left() + 2, row.center().y()))),
                     expected[i]);
        }
    }
    // visualRect begins at the item's content, to the right of its indentation, and the expand
    // mark sits in the last indentation step before it. With a left edge of 60 and an indentation
    // of 20 the click lands at x = 50. The item must be shown, or there is no row to measure from.
    QPoint MarkOf(HTREEITEM item) const {
        const QRect row = view->visualRect(view->IndexOf(item));
        return QPoint(row.left() - view->indentation() / 2, row.center().y());
    }

};

void TestOutlineRows::init() {
    MakeSmallAlbumPane();
}

void TestOutlineRows::cleanup() {
    DropSmallAlbumPane();
}

using Change = std::function<void(CAlbumoraDoc&, CAlbumoraTreeView&)>;
// Needed for a test data column of this type, which addColumn and QFETCH handle through Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Change)

void TestOutlineRows::rowsFollowEachChange_data() {
    QTest::addColumn<Change>("change");
    // Finds the first item with the title in pre-order, or gives TVI_NONE. The lookup happens when
    // a change runs, not when the table is built, because each data row gets its own pane in init.
    // The changes capture by copy, since these local helpers are gone by then.
    auto item = [](CAlbumoraDoc& d, const std::string& title) {
        HTREEITEM found = TVI_NONE;
        d.Tree().ForEachPreOrder([&](HTREEITEM h, int, const ItemText&, const CItemData*) {
            if (found == TVI_NONE && d.Tree().GetItemText(h) == title)
                found = h;
        });
        return found;
    };
    // Undo goes through the view's command, so the view's own handling of it is tested along with
    // the document's.
    auto undo = [](CAlbumoraTreeView& v) { v.RunCommand(ids::ID_EDIT_UNDO); };
    QTest::newRow("nothing") << Change([](CAlbumoraDoc&, CAlbumoraTreeView&) {});
    QTest::newRow("delete a shown leaf") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        d.Edits().Delete(item(d, "Hills"));
    });
    QTest::newRow("delete an open branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        d.Edits().Delete(item(d, "2004"));
    });
    QTest::newRow("delete an open branch, undo") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        d.Edits().Delete(item(d, "2004"));
        undo(v);
    });
    QTest::newRow("delete a hidden item") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        d.Edits().Delete(item(d, "May"));
    });
    QTest::newRow("delete the last child, undo") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        d.Edits().Delete(item(d, "Page"));
        undo(v);
    });
    QTest::newRow("delete the last top item, undo") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        d.Edits().Delete(item(d, "Last"));
        undo(v);
    });
    QTest::newRow("add to an open branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The place names a parent and the sibling to insert after, so the new row belongs in the
        // middle of the shown rows, directly below Beach.
        d.Edits().Add(ItemPlace{item(d, "June"), item(d, "Beach")}, CItemData("", ""));
    });
    QTest::newRow("add to a closed branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        d.Edits().Add(ItemPlace{item(d, "2005"), TVI_FIRST}, CItemData("", ""));
    });
    QTest::newRow("first child of an open-flagged page") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The flag is set while the page has no children, so the first child's arrival alone must
        // bring up a row if the tree has kept the flag. Both calls go straight to the tree, which
        // means the view has to follow changes that do not come from Edits().
        d.Tree().Expand(item(d, "Last"), true);
        d.Tree().InsertItem("Inside", item(d, "Last"));
    });
    QTest::newRow("indent, undo, redo") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        d.Edits().Indent(item(d, "July"));
        undo(v);
        v.RunCommand(ids::ID_EDIT_REDO);
    });
    QTest::newRow("unindent an open branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        d.Edits().Unindent(item(d, "June"));
    });
    QTest::newRow("move a branch into a closed one") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The whole group of rows, June and what shows below it, has to vanish, because the new
        // parent is closed.
        d.Edits().Move("Move", item(d, "June"), ItemPlace{item(d, "2005"), TVI_LAST});
    });
    QTest::newRow("move a branch up, undo") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        // TVI_NONE as the parent means the top level, here ahead of all other items.
        d.Edits().Move("Move", item(d, "Other"), ItemPlace{TVI_NONE, TVI_FIRST});
        undo(v);
    });
    QTest::newRow("cut and paste an open branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        CItemClipboard clipboard;
        d.Edits().Cut(item(d, "June"), clipboard);
        d.Edits().Paste(ItemPlace{item(d, "Other"), TVI_LAST}, clipboard);
    });
    QTest::newRow("close and open through the view") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        // 2005 is opened while its parent Album is closed, so no row appears at that moment.
        // Opening Album again must then show 2005's children but not those of 2004, which was
        // closed first.
        v.collapse(v.IndexOf(item(d, "2004")));
        v.collapse(v.IndexOf(item(d, "Album")));
        v.expand(v.IndexOf(item(d, "2005")));
        v.expand(v.IndexOf(item(d, "Album")));
    });
    QTest::newRow("open inside a closed branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The same idea through the tree's flags instead of the view: changes below a closed Album
        // show nothing at once, yet must all count when it opens again.
        d.Tree().Expand(item(d, "Album"), false);
        d.Tree().Expand(item(d, "2005"), true);
        d.Tree().Expand(item(d, "June"), false);
        d.Tree().Expand(item(d, "Album"), true);
    });
    QTest::newRow("expand all, collapse all") << Change([](CAlbumoraDoc&, CAlbumoraTreeView& v) {
        v.ExpandAll();
        v.CollapseAll();
    });
    QTest::newRow("expand all") << Change([](CAlbumoraDoc&, CAlbumoraTreeView& v) { v.ExpandAll(); });
    QTest::newRow("whole branch") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        d.Tree().Expand(item(d, "Album"), false);
        v.ExpandBranch(item(d, "Album"));
    });
    QTest::newRow("many flags while redrawing is off") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView& v) {
        // The rows are compared only after updates are back on, so flags changed in between must
        // not be lost.
        v.setUpdatesEnabled(false);
        d.Tree().Expand(item(d, "2005"), true);
        d.Tree().Expand(item(d, "June"), false);
        v.setUpdatesEnabled(true);
    });
    QTest::newRow("reset by a bulk change") << Change([=](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The new branch is built and opened between the two bulk calls, and the rows are compared
        // only after EndBulkChange. Two levels are added so that the view must pick up a nested
        // open branch, not just one new row.
        d.Tree().BeginBulkChange();
        const HTREEITEM fresh = d.Tree().InsertItem("Fresh", item(d, "Other"));
        d.Tree().InsertItem("Deeper", fresh);
        d.Tree().Expand(fresh, true);
        d.Tree().EndBulkChange();
    });
    QTest::newRow("delete everything") << Change([](CAlbumoraDoc& d, CAlbumoraTreeView&) {
        // The edge case of no rows at all: the view must report a row count of zero.
        d.Tree().DeleteAllItems();
    });
}

void TestOutlineRows::rowsFollowEachChange() {
    QFETCH(Change, change);
    // Checked before the change too, so the view already holds a full set of rows to update, and a
    // wrong starting point is not blamed on the change.
    CheckRows();
    change(*doc, *view);
    CheckRows();
    // After painting (and whatever the view did meanwhile) they still hold.
    view->viewport()->repaint();
    QVERIFY(fixture::RunQueued());
    CheckRows();
}

void TestOutlineRows::keysMoveThroughRows_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // Whether June is open after the key press, whichever item the row starts from.
    QTest::addColumn<bool>("juneOpen");
    QTest::newRow("down") << "June" << int(Qt::Key_Down) << "Beach" << true;
    // Hills is the last row inside June, so the next row down is July, one level further out.
    QTest::newRow("down past a branch") << "Hills" << int(Qt::Key_Down) << "July" << true;
    QTest::newRow("up") << "July" << int(Qt::Key_Up) << "Hills" << true;
    QTest::newRow("up at the top") << "Album" << int(Qt::Key_Up) << "Album" << true;
    QTest::newRow("down at the end") << "Last" << int(Qt::Key_Down) << "Last" << true;
    QTest::newRow("home") << "Hills" << int(Qt::Key_Home) << "Album" << true;
    QTest::newRow("end") << "June" << int(Qt::Key_End) << "Last" << true;
    // The small album is expected to fit on one page, so a page step reaches the last row, and the
    // first one on the way back.
    QTest::newRow("page down") << "Album" << int(Qt::Key_PageDown) << "Last" << true;
    QTest::newRow("page up") << "Last" << int(Qt::Key_PageUp) << "Album" << true;
    QTest::newRow("left closes") << "June" << int(Qt::Key_Left) << "June" << false;
    QTest::newRow("left on a leaf") << "Beach" << int(Qt::Key_Left) << "June" << true;
    QTest::newRow("minus closes") << "June" << int(Qt::Key_Minus) << "June" << false;
}

void TestOutlineRows::keysMoveThroughRows() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(bool, juneOpen);
    // Qt leaves it to the style whether Left goes to the parent and Right to the first child, so
    // the expected result depends on this hint.
    const bool intoParent = view->style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren,
                                                     nullptr, view.get());
    // Comparing with a QByteArray compares the text of the tag, not two pointers. QSKIP leaves out
    // just this data row.
    if (QTest::currentDataTag() == QByteArray("left on a leaf") && !intoParent)
        QSKIP("this style does not move to the parent with Left");
    // The selection is made in the tree, while the key acts on the view's current index, so this
    // also relies on the view following the tree.
    doc->Tree().SelectItem(Item(from.toStdString()));
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key(key));
    QCOMPARE(QString::fromStdString(doc->Tree().GetItemText(doc->Tree().GetSelectedItem())), to);
    QCOMPARE(view->currentIndex(), view->IndexOf(doc->Tree().GetSelectedItem()));
    // The open state is kept in both the view and the tree, and a key press must leave the two in
    // agreement.
    QCOMPARE(view->isExpanded(view->IndexOf(Item("June"))), juneOpen);
    QCOMPARE(doc->Tree().IsItemExpanded(Item("June")), juneOpen);
    CheckRows();

    // Right opens the closed branch again and, on an open one, goes to its first child or
    // leaves the current item.
    if (!juneOpen) {
        QTest::keyClick(view.get(), Qt::Key_Right);
        QVERIFY(view->isExpanded(view->IndexOf(Item("June"))));
        QCOMPARE(doc->Tree().GetSelectedItem(), Item("June"));
        QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(doc->Tree().GetSelectedItem(), intoParent ? Item("Beach") : Item("June"));
        CheckRows();
    }
}

void TestOutlineRows::markClickOpensAndCloses() {
    const HTREEITEM y2004 = Item("2004");
    const HTREEITEM july = Item("July");
    // Last lies outside 2004, so closing that branch gives no reason to move the selection, and
    // any move must come from the click itself.
    doc->Tree().SelectItem(Item("Last"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, MarkOf(y2004));
    QVERIFY(!view->isExpanded(view->IndexOf(y2004)));
    QVERIFY(!doc->Tree().IsItemExpanded(y2004));
    // An item inside a closed branch has no row, and its rectangle is then invalid.
    QVERIFY(!view->visualRect(view->IndexOf(july)).isValid());
    // The mark changes what shows, not the selection.
    QCOMPARE(doc->Tree().GetSelectedItem(), Item("Last"));
    CheckRows();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, MarkOf(y2004));
    QVERIFY(view->isExpanded(view->IndexOf(y2004)));
    QVERIFY(view->visualRect(view->IndexOf(july)).isValid());
    CheckRows();
    // A page has no mark: a click there leaves everything shown as it was.
    const std::vector<HTREEITEM> before = Shown();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, MarkOf(july));
    QCOMPARE(Shown(), before);
}

void TestOutlineRows::doubleClickOpensAndCloses() {
    const HTREEITEM y2005 = Item("2005");
    // Opening 2005 adds rows only below it, so this point stays on its row through all the clicks.
    const QPoint at = view->visualRect(view->IndexOf(y2005)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(view->isExpanded(view->IndexOf(y2005)));
    QCOMPARE(doc->Tree().GetSelectedItem(), y2005);
    CheckRows();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!view->isExpanded(view->IndexOf(y2005)));
    CheckRows();
}

void TestOutlineRows::selectionSurvivesEdits() {
    OutlineTree& tree = doc->Tree();
    const HTREEITEM july = Item("July");
    tree.SelectItem(july);
    const int height = view->visualRect(view->IndexOf(july)).height();
    // Measured before the edit and without touching the scroll bar. With rows 20 high and July at
    // 100, deleting Beach must put it at 80, and Undo back at 100.
    const int top = view->visualRect(view->IndexOf(july)).top();

    // A row above goes: the selected item stays selected and current, one row higher.
    doc->Edits().Delete(Item("Beach"));
    QCOMPARE(tree.GetSelectedItem(), july);
    QCOMPARE(view->currentIndex(), view->IndexOf(july));
    QVERIFY(view->selectionModel()->isSelected(view->IndexOf(july)));
    QCOMPARE(view->visualRect(view->IndexOf(july)).top(), top - height);

    // And comes back with Undo, which selects what it put back; the view follows.
    view->RunCommand(ids::ID_EDIT_UNDO);
    QCOMPARE(tree.GetItemText(tree.GetSelectedItem()), std::string("Beach"));
    QCOMPARE(view->currentIndex(), view->IndexOf(tree.GetSelectedItem()));
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
    QCOMPARE(view->visualRect(view->IndexOf(july)).top(), top);
    // Undo has moved the selection to Beach, so July must be selected again before the next step
    // can delete the selected item.
    tree.SelectItem(july);

    // The selected item itself goes: the view's current item is the tree's new selection.
    doc->Edits().Delete(july);
    QVERIFY(tree.GetSelectedItem() != TVI_NONE);
    QCOMPARE(view->currentIndex(), view->IndexOf(tree.GetSelectedItem()));
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
    view->RunCommand(ids::ID_EDIT_UNDO);
    QCOMPARE(view->currentIndex(), view->IndexOf(tree.GetSelectedItem()));
    CheckRows();
}

void TestOutlineRows::typingFindsShownItem() {
    OutlineTree& tree = doc->Tree();
    tree.SelectItem(Item("Album"));
    view->setFocus();
    // June comes before July in the rows, so it is the first match for both "j" and "ju".
    QTest::keyClicks(view.get(), "ju");
    QCOMPARE(tree.GetSelectedItem(), Item("June"));
    // An item in a closed branch is not found; a shown one further on is.
    tree.Expand(Item("June"), false);
    tree.SelectItem(Item("Album"));
    // Without this the "h" could join the letters typed just before and be searched for as "juh".
    view->keyboardSearch(QString()); // a new search begins
    QTest::keyClicks(view.get(), "h");
    QVERIFY(tree.GetSelectedItem() != Item("Hills"));
    QCOMPARE(tree.GetSelectedItem(), Item("Album"));
}

// With an assistive tool listening, the item view's notices go out for every change and move;
// the pane goes on as before.
void TestOutlineRows::withAccessibilityOn() {
    // This switch holds for the whole process, so it is turned off again below for the tests that
    // follow.
    QAccessible::setActive(true);
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(pane);
    OutlineTree& tree = doc->Tree();
    view->setFocus();
    tree.SelectItem(Item("June"));
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Left);
    doc->Edits().Delete(Item("Hills"));
    view->RunCommand(ids::ID_EDIT_UNDO);
    doc->Edits().Rename(Item("July"), "August");
    view->ExpandAll();
    view->CollapseAll();
    for (int i = 0; i < pane->childCount(); ++i)
        QVERIFY(pane->child(i));
    QAccessible::setActive(false);
    // CollapseAll hides whatever was selected inside the branch, and the selection is expected to
    // end up on the top item, Album.
    QCOMPARE(tree.GetItemText(tree.GetSelectedItem()), std::string("Album"));
    CheckRows();
}

void TestOutlineRows::albumReadWhileHidden_data() {
    QTest::addColumn<bool>("openBranches");
    QTest::newRow("all closed") << false;
    QTest::newRow("branches open") << true;
}

// As at start-up: the album is read into a pane that is not yet on screen, and shows when the
// window does, with its rows, its open branches and its selected item in view.
void TestOutlineRows::albumReadWhileHidden() {
    QFETCH(bool, openBranches);
    view->hide();
    OutlineTree& tree = doc->Tree();
    tree.DeleteAllItems();
    tree.BeginBulkChange();
    HTREEITEM chosen = TVI_NONE;
    for (int i = 0; i < 60; ++i) {
        const HTREEITEM top = Add("Top " + std::to_string(i));
        Add("Child " + std::to_string(i), top);
        // Opens every third branch, 20 of 60, for 80 rows instead of 60. Top 50 itself stays
        // closed, but 17 open branches lie above it, so its row index is 67 rather than 50, and
        // the view must count those rows to scroll to it.
        if (openBranches && i % 3 == 0)
            tree.Expand(top, true);
        if (i == 50)
            chosen = top;
    }
    tree.EndBulkChange();
    // Selected while the pane is hidden, so the view has to bring the item into sight once it is
    // shown.
    tree.SelectItem(chosen);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get(), 30000));
    QCOMPARE(view->ItemOf(view->currentIndex()), chosen);
    // The whole row must lie inside the viewport. This has to come before CheckRows, which scrolls
    // back to the top.
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->IndexOf(chosen))));
    CheckRows();
}

// Supplies main with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestOutlineRows)
#include "tst_outline_rows.moc"

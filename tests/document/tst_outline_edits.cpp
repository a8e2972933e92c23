// The changes a user makes to the outline, without any window: where Add Above and Add Below
// put the new item, Indent and Un-indent, Delete, the outline clipboard, what each operation
// reports, and branches far deeper than any call stack.
#include "AlbumoraDoc.h"
#include "ItemClipboard.h"
#include "OutlineEdits.h"
#include "OutlineNotation.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace notation;

namespace {

// The outline with a counter for the document's modified flag.
struct Fixture {
    // The order of these members matters: edits keeps hold of tree and its callback writes to
    // modified, so both must exist before it. The constructor body runs Build after that, straight
    // on the tree and not through edits, so modified is still 0 when a test makes its first edit.
    OutlineTree tree;
    int modified = 0;
    OutlineEdits edits{tree, [this] { ++modified; }};
    explicit Fixture(const QString& outline = {}) { Build(tree, outline); }
    // Looks the label up afresh on each use. Moves re-create items under new handles, so tests ask
    // again by label after an edit instead of keeping a handle. With equal labels the first in
    // pre-order is found; with no match the result is TVI_NONE.
    HTREEITEM operator[](const char* label) const { return Find(tree, label); }
};

// A copied branch in the outline notation.
QString DescribeClip(const CClipItem& root) {
    // One level of the walk: the node whose children are being written and the index of the child
    // to write next. The frames live in a vector, so a deep clip costs heap and not call stack.
    struct Frame {
        const CClipItem* node;
        std::size_t next;
    };
    QString out = QString::fromStdString(root.record.title);
    std::vector<Frame> path{{&root, 0}};
    while (!path.empty()) {
        // The reference points into path, so it holds only until the push_back at the end of the
        // loop body may move the frames. That push must stay the last step that follows any use of
        // f.
        Frame& f = path.back();
        if (f.next == f.node->children.size()) {
            // A root without children arrives here with next still 0 and had no "[" written, so it
            // gets no "]" either. For A with children A1 and A3, next runs 0, 1, 2: "[" before A1,
            // a space before A3, then the closing "]".
            if (f.next > 0)
                out += QLatin1Char(']');
            path.pop_back();
            continue;
        }
        out += f.next == 0 ? QLatin1Char('[') : QLatin1Char(' ');
        const CClipItem& child = f.node->children[f.next++];
        out += QString::fromStdString(child.record.title);
        if (!child.children.empty())
            path.push_back({&child, 0});
    }
    return out;
}

// The items of an outline that exist, by label.
ItemList Existing(const Fixture& f, std::initializer_list<const char*> labels) {
    // Callers pass one fixed set of labels for all their rows; a label that a row's outline lacks
    // is left out, so the tracked lists start with real handles. Order follows the labels given,
    // not the outline.
    ItemList items;
    for (const char* label : labels)
        if (const HTREEITEM h = f[label])
            items.push_back(h);
    return items;
}

// Runs work on a thread with a small stack: anything that recursed over the depth of a deep
// branch would overflow it at once.
void OnSmallStack(const std::function<void()>& work) {
    // The stack size has to be set before start to have an effect. 256 KB shared by the 100,000
    // levels used below leaves under 3 bytes a level, less than any call frame. The wait is
    // limited to 120,000 ms, two minutes, so work that never ends fails the test.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(256 * 1024);
    thread->start();
    QVERIFY(thread->wait(120000));
}

// A chain of depth items below parent, each the only child of the one before.
HTREEITEM Chain(OutlineTree& tree, HTREEITEM parent, int depth) {
    // Starting from parent makes a depth of 0 return parent itself. Otherwise the result is the
    // deepest item.
    HTREEITEM last = parent;
    for (int i = 0; i < depth; ++i) {
        last = tree.InsertItem("deep", last);
        // Every link needs a record: CollectItems skips an item without one, and CopyBranch leaves
        // out such a child with its whole branch, so the counts taken of a chain would fall short.
        tree.SetItemData(last, std::make_unique<CItemData>("caption", "C:\\deep.jpg"));
    }
    return last;
}

// Follows first children down, which is the full depth of a chain; side branches are not looked
// at. The item itself is not counted, so a leaf gives 0.
int DepthBelow(const OutlineTree& tree, HTREEITEM item) {
    int depth = 0;
    for (HTREEITEM c = tree.GetChildItem(item); c != TVI_NONE; c = tree.GetChildItem(c))
        ++depth;
    return depth;
}

// Counts the insert notices observers get.
struct InsertCounter : OutlineObserver {
    // Counted apart, so that a test sees whether each notice before an insert is matched by one
    // after it.
    int before = 0;
    int after = 0;
    void BeforeInsert(HTREEITEM, int) override { ++before; }
    void AfterInsert(HTREEITEM) override { ++after; }
};

} // namespace

// Qt Test runs a slot that has a matching _data function once for each row of it, and every run
// builds its own Fixture, so rows do not influence each other. Most expected results are whole
// outlines in the test notation, which checks order, nesting, selection and open items in one
// comparison.
class TestOutlineEdits : public QObject {
    Q_OBJECT
private slots:
    // In the rows with available false the expected text is the outline as it stood. An empty
    // outline accepts Add Below but not Add Above; an outline with items but no selection accepts
    // neither.
    void addPlacement_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty outline, below") << "" << false << true << "*N";
        QTest::newRow("empty outline, above") << "" << true << false << "";
        QTest::newRow("no selection, below") << "A B" << false << false << "A B";
        QTest::newRow("no selection, above") << "A B" << true << false << "A B";
        // These two rows differ in whether A is open. Below an open parent the new item becomes
        // its first child, in front of A1; below a collapsed one it becomes the next sibling,
        // since a first child would be hidden.
        QTest::newRow("expanded parent, below") << "*+A[A1] B" << false << true << "+A[*N A1] B";
        QTest::newRow("collapsed parent, below") << "*A[A1] B" << false << true << "A[A1] *N B";
        QTest::newRow("last item, below") << "A *B" << false << true << "A B *N";
        QTest::newRow("child, below") << "+A[*A1 A2]" << false << true << "+A[A1 *N A2]";
        QTest::newRow("first child, above") << "+A[*A1 A2]" << true << true << "+A[*N A1 A2]";
        QTest::newRow("first top-level item, above") << "*A B" << true << true << "*N A B";
        QTest::newRow("middle, above") << "A *B C" << true << true << "A *N B C";
        QTest::newRow("collapsed parent, above") << "A *B[B1]" << true << true << "A *N B[B1]";
        QTest::newRow("deep child, above") << "+A[+A1[*A11]]" << true << true << "+A[+A1[*N A11]]";
    }
    void addPlacement() {
        QFETCH(QString, outline);
        QFETCH(bool, above);
        QFETCH(bool, available);
        QFETCH(QString, expected);
        Fixture f(outline);
        QCOMPARE(above ? CanAddAbove(f.tree) : CanAddBelow(f.tree), available);
        if (available) {
            const HTREEITEM s = f.tree.GetSelectedItem();
            // The place is worked out by the caller and handed to Add. Add Below has no selection
            // here in just one row, the empty outline, and then uses kLastTopLevel; Add Above is
            // reached with a selection in each row.
            const ItemPlace place = above ? AddAbovePlace(f.tree, s)
                                          : (s != TVI_NONE ? BelowPlace(f.tree, s) : kLastTopLevel);
            CItemData texts("the caption", "C:\\Pictures\\N.jpg");
            // The title travels in the record only as far as the edit. In the tree it is the
            // item's label, and the stored record's title must be empty, as checked below;
            // otherwise the same text would be held in two places.
            texts.title = "N";
            const InsertEdit edit = f.edits.Add(place, std::move(texts));
            QVERIFY(edit.changed);
            QCOMPARE(edit.kind, OutlineEditKind::Add);
            QCOMPARE(edit.item, f.tree.GetSelectedItem());
            // The edit reports the place that was asked for, so it tells where the item went
            // without a search of the tree.
            QCOMPARE(edit.after, place);
            QCOMPARE(f.modified, 1);
            const CItemData* record = f.tree.GetItemData(edit.item);
            QVERIFY(record);
            QCOMPARE(record->caption, std::string("the caption"));
            QCOMPARE(record->location, std::string("C:\\Pictures\\N.jpg"));
            QVERIFY(record->title.empty());
            QVERIFY(!f.tree.ItemHasChildren(edit.item));
        }
        QCOMPARE(Describe(f.tree), expected);
    }

    void addShowsTheNewItem() {
        // The new item's collapsed ancestors open, so that it shows.
        Fixture f("+A[+B[*C]]");
        // Closing A leaves the flag of B set. C is a leaf, so the new item goes after it inside B,
        // where the closed A would hide it. Its title is empty, hence the lone "*" in the expected
        // outline.
        f.tree.Expand(f["A"], false);
        f.edits.Add(BelowPlace(f.tree, f["C"]), CItemData());
        QVERIFY(f.tree.GetExpandedFlag(f["A"]));
        QCOMPARE(Describe(f.tree), QStringLiteral("+A[+B[C *]]"));
    }

    // Indent makes the item the last child of the sibling before it and opens that sibling;
    // Un-indent puts it right after its old parent. The moved branch comes back collapsed at every
    // level. Rows with changed false have no sibling before the item, or no parent to leave.
    void indentAndUnindent_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<bool>("indent");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("onto a sibling with children")
            << "A[A1 A2] *B[B1]" << true << true << "+A[A1 A2 *B[B1]]";
        QTest::newRow("an open branch comes back collapsed")
            << "A *+B[+B1[B11] B2]" << true << true << "+A[*B[B1[B11] B2]]";
        QTest::newRow("indent inside a branch") << "+R[A *B C]" << true << true << "+R[+A[*B] C]";
        QTest::newRow("indent of the first child") << "+A[*A1]" << true << false << "+A[*A1]";
        QTest::newRow("indent of the first top-level item") << "*A B" << true << false << "*A B";
        QTest::newRow("un-indent of a middle child")
            << "+A[A1 *B A3] C" << false << true << "+A[A1 A3] *B C";
        // A loses its last child here, and Describe writes "+" only for an item with children to
        // show, so A stands without it in the result.
        QTest::newRow("un-indent of a child of a top-level item")
            << "+A[*A1] B" << false << true << "A *A1 B";
        QTest::newRow("un-indent keeps the branch, collapsed")
            << "+R[+A[A1 *+B[B1] A3]] C" << false << true << "+R[+A[A1 A3] *B[B1]] C";
        QTest::newRow("un-indent of a top-level item") << "*A B" << false << false << "*A B";
    }
    void indentAndUnindent() {
        QFETCH(QString, outline);
        QFETCH(bool, indent);
        QFETCH(bool, changed);
        QFETCH(QString, expected);
        Fixture f(outline);
        // The check that says whether the command is available and the edit itself must agree: the
        // same changed value is compared with both.
        QCOMPARE(indent ? CanIndent(f.tree) : CanUnindent(f.tree), changed);
        const HTREEITEM s = f.tree.GetSelectedItem();
        // Place, count and branch size are taken before the edit, because a move ends the life of
        // the handle s and nothing can be asked of it afterwards.
        const ItemPlace from = PlaceOf(f.tree, s);
        const std::size_t count = f.tree.GetCount();
        const std::size_t branch = BranchSize(f.tree, s);
        TrackedItemList results(f.tree);
        // Mixes items inside the moved branch with items outside it. For "A[A1 A2] *B[B1]" the
        // list holds A, B, A1 and B1; after the indent B and B1 must be gone, while A and A1 keep
        // their handles.
        results.Replace(Existing(f, {"A", "B", "A1", "B1", "C"}));

        const MoveEdit edit = indent ? f.edits.Indent(s) : f.edits.Unindent(s);
        QCOMPARE(edit.changed, changed);
        // The kind is filled in even when nothing changed, so it has to be read together with
        // changed.
        QCOMPARE(edit.kind, indent ? OutlineEditKind::Indent : OutlineEditKind::Unindent);
        QCOMPARE(Describe(f.tree), expected);
        QCOMPARE(f.modified, changed ? 1 : 0);
        QCOMPARE(f.tree.GetCount(), count);
        QVERIFY2(StrayRecords(f.tree).isEmpty(), qPrintable(StrayRecords(f.tree).join(' ')));
        if (!changed) {
            QCOMPARE(f.tree.GetSelectedItem(), s);
            return;
        }
        // The branch was re-created: new handles; the old ones are gone from every list.
        QVERIFY(!f.tree.IsValid(s));
        // The old handle is reported so that it can be compared with one remembered from before;
        // it no longer names an item in the tree.
        QCOMPARE(edit.movedFrom, s);
        QCOMPARE(edit.item, f.tree.GetSelectedItem());
        QCOMPARE(edit.before, from);
        QCOMPARE(edit.branchItems, branch);
        for (HTREEITEM h : results)
            QVERIFY(f.tree.IsValid(h));
        QVERIFY(std::find(results.begin(), results.end(), s) == results.end());
    }

    void movesHandRecordsOver() {
        // The texts' storage goes with the item: nothing is copied.
        Fixture f("A *B[B1]");
        // 200 characters are well past what an item keeps inside itself. A short text would lie
        // within the record, where its address says nothing about whether the text was copied.
        const std::string caption(200, 'x');
        f.tree.GetItemData(f["B1"])->caption = caption;
        const char* storage = f.tree.GetItemData(f["B1"])->caption.data();
        f.edits.Indent(f["B"]);
        // An equal address shows that the same storage was handed over; comparing the texts alone
        // would also pass for a copy. B1 is looked up again each time because the move gave it a
        // new handle.
        QCOMPARE(f.tree.GetItemData(f["B1"])->caption.data(), storage);
        f.edits.Unindent(f["B"]);
        QCOMPARE(f.tree.GetItemData(f["B1"])->caption.data(), storage);
        QCOMPARE(f.tree.GetItemData(f["B1"])->caption, caption);
    }

    // After a deletion the selection goes to the next sibling, failing that to the one before, and
    // failing that to the parent. The removed column has no "+", as DescribeKept is called without
    // flags.
    void deleteBranch_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a branch; the next sibling is selected") << "A *+B[B1[B11] B2] C"
                                                                << "B[B1[B11] B2]"
                                                                << "A *C";
        QTest::newRow("the last sibling; the one before is selected") << "A *B"
                                                                      << "B"
                                                                      << "*A";
        QTest::newRow("the only child; its parent is selected") << "+A[*A1] B"
                                                                << "A1"
                                                                << "*A B";
        QTest::newRow("the only item") << "*A"
                                       << "A"
                                       << "";
    }
    void deleteBranch() {
        QFETCH(QString, outline);
        QFETCH(QString, removed);
        QFETCH(QString, expected);
        Fixture f(outline);
        const HTREEITEM s = f.tree.GetSelectedItem();
        // Taken while s is still in the tree; the edit must report this same place as the one the
        // branch was removed from.
        const ItemPlace from = PlaceOf(f.tree, s);
        TrackedItemList email(f.tree);
        // Labels from inside and outside the deleted branches. Whatever remains in the list after
        // the edit must still be a valid handle, which shows that descendants leave it along with
        // the branch's top item.
        email.Replace(Existing(f, {"B1", "A", "B", "A1", "B11"}));
        const RemoveEdit edit = f.edits.Delete(s);
        QVERIFY(edit.changed);
        QCOMPARE(edit.kind, OutlineEditKind::Delete);
        QCOMPARE(Describe(f.tree), expected);
        QCOMPARE(f.modified, 1);
        QVERIFY(edit.removed);
        QCOMPARE(DescribeKept(*edit.removed), removed);
        QVERIFY(StrayKeptRecords(*edit.removed).isEmpty()); // the records went with the branch
        // Splitting at brackets and spaces leaves the names: "B[B1[B11] B2]" gives B, B1, B11 and
        // B2, so 4 items. Empty parts must be skipped, since "] " is two separators in a row.
        QCOMPARE(
            edit.branchItems,
            std::size_t(removed.split(QRegularExpression("[\\[\\] ]"), Qt::SkipEmptyParts).size()));
        QCOMPARE(edit.before, from);
        QCOMPARE(edit.selectedAfter, f.tree.GetSelectedItem());
        for (HTREEITEM h : email)
            QVERIFY(f.tree.IsValid(h));
    }

    // An empty from stands for the whole outline. With an item given, the list holds what is below
    // it and not the item itself, so a leaf gives an empty list. The order is pre-order.
    void collectItems_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the whole outline")
            << "" << QStringList{"A", "A1", "A11", "B", "B11", "B2", "C"};
        QTest::newRow("below an item") << "A" << QStringList{"A1", "A11"};
        QTest::newRow("below a leaf") << "C" << QStringList{};
        QTest::newRow("below an item without a record") << "B1" << QStringList{"B11"};
    }
    void collectItems() {
        QFETCH(QString, from);
        QFETCH(QStringList, expected);
        Fixture f("A[A1[A11]] B[B1[B11] B2] C");
        f.tree.TakeItemData(f["B1"]); // an item without a record is skipped, its branch is not
        ItemList list;
        CollectItems(f.tree, list, from.isEmpty() ? TVI_NONE : f[qPrintable(from)]);
        QStringList labels;
        for (HTREEITEM h : list)
            labels << QString::fromStdString(f.tree.GetItemText(h));
        QCOMPARE(labels, expected);
    }

    // The copied branch goes in collapsed even where the original is open: in the first row the
    // new B has no "+" while the old one keeps it. Below an open item the paste becomes the first
    // child, below a collapsed one the next sibling.
    void paste_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("target"); // empty: no selection
        QTest::addColumn<bool>("above");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first item, below, collapsed") << "A[A1] +B[B1]"
                                                      << "B"
                                                      << "A" << false << "A[A1] *B[B1] +B[B1]";
        QTest::newRow("first item, below, expanded") << "+A[A1] B"
                                                     << "B"
                                                     << "A" << false << "+A[*B A1] B";
        QTest::newRow("first item, above") << "A B[B1]"
                                           << "B"
                                           << "A" << true << "*B[B1] A B[B1]";
        QTest::newRow("a child") << "+A[A1 A2] B"
                                 << "B"
                                 << "A1" << false << "+A[A1 *B A2] B";
        QTest::newRow("no selection") << "A B"
                                      << "A"
                                      << "" << false << "*A A B";
    }
    void paste() {
        QFETCH(QString, outline);
        QFETCH(QString, copied);
        QFETCH(QString, target);
        QFETCH(bool, above);
        QFETCH(QString, expected);
        Fixture f(outline);
        CItemClipboard clipboard;
        QVERIFY(clipboard.IsEmpty());
        clipboard.CopyBranch(f.tree, f[qPrintable(copied)]);
        QVERIFY(!clipboard.IsEmpty());
        // Copying only reads the outline, so the document must not count as modified by it.
        QCOMPARE(f.modified, 0);
        const HTREEITEM s = target.isEmpty() ? TVI_NONE : f[qPrintable(target)];
        f.tree.SelectItem(s);
        // The test for no selection comes first, so BelowPlace is not asked about TVI_NONE.
        // Pasting above can use the first top-level place because the one row that does so has the
        // first item as its target.
        const ItemPlace place = s == TVI_NONE || above ? kFirstTopLevel : BelowPlace(f.tree, s);
        const InsertEdit edit = f.edits.Paste(place, clipboard);
        QVERIFY(edit.changed);
        QCOMPARE(edit.kind, OutlineEditKind::Paste);
        QCOMPARE(Describe(f.tree), expected);
        QCOMPARE(f.modified, 1);
        QCOMPARE(edit.item, f.tree.GetSelectedItem());
        QCOMPARE(edit.branchItems, BranchSize(f.tree, edit.item));
        // The pasted records must match the names too: the copy of B carries "c:B" and "l:B" just
        // as Build gave them.
        QVERIFY(StrayRecords(f.tree).isEmpty());
    }

    void pasteIntoAnEmptyOutline() {
        // The clipboard outlives the outline's contents (New, Open).
        Fixture f("*+A[A1[A11]] B");
        CItemClipboard clipboard;
        // The clipboard takes nodes of its own, not handles, so emptying the tree on the next line
        // leaves the copy whole.
        clipboard.CopyBranch(f.tree, f["A"]);
        f.tree.DeleteAllItems();
        f.edits.Paste(kFirstTopLevel, clipboard);
        QCOMPARE(Describe(f.tree), QStringLiteral("*A[A1[A11]]"));
        QVERIFY(StrayRecords(f.tree).isEmpty());
    }

    void repeatedPastesAreIndependent() {
        Fixture f("*A[A1]");
        CItemClipboard clipboard;
        clipboard.CopyBranch(f.tree, f["A"]);
        // The handle returned by the first paste still holds for the second, as an insert does not
        // re-create other items. Searching for "A" would find the original each time, since all
        // three share the label.
        const HTREEITEM first = f.edits.Paste(BelowPlace(f.tree, f["A"]), clipboard).item;
        const HTREEITEM second = f.edits.Paste(BelowPlace(f.tree, first), clipboard).item;
        QCOMPARE(Describe(f.tree), QStringLiteral("A[A1] A[A1] *A[A1]"));
        const HTREEITEM firstChild = f.tree.GetChildItem(first);
        const HTREEITEM secondChild = f.tree.GetChildItem(second);
        QVERIFY(f.tree.GetItemData(firstChild) != f.tree.GetItemData(secondChild));
        CItemData changed("new caption", "C:\\new.jpg");
        changed.title = "Changed";
        // Changes one pasted child, then looks at the other paste and at the clipboard's own node.
        // Both must still hold the old texts, so a paste neither shares records with its source
        // nor uses the clipboard up.
        f.edits.Edit(firstChild, std::move(changed));
        QCOMPARE(f.tree.GetItemText(secondChild), std::string("A1"));
        QCOMPARE(f.tree.GetItemData(secondChild)->caption, std::string("c:A1"));
        QCOMPARE(clipboard.Root()->children[0].record.caption, std::string("c:A1"));
    }

    void copyThenDeleteThenPaste() {
        Fixture f("A *+B[B1 B2] C");
        CItemClipboard clipboard;
        clipboard.CopyBranch(f.tree, f["B"]);
        // The copy was made before the deletion, so it does not depend on the deleted items. C is
        // selected next and, being a leaf, takes the pasted branch as its next sibling.
        f.edits.Delete(f["B"]);
        QCOMPARE(Describe(f.tree), QStringLiteral("A *C"));
        f.edits.Paste(BelowPlace(f.tree, f["C"]), clipboard);
        QCOMPARE(Describe(f.tree), QStringLiteral("A C *B[B1 B2]"));
        QVERIFY(StrayRecords(f.tree).isEmpty());
    }

    void cutThenPaste() {
        Fixture f("A *+B[+B1[B11]] C");
        CItemClipboard clipboard;
        TrackedItemList results(f.tree);
        results.Replace({f["B11"], f["C"]});
        const RemoveEdit cut = f.edits.Cut(f["B"], clipboard);
        QVERIFY(cut.changed);
        QCOMPARE(cut.kind, OutlineEditKind::Cut);
        // The edit record and the clipboard differ: what the edit keeps has the expanded flags, so
        // the branch could be put back as it was, while a paste from the clipboard comes in
        // collapsed.
        QCOMPARE(DescribeKept(*cut.removed, true), QStringLiteral("+B[+B1[B11]]"));
        QCOMPARE(Describe(f.tree), QStringLiteral("A *C"));
        // B11 left the list with the cut branch, and pasting does not bring it back, since the
        // pasted items are new.
        QCOMPARE(results.Items(), ItemList{f["C"]});
        QCOMPARE(f.modified, 1);
        f.edits.Paste(BelowPlace(f.tree, f["A"]), clipboard);
        // New records equal in content; the open items come back collapsed.
        QCOMPARE(Describe(f.tree), QStringLiteral("A *B[B1[B11]] C"));
        QVERIFY(StrayRecords(f.tree).isEmpty());
        QCOMPARE(f.modified, 2);
    }

    void copyOfALeafAndOfItemsWithoutRecords() {
        Fixture f("A[A1 A2[A21] A3] B");
        CItemClipboard clipboard;
        clipboard.CopyBranch(f.tree, f["A3"]);
        QCOMPARE(DescribeClip(*clipboard.Root()), QStringLiteral("A3"));
        QCOMPARE(clipboard.Root()->record.caption, std::string("c:A3"));
        // A child without a record is left out with its branch.
        f.tree.TakeItemData(f["A2"]);
        clipboard.CopyBranch(f.tree, f["A"]);
        QCOMPARE(DescribeClip(*clipboard.Root()), QStringLiteral("A[A1 A3]"));
        // An item without a record gives one empty node, which pastes as an empty item.
        clipboard.CopyBranch(f.tree, f["A2"]);
        QCOMPARE(DescribeClip(*clipboard.Root()), QString());
        QVERIFY(clipboard.Root()->children.empty());
        const HTREEITEM pasted = f.edits.Paste(kFirstTopLevel, clipboard).item;
        QCOMPARE(f.tree.GetItemText(pasted), std::string());
        // Pasting the empty node still creates a record, so the new item is an ordinary one with
        // empty texts and not another item without a record.
        QVERIFY(f.tree.GetItemData(pasted));
        QVERIFY(f.tree.GetItemData(pasted)->caption.empty());
    }

    void aPastedBranchIsOneInsertNotice() {
        Fixture f("*A");
        const HTREEITEM wide = f.tree.InsertItem("wide");
        // Without a record the top item would be copied as one empty node and its 1,000 children
        // would be missing from the paste.
        f.tree.SetItemData(wide, std::make_unique<CItemData>());
        for (int i = 0; i < 1000; ++i)
            f.tree.SetItemData(f.tree.InsertItem("child", wide), std::make_unique<CItemData>());
        CItemClipboard clipboard;
        clipboard.CopyBranch(f.tree, wide);
        InsertCounter counter;
        f.tree.AddObserver(&counter);
        f.edits.Paste(BelowPlace(f.tree, f["A"]), clipboard);
        // The paste landed right after A and is selected, so this moves it below A. Indent
        // re-creates the 1,001 items and must also do so under one notice, which makes 2 of each
        // kind in all, however wide the branch is.
        f.edits.Indent(f.tree.GetSelectedItem());
        // The counter is destroyed before the fixture's tree, so it has to be unregistered while
        // both exist.
        f.tree.RemoveObserver(&counter);
        QCOMPARE(counter.before, 2);
        QCOMPARE(counter.after, 2);
        QCOMPARE(f.tree.GetChildCount(f.tree.GetChildItem(f["A"])), 1000);
    }

    void editAndRenameKnowWhatTheyChanged() {
        Fixture f("*A B");
        std::vector<OutlineEditKind> told;
        // The callback records kinds in the order the edits are applied. It is set after Build, so
        // setting up the outline adds nothing to the list.
        f.edits.applied = [&](const OutlineEdit& e) { told.push_back(e.kind); };
        CItemData texts("new caption", "C:\\a.jpg");
        texts.title = "Alpha";
        TextEdit edit = f.edits.Edit(f["A"], std::move(texts));
        QVERIFY(edit.changed);
        QCOMPARE(edit.oldTexts.title, std::string("A"));
        QCOMPARE(edit.oldTexts.caption, std::string("c:A"));
        QCOMPARE(edit.oldTexts.location, std::string("l:A"));
        QCOMPARE(f.tree.GetItemText(edit.item), std::string("Alpha"));
        QCOMPARE(f.tree.GetItemData(edit.item)->caption, std::string("new caption"));

        // Texts equal byte for byte to the item's are no change: nothing is told or marked.
        CItemData same("new caption", "C:\\a.jpg");
        same.title = "Alpha";
        QVERIFY(!f.edits.Edit(f["Alpha"], std::move(same)).changed);
        QCOMPARE(f.modified, 1);
        QVERIFY(!f.edits.Rename(f["B"], "B").changed);
        QCOMPARE(f.modified, 1);

        // An empty title is a valid new name and counts as a change. From here on this item has no
        // label, so the steps below reach it through its position or the selection.
        edit = f.edits.Rename(f["B"], "");
        QCOMPARE(edit.oldTexts.title, std::string("B"));
        QCOMPARE(f.tree.GetItemText(edit.item), std::string());
        QCOMPARE(f.modified, 2);

        CItemClipboard clipboard;
        f.edits.Cut(f["Alpha"], clipboard);
        f.edits.Paste(kFirstTopLevel, clipboard);
        // The nameless item is now second, after the pasted Alpha, so it can be indented onto it.
        // It stays selected through the move, which lets Un-indent and Delete take it from the
        // selection.
        f.edits.Indent(f.tree.GetNextSiblingItem(f.tree.GetRootItem()));
        f.edits.Unindent(f.tree.GetSelectedItem());
        f.edits.Delete(f.tree.GetSelectedItem());
        f.edits.Indent(f.tree.GetRootItem()); // nothing to indent onto: not told
        // The unchanged Edit and Rename above and the last Indent are absent: an edit is told only
        // if it changed something, the same condition under which the modified count goes up.
        QCOMPARE(told, (std::vector<OutlineEditKind>{
                           OutlineEditKind::Edit, OutlineEditKind::Rename, OutlineEditKind::Cut,
                           OutlineEditKind::Paste, OutlineEditKind::Indent,
                           OutlineEditKind::Unindent, OutlineEditKind::Delete}));
        QCOMPARE(QString::fromLatin1(EditName(OutlineEditKind::Unindent)),
                 QStringLiteral("Un-indent"));
    }

    void theDocumentsEditsMarkItModified() {
        CAlbumoraDoc doc;
        QVERIFY(!doc.IsModified());
        doc.SearchResults().Replace({});
        const InsertEdit added = doc.Edits().Add(kLastTopLevel, CItemData());
        QVERIFY(doc.IsModified());
        // The first added item is a leaf, so this one becomes its next sibling. That gives b the
        // sibling before it that Indent needs further down.
        const HTREEITEM b = doc.Edits().Add(BelowPlace(doc.Tree(), added.item), CItemData()).item;
        doc.SearchResults().push_back(b);
        doc.PendingEmail().push_back(b);
        // Cleared so that the next check shows what Indent does to the flag, not what the two Adds
        // left behind.
        doc.SetModifiedFlag(false);
        doc.Edits().Indent(b);
        QVERIFY(doc.IsModified());
        // The move re-created b under a new handle, and the old one left both lists as a deleted
        // item does. The lists do not follow an item to its new handle.
        QVERIFY(doc.SearchResults().empty());
        QVERIFY(doc.PendingEmail().empty());
    }

    void branchesDeeperThanAnyStack() {
        // Figures taken on the small stack, compared here.
        constexpr int kDepth = 100'000;
        // The figures are carried out of the lambda because a failing QVERIFY or QCOMPARE returns
        // from the function it stands in, which there would be the lambda and not the test.
        struct Seen {
            bool indented = false, unindented = false;
            int depthAfterIndent = 0, depthOfPaste = 0;
            std::size_t count = 0, collected = 0, copied = 0, afterCutAndPaste = 0, released = 0,
                        removed = 0;
        } seen;
        OnSmallStack([&] {
            // The fixture lives inside the lambda, so destroying the tree, with a deep branch
            // still in it, also takes place on the small stack.
            Fixture f("A *B");
            Chain(f.tree, f["B"], kDepth);
            // A, B and the 100,000 links make 100,002 items; the later figures are compared with
            // this count or with kDepth.
            seen.count = f.tree.GetCount();

            f.edits.Indent(f["B"]);
            seen.indented = f.tree.GetParentItem(f["B"]) == f["A"];
            seen.depthAfterIndent = DepthBelow(f.tree, f["B"]);
            f.edits.Unindent(f["B"]);
            seen.unindented =
                f.tree.GetParentItem(f["B"]) == TVI_NONE && f.tree.GetCount() == seen.count;

            ItemList all;
            CollectItems(f.tree, all, TVI_NONE);
            seen.collected = all.size();

            CItemClipboard clipboard;
            clipboard.CopyBranch(f.tree, f["B"]);
            seen.copied = CountNodes(*clipboard.Root());
            const HTREEITEM pasted = f.edits.Paste(kFirstTopLevel, clipboard).item;
            seen.depthOfPaste = DepthBelow(f.tree, pasted);
            f.edits.Cut(pasted, clipboard); // the held copy is released, a new one taken
            f.edits.Paste(kLastTopLevel, clipboard);
            seen.afterCutAndPaste = f.tree.GetCount();
            clipboard.CopyBranch(f.tree, f["A"]); // releases the deep copy
            seen.released = CountNodes(*clipboard.Root());

            // The edit record holds the removed branch and lets go of it here.
            seen.removed = f.edits.Delete(f["B"]).branchItems;
        });
        QVERIFY(seen.indented);
        QCOMPARE(seen.depthAfterIndent, kDepth);
        QVERIFY(seen.unindented);
        QCOMPARE(seen.collected, seen.count);
        // B and the 100,000 links below it; A is not part of the copied branch.
        QCOMPARE(seen.copied, std::size_t(kDepth + 1));
        QCOMPARE(seen.depthOfPaste, kDepth);
        // The paste, cut and second paste leave one extra copy of B's branch and none of A:
        // 100,002 + 100,001 = 200,003, which is twice the count less 1.
        QCOMPARE(seen.afterCutAndPaste, 2 * seen.count - 1);
        QCOMPARE(seen.released, std::size_t(1));
        QCOMPARE(seen.removed, std::size_t(kDepth + 1));

        // And the clipboard going away (the program's end) with a deep branch in it.
        bool released = false;
        OnSmallStack([&] {
            OutlineTree tree;
            const HTREEITEM top = tree.InsertItem("top");
            tree.SetItemData(top, std::make_unique<CItemData>());
            Chain(tree, top, kDepth);
            // Held by pointer so that reset can destroy the clipboard inside the lambda, while it
            // holds 100,001 nodes. The flag is set after that, so it is true only once the release
            // has come to its end.
            auto clipboard = std::make_unique<CItemClipboard>();
            clipboard->CopyBranch(tree, top);
            clipboard.reset();
            released = true;
        });
        QVERIFY(released);
    }
};

QTEST_MAIN(TestOutlineEdits)
#include "tst_outline_edits.moc"

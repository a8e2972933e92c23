// Undo and Redo without any window: every kind of change taken back and done again exactly (the
// file's bytes, the selection, every expanded flag), changes interleaved, handles followed across
// re-created items, the modified flag across saves, what a step keeps, picture files put back,
// and branches far deeper than any call stack.
#include "AlbumoraDoc.h"
#include "Archive.h"
#include "Ids.h"
#include "ItemClipboard.h"
#include "OutlineFile.h"
#include "OutlineNotation.h"
#include "UndoHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <random>

using namespace notation;

namespace {

// Everything Undo must put back: the file's bytes, the outline with its selection and open
// branches, and every expanded flag (also of items without children).
struct State {
    // The same bytes a save would write: everyStepUndoneAndRedone checks the saved file against
    // this field after Redo.
    QByteArray bytes;
    QString outline;
    // One character per item in pre-order, '1' for an expanded flag that is set and '0' for one
    // that is not. An A that is closed, a B that is open and B's childless B1 read "010".
    QString flags;
    bool operator==(const State&) const = default;
};

// Writes the outline into memory only, so taking a snapshot neither saves the document nor moves
// its saved state. Flush has to come before the string is read, or bytes the writer still holds
// would be absent from the result.
QByteArray Bytes(const OutlineTree& tree) {
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    return QByteArray::fromStdString(bytes);
}

// Takes the three views of the outline one after the other without changing it. States hold plain
// values and no handles, so one taken before a change can still be compared after Undo has
// re-created the items.
State StateOf(const OutlineTree& tree) {
    State s{Bytes(tree), Describe(tree), {}};
    tree.ForEachPreOrder([&](HTREEITEM item, int, const ItemText&, const CItemData*) {
        // The raw flag is read, and also for items without children, because a lost flag there
        // would only show later, when the item gets a child.
        s.flags += tree.GetExpandedFlag(item) ? QLatin1Char('1') : QLatin1Char('0');
    });
    return s;
}

// The text outlives the temporary strings it is built from, so it is copied with qstrdup; Qt Test
// frees what a toString returns with delete[], which matches that allocation. The bytes go out as
// hex because they are binary.
char* Text(const State& s) {
    return qstrdup(qPrintable(s.outline + " flags " + s.flags + " bytes " +
                              QString::fromLatin1(s.bytes.toHex())));
}

// A file that cannot be opened yields a marker and not an empty array, so a comparison tells a
// missing file from an empty one.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The QFile closes when it goes out of scope, so the bytes are on disk for whatever opens the path
// next. A failed QVERIFY here records the failure but returns from this helper only; the calling
// test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The document with an outline in the notation, unmodified.
struct Album {
    CAlbumoraDoc doc;
    CItemClipboard clipboard;
    // Fills the tree directly and not through Edits, so the history has no step and the document
    // stays unmodified: the test's own first change is step one.
    explicit Album(const QString& outline = {}) { Build(doc.Tree(), outline); }
    OutlineTree& Tree() { return doc.Tree(); }
    OutlineEdits& Edits() { return doc.Edits(); }
    UndoHistory& History() { return doc.History(); }
    // Looks the item up afresh on each call. That matters after Undo or Redo, which may re-create
    // items: a handle kept from before would be stale, while the label still finds the new item.
    HTREEITEM operator[](const char* label) { return Find(doc.Tree(), label); }
    HTREEITEM Selected() { return doc.Tree().GetSelectedItem(); }
    // Goes through the document's command, the way a menu entry would, and not straight to the
    // history. It returns false when there is nothing left to take back.
    bool Undo() { return doc.RunCommand(ids::ID_EDIT_UNDO); }
    bool Redo() { return doc.RunCommand(ids::ID_EDIT_REDO); }
};

// The CItemData constructor takes only caption and location, so the title has to be set
// separately.
CItemData Texts(const std::string& title, const std::string& caption, const std::string& location) {
    CItemData texts(caption, location);
    texts.title = title;
    return texts;
}

// The operations of the table, each on the selected item.
void Run(Album& a, const QString& op) {
    OutlineTree& tree = a.Tree();
    // Read once, before the operation, because most branches change the selection or re-create the
    // item.
    const HTREEITEM s = a.Selected();
    if (op == "add above") {
        a.Edits().Add(AddAbovePlace(tree, s), Texts("N", "new caption", "C:\\N.jpg"));
    } else if (op == "add below") {
        // The one operation that also works with nothing selected: it then adds at the end of the
        // top level. The empty album row and aLongMixedSequence, once it has deleted everything,
        // depend on this.
        a.Edits().Add(s != TVI_NONE ? BelowPlace(tree, s) : kLastTopLevel,
                      Texts("N", "new caption", "C:\\N.jpg"));
    } else if (op == "edit") {
        // A Windows-1252 title and a caption with CR LF: their bytes must come back.
        a.Edits().Edit(s, Texts("Caf\xE9", "one\r\ntwo", "C:\\Caf\xE9.jpg"));
    } else if (op == "rename") {
        a.Edits().Rename(s, "Renamed");
    } else if (op == "rename empty") {
        a.Edits().Rename(s, "");
    } else if (op == "indent") {
        a.Edits().Indent(s);
    } else if (op == "unindent") {
        a.Edits().Unindent(s);
    } else if (op == "delete") {
        a.Edits().Delete(s);
    } else if (op == "cut") {
        a.Edits().Cut(s, a.clipboard);
    } else if (op == "paste") {
        a.clipboard.CopyBranch(tree, s); // copying changes nothing
        a.Edits().Paste(BelowPlace(tree, s), a.clipboard);
    } else if (op == "paste first") {
        a.clipboard.CopyBranch(tree, s);
        a.Edits().Paste(kFirstTopLevel, a.clipboard);
    } else if (op == "move to top") {
        a.Edits().Move("Move", s, kFirstTopLevel);
    } else if (op == "insert") {
        // The callback changes the tree itself and reports the first new item and how many there
        // are; Insert makes the step from that report. The items must therefore be consecutive
        // siblings, as they are here.
        a.Edits().Insert("Import Pictures", [&](OutlineTree& t) {
            InsertedItems made;
            HTREEITEM after = s;
            for (const char* name : {"P1", "P2", "P3"}) {
                // Each new item becomes the place for the next one, so with B selected "A B C"
                // turns into "A B P1 P2 P3 C". Inserting each directly after B would give P3 P2
                // P1.
                after = t.InsertItem(name, t.GetParentItem(s), after);
                t.SetItemData(after, std::make_unique<CItemData>("", name));
                if (made.first == TVI_NONE)
                    made.first = after;
                ++made.count;
            }
            t.SelectItem(made.first);
            return made;
        });
    } else if (op == "insert as children") {
        // As an import below a collapsed item: it opens to show the new items.
        a.Edits().Insert("Import Pictures", [&](OutlineTree& t) {
            InsertedItems made;
            for (const char* name : {"P1", "P2"}) {
                const HTREEITEM h = t.InsertItem(name, s, TVI_LAST);
                t.SetItemData(h, std::make_unique<CItemData>("", name));
                if (made.first == TVI_NONE)
                    made.first = h;
                ++made.count;
            }
            t.SelectItem(made.first);
            // Opens the collapsed parent as part of the change, so Undo has to restore the
            // parent's expanded flag as well as remove the items.
            RevealItem(t, made.first);
            return made;
        });
    } else if (op == "location") {
        a.Edits().SetLocation("Rename Picture File", s, "C:\\Pictures\\renamed.jpg");
    } else {
        // A misspelt operation in a table row fails with its name; otherwise it would look like a
        // change that did nothing.
        QFAIL(qPrintable("no operation " + op));
    }
}

// Runs work on a thread with a small stack: anything that recursed over the depth of a deep
// branch would overflow it at once.
void OnSmallStack(const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    // The size must be set before start, as it has no effect on a running thread. 256 * 1024 is
    // 262144 bytes, which over the 100000 levels used below leaves less than 3 bytes a level, far
    // too little for any recursive call.
    thread->setStackSize(256 * 1024);
    thread->start();
    // Waits at most 300000 ms, five minutes, so work that hangs shows up as a failure. Once wait
    // has returned true, the thread has finished and its results can be read here without a lock.
    QVERIFY(thread->wait(300000));
}

// Puts each new item below the one before, so depth items make a single line of descent, and
// returns the deepest one. With a depth of 0 it returns parent unchanged.
HTREEITEM Chain(OutlineTree& tree, HTREEITEM parent, int depth) {
    HTREEITEM last = parent;
    for (int i = 0; i < depth; ++i) {
        last = tree.InsertItem("deep", last);
        tree.SetItemData(last, std::make_unique<CItemData>("caption", "C:\\deep.jpg"));
        if (i % 3 == 0)
            tree.Expand(last, true);
    }
    return last;
}

// An outline of n items, titles "I0", "I1", ... at varied depths, every one with a record.
void Generate(OutlineTree& tree, int n) {
    std::mt19937 random(7);
    // Holds the latest item at each depth. Depth runs from 1 to 6, so entry 0 is never used and 8
    // entries are enough.
    HTREEITEM path[8] = {};
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        // Of the ten values, 0 to 2 go one level deeper until depth 6, 3 to 7 stay at the same
        // level, and 8 and 9 pick a level from 1 up to the current one. At depth 4 that pick is 4
        // % depth style arithmetic: a remainder of 0 to 3, plus 1. The first item has depth 0 and
        // is always raised to 1.
        const int r = int(random() % 10);
        if (depth == 0 || (r < 3 && depth < 6))
            ++depth;
        else if (r >= 8)
            depth = 1 + int(random() % unsigned(depth));
        const std::string title = "I" + std::to_string(i);
        // Depth grows by one at a time, so the entry one level up has always been filled and
        // belongs to the current branch. Depth 1 has no parent and goes to the top level.
        path[depth] = tree.InsertItem(title, depth > 1 ? path[depth - 1] : TVI_NONE);
        tree.SetItemData(path[depth], std::make_unique<CItemData>("c:" + title, "l:" + title));
    }
}

} // namespace

namespace QTest {
// QCOMPARE looks for this specialisation in namespace QTest; with it a mismatch prints both whole
// States and not just that they differ.
template <> char* toString(const State& s) {
    return Text(s);
}
} // namespace QTest

// Each test slot sets up its own Album or CAlbumoraDoc, so the tests share no state and can run
// singly or in any order. The pattern is to take a State, make changes, and compare later States
// with it; a slot whose name ends in _data only supplies the rows for the slot it is named after.
class TestUndoHistory : public QObject {
    Q_OBJECT
private slots:
    // In the outlines '*' marks the selected item, '+' an open one, and brackets hold the
    // children. Run applies op to the selected item, so the position of '*' decides what a row
    // tests.
    void everyStepUndoneAndRedone_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("name"); // what Undo and Redo call it
        QTest::newRow("add above the first item") << "*A B"
                                                  << "add above"
                                                  << "Add";
        QTest::newRow("add above a child") << "+A[A1 *A2]"
                                           << "add above"
                                           << "Add";
        // This row and the next differ only in whether A is open, so adding below is tested for
        // both.
        QTest::newRow("add below an open item") << "*+A[A1] B"
                                                << "add below"
                                                << "Add";
        QTest::newRow("add below a closed branch") << "*A[A1] B"
                                                   << "add below"
                                                   << "Add";
        // Nothing is selected at first, so Undo must end with an empty outline and no selection
        // again.
        QTest::newRow("add to an empty album") << ""
                                               << "add below"
                                               << "Add";
        QTest::newRow("edit") << "A *B[B1] C"
                              << "edit"
                              << "Edit";
        QTest::newRow("rename") << "A *+B[B1]"
                                << "rename"
                                << "Rename";
        QTest::newRow("rename to nothing") << "*A B"
                                           << "rename empty"
                                           << "Rename";
        // A starts closed. Its expanded flag is part of the State, so if showing the indented B
        // opens it, Undo has to close it again.
        QTest::newRow("indent into a closed item") << "A[A1] *+B[+B1[B11] B2] C"
                                                   << "indent"
                                                   << "Indent";
        QTest::newRow("indent into an open item") << "+A[A1] *B C"
                                                  << "indent"
                                                  << "Indent";
        QTest::newRow("un-indent of a middle child") << "+A[A1 *+B[B1] A3] C"
                                                     << "unindent"
                                                     << "Un-indent";
        // C is B's only child, so the step leaves B without children. Undo must give B back both C
        // and its open flag.
        QTest::newRow("un-indent of a deep child") << "+R[+A[+B[*C[C1]]]]"
                                                   << "unindent"
                                                   << "Un-indent";
        QTest::newRow("delete an open branch") << "A *+B[+B1[B11] B2] C"
                                               << "delete"
                                               << "Delete";
        QTest::newRow("delete the last child") << "+A[A1 *A2] B"
                                               << "delete"
                                               << "Delete";
        // The outline is empty after this step, so Undo has to re-create the branch and its
        // selection without any neighbour to hold on to.
        QTest::newRow("delete the only item") << "*+A[A1]"
                                              << "delete"
                                              << "Delete";
        QTest::newRow("cut") << "+A[*+A1[A11] A2] B"
                             << "cut"
                             << "Cut";
        QTest::newRow("paste below") << "+A[*A1[A11] A2] B"
                                     << "paste"
                                     << "Paste";
        QTest::newRow("paste into an open item") << "A *+B[B1]"
                                                 << "paste"
                                                 << "Paste";
        QTest::newRow("paste above the first item") << "*A[A1] B"
                                                    << "paste first"
                                                    << "Paste";
        QTest::newRow("a branch moved (drag and drop)") << "A +B[*+B1[B11]] C"
                                                        << "move to top"
                                                        << "Move";
        QTest::newRow("items inserted (import)") << "A *B C"
                                                 << "insert"
                                                 << "Import Pictures";
        QTest::newRow("items inserted below a closed item") << "A *B[B1] C"
                                                            << "insert as children"
                                                            << "Import Pictures";
        QTest::newRow("a picture location changed") << "A *B"
                                                    << "location"
                                                    << "Rename Picture File";
    }
    void everyStepUndoneAndRedone() {
        QFETCH(QString, outline);
        QFETCH(QString, op);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Album.abm");
        Album a(outline);
        // Saving first makes this point in the history the saved state, which the checks of
        // IsModified below measure against.
        QVERIFY(a.doc.OnSaveDocument(path));
        const QByteArray fileBefore = ReadFile(path);
        const State before = StateOf(a.Tree());
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_UNDO));
        Run(a, op);
        const State after = StateOf(a.Tree());
        // Without this check an operation that did nothing would let the comparisons after Undo
        // and Redo pass without testing anything.
        QVERIFY(after != before);
        QVERIFY(a.doc.IsModified());
        QCOMPARE(QString::fromStdString(a.History().UndoName()), name);
        QCOMPARE(a.History().UndoCount(), std::size_t(1));

        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), before);
        QVERIFY(!a.doc.IsModified()); // back where it was saved
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_UNDO));
        QCOMPARE(QString::fromStdString(a.History().RedoName()), name);
        // The album is back at its saved state, so this second save must produce the identical
        // file. The saved state stays before the step, which is why Redo makes the document
        // modified again.
        QVERIFY(a.doc.OnSaveDocument(path));
        QCOMPARE(ReadFile(path), fileBefore);

        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), after);
        QVERIFY(a.doc.IsModified());
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_REDO));
        // This save moves the saved state to after the step, so from here on the flag works the
        // other way round: set after Undo, clear after Redo.
        QVERIFY(a.doc.OnSaveDocument(path));
        const QByteArray fileAfter = ReadFile(path);
        // Ties the snapshots to the real file: the bytes taken in memory are the ones a save
        // writes.
        QCOMPARE(fileAfter, after.bytes);
        QVERIFY(fileAfter != fileBefore);

        // And again: a step survives being taken back and done any number of times.
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), before);
        QVERIFY(a.doc.IsModified()); // saved after the step now
        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), after);
        QVERIFY(!a.doc.IsModified());
    }

    void interleavedSteps() {
        // Delete, paste, undo twice, redo once: each state exactly as it was.
        Album a("A *+B[B1[B11] B2] C[C1]");
        const State s0 = StateOf(a.Tree());
        a.Edits().Delete(a["B"]);
        const State s1 = StateOf(a.Tree());
        // Filling the clipboard records no step, as the count of 2 below confirms: one for the
        // delete and one for the paste.
        a.clipboard.CopyBranch(a.Tree(), a["C"]);
        a.Edits().Paste(BelowPlace(a.Tree(), a["A"]), a.clipboard);
        const State s2 = StateOf(a.Tree());
        QCOMPARE(a.History().UndoCount(), std::size_t(2));

        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s1);
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s0);
        QVERIFY(!a.Undo()); // nothing more
        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), s1);
        // Only the delete has been redone, so the paste is still waiting and is the next step Redo
        // would take.
        QCOMPARE(QString::fromStdString(a.History().RedoName()), QStringLiteral("Paste"));

        // A new change drops the step that could have been redone.
        a.Edits().Rename(a["C"], "Sea");
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_REDO));
        QCOMPARE(a.History().RedoCount(), std::size_t(0));
        // Takes back the rename, not the paste, which is gone. The State compared includes the
        // selection, so that must return too, although the rename was given its item by label.
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s1);
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s0);
    }

    void stepsFollowReCreatedItems() {
        // An edit deep in a branch, the branch indented, then deleted. Undoing the delete and
        // the indent re-creates its items twice with new handles; the edit's undo still finds
        // its item, and no step ever follows a stale handle.
        Album a("A *B[+B1[B11]] C");
        // Kept on purpose as a raw handle, to prove below that it turns invalid and is not revived
        // when Undo brings the item back.
        const HTREEITEM b11 = a["B11"];
        a.Tree().SelectItem(b11);
        const State s0 = StateOf(a.Tree());
        a.Edits().Edit(b11, Texts("Edited", "edited caption", "C:\\e.jpg"));
        const State s1 = StateOf(a.Tree());
        a.Tree().SelectItem(a["B"]);
        // Selecting B is not a step, so s1b has the same album as s1 with another selection.
        // Undoing the indent returns to s1b, the selection just before that step, while redoing
        // the edit leads to s1, the selection the edit itself left.
        const State s1b = StateOf(a.Tree());
        a.Edits().Indent(a["B"]);
        const State s2 = StateOf(a.Tree());
        QVERIFY(!a.Tree().IsValid(b11)); // the move re-created it
        a.Edits().Delete(a["B"]);
        const State s3 = StateOf(a.Tree());

        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s2);
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s1b);
        QVERIFY(a.Undo());
        QCOMPARE(StateOf(a.Tree()), s0);
        // The label is found again because Undo has also put back the old title, and the selection
        // is on the new item that carries it.
        QCOMPARE(a.Selected(), a["B11"]); // the edited item, selected
        QVERIFY(!a.Tree().IsValid(b11));  // its first handle stays dead

        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), s1);
        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), s2);
        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), s3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(a.Undo());
        // Takes all three steps back a second time, after Redo has re-created the items once more,
        // to show that the edit still finds its item.
        QCOMPARE(StateOf(a.Tree()).bytes, s0.bytes);
    }

    void aLongMixedSequence_data() {
        QTest::addColumn<bool>("clicks");
        QTest::newRow("each change on what the one before selected") << false;
        QTest::newRow("other items selected and opened between changes") << true;
    }
    void aLongMixedSequence() {
        // Many changes of every kind on a small album, then all undone, then all redone. Without
        // clicks in between every state on the way comes back exactly; with them (selecting and
        // opening items is no step) the album's bytes do.
        QFETCH(bool, clicks);
        Album a;
        Generate(a.Tree(), 40);
        // The first operation needs a selected item. Neither Generate nor this selection records a
        // step, so the starting point counts as unmodified.
        a.Tree().SelectItem(a.Tree().GetRootItem());
        // A fixed seed makes the run repeatable, so a failure at some step comes back at the same
        // step.
        std::mt19937 random(2024);
        std::vector<State> before, after;
        const QStringList ops = {"add above", "add below", "edit",        "rename", "indent",
                                 "unindent",  "delete",    "cut",         "paste",  "move to top",
                                 "insert",    "location",  "rename empty"};
        for (int i = 0; i < 150; ++i) {
            // The generator is only asked when clicks is true, so the two rows draw different
            // sequences of operations and do not just repeat each other.
            if (clicks && random() % 3 == 0) {
                std::vector<HTREEITEM> all;
                a.Tree().ForEachPreOrder(
                    [&](HTREEITEM h, int, const ItemText&, const CItemData*) { all.push_back(h); });
                if (!all.empty()) {
                    const HTREEITEM pick = all[random() % all.size()];
                    a.Tree().SelectItem(pick);
                    RevealItem(a.Tree(), pick);
                }
            }
            // A step can leave nothing selected. If items remain, the first one is taken; if the
            // album is empty, the check below lets only "add below" through, which refills it.
            if (a.Selected() == TVI_NONE)
                a.Tree().SelectItem(a.Tree().GetRootItem());
            const QString op = ops[int(random() % unsigned(ops.size()))];
            if (a.Selected() == TVI_NONE && op != "add below")
                continue;
            const std::size_t steps = a.History().UndoCount();
            const State now = StateOf(a.Tree());
            Run(a, op);
            // Counting steps tells whether the operation did anything. Only rounds that made a
            // step are recorded, so before[i] and after[i] belong to step i.
            if (a.History().UndoCount() == steps)
                continue; // the operation changed nothing (no previous sibling, ...)
            before.push_back(now);
            after.push_back(StateOf(a.Tree()));
        }
        // Guards against a sequence in which most operations do nothing: at least 81 of the 150
        // rounds must have made a step.
        QVERIFY(before.size() > 80);
        const std::size_t steps = a.History().UndoCount();
        // One step for each recorded change also shows that the history has not dropped its oldest
        // steps.
        QCOMPARE(steps, before.size());
        // Counts down without the unsigned index passing below 0: with 3 steps i takes the values
        // 2, 1, 0. Undoing step i must lead to before[i].
        for (std::size_t i = steps; i-- > 0;) {
            QVERIFY(a.Undo());
            if (clicks)
                QCOMPARE(StateOf(a.Tree()).bytes, before[i].bytes);
            else
                QCOMPARE(StateOf(a.Tree()), before[i]);
        }
        // Nothing was saved in between, so the unmodified start is still the saved state, and
        // undoing everything arrives there.
        QVERIFY(!a.doc.IsModified());
        for (std::size_t i = 0; i < steps; ++i) {
            QVERIFY(a.Redo());
            if (clicks)
                QCOMPARE(StateOf(a.Tree()).bytes, after[i].bytes);
            else
                QCOMPARE(StateOf(a.Tree()), after[i]);
        }
    }

    void nothingChangedIsNoStep() {
        Album a("*A[A1] B");
        // These are the texts the notation gives an item A: its label as title, "c:" and "l:"
        // before the label as caption and location. The edit therefore replaces each text with an
        // equal one.
        a.Edits().Edit(a["A"], Texts("A", "c:A", "l:A"));
        a.Edits().Rename(a["A"], "A");
        a.Edits().Indent(a["A"]);                            // no previous sibling
        a.Edits().Unindent(a["B"]);                          // no parent
        a.Edits().Move("Move", a["A"], {a["A1"], TVI_LAST}); // into its own branch
        // The callback inserts nothing and returns a default InsertedItems, the way an import that
        // yields no picture would.
        a.Edits().Insert("Import Pictures", [](OutlineTree&) { return InsertedItems(); });
        a.Edits().SetLocation("Rename Picture File", a["B"], "l:B");
        QVERIFY(!a.History().CanUndo());
        QVERIFY(!a.doc.IsModified());
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_UNDO));
        QVERIFY(!a.doc.IsCommandEnabled(ids::ID_EDIT_REDO));
    }

    void menuTextsNameTheStep() {
        Album a("*A B");
        CmdUI undo(ids::ID_EDIT_UNDO);
        // Passing a CmdUI asks for the state of the menu entry and does not run the command, which
        // is why the delete below can still be undone after its text has been read.
        QVERIFY(a.doc.OnCmdMsg(ids::ID_EDIT_UNDO, &undo));
        QVERIFY(!undo.Enabled());
        QCOMPARE(undo.Text(), QStringLiteral("&Undo\tCtrl+Z"));
        a.Edits().Delete(a["A"]);
        // A fresh object is used for each query, so enabled state, text and prompt cannot be left
        // over from the one before.
        undo = CmdUI(ids::ID_EDIT_UNDO);
        a.doc.OnCmdMsg(ids::ID_EDIT_UNDO, &undo);
        QVERIFY(undo.Enabled());
        QCOMPARE(undo.Text(), QStringLiteral("&Undo Delete\tCtrl+Z"));
        // The prompt holds two texts in the MFC manner: the status bar line before the line break
        // and the tooltip after it.
        QCOMPARE(undo.Prompt(), QStringLiteral("Undo the last action: Delete\nUndo Delete"));
        QVERIFY(a.Undo());
        CmdUI redo(ids::ID_EDIT_REDO);
        a.doc.OnCmdMsg(ids::ID_EDIT_REDO, &redo);
        QVERIFY(redo.Enabled());
        QCOMPARE(redo.Text(), QStringLiteral("&Redo Delete\tCtrl+Y"));
        QCOMPARE(redo.Prompt(),
                 QStringLiteral("Redo the previously undone action: Delete\nRedo Delete"));
        undo = CmdUI(ids::ID_EDIT_UNDO);
        a.doc.OnCmdMsg(ids::ID_EDIT_UNDO, &undo);
        QVERIFY(!undo.Enabled());
        QVERIFY(!undo.HasPrompt());
    }

    void theModifiedFlagFollowsTheHistory() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Trip.abm");
        Album a("*A B C");
        // Taken from memory before any save, so the files written later are compared with
        // something independent of them.
        const QByteArray original = Bytes(a.Tree());
        QVERIFY(a.doc.OnSaveDocument(path));
        QCOMPARE(ReadFile(path), original);

        a.Edits().Delete(a["A"]);
        const QByteArray deleted = Bytes(a.Tree());
        QVERIFY(a.doc.IsModified());
        QVERIFY(a.Undo());
        QVERIFY(!a.doc.IsModified());
        QVERIFY(a.Redo());
        QVERIFY(a.doc.IsModified());
        // Saved after the delete: that is the saved state now.
        QVERIFY(a.doc.OnSaveDocument(path));
        QCOMPARE(ReadFile(path), deleted);
        QVERIFY(!a.doc.IsModified());
        // Undo now leads away from the saved state, so it sets the modified flag although it takes
        // a change back.
        QVERIFY(a.Undo());
        QVERIFY(a.doc.IsModified());
        // Saving after an undo writes the album as it was before the step.
        QVERIFY(a.doc.OnSaveDocument(path));
        QCOMPARE(ReadFile(path), original);
        QVERIFY(!a.doc.IsModified());
        QVERIFY(a.Redo());
        QVERIFY(a.doc.IsModified());
        QVERIFY(a.Undo());
        QVERIFY(!a.doc.IsModified());

        // A new change after undoing past the saved state: it can never be reached again.
        a.doc.SetModifiedFlag(false); // saved here: before the delete
        a.Edits().Rename(a["B"], "Bee");
        QVERIFY(a.Undo());
        QVERIFY(!a.doc.IsModified());
        a.Edits().Rename(a["C"], "Sea");
        QVERIFY(a.Undo());
        QVERIFY(!a.doc.IsModified());
        // The same rename again, but now the saved state is set after it, so the Undo below leaves
        // the saved state behind among the steps to redo.
        a.Edits().Rename(a["C"], "Sea");
        a.doc.SetModifiedFlag(false);
        QVERIFY(a.Undo());
        QVERIFY(a.doc.IsModified());
        a.Edits().Rename(a["B"], "Bee"); // the saved state (Sea) was among the steps dropped
        QVERIFY(a.Undo());
        QVERIFY(a.doc.IsModified());
        // The history is one step deep again, as it was when the flag was cleared after Sea, but
        // that one step is now Bee. Comparing only the number of steps would wrongly report the
        // album as saved.
        QVERIFY(a.Redo());
        QVERIFY(a.doc.IsModified());
    }

    void newOpenAndUnseenChangesEmptyTheHistory() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Other.abm");
        {
            OutlineTree other;
            Build(other, "X Y");
            WriteFile(path, Bytes(other));
        }
        Album a("*A B");
        a.Edits().Delete(a["A"]);
        QVERIFY(a.doc.OnNewDocument());
        QVERIFY(!a.History().CanUndo());
        // The deleted branch was held by its step, so the count must fall to zero along with the
        // steps.
        QCOMPARE(a.History().Bytes(), std::size_t(0));
        Build(a.Tree(), "*A B");
        a.Edits().Delete(a["A"]);
        QVERIFY(a.Undo());
        QVERIFY(a.History().CanRedo());
        QVERIFY(a.doc.OnOpenDocument(path));
        QVERIFY(!a.History().CanUndo());
        QVERIFY(!a.History().CanRedo());
        QVERIFY(!a.doc.IsModified());
        // A change the history did not see: its steps would not fit the outline any more.
        a.Edits().Delete(a.Tree().GetRootItem());
        QVERIFY(a.History().CanUndo());
        // Setting the flag directly, without a step, tells the history that something changed
        // behind its back. It drops its steps, since they refer to an outline that may no longer
        // exist, and the document stays modified with no Undo leading back.
        a.doc.SetModifiedFlag(true);
        QVERIFY(!a.History().CanUndo());
        QVERIFY(a.doc.IsModified());
    }

    void broughtBackItemsStayOutOfTheLists() {
        Album a("A *+B[B1[B11]] C");
        // A and C are outside the branch deleted below, B1 and B11 inside it, so each list has
        // members that must stay and one that must go.
        a.doc.SearchResults().Replace({a["A"], a["B1"], a["C"]});
        a.doc.PendingEmail().Replace({a["B11"], a["C"]});
        a.Edits().Delete(a["B"]);
        QVERIFY(a.Undo());
        QVERIFY(a["B11"] != TVI_NONE);
        // The delete took B1 and B11 off the lists, and Undo re-creates the items without entering
        // them again. The remaining entries keep their order.
        QCOMPARE(a.doc.SearchResults().Items(), (ItemList{a["A"], a["C"]}));
        QCOMPARE(a.doc.PendingEmail().Items(), (ItemList{a["C"]}));
    }

    void recordsAreHandedOverNotCopied() {
        Album a("A *B[B1] C");
        // 300 characters are far more than a std::string stores inside itself, so the text has its
        // own heap block. Moving the string or handing over its record keeps that block, while a
        // copy would get a new one.
        const std::string caption(300, 'x');
        a.Tree().GetItemData(a["B1"])->caption = caption;
        const char* storage = a.Tree().GetItemData(a["B1"])->caption.data();
        a.Edits().Delete(a["B"]);
        QVERIFY(a.Undo());
        // The same address after Undo means the record went from the tree to the step and back.
        // The second round below checks this for Redo too.
        QCOMPARE(a.Tree().GetItemData(a["B1"])->caption.data(), storage);
        QVERIFY(a.Redo());
        QVERIFY(a.Undo());
        QCOMPARE(a.Tree().GetItemData(a["B1"])->caption.data(), storage);
        QCOMPARE(a.Tree().GetItemData(a["B1"])->caption, caption);
    }

    void aStepKeepsOnlyWhatItChanged() {
        // A thousand single-item edits cost the same on a small album and on a large one.
        std::size_t bytes[2] = {};
        for (int size : {1000, 200000}) {
            CAlbumoraDoc doc;
            Generate(doc.Tree(), size);
            std::vector<HTREEITEM> items;
            // Both outlines begin with the same generated items, so the two runs edit equal texts
            // and their sizes can be compared for equality and not just roughly.
            doc.Tree().ForEachPreOrder([&](HTREEITEM h, int, const ItemText&, const CItemData*) {
                if (items.size() < 1000)
                    items.push_back(h);
            });
            for (std::size_t i = 0; i < items.size(); ++i)
                doc.Edits().Edit(items[i], Texts("edited " + std::to_string(i), "", ""));
            QCOMPARE(doc.History().UndoCount(), std::size_t(1000));
            bytes[size == 1000 ? 0 : 1] = doc.History().Bytes();
        }
        QCOMPARE(bytes[1], bytes[0]);
        // Limits a step to 256 bytes on average, 256000 for the thousand, old and new texts
        // included.
        QVERIFY2(bytes[0] < 1000 * 256, qPrintable(QString::number(bytes[0])));

        // A removed branch is kept while it is out of the outline, and only then.
        CAlbumoraDoc doc;
        const HTREEITEM big = doc.Tree().InsertItem("Big");
        doc.Tree().SetItemData(big, std::make_unique<CItemData>());
        for (int i = 0; i < 10000; ++i)
            doc.Tree().SetItemData(doc.Tree().InsertItem("item", big),
                                   std::make_unique<CItemData>("caption", "C:\\p.jpg"));
        doc.Edits().Delete(big);
        // Big and its 10000 children make 10001 items, each needing a KeptItem while out of the
        // outline. The check after this one allows 16 more bytes an item and 4096 for the step
        // itself, so storage that grows by generous spare room would fail.
        QVERIFY(doc.History().Bytes() >= 10001 * sizeof(KeptItem));
        QVERIFY(doc.History().Bytes() < 10001 * (sizeof(KeptItem) + 16) + 4096);
        QVERIFY(doc.RunCommand(ids::ID_EDIT_UNDO));
        // Undo has moved the items back into the tree, so only the small step may remain. Keeping
        // a second copy for Redo would exceed this limit at once.
        QVERIFY2(doc.History().Bytes() < 1024, qPrintable(QString::number(doc.History().Bytes())));
        QCOMPARE(doc.Tree().GetCount(), std::size_t(10001));
    }

    void deepBranchesWithoutRecursion() {
        // Seen on the small stack, checked here.
        struct {
            // The work runs on another thread, so it only notes its results here; the QVERIFY
            // calls follow on the test's own thread after the wait. Every value starts false, so a
            // step that is not reached counts as failed.
            bool indented = false, undone = false, redone = false, cleared = false;
        } seen;
        OnSmallStack([&] {
            CAlbumoraDoc doc;
            const HTREEITEM a = doc.Tree().InsertItem("A");
            doc.Tree().SetItemData(a, std::make_unique<CItemData>());
            const HTREEITEM top = doc.Tree().InsertItem("Top");
            doc.Tree().SetItemData(top, std::make_unique<CItemData>());
            Chain(doc.Tree(), top, 100000);
            doc.Tree().SelectItem(top);
            const State before = StateOf(doc.Tree());
            doc.Edits().Indent(top);
            seen.indented = doc.Tree().GetParentItem(doc.Tree().GetSelectedItem()) == a;
            // The indent re-created the branch, so top is stale by now. The selection has followed
            // the branch and gives its new handle.
            doc.Edits().Delete(doc.Tree().GetSelectedItem());
            const State deleted = StateOf(doc.Tree());
            // The first Undo takes back the delete, the second the indent. The comparison runs
            // only if both commands succeeded.
            seen.undone = doc.RunCommand(ids::ID_EDIT_UNDO) && doc.RunCommand(ids::ID_EDIT_UNDO) &&
                          StateOf(doc.Tree()) == before;
            seen.redone = doc.RunCommand(ids::ID_EDIT_REDO) && doc.RunCommand(ids::ID_EDIT_REDO) &&
                          StateOf(doc.Tree()) == deleted;
            // Both steps have been redone, so the 100001 deleted items are held by the history.
            // Freeing them must also work without recursion.
            doc.OnNewDocument(); // the kept branch goes at once
            seen.cleared = !doc.History().CanUndo() && doc.Tree().GetCount() == 0;
        });
        QVERIFY(seen.indented);
        QVERIFY(seen.undone);
        QVERIFY(seen.redone);
        QVERIFY(seen.cleared);
    }

    void stepsOfOtherCommands() {
        // A command that changes the outline itself makes its step through the history's API:
        // inserted items, with the branch it opened to show them.
        Album a("A *B[B1] C");
        const State before = StateOf(a.Tree());
        HTREEITEM first = TVI_NONE;
        {
            // Declared before the first change to the tree and alive until after AddStep, so that
            // the insertion and its step fall within one Change; it ends with the block, before
            // anything is checked.
            UndoHistory::Change change(a.History());
            OutlineTree& t = a.Tree();
            first = t.InsertItem("Dropped", a["B"], TVI_LAST);
            t.SetItemData(first, std::make_unique<CItemData>("", "C:\\dropped.jpg"));
            t.SelectItem(first);
            RevealItem(t, first);
            auto step = undo::Inserted(t, "Drop", first);
            // By now the selection has moved to the new item, so the step cannot learn the earlier
            // one from the tree. The command has to state it, as Undo must return to B.
            step->selectedBefore = a["B"];
            a.doc.AddStep(std::move(step));
        }
        QVERIFY(a.doc.IsModified());
        const State after = StateOf(a.Tree());
        QCOMPARE(after.outline, QStringLiteral("A +B[B1 *Dropped] C"));
        QCOMPARE(QString::fromStdString(a.History().UndoName()), QStringLiteral("Drop"));
        QVERIFY(a.Undo());
        // Includes closing B again: it was opened only to show the dropped item.
        QCOMPARE(StateOf(a.Tree()), before);
        QVERIFY(!a.doc.IsModified());
        QVERIFY(a.Redo());
        QCOMPARE(StateOf(a.Tree()), after);
    }

    void aRenamedPictureFileIsRenamedBack() {
        QTemporaryDir dir;
        // The step gets paths on disk in the file system's own encoding, while the location in the
        // outline is a separate, Windows-style text. The two are put back independently, which the
        // failures below make use of.
        const std::string oldPath = QFile::encodeName(dir.filePath("old.jpg")).toStdString();
        const std::string newPath = QFile::encodeName(dir.filePath("new.jpg")).toStdString();
        WriteFile(dir.filePath("old.jpg"), "picture");
        Album a("A *B");
        QStringList warnings;
        // Collects the messages, so that a test can count them and read their text without a
        // window.
        a.History().warn = [&](const QString& text) { warnings << text; };
        // The command renamed the file, then tells the outline.
        QVERIFY(QFile::rename(dir.filePath("old.jpg"), dir.filePath("new.jpg")));
        a.Edits().SetLocation(
            "Rename Picture File", a["B"], "C:\\new.jpg",
            std::make_unique<MovedPictureFile>(MovedPictureFile::Kind::Renamed, oldPath, newPath));
        QCOMPARE(a.Tree().GetItemData(a["B"])->location, std::string("C:\\new.jpg"));
        QVERIFY(a.Undo());
        QCOMPARE(a.Tree().GetItemData(a["B"])->location, std::string("l:B"));
        QCOMPARE(ReadFile(dir.filePath("old.jpg")), QByteArray("picture"));
        QVERIFY(!QFile::exists(dir.filePath("new.jpg")));
        QVERIFY(a.Redo());
        QCOMPARE(ReadFile(dir.filePath("new.jpg")), QByteArray("picture"));
        QVERIFY(!QFile::exists(dir.filePath("old.jpg")));
        QVERIFY(warnings.isEmpty());

        // The old name taken meanwhile: the file stays, only the location returns, and the
        // message says why.
        WriteFile(dir.filePath("old.jpg"), "another picture");
        // Undo still reports success: the step is taken back as far as the outline goes, and the
        // history moves on even though the file could not follow.
        QVERIFY(a.Undo());
        QCOMPARE(a.Tree().GetItemData(a["B"])->location, std::string("l:B"));
        QCOMPARE(ReadFile(dir.filePath("old.jpg")), QByteArray("another picture"));
        QCOMPARE(ReadFile(dir.filePath("new.jpg")), QByteArray("picture"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains("back to") &&
                     warnings[0].contains("a file of that name is there now.") &&
                     warnings[0].contains("Only the outline item's picture location was put back."),
                 qPrintable(warnings[0]));
        // Redo finds the picture where it stayed and leaves the other file alone.
        QVERIFY(QFile::remove(dir.filePath("new.jpg")));
        // The Undo before this moved no file, so this Redo must move none either. It does not
        // mistake the unrelated old.jpg for the picture, and there is no second warning even
        // though new.jpg has been removed.
        QVERIFY(a.Redo());
        QCOMPARE(a.Tree().GetItemData(a["B"])->location, std::string("C:\\new.jpg"));
        QCOMPARE(ReadFile(dir.filePath("old.jpg")), QByteArray("another picture"));
        QVERIFY(!QFile::exists(dir.filePath("new.jpg")));
        QCOMPARE(warnings.size(), 1);

        // A file that is gone when Redo would rename it again: the location changes, the
        // message says why.
        QVERIFY(QFile::remove(dir.filePath("old.jpg")));
        WriteFile(dir.filePath("new.jpg"), "picture");
        // Both names are as the step expects again, so this Undo renames the file normally and
        // without a message, which sets the stage for the Redo that fails.
        QVERIFY(a.Undo());
        QCOMPARE(ReadFile(dir.filePath("old.jpg")), QByteArray("picture"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(QFile::remove(dir.filePath("old.jpg")));
        QVERIFY(a.Redo());
        QCOMPARE(a.Tree().GetItemData(a["B"])->location, std::string("C:\\new.jpg"));
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[1].contains("again: the file is no longer there.") &&
                     warnings[1].contains("Only the outline item's picture location was changed."),
                 qPrintable(warnings[1]));
    }

    void aTrashedPictureFileComesBack() {
        QTemporaryDir dir;
        // A trash directory of the usual desktop layout: the file itself below files, and below
        // info a text file of the same name plus .trashinfo that records where it came from.
        QVERIFY(QDir(dir.path()).mkpath("Trash/files"));
        QVERIFY(QDir(dir.path()).mkpath("Trash/info"));
        const QString picture = dir.filePath("beach.jpg");
        const QString trashed = dir.filePath("Trash/files/beach.jpg");
        const QString info = dir.filePath("Trash/info/beach.jpg.trashinfo");
        const QByteArray infoBytes = "[Trash Info]\nPath=" + QFile::encodeName(picture) +
                                     "\nDeletionDate=2024-05-01T10:00:00\n";
        WriteFile(picture, "sand");
        // The command moved the file to the trash and emptied the location.
        QVERIFY(QFile::rename(picture, trashed));
        WriteFile(info, infoBytes);
        Album a("*A B");
        QStringList warnings;
        a.History().warn = [&](const QString& text) { warnings << text; };
        // The step is given the contents of the info file as well as its path, because Undo
        // deletes that file and Redo has to write it again byte for byte.
        a.Edits().SetLocation("Delete Picture File", a["A"], "",
                              std::make_unique<MovedPictureFile>(
                                  MovedPictureFile::Kind::Trashed,
                                  QFile::encodeName(picture).toStdString(),
                                  QFile::encodeName(trashed).toStdString(),
                                  QFile::encodeName(info).toStdString(), infoBytes.toStdString()));
        QCOMPARE(QString::fromStdString(a.History().UndoName()),
                 QStringLiteral("Delete Picture File"));
        QVERIFY(a.Undo());
        QCOMPARE(ReadFile(picture), QByteArray("sand"));
        QVERIFY(!QFile::exists(trashed));
        // The info file must go together with the trashed picture, or the trash would go on
        // listing a file it no longer has.
        QVERIFY(!QFile::exists(info));
        QCOMPARE(a.Tree().GetItemData(a["A"])->location, std::string("l:A"));
        QVERIFY(a.Redo());
        QCOMPARE(ReadFile(trashed), QByteArray("sand"));
        QCOMPARE(ReadFile(info), infoBytes);
        QVERIFY(!QFile::exists(picture));
        QCOMPARE(a.Tree().GetItemData(a["A"])->location, std::string());
        QVERIFY(warnings.isEmpty());

        // Emptied from the trash meanwhile: only the location returns.
        QVERIFY(QFile::remove(trashed));
        QVERIFY(QFile::remove(info));
        // As with the rename, the step itself succeeds and the location returns; the missing file
        // only leads to one message, and no empty picture is created in its place.
        QVERIFY(a.Undo());
        QCOMPARE(a.Tree().GetItemData(a["A"])->location, std::string("l:A"));
        QVERIFY(!QFile::exists(picture));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains("back from the trash") &&
                     warnings[0].contains("the file is no longer in the trash."),
                 qPrintable(warnings[0]));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_undo_history.moc"

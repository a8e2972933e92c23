// Timings of the outline pane with a large outline: the first items shown after a file is
// read, selecting, scrolling a page, opening a branch of 10,000 children, Expand All.
// Runs without a display (offscreen) and prints one line per figure.
#include "AlbumoraTreeView.h"
#include "Archive.h"
#include "BenchSupport.h"
#include "GenerateOutline.h"
#include "OutlineFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Builds one outline file in memory, then measures in three separate scopes: the bare tree reading
// and deleting it, the same file read into a tree with a pane, and a smaller generated outline for
// opening and closing items in bulk. Every pane figure ends with a paint, so it covers the drawing
// as well as the change. Within a scope the steps build on each other: selection, scroll position
// and open branches carry over from one figure to the next, so reordering them changes what is
// measured.
int main(int argc, char** argv) {
    // Must run before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The file: 990,000 generated items and one top-level branch of 10,000 children.
    std::string file;
    {
        OutlineTree source;
        GenerateOutline(source, 990'000, 1234);
        // Inserted after the generated items, so the pane scope can find it again as the last
        // top-level item; this handle belongs to the source tree only.
        const HTREEITEM big = source.InsertItem("Ten thousand pictures");
        for (int i = 0; i < 10'000; ++i)
            source.InsertItem("Picture number " + std::to_string(100000 + i), big);
        ArchiveWriter out(file);
        WriteOutline(source, out);
    }
    {
        OutlineTree alone;
        ArchiveReader in(file);
        QElapsedTimer t;
        t.start();
        ReadOutline(alone, in);
        std::printf("reading the 1M-item file into a tree without a view: %.1f ms (%zu bytes)\n",
                    Ms(t), file.size());
        t.restart();
        alone.DeleteAllItems();
        std::printf("deleting them from the tree without a view: %.1f ms\n", Ms(t));
    }

    {
        OutlineTree outline;
        CAlbumoraTreeView view(outline);
        view.resize(320, 900);
        view.show();
        Paint(view.viewport());
        OutlineTree& tree = view.Tree();

        // The reader's own bulk change nests in this one, so the model reset comes apart.
        QElapsedTimer t;
        // Runs on without a restart until the whole open is printed, so the read time taken on the
        // way is a part of that total.
        t.start();
        ArchiveReader in(file);
        tree.BeginBulkChange();
        ReadOutline(tree, in); // selects the first item read
        const double read = Ms(t);
        QElapsedTimer shown;
        shown.start();
        tree.EndBulkChange();
        Paint(view.viewport());
        std::printf("outline read: %zu items, %d top-level, in %.1f ms\n", tree.GetCount(),
                    tree.GetChildCount(TVI_NONE), read);
        Print("1M items: model reset + first paint, after the read", Ms(shown), 2000, 58);
        // The goal grows with the measured read: a read of 400 ms gives 2400 ms, so only the work
        // after the read is held to 2000 ms.
        Print("1M items: the whole open (read, reset, paint)", Ms(t), 2000 + read, 58);
        const HTREEITEM big = tree.GetLastChildItem(TVI_NONE);

        const int top = tree.GetChildCount(TVI_NONE);
        t.restart();
        tree.SelectItem(tree.GetChildAt(TVI_NONE, top / 2));
        Paint(view.viewport());
        Print("select an item (tree selection, scroll to it, paint)", Ms(t), 100, 58);

        t.restart();
        // A third of the way down instead of half, so the current item really changes: with 3000
        // top-level items, child 1000 after child 1500.
        view.setCurrentIndex(view.IndexOf(tree.GetChildAt(TVI_NONE, top / 3)));
        Paint(view.viewport());
        Print("select an item (view current index, paint)", Ms(t), 100, 58);

        QScrollBar* bar = view.verticalScrollBar();
        t.restart();
        bar->setValue(bar->value() + bar->pageStep());
        Paint(view.viewport());
        Print("scroll one page down", Ms(t), 100, 58);

        const QModelIndex bigIndex = view.IndexOf(big);
        // Scrolling to the branch and painting it stay outside the timer, which leaves only the
        // opening in the next figure.
        view.scrollTo(bigIndex);
        Paint(view.viewport());
        t.restart();
        view.expand(bigIndex);
        Paint(view.viewport());
        Print("expand a branch of 10,000 children (view)", Ms(t), 100, 58);
        t.restart();
        tree.Expand(big, false);
        Paint(view.viewport());
        Print("collapse it again (tree)", Ms(t), 100, 58);
        t.restart();
        tree.Expand(big, true);
        Paint(view.viewport());
        Print("expand a branch of 10,000 children (tree)", Ms(t), 100, 58);

        t.restart();
        // Relies on the branch being open: it is the last top-level item, so when closed it has no
        // rows below it to scroll to.
        bar->setValue(bar->value() + bar->pageStep());
        Paint(view.viewport());
        Print("scroll one page down inside the branch", Ms(t), 100, 58);

        t.restart();
        tree.DeleteAllItems();
        Paint(view.viewport());
        Print("delete all 1M items in the pane (closing the document)", Ms(t), 2000, 58);
    }

    {
        OutlineTree outline;
        CAlbumoraTreeView view(outline);
        view.resize(320, 900);
        view.show();
        OutlineTree& tree = view.Tree();
        tree.BeginBulkChange();
        GenerateOutline(tree, 100'000, 99);
        tree.EndBulkChange();
        tree.SelectItem(tree.GetRootItem());
        Paint(view.viewport());

        QElapsedTimer t;
        t.start();
        view.ExpandAll();
        Paint(view.viewport());
        Print("Expand All on 100,000 items", Ms(t), 2000, 58);

        QScrollBar* bar = view.verticalScrollBar();
        t.restart();
        // The maximum reflects the rows opened by Expand All, so this has to come before Collapse
        // All.
        bar->setValue(bar->maximum() / 2);
        Paint(view.viewport());
        Print("jump to the middle of the expanded outline", Ms(t), 100, 58);

        t.restart();
        view.CollapseAll();
        Paint(view.viewport());
        Print("Collapse All on 100,000 items", Ms(t), 2000, 58);

        // Item by item through the tree, as a command that walks the outline does it.
        std::vector<HTREEITEM> parents;
        // Pre-order walk without recursion, so deep outlines use no call stack. For A with
        // children B and C, then D: A, B, C, climb to A, D, end. Parents are therefore listed
        // before their descendants, and the walk itself is not timed.
        for (HTREEITEM h = tree.GetRootItem(); h != TVI_NONE;) {
            if (tree.ItemHasChildren(h))
                parents.push_back(h);
            if (HTREEITEM c = tree.GetChildItem(h)) {
                h = c;
                continue;
            }
            // Climbs until an item has a next sibling; running out of parents gives TVI_NONE,
            // which ends the outer loop.
            while (h != TVI_NONE && tree.GetNextSiblingItem(h) == TVI_NONE)
                h = tree.GetParentItem(h);
            if (h != TVI_NONE)
                h = tree.GetNextSiblingItem(h);
        }
        t.restart();
        view.setUpdatesEnabled(false);
        for (HTREEITEM h : parents)
            tree.Expand(h, true);
        // Qt does not paint a widget while its updates are off, so they come back on before the
        // paint that closes the figure.
        view.setUpdatesEnabled(true);
        Paint(view.viewport());
        Print("expand every item through the tree, redrawing suspended", Ms(t), 2000, 58);
        t.restart();
        view.setUpdatesEnabled(false);
        // Same order as the opening, outer items first, so most nested items are closed when their
        // rows are already hidden.
        for (HTREEITEM h : parents)
            tree.Expand(h, false);
        view.setUpdatesEnabled(true);
        Paint(view.viewport());
        Print("collapse every item through the tree, redrawing suspended", Ms(t), 2000, 58);
    }
    return 0;
}

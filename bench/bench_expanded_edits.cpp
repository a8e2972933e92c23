// A single change in a fully expanded outline: the Delete of one leaf and its Undo, each ending
// with a paint of the real outline pane, on an album of 1,000,000 items read from its file and,
// as the floor of the same run, on one of 1,000 items; and Expand All of the large album, its
// time and what it adds to the resident memory. Each figure is the median of three runs.
// Runs without a display (offscreen) and prints one line per figure.
#include "AlbumoraDoc.h"
#include "AlbumoraTreeView.h"
#include "BenchSupport.h"
#include "GenerateOutline.h"
#include "Ids.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString MakeAlbum(const QString& folder, int items) {
    OutlineTree tree;
    tree.BeginBulkChange();
    GenerateOutline(tree, items, 21);
    tree.EndBulkChange();
    return SaveAlbum(tree, folder, items);
}

// A leaf about the middle of the outline in pre-order.
HTREEITEM MiddleLeaf(const OutlineTree& tree) {
    std::vector<HTREEITEM> leaves;
    tree.ForEachPreOrder([&](HTREEITEM h, int, const ItemText&, const CItemData*) {
        if (!tree.ItemHasChildren(h))
            leaves.push_back(h);
    });
    return leaves.empty() ? TVI_NONE : leaves[leaves.size() / 2];
}

struct Figures {
    double remove = 0, undo = 0, expandAll = 0, expandMiB = 0;
};

Figures Measure(const QString& album) {
    Figures f;
    CAlbumoraDoc doc;
    CAlbumoraTreeView view(doc.Tree());
    view.SetEdits(&doc.Edits());
    view.SetDocument(&doc);
    view.resize(320, 900);
    view.show();
    if (!doc.OnOpenDocument(album)) {
        std::printf("cannot open %s\n", qPrintable(album));
        return f;
    }
    view.OnInitialUpdate();
    QWidget* pane = view.viewport();
    Paint(pane);
    const double before = ResidentMiB();
    f.expandAll = Time(pane, [&] { view.ExpandAll(); });
    f.expandMiB = ResidentMiB() - before;
    std::vector<double> removes, undos;
    for (int run = 0; run < 3; ++run) {
        const HTREEITEM leaf = MiddleLeaf(doc.Tree());
        doc.Tree().SelectItem(leaf);
        view.scrollTo(view.IndexOf(leaf));
        Paint(pane);
        removes.push_back(Time(pane, [&] { doc.Edits().Delete(leaf); }));
        undos.push_back(Time(pane, [&] { view.RunCommand(ids::ID_EDIT_UNDO); }));
    }
    f.remove = Median(removes);
    f.undo = Median(undos);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString smallFile = dir.path() + "/album1000.abm";
    const QString largeFile = dir.path() + "/album1000000.abm";
    // The albums are made by a process of their own, so the memory that making them took is not
    // there for the pane to reuse: the pane starts as fresh as in the program.
    if (const pid_t maker = fork(); maker == 0) {
        MakeAlbum(dir.path(), 1'000);
        MakeAlbum(dir.path(), 1'000'000);
        _exit(0);
    } else if (maker > 0) {
        waitpid(maker, nullptr, 0);
    }
    QApplication app(argc, argv);
    const Figures small = Measure(smallFile);
    const Figures large = Measure(largeFile);
    auto line = [](const char* what, double value, double floor, double goal) {
        const bool ok = value <= goal || value <= floor + 50.0;
        std::printf("%-52s %8.1f ms  (1,000 items %6.1f ms, goal %4.0f ms) %s\n", what, value,
                    floor, goal, ok ? "ok" : "OVER");
    };
    std::printf("fully expanded, medians of 3 (the 1,000-item figure is the floor)\n");
    line("Delete of one leaf, 1,000,000 items", large.remove, small.remove, 100);
    line("Undo of it, 1,000,000 items", large.undo, small.undo, 100);
    std::printf("%-52s %8.1f ms  (goal 300 ms) %s\n", "Expand All, 1,000,000 items",
                large.expandAll, large.expandAll <= 300 ? "ok" : "OVER");
    std::printf("%-52s %8.1f MiB (goal 16 MiB) %s\n", "Expand All adds to the resident memory",
                large.expandMiB, large.expandMiB <= 16 ? "ok" : "OVER");
    return 0;
}

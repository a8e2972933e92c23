// Timings and memory of Undo and Redo on a 1,000,000-item album read from its file: the Delete of
// an item with a 100,000-item branch, undone and redone, by the document alone and through the
// real outline pane (each command ending with a paint of the pane); and the memory a history of
// 1,000 single-item edits keeps, on a large and on a small album. Runs without a display
// (offscreen) and prints one line per figure.
#include "AlbumoraDoc.h"
#include "AlbumoraTreeView.h"
#include "BenchSupport.h"
#include "GenerateOutline.h"
#include "Ids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

void Print(const char* what, double value, const char* unit, double goal) {
    std::printf("%-66s %10.1f %s  (goal %6.0f %s) %s\n", what, value, unit, goal, unit,
                value <= goal ? "ok" : "OVER");
    std::fflush(stdout);
}

void Info(const char* what, double value, const char* unit) {
    std::printf("%-66s %10.1f %s\n", what, value, unit);
    std::fflush(stdout);
}

// 900,000 generated items, then "Big" with a 100,000-item branch of the same shape, then
// "After": written to a file as the program would save it.
QString MakeAlbum(const QString& folder, int items, int branch) {
    OutlineTree tree;
    tree.BeginBulkChange();
    GenerateOutline(tree, items - branch - 2, 7);
    const HTREEITEM big = tree.InsertItem("Big");
    tree.SetItemData(big, std::make_unique<CItemData>("the big branch", "C:\\Pictures\\big.jpg"));
    GenerateBranch(tree, big, branch, 11);
    const HTREEITEM after = tree.InsertItem("After");
    tree.SetItemData(after, std::make_unique<CItemData>());
    tree.EndBulkChange();
    return SaveAlbum(tree, folder, items);
}

HTREEITEM FindTop(const OutlineTree& tree, const char* label) {
    for (HTREEITEM h = tree.GetRootItem(); h != TVI_NONE; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h) == label)
            return h;
    return TVI_NONE;
}

void DeleteUndoRedo(const QString& album, bool withPane, bool expanded) {
    CAlbumoraDoc doc;
    std::unique_ptr<CAlbumoraTreeView> view;
    // The view is attached before the album is opened. Being declared after doc, it is destroyed
    // first, while the tree it shows still exists.
    if (withPane) {
        view = std::make_unique<CAlbumoraTreeView>(doc.Tree());
        view->SetEdits(&doc.Edits());
        view->SetDocument(&doc);
        view->resize(320, 900);
        view->show();
    }
    if (!doc.OnOpenDocument(album)) {
        std::printf("cannot open %s\n", qPrintable(album));
        return;
    }
    const HTREEITEM big = FindTop(doc.Tree(), "Big");
    if (expanded && view)
        view->ExpandBranch(big);
    doc.Tree().SelectItem(big);
    QWidget* pane = view ? view->viewport() : nullptr;
    // Paints the effects of opening, expanding and selecting before the first timed step, so they
    // do not count towards the Delete.
    Paint(pane);
    std::printf("%s (%zu items, the branch %s)\n",
                withPane ? "Through the outline pane" : "The document alone", doc.Tree().GetCount(),
                expanded ? "expanded throughout" : "collapsed");
    char line[128];
    auto run = [&](const char* what, const std::function<void()>& step, double goal) {
        std::snprintf(line, sizeof line, "  %s", what);
        Print(line, Time(pane, step), "ms", goal);
    };
    auto command = [&](int id) {
        if (view)
            view->RunCommand(id);
        else
            doc.RunCommand(id);
    };
    run(
        "Delete of the item with its 100,000-item branch",
        [&] { doc.Edits().Delete(doc.Tree().GetSelectedItem()); }, 1000);
    Info("  the history keeps", double(doc.History().Bytes()) / (1024.0 * 1024.0), "MiB");
    run(
        "Undo of the Delete", [&] { command(ids::ID_EDIT_UNDO); }, 100);
    run(
        "Redo of the Delete", [&] { command(ids::ID_EDIT_REDO); }, 100);
    run(
        "Undo of it again", [&] { command(ids::ID_EDIT_UNDO); }, 100);
    run(
        "Redo of it again", [&] { command(ids::ID_EDIT_REDO); }, 100);
    // The last Redo left the branch deleted. The Undo here has to restore it and select it,
    // because the item for the Indent is read from the selection, which was moved to After
    // beforehand.
    doc.Tree().SelectItem(FindTop(doc.Tree(), "After"));
    command(ids::ID_EDIT_UNDO);
    const HTREEITEM back = doc.Tree().GetSelectedItem();
    doc.Tree().SelectItem(doc.Tree().GetPrevSiblingItem(back));
    doc.Tree().SelectItem(back);
    run(
        "Indent of the item with its branch", [&] { doc.Edits().Indent(back); }, 1000);
    run(
        "Undo of the Indent", [&] { command(ids::ID_EDIT_UNDO); }, 1000);
    run(
        "Redo of the Indent", [&] { command(ids::ID_EDIT_REDO); }, 1000);
    std::printf("  (%zu items now, %zu steps)\n", doc.Tree().GetCount(), doc.History().UndoCount());
}

// A thousand edits of one item each (a new title and caption), on the album at path.
void ThousandEdits(const QString& album) {
    CAlbumoraDoc doc;
    if (!doc.OnOpenDocument(album))
        return;
    std::vector<HTREEITEM> items;
    // Takes the first 1,000 items in pre-order; the small album has exactly that many, so each of
    // its items is edited once. The handles are collected first, so no edit happens during the
    // walk.
    doc.Tree().ForEachPreOrder([&](HTREEITEM h, int, const ItemText&, const CItemData*) {
        if (items.size() < 1000)
            items.push_back(h);
    });
    // Read after loading, so the growth printed later leaves out the album itself.
    const double rss = ResidentMiB();
    for (std::size_t i = 0; i < items.size(); ++i) {
        CItemData texts("A caption written while sorting the pictures, number " + std::to_string(i),
                        "");
        texts.title = "Edited title " + std::to_string(i);
        doc.Edits().Edit(items[i], std::move(texts));
    }
    std::printf("1,000 single-item edits on an album of %zu items\n", doc.Tree().GetCount());
    Info("  the history keeps", double(doc.History().Bytes()) / 1024.0, "KiB");
    Info("  the process grew by", (ResidentMiB() - rss) * 1024.0, "KiB");
    QElapsedTimer t;
    t.start();
    // Runs until the history has no step left. No view is attached, so the time is the document's
    // work alone.
    while (doc.History().CanUndo())
        doc.RunCommand(ids::ID_EDIT_UNDO);
    Info("  undoing all of them took", double(t.nsecsElapsed()) / 1e6, "ms");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holds both albums and removes them when main returns, so it has to outlive the runs below.
    QTemporaryDir dir;
    const QString large = MakeAlbum(dir.path(), 1'000'000, 100'000);
    const QString small = MakeAlbum(dir.path(), 1'000, 10);

    // Each call opens the file into a new document, so one run's edits do not reach the next. The
    // order is the document alone, the pane with the branch collapsed, then the pane with it
    // expanded.
    DeleteUndoRedo(large, false, false);
    DeleteUndoRedo(large, true, false);
    DeleteUndoRedo(large, true, true);
    ThousandEdits(large);
    ThousandEdits(small);
    return 0;
}

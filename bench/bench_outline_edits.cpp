// Timings of the editing commands in the real outline pane: Indent, Un-indent, Cut, Copy and
// Paste of an item with a 100,000-item branch (a wide one and one 100,000 levels deep), and
// Expand All and Collapse All on 100,000 items. Runs without a display (offscreen) and prints
// one line per figure; each command runs through the pane's command route and ends with a
// paint of the pane.
#include "AlbumoraTreeView.h"
#include "BenchSupport.h"
#include "GenerateOutline.h"
#include "Ids.h"
#include "OutlineEdits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

void DeepBranch(OutlineTree& tree, HTREEITEM parent, int items) {
    for (int i = 0; i < items; ++i) {
        parent = tree.InsertItem("Level " + std::to_string(i + 1), parent);
        tree.SetItemData(parent, std::make_unique<CItemData>("caption", "C:\\deep.jpg"));
    }
}

HTREEITEM TopItem(OutlineTree& tree, const char* label) {
    const HTREEITEM h = tree.InsertItem(label);
    tree.SetItemData(h, std::make_unique<CItemData>());
    return h;
}

// The album around the branch: 100,000 generated items, then "Before" and "Big" with the
// branch below "Big", then "After".
void Scenario(const char* name, bool deep, bool expandedFirst) {
    OutlineTree tree;
    int modified = 0;
    OutlineEdits edits(tree, [&] { ++modified; });
    CAlbumoraTreeView view(tree);
    view.SetEdits(&edits);
    view.resize(320, 900);
    view.show();
    tree.BeginBulkChange();
    GenerateOutline(tree, 100'000, 7);
    TopItem(tree, "Before");
    const HTREEITEM big = TopItem(tree, "Big");
    if (deep)
        DeepBranch(tree, big, 100'000);
    else
        GenerateBranch(tree, big, 100'000, 11);
    TopItem(tree, "After");
    tree.EndBulkChange();
    if (expandedFirst)
        view.RunCommand(ids::ID_OUTLINE_EXPANDALL);
    tree.SelectItem(big);
    Paint(view.viewport());

    std::printf("%s (%zu items%s)\n", name, tree.GetCount(),
                expandedFirst ? ", everything expanded first" : "");
    char line[128];
    auto run = [&](const char* what, int command, double goal) {
        std::snprintf(line, sizeof line, "  %s", what);
        const double ms = Time(view.viewport(), [&] { view.RunCommand(command); });
        Print(line, ms, goal);
    };
    run("Indent of the item with its 100,000-item branch", ids::ID_OUTLINE_INDENT, 1000);
    run("Un-indent of it", ids::ID_OUTLINE_UNINDENT, 1000);
    run("Copy of it", ids::ID_EDIT_COPY, 1000);
    run("Cut of it", ids::ID_EDIT_CUT, 1000);
    // The selection after the cut is "After", not the first item: Paste does not ask.
    run("Paste of it", ids::ID_EDIT_PASTE, 1000);
    run("Paste of it again", ids::ID_EDIT_PASTE, 1000);
    std::printf("  (%zu items now, %d changes)\n", tree.GetCount(), modified);
    const double close = Time(view.viewport(), [&] { tree.DeleteAllItems(); });
    std::snprintf(line, sizeof line, "  closing the album");
    Print(line, close, 2000);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Scenario("A wide branch", false, false);
    Scenario("A wide branch", false, true);
    Scenario("A branch 100,000 levels deep", true, false);
    Scenario("A branch 100,000 levels deep", true, true);

    {
        OutlineTree tree;
        OutlineEdits edits(tree, {});
        CAlbumoraTreeView view(tree);
        view.SetEdits(&edits);
        view.resize(320, 900);
        view.show();
        tree.BeginBulkChange();
        GenerateOutline(tree, 100'000, 99);
        tree.EndBulkChange();
        tree.SelectItem(tree.GetRootItem());
        Paint(view.viewport());
        std::printf("Expand All and Collapse All (%zu items)\n", tree.GetCount());
        Print("  Expand All",
              Time(view.viewport(), [&] { view.RunCommand(ids::ID_OUTLINE_EXPANDALL); }), 200);
        Print("  Collapse All",
              Time(view.viewport(), [&] { view.RunCommand(ids::ID_OUTLINE_COLLAPSEALL); }), 200);
        Print("  Expand All again",
              Time(view.viewport(), [&] { view.RunCommand(ids::ID_OUTLINE_EXPANDALL); }), 200);
    }
    return 0;
}

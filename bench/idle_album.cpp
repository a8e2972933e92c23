// Albums for the idle benchmark (bench/idle_cpu.sh), written as the program saves them:
//   bench_idle_album branches FILE   1,000 collapsed top-level branches of 999 items each, then
//                                    one top-level leaf: 1,000,001 items, none with a picture
//   bench_idle_album leaf-first FILE the same with the top-level leaf first, so that it is the
//                                    item selected when the album opens
//   bench_idle_album chain FILE      a chain 1,000,000 levels deep, collapsed, no picture
#include "Archive.h"
#include "OutlineFile.h"
#include "OutlineTree.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

void Record(OutlineTree& tree, HTREEITEM item) {
    tree.SetItemData(item, std::make_unique<CItemData>(std::string("A caption"), std::string()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_idle_album branches|leaf-first|chain FILE\n");
        return 2;
    }
    const std::string what = argv[1];
    OutlineTree tree;
    tree.BeginBulkChange();
    if (what == "branches" || what == "leaf-first") {
        if (what == "leaf-first")
            Record(tree, tree.InsertItem("First leaf"));
        for (int b = 0; b < 1000; ++b) {
            const HTREEITEM top = tree.InsertItem("Branch " + std::to_string(b));
            Record(tree, top);
            for (int i = 0; i < 999; ++i)
                Record(tree, tree.InsertItem("Item " + std::to_string(i), top));
        }
        if (what == "branches")
            Record(tree, tree.InsertItem("Last leaf"));
    } else if (what == "chain") {
        HTREEITEM parent = TVI_NONE;
        for (int i = 0; i < 1000000; ++i) {
            parent = tree.InsertItem("Level " + std::to_string(i), parent);
            Record(tree, parent);
        }
    } else {
        std::fprintf(stderr, "bench_idle_album: unknown album %s\n", what.c_str());
        return 2;
    }
    tree.EndBulkChange();
    std::string bytes;
    ArchiveWriter w(bytes);
    WriteOutline(tree, w);
    w.Flush();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "bench_idle_album: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu items\n", argv[2], tree.GetCount());
    return 0;
}

#pragma once
// The outline the benchmarks work on: titles of about 20 bytes, depths up to 6 (going one
// deeper, staying or climbing back at random, so branches of varied size appear), every other
// item with a 60-byte caption and a 40-byte picture location.

#include "OutlineTree.h"

#include <memory>
#include <random>
#include <string>

// The depth of the next item after one at depth (0 before the first): one deeper, the same, or
// back up to a random depth, never beyond 6.
inline int NextDepth(std::mt19937& random, int depth) {
    const int r = int(random() % 10);
    if (depth == 0 || (r < 3 && depth < 6))
        return depth + 1;
    if (r >= 8)
        return 1 + int(random() % unsigned(depth));
    return depth;
}

inline void GenerateOutline(OutlineTree& tree, int items, unsigned seed = 1234) {
    std::mt19937 random(seed);
    HTREEITEM path[7] = {};
    int depth = 0;
    for (int i = 0; i < items; ++i) {
        depth = NextDepth(random, depth);
        std::string title = "Picture number " + std::to_string(100000 + i % 900000);
        HTREEITEM h = tree.InsertItem(title.substr(0, 20), depth > 1 ? path[depth - 1] : 0);
        path[depth] = h;
        if (i % 2 == 0)
            tree.SetItemData(
                h, std::make_unique<CItemData>(std::string(60, char('a' + i % 26)),
                                               "C:\\Pictures\\Holiday\\" + std::string(20, 'p')));
        else
            tree.SetItemData(h, std::make_unique<CItemData>());
    }
}

// A branch of items below parent, of the same shape (depths up to 6 below it), each with a
// 60-byte caption and a picture location.
inline void GenerateBranch(OutlineTree& tree, HTREEITEM parent, int items, unsigned seed) {
    std::mt19937 random(seed);
    HTREEITEM path[8] = {parent};
    int depth = 0;
    for (int i = 0; i < items; ++i) {
        depth = NextDepth(random, depth);
        const HTREEITEM h =
            tree.InsertItem("Picture " + std::to_string(100000 + i), path[depth - 1]);
        tree.SetItemData(
            h, std::make_unique<CItemData>(std::string(60, 'c'), "C:\\Pictures\\Holiday\\p.jpg"));
        path[depth] = h;
    }
}

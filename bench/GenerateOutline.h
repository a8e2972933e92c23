#pragma once
// The outline the benchmarks work on: titles of about 20 bytes, depths up to 6 (going one
// deeper, staying or climbing back at random, so branches of varied size appear), every other
// item with a 60-byte caption and a 40-byte picture location.

#include "OutlineTree.h"

#include <memory>
#include <random>
#include <string>

inline void GenerateOutline(OutlineTree& tree, int items, unsigned seed = 1234) {
    std::mt19937 random(seed);
    HTREEITEM path[7] = {};
    int depth = 0;
    for (int i = 0; i < items; ++i) {
        int r = int(random() % 10);
        if (depth == 0 || (r < 3 && depth < 6))
            ++depth;
        else if (r >= 8)
            depth = 1 + int(random() % unsigned(depth));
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

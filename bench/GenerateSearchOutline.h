#pragma once
// An outline to search: the shape of GenerateOutline (depths up to 6) with titles of about 20
// bytes and captions of about 60 bytes made of everyday words, every item with both. About one
// item in 50 has an accented word, half of those written on Windows (Windows-1252) and half in
// UTF-8. The word "lighthouse" is in about 1,000 captions, at random.

#include "GenerateOutline.h"
#include "OutlineTree.h"

#include <fstream>
#include <memory>
#include <random>
#include <string>

inline constexpr const char* kRareWord = "lighthouse";

inline void GenerateSearchOutline(OutlineTree& tree, int items, unsigned seed = 4321) {
    static const char* const kWords[] = {
        "beach",  "sunset", "harbour", "boats",  "morning", "garden", "tulips", "city",
        "bridge", "night",  "summer",  "winter", "snow",    "lake",   "hills",  "sea",
        "sand",   "walk",   "family",  "dinner", "market",  "old",    "town",   "river",
        "forest", "path",   "view",    "from",   "the",     "with",   "and",    "after",
        "rain",   "clouds", "birds",   "dog",    "picnic",  "train",  "road",   "castle"};
    constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));
    std::mt19937 random(seed);
    auto text = [&](std::size_t length) {
        std::string s;
        while (s.size() < length) {
            if (!s.empty())
                s += ' ';
            s += kWords[random() % kWordCount];
        }
        if (!s.empty())
            s[0] = char(s[0] - 'a' + 'A');
        return s;
    };
    const unsigned rareEvery = unsigned(std::max(1, items / 1000));
    HTREEITEM path[7] = {};
    int depth = 0;
    for (int i = 0; i < items; ++i) {
        depth = NextDepth(random, depth);
        std::string title = text(16);
        std::string caption = text(56);
        if (random() % 50 == 0)
            caption +=
                (random() % 2) ? " caf\xE9 en \xE9t\xE9" : " caf\xC3\xA9 en \xC3\xA9t\xC3\xA9";
        if (random() % rareEvery == 0)
            caption += " by the lighthouse";
        const HTREEITEM h = tree.InsertItem(std::move(title), depth > 1 ? path[depth - 1] : 0);
        path[depth] = h;
        tree.SetItemData(h, std::make_unique<CItemData>(std::move(caption), std::string()));
    }
}

// The same texts one item per line (title, a tab, caption), for grep.
inline bool WriteSearchTexts(const OutlineTree& tree, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    tree.ForEachPreOrder([&](HTREEITEM, int, const auto& title, const CItemData* record) {
        out << std::string_view(title) << '\t' << (record ? std::string_view(record->caption) : std::string_view()) << '\n';
    });
    return bool(out);
}

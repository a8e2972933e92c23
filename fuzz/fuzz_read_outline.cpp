// Reads arbitrary bytes as an outline. Whatever reads without error must write back to bytes
// that read to the same outline, and the tree must come apart cleanly either way.
#include "Archive.h"
#include "LargeBlock.h"
#include "OutlineFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    OutlineTree tree;
    struct Counter : OutlineObserver {
        std::size_t notices = 0;
        void ItemDeleted(HTREEITEM, CItemData*) override { ++notices; }
    } counter;
    tree.AddObserver(&counter);
    std::size_t& notices = counter.notices;
    ArchiveReader in(input);
    OutlineReadResult result = ReadOutline(tree, in);
    std::size_t count = tree.GetCount();
    if (result == OutlineReadResult::Ok) {
        if (count && tree.GetSelectedItem() != tree.GetRootItem())
            std::abort();
        std::string first;
        {
            ArchiveWriter ar(first);
            WriteOutline(tree, ar);
        }
        OutlineTree again;
        ArchiveReader back(first);
        if (ReadOutline(again, back) != OutlineReadResult::Ok || again.GetCount() != count)
            std::abort();
        std::string second;
        {
            ArchiveWriter ar(second);
            WriteOutline(again, ar);
        }
        if (first != second)
            std::abort();
    }
    // Read again as the program reads a file, from a block the outline keeps and writes into:
    // the same result and, when it reads, the same bytes written back.
    {
        LargeBlock block(size);
        if (size)
            std::memcpy(block.data(), data, size);
        OutlineTree kept;
        ArchiveReader held(std::move(block), size);
        if (ReadOutline(kept, held) != result || kept.GetCount() != count)
            std::abort();
        if (result == OutlineReadResult::Ok) {
            std::string plain, fromKept;
            {
                ArchiveWriter a(plain), b(fromKept);
                WriteOutline(tree, a);
                WriteOutline(kept, b);
            }
            if (plain != fromKept)
                std::abort();
        }
    }
    // Delete the first top-level branch alone, then everything: each item told once.
    if (HTREEITEM root = tree.GetRootItem())
        tree.DeleteItem(root);
    tree.DeleteAllItems();
    if (notices != count || tree.GetCount() != 0)
        std::abort();
    return 0;
}

// Reading, writing and scanning a 1,000,000-item outline, and what a read outline costs in
// memory beyond its texts.
#include "Archive.h"
#include "GenerateOutline.h"
#include "OutlineFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

namespace {

constexpr int kItems = 1000000;

const std::string& FileBytes() {
    static const std::string bytes = [] {
        OutlineTree tree;
        GenerateOutline(tree, kItems);
        std::string out;
        ArchiveWriter ar(out);
        WriteOutline(tree, ar);
        return out;
    }();
    return bytes;
}

std::size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap bytes of one text: the malloc block behind it, if it is not kept inside the string.
std::size_t TextHeap(const std::string& s) {
    if (s.capacity() <= 15)
        return 0;
    return malloc_usable_size(const_cast<char*>(s.data())) + sizeof(std::size_t);
}

std::size_t TextsHeap(const OutlineTree& tree) {
    std::size_t total = 0;
    HTREEITEM h = tree.GetRootItem();
    while (h) {
        total += TextHeap(tree.GetItemText(h));
        if (const CItemData* r = tree.GetItemData(h))
            total += TextHeap(r->title) + TextHeap(r->caption) + TextHeap(r->location);
        if (HTREEITEM c = tree.GetChildItem(h)) {
            h = c;
            continue;
        }
        while (h && !tree.GetNextSiblingItem(h))
            h = tree.GetParentItem(h);
        if (h)
            h = tree.GetNextSiblingItem(h);
    }
    return total;
}

void BM_ReadOutline(benchmark::State& state) {
    const std::string& bytes = FileBytes();
    double perItem = 0, perItemTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::size_t before = HeapInUse();
        auto tree = std::make_unique<OutlineTree>();
        state.ResumeTiming();
        ArchiveReader ar(bytes);
        if (ReadOutline(*tree, ar) != OutlineReadResult::Ok)
            state.SkipWithError("read failed");
        state.PauseTiming();
        std::size_t used = HeapInUse() - before;
        std::size_t texts = TextsHeap(*tree);
        perItemTotal = double(used) / double(tree->GetCount());
        perItem = double(used - texts) / double(tree->GetCount());
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    state.counters["bytes_per_item"] = perItem;
    state.counters["bytes_per_item_with_texts"] = perItemTotal;
}
BENCHMARK(BM_ReadOutline)->Arg(kItems)->Unit(benchmark::kMillisecond);

void BM_WriteOutline(benchmark::State& state) {
    OutlineTree tree;
    ArchiveReader in(FileBytes());
    ReadOutline(tree, in);
    std::string out;
    out.reserve(FileBytes().size());
    for (auto _ : state) {
        out.clear();
        ArchiveWriter ar(out);
        WriteOutline(tree, ar);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != FileBytes())
        state.SkipWithError("written bytes differ");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()));
}
BENCHMARK(BM_WriteOutline)->Arg(kItems)->Unit(benchmark::kMillisecond);

// The floor for reading: only steps over the same bytes by their prefixes.
void BM_ScanOutline(benchmark::State& state) {
    const std::string& bytes = FileBytes();
    for (auto _ : state) {
        ArchiveReader ar(bytes);
        std::int32_t count = 0, level = 0;
        ar.ReadInt32(count);
        std::int64_t levels = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            ar.ReadInt32(level);
            ar.SkipString();
            ar.SkipString();
            ar.SkipString();
            ar.Skip(12);
            levels += level;
        }
        if (ar.Failed())
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(levels);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ScanOutline)->Arg(kItems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

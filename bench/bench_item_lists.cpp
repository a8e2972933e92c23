// Closing a 1,000,000-item album while the lists kept beside the outline hold entries: the
// close should cost no more with a search result than without one.
#include "GenerateOutline.h"
#include "ItemList.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kItems = 1000000;

// Argument: how many items of the album the search result list holds.
void BM_CloseAlbumWithResults(benchmark::State& state) {
    const auto results = std::size_t(state.range(0));
    for (auto _ : state) {
        OutlineTree tree;
        TrackedItemList searchResults(tree);
        TrackedItemList pendingEmail(tree);
        GenerateOutline(tree, kItems);
        ItemList found;
        for (HTREEITEM h = tree.GetRootItem(); h && found.size() < results;
             h = tree.GetNextSiblingItem(h))
            found.push_back(h);
        searchResults.Replace(found);
        const auto start = std::chrono::steady_clock::now();
        tree.DeleteAllItems();
        benchmark::DoNotOptimize(searchResults.size());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_CloseAlbumWithResults)
    ->Arg(0)
    ->Arg(1)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

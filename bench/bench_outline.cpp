// Reading, writing and scanning a 1,000,000-item outline in a warm process, and what a read
// outline holds in memory. What the user meets (a fresh process, the real program) is measured
// by bench_album and app_open_save.sh.
#include "Archive.h"
#include "GenerateOutline.h"
#include "LargeBlock.h"
#include "OutlineFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

// Resident bytes of the process: the outline's large blocks are mapped fresh and given back
// whole, so the difference around a read is what the read outline holds.
std::size_t Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

// Reads from a view of the bytes (the tree copies the texts into its store), or from a block the
// tree keeps (as the program opens a file).
void ReadOnce(benchmark::State& state, bool keep) {
    const std::string& bytes = FileBytes();
    double perItem = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const std::size_t before = Resident();
        auto tree = std::make_unique<OutlineTree>();
        LargeBlock block;
        if (keep) {
            block = LargeBlock(bytes.size());
            std::memcpy(block.data(), bytes.data(), bytes.size());
        }
        state.ResumeTiming();
        ArchiveReader ar = keep ? ArchiveReader(std::move(block), bytes.size())
                                : ArchiveReader(std::string_view(bytes));
        if (ReadOutline(*tree, ar) != OutlineReadResult::Ok)
            state.SkipWithError("read failed");
        state.PauseTiming();
        perItem = double(Resident() - before) / double(tree->GetCount());
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    state.counters["resident_bytes_per_item"] = perItem;
}

void BM_ReadOutline(benchmark::State& state) {
    ReadOnce(state, false);
}
BENCHMARK(BM_ReadOutline)->Arg(kItems)->Unit(benchmark::kMillisecond);

void BM_ReadOutlineKeepingBytes(benchmark::State& state) {
    ReadOnce(state, true);
}
BENCHMARK(BM_ReadOutlineKeepingBytes)->Arg(kItems)->Unit(benchmark::kMillisecond);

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

// Through a sink, as the save writes a file, with the sink only counting: the writer's own cost.
void BM_WriteOutlineToSink(benchmark::State& state) {
    OutlineTree tree;
    ArchiveReader in(FileBytes());
    ReadOutline(tree, in);
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        ArchiveWriter ar([&total](const char* data, std::size_t size) {
            benchmark::DoNotOptimize(data);
            total += size;
            return true;
        });
        WriteOutline(tree, ar);
        ar.Flush();
    }
    if (total != FileBytes().size())
        state.SkipWithError("written size differs");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(total));
}
BENCHMARK(BM_WriteOutlineToSink)->Arg(kItems)->Unit(benchmark::kMillisecond);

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

// What the single-instance step costs a start when no other instance runs: finding the
// private runtime folder and looking for instances in it, and registering this instance
// when its main window is made. The goal is at most 10 ms for the whole.
#include "InstanceRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A fresh runtime folder of the user's for each benchmark.
struct Runtime {
    QTemporaryDir dir;
    Runtime() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
};

// The check at start-up, the folder already made by an earlier start.
void BM_CheckWithNoInstance(benchmark::State& state) {
    Runtime runtime;
    InstanceFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsInstanceRunning());
}
BENCHMARK(BM_CheckWithNoInstance)->Unit(benchmark::kMicrosecond);

// The first start after log-in: the folder is made as well.
void BM_CheckWithNoInstanceFirstStart(benchmark::State& state) {
    Runtime runtime;
    const std::string folder = InstanceFolder();
    for (auto _ : state) {
        state.PauseTiming();
        ::rmdir(folder.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(IsInstanceRunning());
    }
}
BENCHMARK(BM_CheckWithNoInstanceFirstStart)->Unit(benchmark::kMicrosecond);

// Sockets that instances killed long ago left: the first start after them removes them.
void BM_CheckWithStaleSockets(benchmark::State& state) {
    Runtime runtime;
    const std::string folder = InstanceFolder();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < state.range(0); ++i) {
            InstanceServer server({}, {});
            server.Listen(folder);
            // Renamed after a process that has ended, as a killed instance leaves it.
            const std::string stale = folder + "/instance-999999999-" + std::to_string(i);
            ::rename(server.SocketPath().c_str(), stale.c_str());
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(IsInstanceRunning());
    }
}
BENCHMARK(BM_CheckWithStaleSockets)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// Registering the instance when the main window is made, and closing it at exit.
void BM_RegisterInstance(benchmark::State& state) {
    Runtime runtime;
    const std::string folder = InstanceFolder();
    for (auto _ : state) {
        InstanceServer server([] { return QString(); }, [](std::uint64_t) {});
        benchmark::DoNotOptimize(server.Listen(folder));
    }
}
BENCHMARK(BM_RegisterInstance)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the listening socket needs an event dispatcher
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

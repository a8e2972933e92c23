// One read of one value from a 1 MiB settings store: in a fresh process each time (the read
// as the child process times it, and the whole process beside a process that reads nothing),
// and in this process, call after call. The stores are real files in a temporary folder.
#include "ProfileStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::size_t kStoreSize = 1024 * 1024;

struct Shape {
    const char* label;
    const char* file;
    const char* section;
    const char* name;
    bool isInt;
};

// Many values in the section read (every line of it is looked at); many values in other
// sections; one large text beside the value; the large text itself.
const Shape kShapes[] = {
    {"values in its section", "values.store", "Settings", "ScaleMode", true},
    {"values in other sections", "sections.store", "Settings", "ScaleMode", true},
    {"beside a large text", "text.store", "Settings", "ScaleMode", true},
    {"the large text itself", "text.store", "Settings", "HTMLText", false},
};

std::string Filler(int i) {
    return "C:\\\\Pictures\\\\Holiday " + std::to_string(i) + "\\\\IMG_" + std::to_string(i) +
           ".JPG";
}

std::string ValuesStore() {
    std::string s = "# Albumora settings store 1\n\n[Settings]\nAutoSaveMinutes=i:15\n";
    for (int i = 0; s.size() < kStoreSize - 64; ++i)
        s += "Setting" + std::to_string(i) + "=s:" + Filler(i) + "\n";
    return s + "ScaleMode=i:2\n";
}

std::string SectionsStore() {
    std::string s = "# Albumora settings store 1\n\n[Settings]\nAutoSaveMinutes=i:15\n";
    for (int i = 0; s.size() < kStoreSize - 64; ++i) {
        s += "\n[Album " + std::to_string(i) + "]\n";
        s += "File=s:" + Filler(i) + "\nCount=i:" + std::to_string(i) + "\n";
    }
    return s + "\n[Settings]\nScaleMode=i:2\n";
}

std::string TextStore() {
    std::string s = "# Albumora settings store 1\n\n[Settings]\nHTMLText=s:";
    while (s.size() < kStoreSize - 64)
        s += "<p style=\"color: #336\">A caption line of the picture page</p>\\n";
    return s + "\nScaleMode=i:2\n";
}

struct Stores {
    std::filesystem::path folder;
    Stores() {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-store.XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        folder = tmpl;
        const std::pair<const char*, std::string> files[] = {
            {"values.store", ValuesStore()},
            {"sections.store", SectionsStore()},
            {"text.store", TextStore()},
        };
        for (const auto& [name, bytes] : files) {
            std::ofstream(folder / name, std::ios::binary) << bytes;
        }
        // Each store reads its value, or the figures would be of the wrong thing.
        for (const Shape& shape : kShapes) {
            ProfileStore store(Path(shape));
            bool ok = shape.isInt ? store.GetProfileInt(shape.section, shape.name, -1) == 2
                                  : store.GetProfileString(shape.section, shape.name).size() >
                                        kStoreSize / 2;
            if (!ok) {
                std::fprintf(stderr, "store %s does not read as made\n", shape.file);
                std::abort();
            }
        }
    }
    ~Stores() { std::filesystem::remove_all(folder); }
    std::string Path(const Shape& shape) const { return (folder / shape.file).string(); }
};

const Stores& TheStores() {
    static const Stores stores;
    return stores;
}

struct ChildRun {
    double readSeconds = 0;    // as the child timed its one read
    double processSeconds = 0; // from its start to its end, as seen here
};

ChildRun RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    ChildRun run;
    run.readSeconds = std::strtod(text.c_str(), nullptr) / 1e9;
    run.processSeconds = std::chrono::duration<double>(end - start).count();
    return run;
}

// The time reported is the child's own read; process_ms is the whole child process, and
// baseline_ms a child that reads nothing, run in turn with it.
void BM_FreshProcessReadsOneValue(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    const std::string path = TheStores().Path(shape);
    std::vector<std::string> args = {STORE_READ_ONE, path, shape.section, shape.name};
    if (shape.isInt)
        args.push_back("--int");
    double process = 0, baseline = 0;
    for (auto _ : state) {
        ChildRun run = RunChild(args);
        state.SetIterationTime(run.readSeconds);
        process += run.processSeconds;
        baseline += RunChild({STORE_READ_ONE, "--none"}).processSeconds;
    }
    const double n = double(state.iterations());
    state.counters["process_ms"] = process / n * 1e3;
    state.counters["baseline_ms"] = baseline / n * 1e3;
    state.SetLabel(shape.label);
}
BENCHMARK(BM_FreshProcessReadsOneValue)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

void BM_ReadOneValue(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    ProfileStore store(TheStores().Path(shape));
    for (auto _ : state) {
        if (shape.isInt)
            benchmark::DoNotOptimize(store.GetProfileInt(shape.section, shape.name, -1));
        else
            benchmark::DoNotOptimize(store.GetProfileString(shape.section, shape.name));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kStoreSize));
    state.SetLabel(shape.label);
}
BENCHMARK(BM_ReadOneValue)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

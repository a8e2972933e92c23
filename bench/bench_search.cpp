// The search over a 1,000,000-item outline, titles and captions, match case off: two words
// in all-words mode (goal: at least 5,000,000 items a second), and one word beside
// `grep -c -i -F` of that word over the same texts one item per line, in the same run (goal:
// within 2 times grep). The byte-by-byte search with upper-cased copies is timed beside them.
#include "GenerateSearchOutline.h"
#include "SearchMatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Times FindItems over one outline of a million items, built on first use and shared by every
// benchmark, against two yardsticks. One is a grep child process reading the same texts from a
// file, whose count must equal the number of items found; the other is a plain loop that
// upper-cases copies of the texts. The outline, and where needed the file, is fetched before the
// timed loop, so making them is not measured.
extern char** environ;

namespace {

constexpr int kItems = 1000000;

// Built by the first caller and kept for the whole run without being freed, so the benchmarks
// search the same items and no time goes into tearing down a million of them at exit.
const OutlineTree& Outline() {
    static OutlineTree* tree = [] {
        auto* t = new OutlineTree;
        GenerateSearchOutline(*t, kItems);
        return t;
    }();
    return *tree;
}

const std::string& TextsFile() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "albumora-bench-search.txt").string();
        WriteSearchTexts(Outline(), p);
        return p;
    }();
    return path;
}

SearchOptions Options(std::vector<std::string> words, MultiWordMode mode) {
    SearchOptions o;
    o.words = std::move(words);
    o.multiWord = mode;
    o.fields = SearchFields::TitlesAndCaptions;
    o.scope = SearchScope::AllItems;
    return o;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// grep -c -i -F word file; the count it prints, -1 on failure. `locale` empty: as inherited.
long long Grep(const std::string& word, const std::string& file, const char* locale,
               double& seconds) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    // With a locale given, LC_* and every name starting with LANG, LANGUAGE included, are left
    // out, so the LC_ALL added below stands alone. With null the environment is passed on as it
    // is.
    for (char** e = environ; *e; ++e)
        if (!locale || (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0))
            env.emplace_back(*e);
    if (locale)
        env.push_back(std::string("LC_ALL=") + locale);
    // The pointers are taken only once env is complete, because a growing vector moves its strings
    // and would leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string args[] = {"grep", "-c", "-i", "-F", word, file};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "grep", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before the read loop: while it is open,
    // read() never reports the end and the loop would hang.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    // Waiting reaps the child and puts its exit inside the measured time. The status is not
    // consulted, since grep -c exits with 1 yet prints 0 when no line matches; empty output is
    // what gives -1.
    waitpid(pid, &status, 0);
    seconds = Seconds(start);
    return text.empty() ? -1 : std::atoll(text.c_str());
}

void BM_TwoWordsAllWords(benchmark::State& state) {
    const OutlineTree& tree = Outline();
    const SearchOptions o = Options({"harbour", "sunset"}, MultiWordMode::AllWords);
    std::size_t found = 0;
    for (auto _ : state) {
        ItemList items = FindItems(tree, o);
        found = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["found"] = double(found);
    // The rate comes from this count: at the goal of 5,000,000 items a second, one pass over
    // 1,000,000 items may take 200 ms.
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_TwoWordsAllWords)->Unit(benchmark::kMillisecond);

void BM_TwoWordsAnyWord(benchmark::State& state) {
    const OutlineTree& tree = Outline();
    const SearchOptions o = Options({"lighthouse", "castle"}, MultiWordMode::AnyWord);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindItems(tree, o).size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_TwoWordsAnyWord)->Unit(benchmark::kMillisecond);

void BM_AccentedWordWholeWords(benchmark::State& state) {
    const OutlineTree& tree = Outline();
    // The T can follow \x89 directly because it is not a hex digit; a letter from A to F would be
    // read as part of the escape.
    SearchOptions o = Options({"\xC3\x89T\xC3\x89"}, MultiWordMode::AllWords); // "ÉTÉ"
    o.wholeWords = true;
    std::size_t found = 0;
    for (auto _ : state)
        found = FindItems(tree, o).size();
    state.counters["found"] = double(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_AccentedWordWholeWords)->Unit(benchmark::kMillisecond);

// One word, and grep over the same texts right after it in each round.
void BM_OneWordBesideGrep(benchmark::State& state) {
    const OutlineTree& tree = Outline();
    const std::string& file = TextsFile();
    const char* locale = state.range(0) == 0 ? nullptr : "C";
    const SearchOptions o = Options({kRareWord}, MultiWordMode::AllWords);
    double search = 0, grep = 0;
    long long count = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        found = FindItems(tree, o).size();
        const double s = Seconds(start);
        // Only the search counts as benchmark time; grep runs in the same round but shows up in
        // the counters alone.
        state.SetIterationTime(s);
        double g = 0;
        count = Grep(kRareWord, file, locale, g);
        search += s;
        grep += g;
    }
    // Compares the last round. grep -c counts lines, and the file has one item per line, so both
    // are counts of items; a failed Grep gives -1, which no search result equals.
    if (count != static_cast<long long>(found))
        state.SkipWithError("grep counted other lines than the search found");
    const double n = double(state.iterations());
    state.counters["found"] = double(found);
    state.counters["search_ms"] = search / n * 1000;
    state.counters["grep_ms"] = grep / n * 1000;
    state.counters["search_per_grep"] = search / grep;
    state.SetLabel(locale ? "grep with LC_ALL=C" : "grep in the inherited locale");
}
BENCHMARK(BM_OneWordBesideGrep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The byte-by-byte search on upper-cased copies (ASCII rule), for comparison.
int NaiveFindWord(const std::string& text, const std::string& word) {
    if (text.empty() || word.empty() || word.size() > text.size())
        return -1;
    std::string t = text, w = word;
    for (char& c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : w)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i + w.size() <= t.size(); ++i) {
        std::size_t k = 0;
        while (k < w.size() && t[i + k] == w[k])
            ++k;
        if (k == w.size())
            return int(i);
    }
    return -1;
}

void BM_OneWordNaive(benchmark::State& state) {
    const OutlineTree& tree = Outline();
    const std::string word = kRareWord;
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // An item without data has a null r, so its caption is skipped. The || counts an item once
        // even when both texts hold the word.
        tree.ForEachPreOrder([&](HTREEITEM, int, const std::string& title, const CItemData* r) {
            if (NaiveFindWord(title, word) >= 0 || (r && NaiveFindWord(r->caption, word) >= 0))
                ++found;
        });
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_OneWordNaive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

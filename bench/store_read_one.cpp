// Reads one value from a settings store, as the program does at its start, and prints how
// long that one read took: "<nanoseconds> <bytes of the value>". With --none it reads nothing
// (the cost of the process alone).
#include "ProfileStore.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--none") == 0) {
        std::printf("0 0\n");
        return 0;
    }
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "--int") == 0)) {
        std::fprintf(stderr, "usage: %s STORE SECTION NAME [--int] | --none\n", argv[0]);
        return 2;
    }
    ProfileStore store(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    std::size_t length = 0;
    if (argc == 5)
        length = std::to_string(store.GetProfileInt(argv[2], argv[3], -1)).size();
    else
        length = store.GetProfileString(argv[2], argv[3], {}).size();
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf(
        "%lld %zu\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
        length);
    return 0;
}

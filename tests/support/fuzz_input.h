// Helpers for fuzz harnesses: the input as a file, for readers that take a
// file name, and a check that stops the run the way a sanitizer would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Writes the input to this process's own scratch file (one per suffix,
// rewritten for each input, removed at exit) and gives its path.
inline const char* fuzzInputFile(const uint8_t* data, size_t size, const char* suffix) {
    static std::string path;
    std::string wanted = "/tmp/wobbet-fuzz-" + std::to_string(getpid()) + suffix;
    if (path != wanted) {
        path = wanted;
        std::atexit([] { std::remove(path.c_str()); });
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    if (std::fclose(file) != 0) std::abort();
    return path.c_str();
}

// A broken promise of the reader: the fuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                   \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, \
                         __FILE__, __LINE__);                                   \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

// Small pieces shared by the tests of the file stores: a text result taken
// out of a command, a call whose standard output is swallowed, an archive
// lookup with what it printed, and a data archive set up as the primary slot
// for the length of a test.
#pragma once

#include "files/archive.h"
#include "files/unpack_folder.h"
#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"
#include "values/rt_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The text a command constructs in the storage it is given.
template <typename Fill>
std::string takeText(Fill fill) {
    RtString text;
    fill(text);
    std::string out(text.cStr(), text.length);
    text.destroy();
    return out;
}

// Lookups of missing names print fopen_case's lines; tests that look at
// results only call through this.
template <typename F>
auto quietly(F f) {
    testing::internal::CaptureStdout();
    auto result = f();
    testing::internal::GetCapturedStdout();
    return result;
}

// A lookup as every loader makes it: one 512-byte buffer serves as name and
// output. What it printed comes back with its result.
struct Lookup {
    int result;
    std::string output;
    std::string log;
};

inline Lookup lookUp(ArchiveSlot* slot, const std::string& name) {
    char buffer[ARCHIVE_OUTPUT_SIZE];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    testing::internal::CaptureStdout();
    const int result = resolveArchiveFile(slot, buffer, buffer);
    std::fflush(stdout);
    return Lookup{result, buffer, testing::internal::GetCapturedStdout()};
}

// "data.sbx" in the current folder, named in a fresh primary slot.
class PrimaryArchive {
public:
    explicit PrimaryArchive(const std::vector<Entry>& entries) {
        writeFile("data.sbx", layArchive(entries, false).bytes);
        primaryArchive = createArchiveSlot();
        RtText name("data.sbx"), none;
        setArchiveNames(name.get(), none.get());
    }
    ~PrimaryArchive() {
        releaseArchiveSlot(primaryArchive);
        removeUnpackFolder();
    }
    PrimaryArchive(const PrimaryArchive&) = delete;
    PrimaryArchive& operator=(const PrimaryArchive&) = delete;
};

// A file of no bytes (writeFile would hand fwrite a null buffer).
inline void makeEmptyFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fclose(f);
}

inline std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

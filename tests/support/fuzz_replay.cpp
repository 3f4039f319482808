// The corpus replay of a fuzz harness: every file of the harness's seed
// corpus goes through its entry point once, as an ordinary test, so that a
// build without libFuzzer still runs each harness on inputs that reach deep
// into its reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> corpusFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Named after the harness, so that every replay has a test name of its own.
TEST(FuzzCorpus, WOBBET_FUZZ_NAME) {
    const std::string folder = WOBBET_FUZZ_CORPUS;
    const std::vector<std::string> names = corpusFiles(folder);
    ASSERT_FALSE(names.empty()) << "no seeds in " << folder;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(folder + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace

/*
 * Gives each test a fresh folder under /tmp as its current folder, along with file helpers that
 * fail the test on error. The constructor remembers the old folder before making and entering the
 * new one. The destructor goes back first and then removes the whole tree.
 */
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// FTW_DEPTH hands over a folder's contents before the folder itself, so remove finds the folder
// empty. FTW_PHYS removes links instead of following them.
int removeOne(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }
}  // namespace

ScratchFolder::ScratchFolder() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous = cwd;
    char pattern[] = "/tmp/files-test-XXXXXX";
    // On failure root stays empty, and the destructor removes nothing.
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder";
        return;
    }
    root = pattern;
    if (chdir(root.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root;
}

ScratchFolder::~ScratchFolder() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous;
    if (!root.empty()) nftw(root.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT returns from the helper, so a failed open never reaches fwrite.
    ASSERT_NE(f, nullptr) << path;
    // An empty vector may hold no buffer, and fwrite takes none.
    if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size()) << path;
    }
    std::fclose(f);
}

void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return bytes;
    }
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

bool fileExists(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0;
}

void makeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

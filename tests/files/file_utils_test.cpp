/*
 * Checks the file helpers: existence and size through the case-insensitive fallback, deletion,
 * byte-for-byte copying, the current directory with a trailing slash, and directory listing.
 * Listing fills a StrArray with folders first, then matching files, and returns both counts packed
 * in one number. The wildcard matcher is checked against a fixed table. It is also cross-checked
 * against a translation of each pattern into a POSIX regular expression, over every short pattern
 * and text and 3000 random pairs.
 */
#include "files/directory_listing.h"
#include "files/file_utils.h"

#include "tests/files/file_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <random>
#include <regex.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// quietly swallows the lines the fallback prints for names it cannot open directly.
double exists(const char* name) { return quietly([&] { RtText n(name); return fileExists(n.get()); }); }
double sizeOf(const char* name) { return quietly([&] { RtText n(name); return getFileSize(n.get()); }); }

// Returns whatever copyFile printed, so tests can check that a copy printed nothing, or the exact
// message.
std::string copy(const char* from, const char* to) {
    testing::internal::CaptureStdout();
    RtText a(from), b(to);
    copyFile(a.get(), b.get());
    return testing::internal::GetCapturedStdout();
}

std::string currentDirectory() {
    return takeText([](RtString& text) { getCurrentDirectory(text); });
}

using FileUtilities = ::testing::Test;

// A folder, an empty file, /dev/null and a missing name all have size 0. deleteFile returns 0 the
// first time and -1 once the file is gone.
TEST_F(FileUtilities, ExistenceAndSize) {
    ScratchFolder folder;
    writeFile("Data.BIN", std::string(5000, 'x'));
    makeEmptyFile("empty");
    makeFolder("sub");
    EXPECT_EQ(exists("Data.BIN"), 1.0);
    EXPECT_EQ(exists("data.bin"), 1.0);  // through the case-insensitive fallback
    EXPECT_EQ(exists("nothing"), 0.0);
    EXPECT_EQ(sizeOf("data.bin"), 5000.0);
    EXPECT_EQ(sizeOf("empty"), 0.0);
    EXPECT_EQ(sizeOf("nothing"), 0.0);
    EXPECT_EQ(sizeOf("sub"), 0.0);
    EXPECT_EQ(sizeOf("/dev/null"), 0.0);
    EXPECT_EQ(directoryExists("sub"), 1);
    EXPECT_EQ(directoryExists("Data.BIN"), 0);
    EXPECT_EQ(directoryExists("nothing"), 0);

    RtText doomed("Data.BIN");
    EXPECT_EQ(deleteFile(doomed.get()), 0);
    EXPECT_EQ(deleteFile(doomed.get()), -1);
    EXPECT_FALSE(fileExists("Data.BIN"));
}

// 9000 bytes of the pattern i * 7 % 256 must arrive unchanged. Copying an empty file must also
// empty an existing destination.
TEST_F(FileUtilities, CopyMovesEveryByteInBlocks) {
    ScratchFolder folder;
    std::string content;
    for (int i = 0; i < 9000; ++i) content += static_cast<char>(i * 7 % 256);
    writeFile("src.bin", content);
    EXPECT_EQ(copy("src.bin", "dst.bin"), "");
    EXPECT_EQ(textOf(readFile("dst.bin")), content);
    makeEmptyFile("none.bin");
    copy("none.bin", "dst.bin");
    EXPECT_EQ(textOf(readFile("dst.bin")), "");
}

// Copying a file onto itself leaves its content, whether the source is named exactly, through the
// fallback, or as "./Self.txt". The last form also prints nothing.
TEST_F(FileUtilities, CopyLeavesAFileCopiedOntoItselfAlone) {
    ScratchFolder folder;
    writeFile("Self.txt", std::string("keep me"));
    copy("Self.txt", "Self.txt");
    EXPECT_EQ(textOf(readFile("Self.txt")), "keep me");
    copy("self.txt", "Self.txt");  // the source found through the fallback
    EXPECT_EQ(textOf(readFile("Self.txt")), "keep me");
    EXPECT_EQ(copy("Self.txt", "./Self.txt"), "");
    EXPECT_EQ(textOf(readFile("Self.txt")), "keep me");
}

// A missing source, an unwritable destination or a folder as the source leaves no destination
// file. Only the unwritable destination prints a message.
TEST_F(FileUtilities, CopyFailuresLeaveNoDestination) {
    ScratchFolder folder;
    copy("missing.txt", "dst.txt");
    EXPECT_FALSE(fileExists("dst.txt"));
    writeFile("src.txt", std::string("abc"));
    EXPECT_EQ(copy("src.txt", "no/folder/dst.txt"), "can't write to file: no/folder/dst.txt\n");
    // A folder opens for reading but is no file to copy.
    makeFolder("folder");
    copy("folder", "dst.txt");
    EXPECT_FALSE(fileExists("dst.txt"));
}

// Twelve folders of 40 letters each make a path over 480 bytes, which must still come back whole
// with a trailing slash.
TEST_F(FileUtilities, CurrentDirectoryEndsWithASlashAlsoInDeepFolders) {
    ScratchFolder folder;
    EXPECT_EQ(currentDirectory(), folder.path() + "/");
    std::string deep = folder.path();
    for (int i = 0; i < 12; ++i) {
        std::string name(40, static_cast<char>('a' + i));
        makeFolder(name);
        ASSERT_EQ(chdir(name.c_str()), 0);
        deep += "/" + name;
    }
    ASSERT_GT(deep.size(), 400u);
    EXPECT_EQ(currentDirectory(), deep + "/");
}

// Reads the first count strings of the array in order.
std::vector<std::string> elements(StrArray& array, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(array.element(i)->cStr());
    return out;
}

// "*.png" matches a.png and C.PNG regardless of case, but not "png" or b.txt. The result packs 2
// files plus 65536 times 4 folders (".", "..", data, save). An empty pattern matches no files, so
// only the 4 folders are listed.
TEST_F(FileUtilities, ListingGivesFoldersFirstThenMatchingFilesInReadingOrder) {
    ScratchFolder folder;
    makeFolder("data");
    makeFolder("save");
    for (const char* name : {"a.png", "b.txt", "C.PNG", "png"}) makeEmptyFile(name);
    StrArray array;
    RtText pattern("*.png");
    double result = listDirectory(pattern.get(), array);
    EXPECT_EQ(result, 2 + 65536 * 4);
    // The order the folder gives its entries in, folders first.
    std::vector<std::string> folders, files;
    DIR* dir = opendir(".");
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (directoryExists(name.c_str())) folders.push_back(name);
        else if (name == "a.png" || name == "C.PNG") files.push_back(name);
    }
    closedir(dir);
    std::vector<std::string> expected = folders;
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(elements(array, 6), expected);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "data", "save"}));
    EXPECT_EQ(array.dimensionSize(0), 6);

    RtText none;
    EXPECT_EQ(listDirectory(none.get(), array), 65536 * 4);
    EXPECT_EQ(array.dimensionSize(0), 4);
}

// The file count is capped at 65535, and the folder count is multiplied by 65536. For example,
// 65536 files and 2 folders give 65535 + 131072. 100000 folders exceed 32 bits, so the result is
// compared as a double.
TEST(Listing, PackedCountsHoldTheFileCountBelowTheFolderUnit) {
    EXPECT_EQ(packListingCounts(0, 0), 0);
    EXPECT_EQ(packListingCounts(1, 4), 1 + 65536 * 4);
    EXPECT_EQ(packListingCounts(65535, 2), 65535 + 65536 * 2);
    EXPECT_EQ(packListingCounts(65536, 2), 65535 + 65536 * 2);
    EXPECT_EQ(packListingCounts(1000000, 0), 65535);
    EXPECT_EQ(packListingCounts(3, 100000), 3 + 65536.0 * 100000);
}

struct WildcardCase {
    const char* pattern;
    const char* text;
    int match;
};

// Matching ignores case for ASCII letters only, so \xC4 does not match \xE4. '?' matches any one
// character except '.', while '*' also crosses dots. '[' is an ordinary character.
TEST(Wildcards, Table) {
    const std::vector<WildcardCase> cases = {
        {"*.BMP", "Title.bmp", 1}, {"*.BMP", "a.Bmp", 1}, {"?at", "cat", 1}, {"?at", "Hat", 1},
        {"?at", ".at", 0},         {"a*b", "ab", 1},      {"a*b", "axxb", 1}, {"a*b", "a.b", 1},
        {"a*b*c", "abbc", 1},      {"a*b", "abc", 0},     {"", "", 1},        {"", "a", 0},
        {"*", "", 1},              {"**", "", 1},         {"***x", "abx", 1}, {"a*", "a", 1},
        {"?", "", 0},              {"abc", "ABC", 1},     {"ab", "abc", 0},   {"abc", "ab", 0},
        {"*a", "bab", 0},          {"*a*", "bab", 1},     {"[", "[", 1},      {"\xC4", "\xE4", 0},
        {"*?", ".", 0},            {"*?", "..a", 1},      {"a?c", "a.c", 0},  {"*x*y", "xxyxy", 1},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(matchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// An independent matcher: the pattern as a POSIX regular expression.
class PatternRegex {
public:
    // '*' becomes ".*" and '?' becomes "[^.]". A letter becomes a bracket of its two cases, and
    // any other character becomes a one-character bracket, so '.' is matched literally. The whole
    // text must match.
    explicit PatternRegex(const std::string& pattern) {
        std::string re = "^";
        for (char c : pattern) {
            if (c == '*') re += ".*";
            else if (c == '?') re += "[^.]";
            else if (std::isalpha(static_cast<unsigned char>(c))) re += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
            else re += std::string("[") + c + "]";
        }
        re += "$";
        ok = regcomp(&compiled, re.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
    }
    ~PatternRegex() {
        if (ok) regfree(&compiled);
    }
    PatternRegex(const PatternRegex&) = delete;
    PatternRegex& operator=(const PatternRegex&) = delete;
    bool compiledOk() const { return ok; }
    bool matches(const std::string& text) const { return regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0; }

private:
    regex_t compiled;
    bool ok;
};

// Lists every word up to maxLength breadth-first, shortest first, while out grows under the loop.
// With 5 letters and length 4, that is 1 + 5 + 25 + 125 + 625 = 781 patterns.
void allWords(const std::string& alphabet, size_t maxLength, std::vector<std::string>& out) {
    out.assign(1, "");
    for (size_t from = 0; from < out.size(); ++from)
        if (out[from].size() < maxLength)
            for (char c : alphabet) out.push_back(out[from] + c);
}

TEST(Wildcards, AgreeWithARegularExpressionMatcher) {
    std::vector<std::string> patterns, texts;
    allWords("aB.*?", 4, patterns);
    allWords("abA.", 4, texts);
    for (const std::string& p : patterns) {
        PatternRegex re(p);
        ASSERT_TRUE(re.compiledOk()) << p;
        for (const std::string& t : texts)
            ASSERT_EQ(matchWildcard(p.c_str(), t.c_str()) == 1, re.matches(t)) << p << " / " << t;
    }

    // A fixed seed makes the random pairs the same on every run.
    std::mt19937 rng(12);
    auto word = [&rng](const std::string& alphabet, int maxLength) {
        // The length is drawn from 0 to maxLength, so empty words occur too.
        std::string w(std::uniform_int_distribution<int>(0, maxLength)(rng), ' ');
        for (char& c : w) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        return w;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string p = word("ab*?.", 8);
        std::string t = word("aAbB.", 12);
        PatternRegex re(p);
        ASSERT_TRUE(re.compiledOk()) << p;
        ASSERT_EQ(matchWildcard(p.c_str(), t.c_str()) == 1, re.matches(t)) << p << " / " << t;
    }
}

}  // namespace

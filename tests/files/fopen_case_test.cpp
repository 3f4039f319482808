/*
 * Tests fopen_case and caseResolvedPath. fopen_case opens a path, and for reading modes it falls
 * back to matching the last path component without regard to case, printing a log of that search
 * to standard output. caseResolvedPath gives, without printing, the name that would open. Each
 * test builds Data/ and run/ in a scratch folder and then works from run/, so paths through ../
 * exercise the search in a parent folder. openAndRead captures standard output around the call, so
 * one test can compare the log and the file's bytes against expected text.
 */
#include "files/fopen_case.h"

#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// The folder a test runs in: run/ as the current folder, beside Data/ and
// with TITLE.bmp and exact.txt in it.
class FopenCase : public ::testing::Test {
protected:
    // The files are made before the chdir, with paths relative to the starting folder. A failed
    // chdir stops the test, because every relative path in the cases would then point somewhere
    // else.
    void SetUp() override {
        makeFolder("Data");
        writeFile("Data/X.PNG", "picture");
        makeFolder("run");
        writeFile("run/TITLE.bmp", "title");
        writeFile("run/exact.txt", "exact");
        ASSERT_EQ(chdir("run"), 0);
    }

    ScratchFolder scratch;
};

struct Opened {
    bool open;
    std::string content;
    std::string log;
};

// Reads the file to EOF and closes it here, so callers get plain values and never hold a FILE*.
Opened openAndRead(const char* path, const char* mode) {
    testing::internal::CaptureStdout();
    FILE* f = fopen_case(path, mode);
    // Flushed before the capture ends so that log text still buffered by stdio is part of the
    // captured output.
    std::fflush(stdout);
    Opened result{f != nullptr, "", testing::internal::GetCapturedStdout()};
    if (f != nullptr) {
        int c;
        while ((c = std::fgetc(f)) != EOF) result.content.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return result;
}

// Shared expected log lines. RELATIVE appears only for paths that lead through ../, and BAILING
// appears whenever no match is found.
const char RELATIVE[] = "internal error: relative pathname and non-matching case sensitivity\n";
const char BAILING[] = "fopen_case - bailing out\n";

// The first log line always quotes the mode as "rb", even for "r". The "Mode is" and "can open"
// lines show the mode actually given.
TEST_F(FopenCase, OpensAndLogsAsItSearches) {
    struct Case {
        const char* path;
        const char* mode;
        bool open;
        const char* content;
        std::string log;
    } cases[] = {
        {"exact.txt", "rb", true, "exact", ""},
        {"title.BMP", "rb", true, "title",
         std::string("fopen(\"title.BMP\", \"rb\") failed. Mode is rb\n") + "can open(\"TITLE.bmp\", \"rb\");\n"},
        {"title.BMP", "r", true, "title",
         std::string("fopen(\"title.BMP\", \"rb\") failed. Mode is r\n") + "can open(\"TITLE.bmp\", \"r\");\n"},
        {"../Data/x.png", "rb", true, "picture",
         std::string("fopen(\"../Data/x.png\", \"rb\") failed. Mode is rb\n") + RELATIVE +
             "can open(\"../Data/X.PNG\", \"rb\");\n"},
        // Only the last component is matched without regard to case.
        {"../data/x.png", "rb", false, "",
         std::string("fopen(\"../data/x.png\", \"rb\") failed. Mode is rb\n") + RELATIVE +
             "cannot read directory ../data - watch case sensitivity for directory names!\n" + BAILING},
        {"nothing.txt", "rb", false, "", std::string("fopen(\"nothing.txt\", \"rb\") failed. Mode is rb\n") + BAILING},
        // Writing never searches, even where the folder exists in another case.
        {"../data/x.png", "wb", false, "", ""},
        {"../data/x.png", "ab", false, "", ""},
    };
    // The streamed path and mode name the failing row, since all rows share one test.
    for (const Case& c : cases) {
        Opened o = openAndRead(c.path, c.mode);
        EXPECT_EQ(o.open, c.open) << c.path << " " << c.mode;
        EXPECT_EQ(o.content, c.content) << c.path << " " << c.mode;
        EXPECT_EQ(o.log, c.log) << c.path << " " << c.mode;
    }
}

// A write mode does no search and prints nothing. The file gets exactly the spelling given.
TEST_F(FopenCase, WritingCreatesTheExactName) {
    Opened o = openAndRead("New.TXT", "wb");
    EXPECT_TRUE(o.open);
    EXPECT_EQ(o.log, "");
    EXPECT_TRUE(fileExists("New.TXT"));
    EXPECT_FALSE(fileExists("new.txt"));
}

TEST_F(FopenCase, NullArgumentsOpenNothing) {
    EXPECT_EQ(fopen_case(nullptr, "rb"), nullptr);
    EXPECT_EQ(fopen_case("exact.txt", nullptr), nullptr);
}

// The expected value is empty where no match exists. Write and append modes give the path back
// unchanged. The capture checks that resolving never prints.
TEST_F(FopenCase, ResolvedPathIsWhatWouldOpen) {
    struct Case {
        const char* path;
        const char* mode;
        const char* resolved;
    } cases[] = {
        {"exact.txt", "rb", "exact.txt"},
        {"title.BMP", "rb", "TITLE.bmp"},
        {"../Data/x.png", "rb", "../Data/X.PNG"},
        {"../data/x.png", "rb", ""},
        {"nothing.txt", "r", ""},
        {"../data/x.png", "wb", "../data/x.png"},
        {"title.bmp", "a", "title.bmp"},
        // A name right under the root is searched for in the root.
        {"/TMP", "rb", "/tmp"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        std::string resolved = caseResolvedPath(c.path, c.mode);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.path;
        EXPECT_EQ(resolved, c.resolved) << c.path << " " << c.mode;
    }
}

}  // namespace

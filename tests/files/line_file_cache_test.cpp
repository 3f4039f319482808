/*
 * Exercises the runtime's one-file line cache: naming a file loads its lines into fixed slots,
 * reads and writes work on those slots, and a changed file goes back to disk only when another
 * name is selected or flushLineFileAtExit runs. The helpers turn runtime strings into std::string,
 * so each test can compare texts and then check the runtimeErrorCode the call left. The cache is a
 * global that outlives a test, so the fixture resets the error code on both ends and each test
 * works in its own ScratchFolder.
 */
#include "files/line_file_cache.h"

#include "runtime/errors.h"
#include "tests/files/file_test_support.h"
#include "tests/support/peak_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects the text readLineFileText stores through takeText. An empty or absent line comes back
// as NO_DATA, and a file that cannot be loaded as NO_FILE.
std::string read(const std::string& name, int32_t line) {
    return takeText([&](RtString& t) { readLineFileText(t, name.c_str(), line); });
}

// The fraction of the line number is dropped, so 1.9 reads the line numbered 1.
std::string readByNumber(const std::string& name, double line) {
    return takeText([&](RtString& t) { readLineFileTextByNumber(t, name.c_str(), line); });
}

void write(const std::string& name, int32_t line, const std::string& text) {
    RtText t(text.c_str());
    writeLineFileText(name.c_str(), line, t.get());
}

class LineFiles : public ::testing::Test {
protected:
    void SetUp() override { runtimeErrorCode = 0; }
    // Runs before the ScratchFolder member is destroyed, so any write-back still lands in this
    // test's folder.
    void TearDown() override {
        // Nothing of one test may be written into the next one's folder.
        lineFileCache.dirty = 0;
        flushLineFileAtExit();
        runtimeErrorCode = 0;
    }
    ScratchFolder folder;
};

// A missing file can still be written, though the failed load sets ERR_FILE_ACCESS. Selecting
// other.txt then writes every line up to the last one used, each ended by CR LF, so five empty
// lines come before "five".
TEST_F(LineFiles, WritesGoBackWholeWhenAnotherFileIsSelected) {
    write("new.txt", 5, "five");
    EXPECT_FALSE(fileExists("new.txt"));
    EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);  // it could not be loaded
    EXPECT_EQ(read("new.txt", 5), "five");
    EXPECT_EQ(read("new.txt", 4), "NO_DATA");
    writeFile("other.txt", "x\r\n");
    EXPECT_EQ(read("other.txt", 0), "x");
    EXPECT_EQ(textOf(readFile("new.txt")), "\r\n\r\n\r\n\r\n\r\nfive\r\n");

    // Loading it again gives the same lines; an unchanged file is not
    // written back when left.
    EXPECT_EQ(read("new.txt", 5), "five");
    // Loading writes nothing, so the outside change and its LF ending are read as they stand and
    // stay on disk.
    writeFile("other.txt", "changed outside\n");
    EXPECT_EQ(read("other.txt", 0), "changed outside");
    EXPECT_EQ(textOf(readFile("other.txt")), "changed outside\n");
}

TEST_F(LineFiles, ReadsGiveNoDataAndNoFile) {
    writeFile("two.txt", "first\r\nsecond\t \r\n");
    EXPECT_EQ(read("two.txt", 0), "first");
    EXPECT_EQ(read("two.txt", 1), "second\t ");  // only bytes below 32 go
    EXPECT_EQ(read("two.txt", 3), "NO_DATA");
    EXPECT_EQ(runtimeErrorCode, ERR_NONE);
    EXPECT_EQ(read("two.txt", 256), "NO_DATA");
    EXPECT_EQ(runtimeErrorCode, ERR_OUT_OF_RANGE);
    EXPECT_EQ(read("two.txt", -1), "NO_DATA");
    EXPECT_EQ(readByNumber("two.txt", 1.9), "second\t ");

    runtimeErrorCode = 0;
    // A missing file gives NO_FILE once. Its name is then cached as an empty file, so the next
    // read gives NO_DATA.
    EXPECT_EQ(quietly([] { return read("missing.txt", 0); }), "NO_FILE");
    EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
    EXPECT_EQ(read("missing.txt", 0), "NO_DATA");
}

TEST_F(LineFiles, NamesAreComparedExactly) {
    writeFile("Scores.txt", "1\r\n");
    write("Scores.txt", 0, "2");
    // Another name for the same file: written back, then loaded anew.
    EXPECT_EQ(quietly([] { return read("scores.txt", 0); }), "2");
    EXPECT_STREQ(lineFileCache.name, "scores.txt");
}

// A slot holds 1023 bytes, and longer texts and loaded lines are cut to that. The rest of a long
// line is skipped rather than spilling into the next slot, and a last line without CR LF still
// loads.
TEST_F(LineFiles, TextsAndLoadedLinesAreCutToASlot) {
    write("cut.txt", 0, std::string(2000, 'a'));
    EXPECT_EQ(read("cut.txt", 0), std::string(1023, 'a'));
    const std::string longLine(1500, 'b');
    writeFile("long.txt", longLine + "\r\nafter\r\n" + std::string(1023, 'c') + "\r\nlast");
    EXPECT_EQ(read("long.txt", 0), longLine.substr(0, 1023));
    EXPECT_EQ(read("long.txt", 1), "after");
    EXPECT_EQ(read("long.txt", 2), std::string(1023, 'c'));
    EXPECT_EQ(read("long.txt", 3), "last");
}

// Lines beyond the slots are kept as raw bytes and written back unchanged after them, including a
// last line with no line end.
TEST_F(LineFiles, AFileOfMoreThan256LinesKeepsItsTail) {
    std::string original;
    for (int i = 0; i < 300; ++i) original += "line " + std::to_string(i) + "\r\n";
    original += "no line end";
    writeFile("big.txt", original);
    EXPECT_EQ(read("big.txt", 255), "line 255");
    write("big.txt", 10, "ten");
    flushLineFileAtExit();
    std::string expected = original;
    expected.replace(expected.find("line 10\r"), 7, "ten");
    EXPECT_EQ(textOf(readFile("big.txt")), expected);
}

TEST_F(LineFiles, AFileBeyondTheTailCapIsReadButNeverWrittenBack) {
    std::string lines;
    for (int i = 0; i < LINE_FILE_LINES; ++i) lines += "line " + std::to_string(i) + "\r\n";
    writeFile("huge.txt", lines);
    // Half a gigabyte behind the lines, with no disk blocks under it.
    ASSERT_EQ(truncate("huge.txt", static_cast<off_t>(lines.size()) + (off_t(512) << 20)), 0);
    long growthKb = peakMemoryGrowthKb([] {
        testing::internal::CaptureStdout();
        read("huge.txt", 0);
        testing::internal::GetCapturedStdout();
    });
    EXPECT_GE(growthKb, 0);
    // A few times the cap (a growing buffer, the sanitizers' quarantine),
    // far from the half gigabyte.
    EXPECT_LT(growthKb, 16 * static_cast<long>(LINE_FILE_TAIL_MAX) / 1024);

    testing::internal::CaptureStdout();
    EXPECT_EQ(read("huge.txt", 255), "line 255");
    write("huge.txt", 0, "changed");
    runtimeErrorCode = 0;
    flushLineFileAtExit();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "line file longer than 256 lines and " + std::to_string(LINE_FILE_TAIL_MAX) +
                       " more bytes, not written back: huge.txt\ncan't write to file: huge.txt\n");
    EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
    struct stat info{};
    ASSERT_EQ(stat("huge.txt", &info), 0);
    EXPECT_EQ(info.st_size, static_cast<off_t>(lines.size()) + (off_t(512) << 20));
}

TEST_F(LineFiles, NumbersAreWrittenAndReadAsText) {
    writeLineFileNumber("n.txt", 2, 0.25);
    writeLineFileNumber("n.txt", 1.7, -3);
    EXPECT_EQ(read("n.txt", 2), ".25");
    EXPECT_EQ(readLineFileNumber("n.txt", 1), -3.0);
    EXPECT_EQ(readLineFileNumber("n.txt", 9), 0.0);
    RtText t("x");
    writeLineFileTextByNumber("n.txt", 0, t.get());
    flushLineFileAtExit();
    EXPECT_EQ(textOf(readFile("n.txt")), "x\r\n-3\r\n.25\r\n");
}

// Out-of-range lines, 1e10 beyond int32 among them, are refused before b.txt is selected. The
// changed a.txt therefore stays cached and unwritten.
TEST_F(LineFiles, BadLineNumbersChangeNothing) {
    writeFile("a.txt", "a\n");
    write("a.txt", 0, "changed");
    runtimeErrorCode = 0;
    for (double line : {256.0, -1.0, 1e10}) {
        RtText t("x");
        writeLineFileTextByNumber("b.txt", line, t.get());
        EXPECT_EQ(runtimeErrorCode, ERR_OUT_OF_RANGE) << line;
        runtimeErrorCode = 0;
    }
    write("b.txt", -5, "x");
    EXPECT_EQ(runtimeErrorCode, ERR_OUT_OF_RANGE);
    // Nothing was selected: a.txt is still cached and not yet written.
    EXPECT_STREQ(lineFileCache.name, "a.txt");
    EXPECT_EQ(textOf(readFile("a.txt")), "a\n");
}

// Names that are too long or empty are refused on every call and never cached, so no later read
// turns into NO_DATA. Their writes are dropped, yet addressing them still writes back and empties
// the cache.
TEST_F(LineFiles, NamesThatDoNotFitAreNeverCached) {
    const std::string tooLong(1024, 'n');
    const std::string fits(1023, 'f');
    write("kept.txt", 0, "kept");
    for (const std::string& name : {tooLong, std::string()}) {
        SCOPED_TRACE(name.size());
        runtimeErrorCode = 0;
        EXPECT_EQ(read(name, 0), "NO_FILE");
        EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
        write(name, 0, "dropped");
        runtimeErrorCode = 0;
        EXPECT_EQ(read(name, 0), "NO_FILE");
        EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
        EXPECT_STREQ(lineFileCache.name, "");
    }
    // Addressing them still wrote the cached file back.
    EXPECT_EQ(textOf(readFile("kept.txt")), "kept\r\n");
    // The longest name that fits is cached under its full text.
    EXPECT_EQ(quietly([&] { return read(fits, 0); }), "NO_FILE");
    // A 1023-byte name fits the cache, even though the file itself cannot be opened.
    EXPECT_EQ(std::string(lineFileCache.name), fits);
}

TEST_F(LineFiles, AFailedWriteBackIsReported) {
    makeFolder("dir.txt");
    quietly([] { write("dir.txt", 0, "x"); return 0; });
    testing::internal::CaptureStdout();
    flushLineFileAtExit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write to file: dir.txt\n");
    EXPECT_EQ(runtimeErrorCode, ERR_FILE_ACCESS);
    EXPECT_STREQ(lineFileCache.name, "");
}

// A file found only in the archive is written to disk under the same name, and its unchanged
// second line is kept.
TEST_F(LineFiles, AFileFromTheArchiveIsWrittenBackUnderItsName) {
    PrimaryArchive archive({{"scores.txt", literalBlock("10\r\n20\r\n")}});
    EXPECT_EQ(quietly([] { return read("scores.txt", 1); }), "20");
    write("scores.txt", 0, "15");
    quietly([] { flushLineFileAtExit(); return 0; });
    EXPECT_EQ(textOf(readFile("scores.txt")), "15\r\n20\r\n");
}

}  // namespace

/*
 * Checks the numbered file channels. openFileChannel uses mode 0 to write and mode 1 to read. The
 * tests then write and read fixed-width numbers, CR LF text lines and byte runs, following each
 * channel's position and size. Each test works in a scratch folder, and TearDown closes every
 * channel, so no stream carries over. Failures are run in a forked child whose exit code is
 * checked: 7 for a channel number out of range, 3 for a closed channel, a short read or the wrong
 * direction.
 */
#include "files/file_channels.h"

#include "runtime/errors.h"
#include "tests/files/file_test_support.h"
#include "tests/support/forked_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns the RtString the command fills into a std::string.
std::string readLine(double channel) {
    return takeText([&](RtString& line) { readChannelLine(line, channel); });
}

std::string readBytes(double channel, double count) {
    return takeText([&](RtString& bytes) { readChannelBytes(bytes, channel, count); });
}

// Returns 1.0 when the file opened and 0.0 when it did not.
double openChannel(double channel, const std::string& name, double mode) {
    RtText text(name.c_str());
    return openFileChannel(channel, text.get(), mode);
}

class FileChannels : public ::testing::Test {
protected:
    void TearDown() override { closeAllFileChannels(); }
    ScratchFolder folder;
};

// One width: its writer and reader, the value written, the exact little-endian bytes expected on
// disk, and what reads back.
struct WidthCase {
    const char* what;
    void (*write)(double, double);
    double (*read)(double);
    double value;
    Bytes bytes;
    double readBack;
};

// The cases show how out-of-range values are stored. Negative values become 0, and fractions are
// truncated, so 200.9 becomes 200. Byte and word values wrap: 300 gives 44, and 70000 gives 4464
// (0x1170). Long values cap at 0xFFFFFFFF, as 1e20 shows.
TEST_F(FileChannels, EveryWidthWritesItsExactBytesAndReadsThemBack) {
    const std::vector<WidthCase> cases = {
        {"byte", writeChannelByte, readChannelByte, 65, {0x41}, 65},
        {"byte -5", writeChannelByte, readChannelByte, -5, {0x00}, 0},
        {"byte 300", writeChannelByte, readChannelByte, 300, {0x2C}, 44},
        {"byte 200.9", writeChannelByte, readChannelByte, 200.9, {0xC8}, 200},
        {"word", writeChannelWord, readChannelWord, 0xBEEF, {0xEF, 0xBE}, 0xBEEF},
        {"word 70000", writeChannelWord, readChannelWord, 70000, {0x70, 0x11}, 4464},
        {"word -1", writeChannelWord, readChannelWord, -1, {0x00, 0x00}, 0},
        {"long", writeChannelLong, readChannelLong, 70000, {0x70, 0x11, 0x01, 0x00}, 70000},
        {"long top", writeChannelLong, readChannelLong, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {"long 1e20", writeChannelLong, readChannelLong, 1e20, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {"long -7", writeChannelLong, readChannelLong, -7, {0, 0, 0, 0}, 0},
        {"long 2^31", writeChannelLong, readChannelLong, 2147483648.0, {0, 0, 0, 0x80}, 2147483648.0},
        {"double 1", writeChannelDouble, readChannelDouble, 1.0, {0, 0, 0xF0, 0x3F, 0, 0, 0, 0}, 1.0},
        {"double -2.5", writeChannelDouble, readChannelDouble, -2.5, {0, 0, 0x04, 0xC0, 0, 0, 0, 0}, -2.5},
        {"double 0.1", writeChannelDouble, readChannelDouble, 0.1,
         {0x99, 0x99, 0xB9, 0x3F, 0x9A, 0x99, 0x99, 0x99}, 0.1},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openChannel(3, "w.bin", 0), 1.0);
        c.write(3, c.value);
        closeFileChannel(3);
        EXPECT_EQ(readFile("w.bin"), c.bytes);

        ASSERT_EQ(openChannel(3, "w.bin", 1), 1.0);
        // Before the read the channel is not at its end. Afterwards it is, and the position counts
        // the bytes consumed.
        EXPECT_EQ(isChannelAtEnd(3), 0.0);
        EXPECT_EQ(c.read(3), c.readBack);
        EXPECT_EQ(isChannelAtEnd(3), 1.0);
        EXPECT_EQ(fileChannels[3].position, static_cast<int32_t>(c.bytes.size()));
    }
}

// Values are read unsigned and little-endian. 0x80 gives 128, FF FF gives 65535, and FE FF FF FF
// gives 4294967294.
TEST_F(FileChannels, StoredTopBitsReadAsUnsignedNumbers) {
    writeFile("u.bin", Bytes{0x80, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(openChannel(0, "u.bin", 1), 1.0);
    EXPECT_EQ(readChannelByte(0), 128);
    EXPECT_EQ(readChannelWord(0), 65535);
    EXPECT_EQ(readChannelLong(0), 4294967294.0);
    EXPECT_EQ(isChannelAtEnd(0), 1.0);
}

// An empty text writes nothing, and a line adds CR LF. A number line drops the leading zero, so
// 0.5 is written as ".5".
TEST_F(FileChannels, TextsAndLinesAreWrittenWithoutTerminator) {
    ASSERT_EQ(openChannel(7, "t.txt", 0), 1.0);
    RtText empty;
    RtText word("abc");
    writeChannelString(7, empty.get());
    writeChannelString(7, word.get());
    writeChannelLine(7, empty.get());
    writeChannelLine(7, word.get());
    writeChannelNumberLine(7, 0.5);
    writeChannelNumberLine(7, -12);
    closeFileChannel(7);
    const std::string expected = "abc\r\nabc\r\n.5\r\n-12\r\n";
    EXPECT_EQ(readFile("t.txt"), Bytes(expected.begin(), expected.end()));
}

struct LineCase {
    const char* what;
    std::string file;
    std::vector<std::string> lines;
};

// Both CR LF and a lone LF end a line, even when they are split across a 64-byte boundary. A CR
// not followed by LF stays in the line. A line is cut at 1024 bytes. When exactly 1024 bytes are
// followed by LF, the LF is left behind and gives an empty line. A NUL ends the text but still
// consumes the rest of its line.
TEST_F(FileChannels, LinesFollowTheLineRuleAcrossChunks) {
    const std::string x63(63, 'x');
    const std::string y1500(1500, 'y');
    const std::string z1024(1024, 'z');
    const std::vector<LineCase> cases = {
        {"last line without line end", "ab\r\ncd", {"ab", "cd"}},
        {"empty lines", "\r\n\n\r\nq", {"", "", "", "q"}},
        {"CR at the end of the first chunk, LF at the start of the next", x63 + "\r\nnext\n", {x63, "next"}},
        {"LF right at a chunk boundary", std::string(64, 'a') + "\nb", {std::string(64, 'a'), "b"}},
        {"last line of exactly 64 bytes", "1\n" + std::string(64, 'c'), {"1", std::string(64, 'c')}},
        {"a line longer than 1024 bytes", y1500 + "\r\nend", {y1500.substr(0, 1024), y1500.substr(1024), "end"}},
        {"exactly 1024 bytes, then its line end", z1024 + "\n", {z1024, ""}},
        {"a lone CR stays", "a\rb\r\r\n", {"a\rb\r"}},
        {"NUL ends the text, not the line", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("lines.txt", c.file);
        ASSERT_EQ(openChannel(1, "lines.txt", 1), 1.0);
        std::vector<std::string> got;
        while (isChannelAtEnd(1) == 0.0 && got.size() < 10) got.push_back(readLine(1));
        EXPECT_EQ(got, c.lines);
        // Position and ftell both equal the file size, which shows that chunked reading never
        // reads past what was consumed.
        EXPECT_EQ(fileChannels[1].position, static_cast<int32_t>(c.file.size()));
        EXPECT_EQ(std::ftell(fileChannels[1].file), static_cast<long>(c.file.size()));
    }
}

// Each line gives its leading number. "12.5abc" gives 12.5, "-3e2" gives -300, and "word" gives 0.
TEST_F(FileChannels, LineNumbersReadByTheTextToNumberRule) {
    writeFile("n.txt", "12.5abc\r\n-3e2\r\nword\r\n");
    ASSERT_EQ(openChannel(2, "n.txt", 1), 1.0);
    EXPECT_EQ(readChannelLineNumber(2), 12.5);
    EXPECT_EQ(readChannelLineNumber(2), -300.0);
    EXPECT_EQ(readChannelLineNumber(2), 0.0);
    EXPECT_EQ(isChannelAtEnd(2), 1.0);
}

// A count of 5 returns only "ab", because the NUL ends the text, but the position still moves 5
// bytes. Counts of 0 or below return nothing, and 2.9 is truncated to 2.
TEST_F(FileChannels, ByteRunsEndAtTheirFirstNulAndKeepThePosition) {
    writeFile("b.bin", std::string("ab\0cdEF", 7));
    ASSERT_EQ(openChannel(4, "b.bin", 1), 1.0);
    EXPECT_EQ(readBytes(4, 5), "ab");
    EXPECT_EQ(fileChannels[4].position, 5);
    EXPECT_EQ(readBytes(4, 0), "");
    EXPECT_EQ(readBytes(4, -3), "");
    EXPECT_EQ(readBytes(4, 2.9), "EF");
    EXPECT_EQ(isChannelAtEnd(4), 1.0);
    // A count of nothing needs no open channel.
    EXPECT_EQ(readBytes(5, 0), "");
}

// A failed open leaves the file null, and a closed channel counts as at its end. Reopening channel
// 0 for reading closes the write stream first, so the one byte written is already on disk and the
// size is 1.
TEST_F(FileChannels, OpeningReportsFailureAndReopeningClosesTheOldStream) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(openChannel(0, "missing.bin", 1), 0.0);
    EXPECT_EQ(openChannel(0, "no/such/folder/x.bin", 0), 0.0);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("can't write to file: no/such/folder/x.bin\n"), std::string::npos) << log;
    EXPECT_EQ(fileChannels[0].file, nullptr);
    EXPECT_EQ(isChannelAtEnd(0), 1.0);

    ASSERT_EQ(openChannel(0, "first.bin", 0), 1.0);
    writeChannelByte(0, 1);
    EXPECT_EQ(isChannelAtEnd(0), 1.0);
    ASSERT_EQ(openChannel(0, "first.bin", 1), 1.0);
    EXPECT_EQ(fileChannels[0].size, 1);
    EXPECT_EQ(readChannelByte(0), 1);

    // The case-insensitive fallback serves reading.
    writeFile("Upper.BIN", std::string("z"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(openChannel(6, "upper.bin", 1), 1.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readChannelByte(6), 'z');
}

// openForRead works on a record outside the table. It returns 1 and sets the size with the
// position at 0. On failure it leaves a null file and size 0.
TEST_F(FileChannels, RecordsOutsideTheTableOpenForReading) {
    writeFile("r.txt", std::string("hello"));
    FileChannel record{nullptr, 0, 0};
    ASSERT_EQ(record.openForRead("r.txt"), 1);
    EXPECT_EQ(record.size, 5);
    EXPECT_EQ(record.position, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(record.openForRead("gone.txt"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(record.file, nullptr);
    EXPECT_EQ(record.size, 0);
}

struct EndingCase {
    const char* what;
    std::function<void()> body;
    int code;
};

// Each body runs in a forked child, so ending the program does not end the test. The range is
// checked before truncation. 8.5 and NaN are refused, and so is -0.5, although truncating it would
// give 0.
TEST_F(FileChannels, FailuresEndTheProgramWithTheirCode) {
    writeFile("two.bin", Bytes{1, 2});
    writeFile("line.txt", std::string("only\n"));
    RtText text("x");
    auto openRead = [](const char* name) { openChannel(0, name, 1); };
    const std::vector<EndingCase> cases = {
        {"channel 8", [] { isChannelAtEnd(8); }, 7},
        {"channel -1", [] { closeFileChannel(-1); }, 7},
        {"channel -0.5 is below 0", [] { isChannelAtEnd(-0.5); }, 7},
        {"channel NaN", [] { readChannelByte(std::nan("")); }, 7},
        {"open on channel 8", [] { openChannel(8, "two.bin", 1); }, 7},
        {"range before truncation: 8.5", [] { readLine(8.5); }, 7},
        {"read on a closed channel", [] { readChannelByte(2); }, 3},
        {"line on a closed channel", [] { readLine(2); }, 3},
        {"write on a closed channel", [&text] { writeChannelString(2, text.get()); }, 3},
        {"short read", [&] { openRead("two.bin"); readChannelLong(0); }, 3},
        {"bytes beyond what remains", [&] { openRead("two.bin"); readChannelByte(0); readBytes(0, 2); }, 3},
        {"a huge byte count", [&] { openRead("two.bin"); readBytes(0, 1e12); }, 3},
        {"line at the end of the file", [&] { openRead("line.txt"); readLine(0); readLine(0); }, 3},
        {"line of an empty file", [&] { makeEmptyFile("empty.txt"); openRead("empty.txt"); readLine(0); }, 3},
        {"write on a read channel", [&] { openRead("two.bin"); writeChannelByte(0, 1); }, 3},
        {"read on a write channel", [] { openChannel(0, "out.bin", 0); readChannelByte(0); }, 3},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ForkedResult r = runForkedWithEndReport(c.body);
        EXPECT_EQ(endedWithCode(r), c.code) << r.out;
    }
}

// 7.9, -0.0 and 0.5 pass the range test. A closed channel 0 reports that it is at its end, so the
// child prints 1.
TEST_F(FileChannels, ValidChannelsInTheRangeTestDoNotEnd) {
    ForkedResult r = runForkedWithEndReport([] {
        closeFileChannel(7.9);
        closeFileChannel(-0.0);
        std::printf("%g\n", isChannelAtEnd(0.5));
    });
    EXPECT_EQ(r.status, FORKED_BODY_RETURNED) << r.out;
    EXPECT_EQ(r.out, "1\n");
}

// Every channel writes its own number as one byte. closeAllFileChannels must flush and close each
// one, so every file then holds its byte.
TEST_F(FileChannels, ClosingAllFlushesEveryChannel) {
    for (int i = 0; i < FILE_CHANNEL_COUNT; ++i) {
        ASSERT_EQ(openChannel(i, "c" + std::to_string(i), 0), 1.0);
        writeChannelByte(i, i);
    }
    closeAllFileChannels();
    for (int i = 0; i < FILE_CHANNEL_COUNT; ++i) {
        EXPECT_EQ(fileChannels[i].file, nullptr);
        EXPECT_EQ(readFile("c" + std::to_string(i)), Bytes{static_cast<uint8_t>(i)});
    }
}

}  // namespace

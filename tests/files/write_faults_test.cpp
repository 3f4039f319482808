// The whole-file writers under a full disk and a process killed between
// write and rename: the old file stays whole, or the new one is whole, and
// the failure is reported. File channels write in place and report failed
// writes and closes through the error code.
#include "files/atomic_file.h"
#include "files/file_channels.h"
#include "files/ini_store.h"
#include "files/line_file_cache.h"
#include "runtime/errors.h"
#include "tests/files/file_test_support.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Far below what each writer below writes, far above the old files.
constexpr rlim_t FULL_AT = 64 * 1024;

// The file starts out holding oldText, which each fault must leave whole.
struct WriterCase {
    const char* what;
    const char* file;
    const char* oldText;
    // Replaces the file with well over FULL_AT bytes.
    void (*writeNew)();
};

// 400 values of 500 bytes, about 200 KB, written by one save at the end.
void saveBigIni() {
    RtText name("big.ini");
    openIniFile(name.get());
    for (int i = 0; i < 400; ++i) {
        RtText s("s"), k(("key" + std::to_string(i)).c_str()), v(std::string(500, 'v').c_str());
        putIniValue(s.get(), k.get(), v.get());
    }
    iniStore.save();
}

void writeBackBigLineFile() {
    RtText text(std::string(1000, 'x').c_str());
    for (int i = 0; i < LINE_FILE_LINES; ++i) writeLineFileText("big.txt", i, text.get());
    flushLineFileAtExit();
}

// Each entry runs through both TEST_P tests below.
const WriterCase WRITERS[] = {
    {"INI save", "big.ini", "[s]\r\nkey0=old\r\n", saveBigIni},
    {"line-file write-back", "big.txt", "old line\r\n", writeBackBigLineFile},
};

class WriteFaults : public ::testing::TestWithParam<WriterCase> {
protected:
    ScratchFolder folder;
};

TEST_P(WriteFaults, AFullDiskKeepsTheOldFileAndIsReported) {
    const WriterCase& c = GetParam();
    writeFile(c.file, c.oldText);
    // The child writes under a FULL_AT-byte limit and exits with its runtimeErrorCode. stdout is
    // flushed by hand because _exit skips stdio buffers, and the message would otherwise be
    // missing from r.out.
    ForkedResult r = runWithDiskFullAt(FULL_AT, [&c] {
        runtimeErrorCode = 0;
        c.writeNew();
        std::fflush(stdout);
        _exit(static_cast<int>(runtimeErrorCode));
    });
    EXPECT_EQ(textOf(readFile(c.file)), c.oldText);
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{c.file}) << "the new file is removed";
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, static_cast<int>(ERR_FILE_ACCESS));
    EXPECT_NE(r.out.find(std::string("can't write to file: ") + c.file + "\n"), std::string::npos) << r.out;
}

// The killed child must leave the old text, and an unhindered run then replaces it whole.
TEST_P(WriteFaults, AKillBeforeTheRenameKeepsTheOldFileAndAfterItTheNewOne) {
    const WriterCase& c = GetParam();
    writeFile(c.file, c.oldText);
    ForkedResult killed = runKilledBeforeRename([&c] { c.writeNew(); });
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(textOf(readFile(c.file)), c.oldText);

    ForkedResult whole = runForked([&c] { c.writeNew(); });
    EXPECT_EQ(whole.status, FORKED_BODY_RETURNED);
    EXPECT_GT(readFile(c.file).size(), static_cast<size_t>(FULL_AT));
}

// Test names keep only letters and digits, so "INI save" becomes INIsave.
INSTANTIATE_TEST_SUITE_P(Writers, WriteFaults, ::testing::ValuesIn(WRITERS),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

class AtomicFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
};

// Writing through a link replaces the target's bytes and keeps its mode 0640. The link stays a
// link, and no temporary name is left behind.
TEST_F(AtomicFiles, AReplacedFileKeepsItsModeAndALinkStays) {
    writeFile("target", "old");
    ASSERT_EQ(chmod("target", 0640), 0);
    ASSERT_EQ(symlink("target", "link"), 0);
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(writeWholeFileAtomically("link", bytes, sizeof bytes));
    struct stat info{};
    ASSERT_EQ(lstat("link", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat("target", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(textOf(readFile("target")), "new");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"link", "target"}));
}

TEST_F(AtomicFiles, AFullDiskGivesFalseAndKeepsTheOldFile) {
    writeFile("kept", "old");
    ForkedResult r = runWithDiskFullAt(FULL_AT, [] {
        std::vector<uint8_t> bytes(FULL_AT + 1, 'n');
        // The exit status inverts the result, so status 0 means the write returned false.
        _exit(writeWholeFileAtomically("kept", bytes.data(), bytes.size()) ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(textOf(readFile("kept")), "old");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"kept"});
}

TEST_F(AtomicFiles, ATargetThatIsNoRegularFileIsWrittenInPlace) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // Held open for reading, so that opening it for writing does not wait.
    int reader = open("pipe", O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const uint8_t bytes[] = {'a', 'b', 'c'};
    EXPECT_TRUE(writeWholeFileAtomically("pipe", bytes, sizeof bytes));
    char got[4] = {};
    // got is zeroed and one byte longer than the data, so the three bytes read form a string.
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "abc");
    close(reader);
    struct stat info{};
    ASSERT_EQ(lstat("pipe", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"pipe"});
}

// An AtomicFile dropped without commit, or failed before it, leaves the old file and no temporary.
// After fail, commit and any later write return false. With no folder for the name, open and
// commit both fail.
TEST_F(AtomicFiles, ADroppedOrFailedWriterLeavesNothingBehind) {
    writeFile("kept", "old");
    {
        AtomicFile dropped;
        ASSERT_TRUE(dropped.open("kept"));
        dropped.write("partial", 7);
    }
    AtomicFile failed;
    ASSERT_TRUE(failed.open("kept"));
    failed.write("partial", 7);
    failed.fail();
    EXPECT_FALSE(failed.commit());
    EXPECT_FALSE(failed.write("more", 4));
    EXPECT_EQ(textOf(readFile("kept")), "old");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"kept"});
    // No folder to put the new file in: nothing to open.
    AtomicFile nowhere;
    EXPECT_FALSE(nowhere.open("missing/file"));
    EXPECT_FALSE(nowhere.commit());
}

class ChannelFaults : public ::testing::Test {
protected:
    ScratchFolder folder;
};

// Opens channel 0 for writing and writes count bytes in one run.
void writeRunOf(size_t count) {
    RtText name("out.bin");
    openFileChannel(0, name.get(), 0);
    RtText text(std::string(count, 'c').c_str());
    writeChannelString(0, text.get());
}

TEST_F(ChannelFaults, WritesThatNeverReachTheDiskEndTheProgramWithTheirCode) {
    // 2 KB stay in the stream's buffer until the close; 64 KB fail at once.
    for (size_t bytes : {size_t(2 * 1024), size_t(64 * 1024)}) {
        SCOPED_TRACE(bytes);
        ForkedResult r = runForkedWithEndReport([bytes] {
            fillDiskAt(1024);
            writeRunOf(bytes);
            closeFileChannel(0);
        });
        EXPECT_EQ(endedWithCode(r), static_cast<int>(ERR_FILE_ACCESS)) << r.out;
    }
}

// The error code is cleared first, so only closeAllFileChannels can set it. The buffered 2 KB meet
// the full disk at close, which prints the loss and stores ERR_FILE_ACCESS.
TEST_F(ChannelFaults, AFailedCloseAtExitIsReportedAndStored) {
    ForkedResult r = runWithDiskFullAt(1024, [] {
        writeRunOf(2 * 1024);
        runtimeErrorCode = 0;
        closeAllFileChannels();
        std::fflush(stdout);
        _exit(static_cast<int>(runtimeErrorCode));
    });
    EXPECT_EQ(r.status, static_cast<int>(ERR_FILE_ACCESS));
    EXPECT_EQ(r.out, "file channel 0: written data lost on close\n");
}

}  // namespace

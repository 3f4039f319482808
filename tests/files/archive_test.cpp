/*
 * Checks resolveArchiveFile. It first tries a name as a real file through fopen_case, which prints
 * its lines. If that fails, it looks the name up in the archive the slot names and unpacks the
 * entry into a temporary file in the unpack folder. ArchiveLookup gives each test one slot naming
 * game.sbx and a private sd folder set through WOBBET_SD_DIR. lookUp captures what was printed, so
 * each case can compare the result, the output buffer, the log, slot->enabled and
 * slot->temporaryPath. Later fixtures cover setArchiveNames on the two global slots, and
 * unpackFolder's creation, mode and length rules.
 */
#include "files/archive.h"
#include "files/unpack_folder.h"

#include "tests/files/file_test_support.h"
#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Two entries differ only in case, so the cases can show that the earlier one wins. An empty entry
// covers unpacking zero bytes.
std::vector<Entry> standardEntries() {
    return {
        {"title.bmp", literalBlock("hello")},
        {"Readme.txt", literalBlock("first")},
        {"README.TXT", literalBlock("second")},
        {"empty.txt", literalBlock("")},
    };
}

// Maps a value to 'A'..'Z' through unsigned modulo 26, so negative values wrap through 2^32 first.
// For example, 13 gives 'N', and -129 gives 4294967167 % 26 = 23, which is 'X'.
char letter(int32_t value) { return static_cast<char>('A' + static_cast<uint32_t>(value) % 26u); }

const char RELATIVE[] = "internal error: relative pathname and non-matching case sensitivity\n";
const char BAILING[] = "fopen_case - bailing out\n";

// What fopen_case prints for a name that is no real file (its folder, if
// any, missing too).
std::string missLog(const std::string& name) {
    // The first line appears for every missed name.
    std::string log = "fopen(\"" + name + "\", \"rb\") failed. Mode is rb\n";
    size_t slash = name.rfind('/');
    // Only a name with a '/' adds the relative-path line and the directory line, and the directory
    // line holds the part before the last '/'. "pics/Title.BMP" names folder "pics". A backslash
    // name such as "pics\\TITLE.bmp" gets neither line.
    if (slash != std::string::npos) {
        log += RELATIVE;
        log += "cannot read directory " + name.substr(0, slash) + " - watch case sensitivity for directory names!\n";
    }
    return log + BAILING;
}

class ArchiveLookup : public ::testing::Test {
protected:
    // The sd folder keeps its trailing slash. The variable is set before any lookup, so temporary
    // files land inside the scratch folder. The archive path is relative, so it names the game.sbx
    // each test writes in the current folder.
    void SetUp() override {
        sdFolder = scratch.path() + "/sd/";
        setenv("WOBBET_SD_DIR", sdFolder.c_str(), 1);
        slot = createArchiveSlot();
        std::strcpy(slot->archivePath, "game.sbx");
    }

    // The slot is released before the unpack folder is removed and the variable cleared, so the
    // next test starts without a folder.
    void TearDown() override {
        releaseArchiveSlot(slot);
        removeUnpackFolder();
        unsetenv("WOBBET_SD_DIR");
    }

    // Builds the expected temporary path: the sd folder, "sbx", the letter of the entry's data
    // offset, the letter of its stored size, then the entry's name as stored in the archive, not
    // as looked up. Entry 0 of the absolute layout gives "sbxANtitle.bmp".
    std::string temporaryName(const Laid& laid, size_t entry, const std::string& name) const {
        return sdFolder + "sbx" + letter(laid.dataOffsets[entry]) + letter(laid.storedSizes[entry]) + name;
    }

    ScratchFolder scratch;
    std::string sdFolder;
    ArchiveSlot* slot = nullptr;
};

TEST_F(ArchiveLookup, TemporaryNamesCarryLettersOfOffsetAndSize) {
    // title.bmp: offset 0 and 13 stored bytes, or offset -129 from the end
    // (2^32 - 129 = 23 mod 26).
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    EXPECT_EQ(lookUp(slot, "title.bmp").output, sdFolder + "sbxANtitle.bmp");
    writeFile("game.sbx", layArchive(standardEntries(), true).bytes);
    EXPECT_EQ(lookUp(slot, "title.bmp").output, sdFolder + "sbxXNtitle.bmp");
}

TEST_F(ArchiveLookup, FindsUnpacksOrReports) {
    const Laid absolute = layArchive(standardEntries(), false);
    const Laid fromEnd = layArchive(standardEntries(), true);
    // Takes the Laid by value, so each damaged case patches its own copy with a little-endian
    // 32-bit value at byte offset at.
    auto damaged = [](Laid laid, size_t at, int32_t value) {
        putLe32(laid.bytes, at, value);
        return laid.bytes;
    };
    auto withBlock = [](const Bytes& block) {
        return layArchive({{"title.bmp", block}}, false).bytes;
    };
    // Changes one byte inside the footer's magic, so the footer no longer matches.
    Bytes wrongMagic = absolute.bytes;
    wrongMagic[absolute.footerAt + 2] = 'x';
    Bytes hello = literalBlock("hello");
    // These blocks change the 32-bit length at the start of the block. cutStream keeps only 7
    // bytes. oversize claims 0x7FFFFFFF, negative claims -1, and promisesMore claims 10 bytes when
    // only 5 follow.
    Bytes cutStream(hello.begin(), hello.begin() + 7);
    Bytes oversize = hello;
    putLe32(oversize, 0, 0x7FFFFFFF);
    Bytes negative = hello;
    putLe32(negative, 0, -1);
    Bytes promisesMore = hello;
    putLe32(promisesMore, 0, 10);

    // The cases show two kinds of failure. A file with no footer or a wrong footer leaves the name
    // in the output and turns the slot off. Every other failure empties the output, logs "can't
    // open(3)" and leaves the slot enabled.
    struct Case {
        const char* what;
        Bytes archive;
        std::string name;
        int result;
        std::string output;
        std::string content;
        bool notFound;  // "can't open(3)" follows the lines of fopen_case
        bool enabledAfter;
    } cases[] = {
        {"absolute offsets", absolute.bytes, "title.bmp", 1, temporaryName(absolute, 0, "title.bmp"), "hello", false,
         true},
        {"offsets from the end", fromEnd.bytes, "title.bmp", 1, temporaryName(fromEnd, 0, "title.bmp"), "hello", false,
         true},
        {"folder part and other case", absolute.bytes, "pics/Title.BMP", 1, temporaryName(absolute, 0, "title.bmp"),
         "hello", false, true},
        {"backslash folder part", absolute.bytes, "pics\\TITLE.bmp", 1, temporaryName(absolute, 0, "title.bmp"),
         "hello", false, true},
        {"names equal but for case: the first", absolute.bytes, "readme.TXT", 1,
         temporaryName(absolute, 1, "Readme.txt"), "first", false, true},
        {"names equal but for case, from the end", fromEnd.bytes, "README.txt", 1,
         temporaryName(fromEnd, 1, "Readme.txt"), "first", false, true},
        {"empty entry", absolute.bytes, "EMPTY.txt", 1, temporaryName(absolute, 3, "empty.txt"), "", false, true},
        {"missing entry", absolute.bytes, "nothere.png", 0, "", "", true, true},
        {"empty last component", absolute.bytes, "pics/", 0, "", "", true, true},
        {"no footer", text("this file holds no archive at all"), "title.bmp", 0, "title.bmp", "", false, false},
        {"wrong footer", wrongMagic, "title.bmp", 0, "title.bmp", "", false, false},
        {"shorter than a footer", {'s', 'b', 'X', 0, 0}, "title.bmp", 0, "", "", true, true},
        {"directory outside the file", damaged(absolute, absolute.footerAt + 3, 100000), "title.bmp", 0, "", "", true,
         true},
        {"stored size beyond the file", damaged(absolute, absolute.sizeFieldAt[0], 1000), "title.bmp", 0, "", "", true,
         true},
        {"stored size below 4", damaged(absolute, absolute.sizeFieldAt[0], 3), "title.bmp", 0, "", "", true, true},
        {"negative data offset", damaged(absolute, absolute.offsetFieldAt[0], -5), "title.bmp", 0, "", "", true, true},
        {"data offset past the end", damaged(fromEnd, fromEnd.offsetFieldAt[0], 4), "title.bmp", 0, "", "", true,
         true},
        {"truncated block", withBlock(cutStream), "title.bmp", 0, "", "", true, true},
        {"oversize length", withBlock(oversize), "title.bmp", 0, "", "", true, true},
        {"negative length", withBlock(negative), "title.bmp", 0, "", "", true, true},
        {"fewer bytes than the length", withBlock(promisesMore), "title.bmp", 0, "", "", true, true},
    };
    // enabled is set back to 1 before each case, because the footer cases turn the slot off and
    // would otherwise skip every later lookup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("game.sbx", c.archive);
        slot->enabled = 1;
        Lookup r = lookUp(slot, c.name);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.output, c.output);
        // The log always starts with missLog of the name. The real-file attempt fails before the
        // archive is read, because no file of that name exists in the folder.
        EXPECT_EQ(r.log, missLog(c.name) + (c.notFound ? "can't open(3): " + c.name + "\n" : ""));
        EXPECT_EQ(slot->enabled, c.enabledAfter ? 1 : 0);
        // On success, the slot remembers the temporary path and the file holds the entry's bytes.
        // On any failure, the slot's path stays empty.
        if (c.result == 1) {
            EXPECT_EQ(std::string(slot->temporaryPath), c.output);
            EXPECT_EQ(readFile(c.output), text(c.content));
        } else {
            EXPECT_STREQ(slot->temporaryPath, "");
        }
    }
    // No failed lookup left anything behind.
    lookUp(slot, "nothere.png");
    // rmdir only succeeds on an empty folder. Each lookup deletes the previous unpacked file, so
    // an empty folder shows the failed lookup left nothing behind.
    EXPECT_EQ(rmdir(sdFolder.c_str()), 0);
}

// The first lookup meets a file with no footer and turns the slot off. The second lookup then
// fails with code 0 and keeps the name as output, even though the archive is now valid.
TEST_F(ArchiveLookup, ADisabledSlotReportsWithoutLooking) {
    writeFile("game.sbx", "no archive here");
    EXPECT_EQ(lookUp(slot, "title.bmp").log, missLog("title.bmp"));
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    Lookup r = lookUp(slot, "title.bmp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "title.bmp");
    EXPECT_EQ(r.log, missLog("title.bmp") + "can't open(0): title.bmp\n");
}

// An empty archive path fails with code 2. A missing archive fails with code 1, after fopen_case's
// lines for the archive name itself. Both failures turn the slot off.
TEST_F(ArchiveLookup, UnnamedOrMissingArchiveDisablesTheSlot) {
    slot->archivePath[0] = 0;
    Lookup r = lookUp(slot, "title.bmp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "title.bmp");
    EXPECT_EQ(r.log, missLog("title.bmp") + "can't open(2): title.bmp\n");
    EXPECT_EQ(slot->enabled, 0);

    slot->enabled = 1;
    std::strcpy(slot->archivePath, "missing.sbx");
    r = lookUp(slot, "title.bmp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "title.bmp");
    EXPECT_EQ(r.log, missLog("title.bmp") + missLog("missing.sbx") + "can't open(1): title.bmp\n");
    EXPECT_EQ(slot->enabled, 0);
}

// The archive is found through the case-insensitive fallback. Its log shows the failed exact open
// and then the lowercase name that opened.
TEST_F(ArchiveLookup, ArchiveNameIsFoundCaseInsensitively) {
    std::strcpy(slot->archivePath, "GAME.SBX");
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    Lookup r = lookUp(slot, "title.bmp");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.log, missLog("title.bmp") + "fopen(\"GAME.SBX\", \"rb\") failed. Mode is rb\n" +
                         "can open(\"game.sbx\", \"rb\");\n");
}

// A real file matched regardless of case wins over the archive. The output keeps the name exactly
// as asked, and no temporary file is recorded. Separate name and output buffers are used here.
TEST_F(ArchiveLookup, ARealFileWinsOverTheArchive) {
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    writeFile("TITLE.bmp", "real");
    const char name[] = "title.BMP";
    char output[ARCHIVE_OUTPUT_SIZE] = "junk";
    testing::internal::CaptureStdout();
    int result = resolveArchiveFile(slot, name, output);
    std::fflush(stdout);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(output, "title.BMP");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "fopen(\"title.BMP\", \"rb\") failed. Mode is rb\ncan open(\"TITLE.bmp\", \"rb\");\n");
    EXPECT_STREQ(slot->temporaryPath, "");
}

// An empty name and a null name both give 0 and an empty output.
TEST_F(ArchiveLookup, EmptyOrNullNameEmptiesTheOutput) {
    char output[ARCHIVE_OUTPUT_SIZE] = "junk";
    EXPECT_EQ(resolveArchiveFile(slot, "", output), 0);
    EXPECT_STREQ(output, "");
    std::strcpy(output, "junk");
    EXPECT_EQ(resolveArchiveFile(slot, nullptr, output), 0);
    EXPECT_STREQ(output, "");
}

TEST_F(ArchiveLookup, EachLookupDeletesThePreviousFile) {
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    Lookup first = lookUp(slot, "title.bmp");
    ASSERT_EQ(first.result, 1);
    ASSERT_TRUE(fileExists(first.output));
    Lookup second = lookUp(slot, "readme.txt");
    ASSERT_EQ(second.result, 1);
    EXPECT_FALSE(fileExists(first.output));
    EXPECT_TRUE(fileExists(second.output));
    // Even a lookup that finds nothing deletes it.
    EXPECT_EQ(lookUp(slot, "nothere.png").result, 0);
    EXPECT_FALSE(fileExists(second.output));

    ASSERT_EQ(lookUp(slot, "title.bmp").result, 1);
    slot->reset();
    EXPECT_FALSE(fileExists(first.output));
    EXPECT_EQ(slot->enabled, 1);
    EXPECT_STREQ(slot->archivePath, "");
    EXPECT_STREQ(slot->temporaryPath, "");
}

// A folder sitting where the temporary file should go makes the write fail. The lookup returns 0,
// empties the output and logs the path. The slot stays enabled and the folder is left in place.
TEST_F(ArchiveLookup, UnwritableTemporaryFileFailsTheLookup) {
    const Laid laid = layArchive(standardEntries(), false);
    writeFile("game.sbx", laid.bytes);
    const std::string target = temporaryName(laid, 0, "title.bmp");
    makeFolder(sdFolder);
    makeFolder(target);  // a folder where the file should go
    Lookup r = lookUp(slot, "title.bmp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.log, missLog("title.bmp") + "can't write to file: " + target + "\n");
    EXPECT_STREQ(slot->temporaryPath, "");
    EXPECT_EQ(slot->enabled, 1);
    EXPECT_TRUE(fileExists(target));  // what was there is left alone
}

// Sets up the global primaryArchive and secondaryArchive slots, which setArchiveNames fills. They
// are released in reverse order before the base TearDown runs.
class ArchiveNames : public ArchiveLookup {
protected:
    void SetUp() override {
        ArchiveLookup::SetUp();
        primaryArchive = createArchiveSlot();
        secondaryArchive = createArchiveSlot();
    }
    void TearDown() override {
        releaseArchiveSlot(secondaryArchive);
        releaseArchiveSlot(primaryArchive);
        ArchiveLookup::TearDown();
    }
};

// setArchiveNames turns the primary slot back on and copies both names. A second call, with an
// empty secondary name, deletes the primary's unpacked file, empties its temporary path and
// empties the secondary path.
TEST_F(ArchiveNames, NameBothSlotsAndResetThem) {
    writeFile("game.sbx", layArchive(standardEntries(), false).bytes);
    std::strcpy(primaryArchive->archivePath, "game.sbx");
    primaryArchive->enabled = 0;
    RtText primary("game.sbx");
    RtText secondary("other.sbx");
    setArchiveNames(primary.get(), secondary.get());
    EXPECT_EQ(primaryArchive->enabled, 1);
    EXPECT_STREQ(primaryArchive->archivePath, "game.sbx");
    EXPECT_STREQ(secondaryArchive->archivePath, "other.sbx");

    Lookup r = lookUp(primaryArchive, "title.bmp");
    ASSERT_EQ(r.result, 1);
    RtText empty;
    setArchiveNames(primary.get(), empty.get());
    EXPECT_FALSE(fileExists(r.output));
    EXPECT_STREQ(primaryArchive->temporaryPath, "");
    EXPECT_STREQ(secondaryArchive->archivePath, "");
}

// A name of ARCHIVE_PATH_SIZE - 1 bytes fits with its terminator. One byte more leaves the slot's
// path empty, so lookups fail with code 2.
TEST_F(ArchiveNames, PathsThatDoNotFitStayEmpty) {
    std::string longest(ARCHIVE_PATH_SIZE - 1, 'a');
    std::string tooLong(ARCHIVE_PATH_SIZE, 'a');
    RtText fits(longest.c_str());
    RtText overlong(tooLong.c_str());
    setArchiveNames(overlong.get(), fits.get());
    EXPECT_STREQ(primaryArchive->archivePath, "");
    EXPECT_EQ(std::string(secondaryArchive->archivePath), longest);
    Lookup r = lookUp(primaryArchive, "title.bmp");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.log, missLog("title.bmp") + "can't open(2): title.bmp\n");
}

// The folder of unpacked files as the host makes it.
class UnpackFolder : public ::testing::Test {
protected:
    // Removes any folder made and clears the variable, so no test sees another's folder.
    void TearDown() override {
        removeUnpackFolder();
        unsetenv("WOBBET_SD_DIR");
    }
    ScratchFolder scratch;
};

// Gives the permission bits, including the set-id and sticky bits, or 0 when stat fails.
mode_t modeOf(const std::string& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// With no variable set, a private folder is made with mode 0700 and a trailing slash. A second
// call returns the same folder, and removeUnpackFolder deletes it.
TEST_F(UnpackFolder, PrivateFolderIsMadeAtFirstUseAndRemoved) {
    unsetenv("WOBBET_SD_DIR");
    const std::string folder = unpackFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_LE(folder.size(), UNPACK_FOLDER_MAX_LENGTH);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(unpackFolder(), folder);
    removeUnpackFolder();
    EXPECT_FALSE(fileExists(folder));
}

// A named folder that is missing is made with mode 0700 and removed afterwards. A folder that
// already exists is used as is. Its trailing slash is not doubled, and it survives removal.
TEST_F(UnpackFolder, SettingNamesTheFolder) {
    const std::string named = scratch.path() + "/card";
    setenv("WOBBET_SD_DIR", named.c_str(), 1);
    EXPECT_EQ(unpackFolder(), named + "/");
    EXPECT_EQ(modeOf(named), 0700u);
    removeUnpackFolder();
    EXPECT_FALSE(fileExists(named));

    // A folder that was there already is used and left in place.
    makeFolder(named);
    setenv("WOBBET_SD_DIR", (named + "/").c_str(), 1);
    EXPECT_EQ(unpackFolder(), named + "/");
    removeUnpackFolder();
    EXPECT_TRUE(fileExists(named));
}

// The limit is 251 bytes with the added '/'. Past it, the setting is refused with a message, and
// another private folder with mode 0700 is used. The overlong folder is never created.
TEST_F(UnpackFolder, OverlongSettingIsRefused) {
    // 250 bytes and the added '/' fit; one more does not.
    std::string fits = scratch.path() + "/";
    // Pads with 'f' until the setting is exactly 250 bytes.
    fits += std::string(250 - fits.size(), 'f');
    setenv("WOBBET_SD_DIR", fits.c_str(), 1);
    EXPECT_EQ(unpackFolder(), fits + "/");
    removeUnpackFolder();

    std::string overlong = fits + "g";
    setenv("WOBBET_SD_DIR", overlong.c_str(), 1);
    testing::internal::CaptureStdout();
    const std::string folder = unpackFolder();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WOBBET_SD_DIR refused: longer than 251 bytes: " + overlong + "/\n");
    EXPECT_NE(folder, overlong + "/");
    EXPECT_FALSE(fileExists(overlong));
    EXPECT_EQ(modeOf(folder), 0700u);
}

}  // namespace

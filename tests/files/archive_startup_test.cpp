// The archive slots as start-up makes them and shut-down releases them.
#include "files/archive.h"
#include "runtime/lifecycle.h"

#include "tests/files/hand_archive.h"
#include "tests/files/scratch_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Returns the folder that holds the running program by reading the /proc/self/exe link. readlink
// does not add a terminator, so only its n bytes are used. If the link cannot be read, the result
// is an empty string. Everything from the last '/' onward is dropped.
std::string executableFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/'));
}

// initRuntime makes both slots enabled, with archivePath set to the program's folder and an empty
// temporaryPath. shutdownRuntime sets both slot pointers back to null. It also deletes the
// unpacked file and the sd folder it made.
TEST(ArchiveStartup, SlotsLiveFromStartUpToShutDown) {
    ScratchFolder scratch;
    const std::string sd = scratch.path() + "/sd";
    // Points the unpack folder into the scratch folder. This is what lets the test check, after
    // shut-down, that the folder is gone.
    setenv("WOBBET_SD_DIR", sd.c_str(), 1);
    const std::string archive = scratch.path() + "/game.sbx";
    writeFile(archive, layArchive({{"title.bmp", literalBlock("hello")}}, false).bytes);

    ASSERT_EQ(primaryArchive, nullptr);
    initRuntime(0, "archive start-up");
    ASSERT_NE(primaryArchive, nullptr);
    ASSERT_NE(secondaryArchive, nullptr);
    for (ArchiveSlot* slot : {primaryArchive, secondaryArchive}) {
        EXPECT_EQ(slot->enabled, 1);
        EXPECT_EQ(std::string(slot->archivePath), executableFolder());
        EXPECT_STREQ(slot->temporaryPath, "");
    }

    // Points the slot at the test archive. One buffer serves as both the name and the output, so
    // after the call it holds the path of the unpacked file.
    std::strcpy(primaryArchive->archivePath, archive.c_str());
    char buffer[ARCHIVE_OUTPUT_SIZE] = "title.bmp";
    ASSERT_EQ(resolveArchiveFile(primaryArchive, buffer, buffer), 1);
    const std::string unpacked = buffer;
    EXPECT_EQ(readFile(unpacked), text("hello"));

    shutdownRuntime();
    EXPECT_EQ(primaryArchive, nullptr);
    EXPECT_EQ(secondaryArchive, nullptr);
    EXPECT_FALSE(fileExists(unpacked));
    EXPECT_FALSE(fileExists(sd));
    unsetenv("WOBBET_SD_DIR");
}

}  // namespace

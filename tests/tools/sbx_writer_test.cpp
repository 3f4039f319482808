/*
 * Tests the archive writer. add must refuse names that are empty, longer than 255 bytes or that
 * hold a slash or backslash, and build must lay out one data block with its directory in two
 * offset forms.
 */
#include "tools/sbx_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SbxWriter, RefusesNamesTheDirectoryCannotHold) {
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"", "1 to 255 bytes"},
        {std::string(256, 'n'), "1 to 255 bytes"},
        {"pics/title.bmp", "folder part"},
        {"pics\\title.bmp", "folder part"},
    };
    // Each refused add must leave a message that holds the case's phrase; the last add shows that
    // a 255-byte name with no data is accepted.
    for (const Case& c : cases) {
        SbxWriter writer;
        std::string error;
        EXPECT_FALSE(writer.add(c.name, Bytes{1, 2, 3}, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    SbxWriter writer;
    std::string error;
    EXPECT_TRUE(writer.add(std::string(255, 'n'), Bytes{}, error)) << error;
}

TEST(SbxWriter, LaysOutBothOffsetForms) {
    SbxWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add("a", {'h', 'e', 'l', 'l', 'o'}, error));
    const Bytes block = {5, 0, 0, 0, 0x16, 'h', 'e', 'l', 'l', 'o', 0x11, 0, 0};
    Bytes absolute;
    ASSERT_TRUE(writer.build(false, absolute, error));
    Bytes expected = block;
    // The entry's 0 is where the 13-byte block starts, and the final four bytes, 13, are where the
    // directory begins, right after the block.
    expected.insert(expected.end(), {1, 'a', 0, 0, 0, 0, 13, 0, 0, 0, 0, 's', 'b', 'X', 13, 0, 0, 0});
    EXPECT_EQ(absolute, expected);

    // 31 bytes in all: the block at -31, the directory at -18.
    Bytes fromEnd;
    // From-end offsets are the absolute ones minus the size, 31, in little-endian: 0 - 31 gives E1
    // FF FF FF and 13 - 31 gives EE FF FF FF.
    ASSERT_TRUE(writer.build(true, fromEnd, error));
    expected = block;
    expected.insert(expected.end(),
                    {1, 'a', 0xE1, 0xFF, 0xFF, 0xFF, 13, 0, 0, 0, 0, 's', 'b', 'X', 0xEE, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(fromEnd, expected);
}

}  // namespace

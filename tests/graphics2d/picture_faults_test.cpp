// Pictures under attack and under faults: a PNG that decodes to far more
// than it weighs is refused before anything large is allocated, and the
// picture saves keep the old file whole on a full disk or a kill before the
// rename.
#include "graphics2d/image_rgba.h"
#include "graphics2d/png_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/peak_memory.h"
#include "tests/support/write_faults.h"

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <random>
#include <vector>

namespace {

// A 1-bit palette picture with transparency whose rows are all zero: a few
// kilobytes that expand 32 times on the way to RGBA.
bool writePaletteBomb(const std::string& path, uint32_t width, uint32_t height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row((width + 7) / 8, 0);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 2);
        png_byte alpha[1] = {0};
        png_set_tRNS(png, info, alpha, 1, nullptr);
        png_write_info(png, info);
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

TEST(PngBombs, PicturesBeyondTheDecodedCapFailAsBadFiles) {
    // The cap's own pixel count: 4 bytes a pixel once decoded.
    const uint32_t capPixels = static_cast<uint32_t>(PNG_DECODED_MAX_BYTES / 4);
    struct Case {
        uint32_t width, height;
        int result;
    };
    const Case cases[] = {
        {16, 4, 1},
        {2048, capPixels / 2048, 1},
        {2048, capPixels / 2048 + 1, 0},
        {80000, 1000, 0},
        {900000, 200, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path = folder.file("bomb.png");
        ASSERT_TRUE(writePaletteBomb(path, c.width, c.height));
        ImageRgba image;
        EXPECT_EQ(image.loadPng(path.c_str(), NO_COLOUR_KEY), c.result);
        long growthKb = peakMemoryGrowthKb([&] {
            ImageRgba copy;
            copy.loadPng(path.c_str(), NO_COLOUR_KEY);
        });
        EXPECT_GE(growthKb, 0);
        // A refused picture allocates next to nothing; one at the cap its
        // decoded rows and its RGBA image.
        const long boundKb = c.result == 0 ? 4 * 1024 : 3 * static_cast<long>(PNG_DECODED_MAX_BYTES / 1024);
        EXPECT_LT(growthKb, boundKb);
    }
}

struct SaveCase {
    const char* what;
    const char* file;
    // 1 when the picture was written.
    int (*save)(const char* file);
    const char* failureLine;  // printed when the save fails
};

constexpr int32_t SIDE = 256;  // well over the full disk's 64 KB in either form

// Noise, which no compression shrinks below the full disk's size.
std::vector<uint32_t> noise() {
    std::mt19937 random(27);
    std::vector<uint32_t> words(SIDE * SIDE);
    for (uint32_t& w : words) w = random();
    return words;
}

int saveBmp(const char* file) {
    std::vector<uint32_t> words = noise();
    std::vector<uint16_t> pixels(words.begin(), words.end());
    return saveBmpRgb565(file, pixels.data(), SIDE, SIDE);
}

int savePng(const char* file) { return savePngRgba(file, noise().data(), SIDE, SIDE); }

const SaveCase SAVES[] = {
    {"Bmp", "old.bmp", saveBmp, "can't write to file: "},
    {"Png", "old.png", savePng, ""},
};

class PictureSaves : public ::testing::TestWithParam<SaveCase> {};

TEST_P(PictureSaves, TheOldFileStaysWholeOnAFullDiskAndAKillBeforeTheRename) {
    const SaveCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file(c.file);
    writeTextFile(path, "old picture");

    ForkedResult full = runWithDiskFullAt(64 * 1024, [&] {
        int saved = c.save(path.c_str());
        std::fflush(stdout);
        _exit(saved);
    });
    EXPECT_TRUE(full.exited);
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out, c.failureLine[0] ? std::string(c.failureLine) + path + "\n" : "");
    EXPECT_TRUE(readTextFile(path) == "old picture");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{c.file});

    ForkedResult killed = runKilledBeforeRename([&] { c.save(path.c_str()); });
    EXPECT_FALSE(killed.exited);
    EXPECT_TRUE(readTextFile(path) == "old picture");

    ASSERT_EQ(c.save(path.c_str()), 1);
    ImageRgba image;
    EXPECT_EQ(image.loadPicture(path.c_str(), NO_COLOUR_KEY), 1);
    EXPECT_EQ(image.width, SIDE);
}

INSTANTIATE_TEST_SUITE_P(Writers, PictureSaves, ::testing::ValuesIn(SAVES),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace

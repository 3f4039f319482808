/*
 * Tests the picture writers. One test compares BMP output of RGB565 pixels byte for byte with a
 * known file, and another checks which inputs are refused. A round trip saves all 65536 RGB565
 * values and reads them back both through ImageRgba and through PIL via decodeWithPil. PNG output
 * of 32-bit words is read back the same two ways.
 */
#include "graphics2d/colour.h"
#include "graphics2d/image_rgba.h"
#include "tests/graphics2d/picture_oracle.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Turns a file's contents into bytes for comparison with an expected byte list.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BmpWriter, WritesTheExactBytesOfASmallPicture) {
    // 5 x 2, top row first: white, red, green, blue, the key; then a ramp.
    const uint16_t pixels[10] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0xF810, 0x0000, 0x0841, 0x1234, 0x8001, 0x7FFE};
    TempFolder folder;
    const std::string path = folder.file("small.bmp");
    ASSERT_EQ(saveBmpRgb565(path.c_str(), pixels, 5, 2), 1);
    // Each row is 5 pixels x 3 bytes = 15, padded to 16; the 54-byte header plus 2 rows of 16
    // gives 86, the size written in the header.
    const std::vector<uint8_t> want = {
        'B', 'M', 86, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                       // file header
        40, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,        // size, w, h, planes, bits, compression
        0, 0, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // bottom row first, B G R each, one padding byte
        0x00, 0x00, 0x00, 0x08, 0x08, 0x08, 0xA0, 0x44, 0x10, 0x08, 0x00, 0x80, 0xF0, 0xFC, 0x78, 0,
        0xF8, 0xFC, 0xF8, 0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0xF8, 0x00, 0x00, 0x80, 0x00, 0xF8, 0,
    };
    EXPECT_EQ(bytesOf(readTextFile(path)), want);
}

TEST(BmpWriter, RefusesWhatItCannotWrite) {
    const uint16_t pixel = 0;
    TempFolder folder;
    // A null path or null pixels are refused, and a refused save leaves no file behind.
    EXPECT_EQ(saveBmpRgb565(nullptr, &pixel, 1, 1), 0);
    EXPECT_EQ(saveBmpRgb565(folder.file("empty.bmp").c_str(), nullptr, 4, 4), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("empty.bmp")));
    const std::string unwritable = folder.file("no/such/folder.bmp");
    ::testing::internal::CaptureStdout();
    // A save into a folder that does not exist fails and prints both lines.
    EXPECT_EQ(saveBmpRgb565(unwritable.c_str(), &pixel, 1, 1), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "can't write to file: " + unwritable + "\ncan't open out file " + unwritable + "\n");
}

// Every RGB565 value once, saved and read back by the reader and by PIL.
TEST(BmpWriter, EveryRgb565ValueSurvivesTheRoundTrip) {
    // A 256 x 256 picture holds every 16-bit value once, with pixel p set to value p.
    std::vector<uint16_t> pixels(65536);
    for (uint32_t p = 0; p < 65536; ++p) pixels[p] = static_cast<uint16_t>(p);
    TempFolder folder;
    const std::string path = folder.file("all.bmp");
    ASSERT_EQ(saveBmpRgb565(path.c_str(), pixels.data(), 256, 256), 1);
    // 256 pixels x 3 bytes = 768 bytes a row, already a multiple of 4 so there is no padding, plus
    // the 54-byte header.
    EXPECT_EQ(readTextFile(path).size(), 54u + 256u * 768u);

    ImageRgba image;
    ASSERT_EQ(image.loadBmp(path.c_str(), NO_COLOUR_KEY), 1);
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    const std::vector<OraclePicture> pil = decodeWithPil({path});
    ASSERT_EQ(pil.size(), 1u);
    ASSERT_FALSE(pil[0].refused);
    ASSERT_EQ(pil[0].rgba.size(), 65536u * 4);
    // Every pixel must convert back to its own RGB565 value and be opaque, and PIL must agree byte
    // for byte.
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint8_t* got = image.rgba + p * 4;
        const int32_t colour = rgb565ToColour(static_cast<uint16_t>(p));
        ASSERT_EQ(rgbToColour(got[0], got[1], got[2]), colour) << p;
        ASSERT_EQ(got[3], 255);
        ASSERT_EQ(rgbToRgb565(got[0], got[1], got[2]), p);
        ASSERT_EQ(std::vector<uint8_t>(pil[0].rgba.begin() + p * 4, pil[0].rgba.begin() + p * 4 + 4),
                  std::vector<uint8_t>(got, got + 4))
            << p;
    }
}

TEST(PngWriter, WritesRgbaThatReadsBack) {
    // Words whose bytes in memory are B, G, R, A.
    const int32_t w = 7, h = 5;
    // Every channel stays within a byte: at x = 6, y = 4 the bytes are 180, 200, 216 and 255 - 240
    // = 15.
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            words.push_back(static_cast<uint32_t>(x * 30) | static_cast<uint32_t>(y * 50) << 8 |
                            static_cast<uint32_t>(x * y * 9) << 16 | static_cast<uint32_t>(255 - 10 * x * y) << 24);
    TempFolder folder;
    const std::string path = folder.file("out.png");
    ASSERT_EQ(savePngRgba(path.c_str(), words.data(), w, h), 1);

    ImageRgba image;
    ASSERT_EQ(image.loadPng(path.c_str(), NO_COLOUR_KEY), 1);
    const std::vector<OraclePicture> pil = decodeWithPil({path});
    ASSERT_EQ(pil.size(), 1u);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t v = words[i];
        // Expected RGBA takes red from bits 16..23, green from 8..15, blue from 0..7 and alpha
        // from 24..31.
        const std::vector<uint8_t> want = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
        EXPECT_EQ(std::vector<uint8_t>(image.rgba + i * 4, image.rgba + i * 4 + 4), want) << i;
        EXPECT_EQ(std::vector<uint8_t>(pil[0].rgba.begin() + i * 4, pil[0].rgba.begin() + i * 4 + 4), want) << i;
    }
}

TEST(PngWriter, FailsWithoutAFileOrPixels) {
    const uint32_t word = 0;
    TempFolder folder;
    // A missing folder, a zero width and a null path each make the save return 0.
    EXPECT_EQ(savePngRgba(folder.file("no/such/folder.png").c_str(), &word, 1, 1), 0);
    EXPECT_EQ(savePngRgba(folder.file("zero.png").c_str(), &word, 0, 1), 0);
    EXPECT_EQ(savePngRgba(nullptr, &word, 1, 1), 0);
}

}  // namespace

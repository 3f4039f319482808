/*
 * Tests ImageRgba::loadBmp on files made by buildBmp. Each accepted form (24 and 32 bits,
 * bottom-up and top-down rows, bit-field masks after or inside the header, 8-bit palettes behind
 * headers of several sizes) is read back and compared pixel by pixel as RGBA. Damaged files must
 * be refused and leave the image empty. The tests also cover a key colour turning transparent,
 * reuse or replacement of the pixel buffer, and finding a file whose name differs only in case.
 * The BmpReader fixture writes each file into its TempFolder, and the reader then opens it by
 * path.
 */
#include "graphics2d/image_rgba.h"
#include "tests/graphics2d/bmp_builder.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Rgb gradient(int32_t x, int32_t y) {
    // Gives each pixel of the small fixtures its own colour, so any row or column mix-up changes a
    // value.
    return {static_cast<uint8_t>(40 * x + 1), static_cast<uint8_t>(90 * y + 2), static_cast<uint8_t>(7 * x * y + 3)};
}

std::vector<Rgb> rainbowPalette(size_t n) {
    std::vector<Rgb> p;
    for (size_t k = 0; k < n; ++k)
        p.push_back({static_cast<uint8_t>(k * 7), static_cast<uint8_t>(k * 13 + 1), static_cast<uint8_t>(k * 29 + 2)});
    return p;
}

// Index (x + 2y) mod `modulus`, kept in the red field.
std::function<Rgb(int32_t, int32_t)> indices(int modulus) {
    // With modulus 9 and a 4-entry palette, some indices fall past the palette.
    return [modulus](int32_t x, int32_t y) { return Rgb{static_cast<uint8_t>((x + 2 * y) % modulus), 0, 0}; };
}

struct ReadCase {
    const char* name;
    BmpFixture fixture;
    std::function<void(std::string&)> patch;  // applied to the built bytes
    size_t expectedDataOffset;
};

void setMasksInHeader(std::string& file) {
    // File offsets 54, 58 and 62 are bytes 40..51 of the info header, inside a 124-byte header.
    patchLittleEndian(file, 14 + 40, 0xFF0000, 4);
    patchLittleEndian(file, 14 + 44, 0xFF00, 4);
    patchLittleEndian(file, 14 + 48, 0xFF, 4);
}

std::vector<ReadCase> readCases() {
    // Each case starts from the default 5 x 2, 24-bit gradient fixture, and edit changes only what
    // that case needs.
    auto make = [](auto edit) {
        BmpFixture f;
        f.pixel = gradient;
        edit(f);
        return f;
    };
    return {
        {"24 bits, 5 wide: stride 16", make([](BmpFixture&) {}), nullptr, 54},
        {"24 bits top-down", make([](BmpFixture& f) { f.height = -3; }), nullptr, 54},
        {"32 bits, 5 wide: stride 20", make([](BmpFixture& f) { f.bitsPerPixel = 32; }), nullptr, 54},
        {"32 bits top-down, 7 x 4", make([](BmpFixture& f) { f.bitsPerPixel = 32; f.width = 7; f.height = -4; }),
         nullptr, 54},
        {"32-bit bit fields after a 40-byte header", make([](BmpFixture& f) {
             f.bitsPerPixel = 32;
             // Masks follow the 40-byte header, so the data offset is 54 + 12 = 66.
             f.compression = 3;
             f.masksAfterHeader = {0xFF0000, 0xFF00, 0xFF};
         }),
         nullptr, 66},
        {"32-bit bit fields inside a 124-byte header", make([](BmpFixture& f) {
             f.bitsPerPixel = 32;
             f.compression = 3;
             // The header is 124 bytes, so the data offset is 14 + 124 = 138. The masks are
             // patched in afterwards by setMasksInHeader.
             f.headerSize = 124;
         }),
         setMasksInHeader, 138},
        {"8 bits, 256 colours", make([](BmpFixture& f) {
             f.bitsPerPixel = 8;
             f.width = 17;
             f.height = 9;
             // The data offset is 54 + 256 * 4 = 1078.
             f.palette = rainbowPalette(256);
             // The largest index is 16 * 15 + 8 = 248, which is still inside the palette.
             f.pixel = [](int32_t x, int32_t y) { return Rgb{static_cast<uint8_t>(x * 15 + y), 0, 0}; };
         }),
         nullptr, 1078},
        {"8 bits after a 124-byte header", make([](BmpFixture& f) {
             f.bitsPerPixel = 8;
             f.headerSize = 124;
             // The data offset is 14 + 124 + 1024 = 1162.
             f.palette = rainbowPalette(256);
             f.pixel = indices(256);
         }),
         nullptr, 1162},
        {"8 bits after a 108-byte header, top-down", make([](BmpFixture& f) {
             f.bitsPerPixel = 8;
             f.headerSize = 108;
             f.height = -3;
             // The data offset is 14 + 108 + 16 * 4 = 186.
             f.palette = rainbowPalette(16);
             f.pixel = indices(16);
         }),
         nullptr, 186},
        {"8 bits, indices past a 4-entry palette", make([](BmpFixture& f) {
             f.bitsPerPixel = 8;
             f.width = 7;
             f.palette = rainbowPalette(4);
             // Indices 4..8 point past the palette and must read as black. The data offset is 54 +
             // 16 = 70.
             f.pixel = indices(9);
         }),
         nullptr, 70},
        {"1 x 1", make([](BmpFixture& f) { f.width = 1; f.height = 1; }), nullptr, 54},
    };
}

// What the reader must give for pixel (x, y) of a fixture.
Rgb expectedColour(const BmpFixture& f, int32_t x, int32_t y) {
    const Rgb stored = f.pixel(x, y);
    if (f.bitsPerPixel != 8) return stored;
    // An index at or past the palette size is expected to read as black.
    return stored.r < f.palette.size() ? f.palette[stored.r] : Rgb{0, 0, 0};
}

class BmpReader : public ::testing::Test {
protected:
    TempFolder folder;
    std::string write(const std::string& bytes, const char* name = "picture.bmp") {
        const std::string path = folder.file(name);
        // Writes the raw bytes to a file in the test folder and returns its path, so loadBmp reads
        // a real file.
        writeTextFile(path, bytes);
        return path;
    }
};

TEST_F(BmpReader, ReadsEveryFormAndLayout) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        std::string bytes = buildBmp(c.fixture);
        if (c.patch) c.patch(bytes);
        // Confirms the builder placed the data offset where the case expects, before the reader is
        // tried.
        ASSERT_EQ(uint8_t(bytes[BMP_DATA_OFFSET_AT]) | uint8_t(bytes[BMP_DATA_OFFSET_AT + 1]) << 8,
                  static_cast<int>(c.expectedDataOffset));
        ImageRgba image;
        ASSERT_EQ(image.loadBmp(write(bytes).c_str(), NO_COLOUR_KEY), 1);
        const int32_t rows = std::abs(c.fixture.height);
        ASSERT_EQ(image.width, c.fixture.width);
        ASSERT_EQ(image.height, rows);
        // A fresh image allocates exactly 4 bytes per pixel.
        EXPECT_EQ(image.capacity, c.fixture.width * rows * 4);
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < c.fixture.width; ++x) {
                const Rgb want = expectedColour(c.fixture, x, y);
                const uint8_t* got = image.pixelAt(x, y);
                // Pixels come back in R, G, B, A order, with alpha 255 when no key is given.
                ASSERT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}),
                          (std::vector<int>{want.r, want.g, want.b, 255}))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

struct FailCase {
    const char* name;
    std::function<void(std::string&)> damage;  // applied to a valid 24-bit 5 x 2 file
};

std::vector<FailCase> failCases() {
    auto field = [](size_t at, uint32_t value, int n) {
        // Returns a damage function that overwrites one little-endian field.
        return [=](std::string& f) { patchLittleEndian(f, at, value, n); };
    };
    // The valid base file is 54 + 16 * 2 = 86 bytes. So offset 87 points past its end, and header
    // size 41 ends at byte 55, past the data offset of 54. 0x8000 * 0x4000 * 4 is 2^31, and 20000
    // x 20000 needs 1.2e9 pixel bytes from a file of 86.
    return {
        {"not BM", field(1, 'N', 1)},
        {"cut inside the file header", [](std::string& f) { f.resize(12); }},
        {"cut inside the info header", [](std::string& f) { f.resize(30); }},
        {"one pixel byte short", [](std::string& f) { f.pop_back(); }},
        {"no pixel block", [](std::string& f) { f.resize(54); }},
        {"data offset 0", field(BMP_DATA_OFFSET_AT, 0, 4)},
        {"data offset below 54", field(BMP_DATA_OFFSET_AT, 53, 4)},
        {"data offset past the end", field(BMP_DATA_OFFSET_AT, 87, 4)},
        {"data offset far past the end", field(BMP_DATA_OFFSET_AT, 0xFFFFFFF0u, 4)},
        {"header size below 40", field(BMP_HEADER_SIZE_AT, 12, 4)},
        {"header reaching past the data offset", field(BMP_HEADER_SIZE_AT, 41, 4)},
        {"16 bits per pixel", field(BMP_BITS_AT, 16, 2)},
        {"1 bit per pixel", field(BMP_BITS_AT, 1, 2)},
        {"run-length compression", field(BMP_COMPRESSION_AT, 1, 4)},
        {"bit fields at 24 bits", field(BMP_COMPRESSION_AT, 3, 4)},
        {"width 0", field(BMP_WIDTH_AT, 0, 4)},
        {"negative width", field(BMP_WIDTH_AT, static_cast<uint32_t>(-5), 4)},
        {"height 0", field(BMP_HEIGHT_AT, 0, 4)},
        {"stride times height overflows", [](std::string& f) {
             patchLittleEndian(f, BMP_WIDTH_AT, 0x7FFFFFFF, 4);
             patchLittleEndian(f, BMP_HEIGHT_AT, 0x7FFFFFFF, 4);
         }},
        {"width times height times 4 overflows", [](std::string& f) {
             patchLittleEndian(f, BMP_WIDTH_AT, 0x8000, 4);
             patchLittleEndian(f, BMP_HEIGHT_AT, 0x4000, 4);
         }},
        {"most negative height", field(BMP_HEIGHT_AT, 0x80000000u, 4)},
        {"large picture in a small file", [](std::string& f) {
             patchLittleEndian(f, BMP_WIDTH_AT, 20000, 4);
             patchLittleEndian(f, BMP_HEIGHT_AT, 20000, 4);
         }},
    };
}

TEST_F(BmpReader, RefusesDamagedFilesAndEmptiesTheImage) {
    BmpFixture base;
    base.pixel = gradient;
    const std::string valid = buildBmp(base);
    ImageRgba image;
    // The undamaged file is accepted first, so each refusal below comes from its damage alone.
    ASSERT_EQ(image.loadBmp(write(valid).c_str(), NO_COLOUR_KEY), 1);
    for (const FailCase& c : failCases()) {
        SCOPED_TRACE(c.name);
        std::string bytes = valid;
        c.damage(bytes);
        // A buffer is prepared before each load, so the checks show that a failed load frees
        // existing pixels.
        image.prepare(3, 3);
        EXPECT_EQ(image.loadBmp(write(bytes).c_str(), NO_COLOUR_KEY), 0);
        EXPECT_EQ(image.rgba, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.capacity, 0);
    }
}

TEST_F(BmpReader, RefusesBitFieldsOtherThanPlainOrder) {
    struct MaskCase {
        const char* name;
        std::vector<uint32_t> masks;
    };
    // Only the masks 0xFF0000, 0xFF00 and 0xFF are accepted. Without masks, a 40-byte bit-field
    // file has none to read.
    const MaskCase cases[] = {
        {"red and blue swapped", {0xFF, 0xFF00, 0xFF0000}},
        {"16-bit masks", {0xF800, 0x07E0, 0x1F}},
        {"masks outside the headers", {}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFixture f;
        f.bitsPerPixel = 32;
        f.compression = 3;
        f.masksAfterHeader = c.masks;
        f.pixel = gradient;
        ImageRgba image;
        EXPECT_EQ(image.loadBmp(write(buildBmp(f)).c_str(), NO_COLOUR_KEY), 0);
    }
}

TEST_F(BmpReader, MissingFileAndNullNameFail) {
    ImageRgba image;
    image.prepare(2, 2);
    EXPECT_EQ(image.loadBmp(folder.file("absent.bmp").c_str(), NO_COLOUR_KEY), 0);
    EXPECT_EQ(image.rgba, nullptr);
    image.prepare(2, 2);
    // A null file name fails and also frees the prepared buffer.
    EXPECT_EQ(image.loadBmp(nullptr, NO_COLOUR_KEY), 0);
    EXPECT_EQ(image.capacity, 0);
}

TEST_F(BmpReader, KeyColourBecomesTransparent) {
    // The key argument 0x8000FF uses the 0x00BBGGRR layout, so it means r 255, g 0, b 128.
    const Rgb key{255, 0, 128};
    const Rgb nearKey{255, 0, 136};  // the same in RGB565, yet not the key
    BmpFixture f24;
    f24.pixel = [&](int32_t x, int32_t y) { return x == 1 ? key : (x == 2 ? nearKey : gradient(x, y)); };
    BmpFixture f8;
    f8.bitsPerPixel = 8;
    // Palette index 1 is the key colour. With index x % 3, columns 1 and 4 are keyed.
    f8.palette = {{1, 2, 3}, key, nearKey};
    f8.pixel = [](int32_t x, int32_t) { return Rgb{static_cast<uint8_t>(x % 3), 0, 0}; };
    for (const BmpFixture* f : {&f24, &f8}) {
        SCOPED_TRACE(f->bitsPerPixel);
        ImageRgba image;
        ASSERT_EQ(image.loadBmp(write(buildBmp(*f)).c_str(), 0x8000FF), 1);
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                const Rgb want = expectedColour(*f, x, y);
                // The key is matched on all three full 8-bit channels, so the near key must stay
                // opaque.
                const bool isKey = want.r == key.r && want.g == key.g && want.b == key.b;
                const uint8_t* got = image.pixelAt(x, y);
                if (isKey) {
                    // A key pixel becomes fully zero, colour bytes included, not just transparent.
                    EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}), (std::vector<int>{0, 0, 0, 0}));
                } else {
                    EXPECT_EQ(got[3], 255) << x << "," << y;
                    EXPECT_EQ(got[2], want.b);
                }
            }
        }
    }
}

TEST_F(BmpReader, KeepsALargeEnoughBufferAndReplacesASmallOne) {
    BmpFixture f;
    f.pixel = gradient;
    const std::string path = write(buildBmp(f));
    ImageRgba image;
    // 10 x 10 gives a 400-byte buffer, more than the 40 bytes a 5 x 2 picture needs.
    image.prepare(10, 10);
    uint8_t* before = image.rgba;
    ASSERT_EQ(image.loadBmp(path.c_str(), NO_COLOUR_KEY), 1);
    // A buffer large enough is kept, along with its larger capacity.
    EXPECT_EQ(image.rgba, before);
    EXPECT_EQ(image.capacity, 400);
    EXPECT_EQ(image.width, 5);

    image.free();
    // A 4-byte buffer is too small, so the load replaces it with one of exactly 40 bytes.
    image.prepare(1, 1);
    ASSERT_EQ(image.loadBmp(path.c_str(), NO_COLOUR_KEY), 1);
    EXPECT_EQ(image.capacity, 5 * 2 * 4);
    EXPECT_EQ(image.width, 5);
}

TEST_F(BmpReader, FindsAFileWhoseNameDiffersInCase) {
    BmpFixture f;
    f.pixel = gradient;
    write(buildBmp(f), "Title.BMP");
    ImageRgba image;
    // Only the case of the name differs from the file that was written.
    EXPECT_EQ(image.loadBmp(folder.file("title.bmp").c_str(), NO_COLOUR_KEY), 1);
    EXPECT_EQ(image.width, 5);
}

}  // namespace

// Hand-made BMP files for the reader tests: every header field can be set,
// so each fixture shows one fault or one form of the format.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

struct BmpFixture {
    int32_t width = 5;
    int32_t height = 2;  // negative: rows stored top-down
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    std::vector<uint32_t> masksAfterHeader;  // bit-field masks after a 40-byte header
    std::vector<Rgb> palette;                // 8-bit files
    // The colour (24/32 bits) or palette index (8 bits, in r) of pixel (x, y),
    // y counted from the top of the picture.
    std::function<Rgb(int32_t, int32_t)> pixel;
};

// The file's bytes; data offset = everything before the pixels.
std::string buildBmp(const BmpFixture& f);

// Overwrites n little-endian bytes at a position.
void patchLittleEndian(std::string& file, size_t position, uint32_t value, int n);

// Byte positions of header fields.
constexpr size_t BMP_DATA_OFFSET_AT = 10;
constexpr size_t BMP_HEADER_SIZE_AT = 14;
constexpr size_t BMP_WIDTH_AT = 18;
constexpr size_t BMP_HEIGHT_AT = 22;
constexpr size_t BMP_BITS_AT = 28;
constexpr size_t BMP_COMPRESSION_AT = 30;

// The BMP writer: 24-bit, bottom-up, rows padded to 4 bytes.
#include "graphics2d/image_rgba.h"

#include "files/atomic_file.h"

#include <cstdio>
#include <vector>

namespace {

// Little-endian, as BMP fields are stored. Only the low 16 bits of v are written.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFFu);
    putU16(out, v >> 16);
}

// The 14-byte file header plus the 40-byte info header; pixel rows start right after them.
constexpr uint32_t HEADERS_SIZE = 54;
constexpr uint32_t RESOLUTION = 10000;

// Height is written positive, which makes the file bottom-up. Compression 0 with an image-size
// field of 0 marks plain pixels. The file size is 54 plus stride x height.
std::vector<uint8_t> headers(int32_t width, int32_t height, uint32_t stride) {
    std::vector<uint8_t> out;
    out.reserve(HEADERS_SIZE);
    out.push_back('B');
    out.push_back('M');
    putU32(out, HEADERS_SIZE + stride * static_cast<uint32_t>(height));
    putU16(out, 0);
    putU16(out, 0);
    putU32(out, HEADERS_SIZE);
    putU32(out, 40);
    putU32(out, static_cast<uint32_t>(width));
    putU32(out, static_cast<uint32_t>(height));
    putU16(out, 1);
    putU16(out, 24);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, RESOLUTION);
    putU32(out, RESOLUTION);
    putU32(out, 0);
    putU32(out, 0);
    return out;
}

}  // namespace

int saveBmpRgb565(const char* fileName, const uint16_t* pixels, int32_t width, int32_t height) {
    // A surface without pixels has nothing to save.
    if (!fileName || !pixels || width <= 0 || height <= 0) return 0;
    AtomicFile file;
    if (!file.open(fileName)) {
        std::printf("can't write to file: %s\n", fileName);
        std::printf("can't open out file %s\n", fileName);
        return 0;
    }
    // Rows are padded to 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const uint32_t stride = (3u * static_cast<uint32_t>(width) + 3u) & ~3u;
    const std::vector<uint8_t> head = headers(width, height, stride);
    bool written = file.write(head.data(), head.size());
    // Zeroed once. Each row fills only its first 3 x width bytes, so the padding stays 0 in every
    // row.
    std::vector<uint8_t> row(stride, 0);
    // The last pixel row is written first; a failed write ends the loop.
    for (int32_t y = height - 1; written && y >= 0; --y) {
        const uint16_t* in = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t p = in[x];
            // RGB565 into the file's B, G, R order, each channel moved to the top bits: 0xFFFF
            // gives 0xF8, 0xFC, 0xF8.
            row[3 * x] = static_cast<uint8_t>(p << 3);
            row[3 * x + 1] = static_cast<uint8_t>((p >> 3) & 0xFC);
            row[3 * x + 2] = static_cast<uint8_t>((p >> 11) << 3);
        }
        written = file.write(row.data(), stride);
    }
    if (!file.commit()) {
        std::printf("can't write to file: %s\n", fileName);
        return 0;
    }
    return 1;
}

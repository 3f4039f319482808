#include "renderer/raster_dither.h"

#include "renderer/upper_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

const int32_t ORDERED_DITHER_4X4[16] = {0 * 256,  8 * 256, 2 * 256,  10 * 256, 12 * 256, 4 * 256,
                                        14 * 256, 6 * 256, 3 * 256,  11 * 256, 1 * 256,  9 * 256,
                                        15 * 256, 7 * 256, 13 * 256, 5 * 256};

namespace {

constexpr uint32_t DITHER_TABLE_ENTRIES = 32768;

// The cube's colour at index r x 45 + g x 5 + b.
constexpr int32_t cubeIndex(int32_t r, int32_t g, int32_t b) { return r * 45 + g * 5 + b; }

// Dither indexes of two RGB565 pixels held in one word (pixel 0 in the low
// half), each with the kernel value in its half. Red lands in bits 12..14,
// green in 8..11 and blue in 3..5; no half's sum reaches into the other, so
// both halves follow the one-pixel rule exactly.
uint32_t ditherIndexes(uint32_t pixels, uint32_t kernels) {
    uint32_t red = (((pixels & 0xF800F800u) >> 2) + (kernels & 0x3E003E00u)) & 0x70007000u;
    uint32_t greenBlue = (pixels & 0x07DF07DFu) + ((kernels >> 4) & 0x07C007C0u) + ((kernels >> 9) & 0x001F001Fu);
    // The sums stay below 0x5000, so the mask only documents the table's size.
    return (red | greenBlue) & 0x7FFF7FFFu;
}

uint32_t pairOf(uint32_t low, uint32_t high) { return low | (high << 16); }

}  // namespace

void initDitherTables(RasterBuffer* buffer, int32_t colourCount, const uint8_t* colourIndexes,
                      int32_t* colourTable) {
    if (colourCount < DITHER_CUBE_COLOURS) {
        std::fputs("zdither: not enough colors\n", stderr);
        std::exit(1);
    }
    closeDitherTables(buffer);
    if (colourTable) std::fill_n(colourTable, colourCount, 0);
    buffer->colourCount = colourCount;
    // A count too large for the window asks for more than it holds, so the
    // allocator refuses it (and says so) rather than wrapping around.
    uint64_t tableBytes = static_cast<uint64_t>(colourCount) * sizeof(uint32_t);
    buffer->colourTable =
        static_cast<uint32_t*>(UpperCalloc(static_cast<uint32_t>(std::min<uint64_t>(tableBytes, UINT32_MAX))));
    for (int32_t r = 0; r <= 4; ++r)
        for (int32_t g = 0; g <= 8; ++g)
            for (int32_t b = 0; b <= 4; ++b) {
                int32_t entry = ((r * 255 / 4) << 16) | ((g * 255 / 8) << 8) | (b * 255 / 4);
                if (buffer->colourTable) buffer->colourTable[cubeIndex(r, g, b)] = static_cast<uint32_t>(entry);
                if (colourTable) colourTable[cubeIndex(r, g, b)] = entry;
            }

    if (!colourIndexes) return;
    buffer->ditherTable = static_cast<uint8_t*>(UpperMalloc(DITHER_TABLE_ENTRIES));
    if (!buffer->ditherTable) return;
    for (uint32_t i = 0; i < DITHER_TABLE_ENTRIES; ++i) {
        int32_t r = (i >> 12) & 7, g = (i >> 8) & 15, b = (i >> 3) & 7;
        // The dither never produces levels past the cube; those entries
        // would otherwise name colours the caller's array does not have.
        bool inCube = r <= 4 && g <= 8 && b <= 4;
        buffer->ditherTable[i] = inCube ? colourIndexes[cubeIndex(r, g, b)] : 0;
    }
}

void closeDitherTables(RasterBuffer* buffer) {
    releaseUpper(buffer->colourTable);
    buffer->colourTable = nullptr;
    releaseUpper(buffer->ditherTable);
    buffer->ditherTable = nullptr;
}

void ditherRasterToFrame(const RasterBuffer* buffer, uint8_t* destination, int32_t rowBytes) {
    if (!buffer || !buffer->pixels || !buffer->ditherTable || !destination) return;
    const uint8_t* table = buffer->ditherTable;
    const auto* source = reinterpret_cast<const uint8_t*>(buffer->pixels);
    const int32_t width = buffer->width;
    for (int32_t y = 0; y < buffer->height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(source + static_cast<ptrdiff_t>(y) * buffer->lineBytes);
        uint8_t* out = destination + static_cast<ptrdiff_t>(y) * rowBytes;
        const int32_t* kernel = ORDERED_DITHER_4X4 + (y & 3) * 4;
        // The kernel pairs of the columns 0, 1 and 2, 3 of each group of four.
        const uint32_t kernels[2] = {pairOf(kernel[0], kernel[1]), pairOf(kernel[2], kernel[3])};
        int32_t x = 0;
        for (; x + 2 <= width; x += 2) {
            uint32_t indexes = ditherIndexes(pairOf(row[x], row[x + 1]), kernels[(x >> 1) & 1]);
            out[x] = table[indexes & 0xFFFF];
            out[x + 1] = table[indexes >> 16];
        }
        // An odd width leaves one pixel, converted by the same rule.
        if (x < width) out[x] = table[ditherIndexes(row[x], static_cast<uint32_t>(kernel[x & 3])) & 0xFFFF];
    }
}

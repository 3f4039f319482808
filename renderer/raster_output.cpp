/*
 * Converts the buffer's RGB565 rows into a caller's frame in the layout the buffer's mode names,
 * and fills 3-byte pixels. copyRasterToFrame steps through rows with sourceRow and converts each
 * pixel with xrgbOf, or each group of four with rgb24Group. Both write through storeLittle32, so
 * the bytes come out in the same order on any host. The 8-bit mode is passed on to
 * ditherRasterToFrame.
 */
#include "renderer/raster_output.h"

#include "renderer/raster_dither.h"

#include <cstddef>
#include <cstring>

namespace {

// Stores a word as four bytes, low byte first, whatever the host's order,
// with no alignment asked of the destination.
void storeLittle32(uint8_t* destination, uint32_t word) {
    destination[0] = static_cast<uint8_t>(word);
    destination[1] = static_cast<uint8_t>(word >> 8);
    destination[2] = static_cast<uint8_t>(word >> 16);
    destination[3] = static_cast<uint8_t>(word >> 24);
}

const uint16_t* sourceRow(const RasterBuffer* buffer, int32_t y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(buffer->pixels) +
                                             static_cast<ptrdiff_t>(y) * buffer->lineBytes);
}

// Each channel's bits go to the top of its byte and the low bits stay 0: 0xFFFF gives 0x00F8FCF8,
// and 0xF800 gives 0x00F80000.
uint32_t xrgbOf(uint32_t pixel) {
    return ((pixel >> 11) << 19) | (((pixel >> 5) & 0x3F) << 10) | ((pixel & 0x1F) << 3);
}

// Blue to bits 3..7 and green to bits 10..15 of each half of a pixel pair.
uint32_t expandBlueGreen(uint32_t pair) { return ((pair & 0x001F001Fu) << 3) | ((pair & 0x07E007E0u) << 5); }

// Pixels 0 and 1 in `a`, 2 and 3 in `b` (the first of each in the low half)
// into the group's three 24-bit words.
void rgb24Group(uint32_t a, uint32_t b, uint8_t* out) {
    uint32_t ea = expandBlueGreen(a), eb = expandBlueGreen(b);
    // Pixel 1's red comes down to byte 0, pixel 0's expanded blue and green move up to bytes 1 and
    // 2, and pixel 0's red rises to bits 27..31, which is byte 3.
    storeLittle32(out, ((a & 0xF800u) << 16) | ((ea & 0xFFFFu) << 8) | ((a & 0xF8000000u) >> 24));
    storeLittle32(out + 4, (ea & 0xFFFF0000u) | (b & 0xF800u) | ((eb >> 8) & 0xFFu));
    storeLittle32(out + 8, ((b & 0xF8000000u) >> 8) | (eb << 24) | (eb >> 16));
}

uint32_t pairAt(const uint16_t* row, int32_t x) { return row[x] | (static_cast<uint32_t>(row[x + 1]) << 16); }

}  // namespace

void copyRasterToFrame(const RasterBuffer* buffer, void* destination, int32_t destinationLine) {
    if (!buffer || !buffer->pixels || !destination) return;
    auto* frame = static_cast<uint8_t*>(destination);
    const int32_t width = buffer->width;
    // The destination's row length in pixels: a destinationLine of 640 gives 320, so XRGB32 rows
    // lie 1280 bytes apart and RGB24 rows lie 960 apart.
    const ptrdiff_t pixelsApart = destinationLine >> 1;
    switch (buffer->mode) {
    case RASTER_MODE_RGB565:
        for (int32_t y = 0; y < buffer->height; ++y)
            std::memcpy(frame + static_cast<ptrdiff_t>(y) * destinationLine, sourceRow(buffer, y),
                        static_cast<size_t>(width) * 2);
        break;
    case RASTER_MODE_DITHER8:
        ditherRasterToFrame(buffer, frame, destinationLine >> 1);
        break;
    case RASTER_MODE_XRGB32:
        for (int32_t y = 0; y < buffer->height; ++y) {
            const uint16_t* row = sourceRow(buffer, y);
            uint8_t* out = frame + y * pixelsApart * 4;
            for (int32_t x = 0; x < width; ++x) storeLittle32(out + x * 4, xrgbOf(row[x]));
        }
        break;
    case RASTER_MODE_RGB24:
        for (int32_t y = 0; y < buffer->height; ++y) {
            const uint16_t* row = sourceRow(buffer, y);
            uint8_t* out = frame + y * pixelsApart * 3;
            // Each group of four pixels starts 3 x bytes into the row; with a width of 10, pixels
            // 0..7 are written and pixels 8 and 9 are not.
            for (int32_t x = 0; x + 4 <= width; x += 4) rgb24Group(pairAt(row, x), pairAt(row, x + 2), out + x * 3);
        }
        break;
    default:
        break;
    }
}

void fillRgb24(uint8_t* destination, uint8_t r, uint8_t g, uint8_t b, int32_t count) {
    const uint8_t group[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
    // A count below 4 still writes one group: a count of 2 writes 12 bytes, and a count of 10
    // writes 24.
    int32_t groups = count / 4 < 1 ? 1 : count / 4;
    for (int32_t i = 0; i < groups; ++i) std::memcpy(destination + static_cast<ptrdiff_t>(i) * 12, group, 12);
}

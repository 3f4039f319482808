/*
 * Renders the built-in font into a 128 x 64 RGBA picture. Each of characters 32..127 gets an 8 x 8
 * cell holding its 5 x 6 glyph in white, ringed by a one-pixel near-black outline. The cells start
 * two cell rows down, so the area for characters 0..31 is left as prepare leaves it.
 */
#include "graphics2d/bitmap_font.h"
#include "graphics2d/image_rgba.h"

namespace {

constexpr int32_t PICTURE_WIDTH = 128;
constexpr int32_t PICTURE_HEIGHT = 64;
constexpr int32_t CELL = 8;

// Characters 32..127: bit (row x 5 + column) is the glyph pixel at that
// column and row of its 5 x 6 box.
constexpr uint32_t BUILTIN_GLYPHS[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

// Whether cell pixel (cx, cy) is a set pixel of the glyph word; the glyph
// occupies cell columns 1..5 and rows 1..6.
bool glyphPixel(uint32_t word, int32_t cx, int32_t cy) {
    // Example: cx = 0 gives q = -1, which is outside the box, so callers can probe neighbours one
    // step past the glyph without a range check. The highest bit read is 5 x 5 + 4 = 29.
    const int32_t q = cx - 1, r = cy - 1;
    if (q < 0 || q > 4 || r < 0 || r > 5) return false;
    return (word >> (r * 5 + q)) & 1u;
}

// Writes opaque grey, with R, G and B all equal.
void setPixel(ImageRgba& image, int32_t x, int32_t y, uint8_t grey) {
    uint8_t* p = image.pixelAt(x, y);
    p[0] = p[1] = p[2] = grey;
    p[3] = 255;
}

}  // namespace

void buildBuiltinFontImage(ImageRgba& image) {
    image.prepare(PICTURE_WIDTH, PICTURE_HEIGHT);
    for (int32_t c = 32; c < 128; ++c) {
        const uint32_t word = BUILTIN_GLYPHS[c - 32];
        // Example: 'A' (65) is index 33, so left = 8 x 1 = 8 and top = 16 + 8 x 2 = 32.
        const int32_t left = CELL * ((c - 32) % 16), top = 2 * CELL + CELL * ((c - 32) / 16);
        // Column 7 of a cell always stays transparent.
        for (int32_t cy = 0; cy < CELL; ++cy) {
            for (int32_t cx = 0; cx < CELL - 1; ++cx) {
                // A pixel outside the glyph but next to it horizontally or vertically becomes
                // outline grey 8. Diagonal neighbours don't count. The outline can reach cell
                // columns 0 and 6 and rows 0 and 7.
                if (glyphPixel(word, cx, cy)) {
                    setPixel(image, left + cx, top + cy, 255);
                } else if (glyphPixel(word, cx - 1, cy) || glyphPixel(word, cx + 1, cy) ||
                           glyphPixel(word, cx, cy - 1) || glyphPixel(word, cx, cy + 1)) {
                    setPixel(image, left + cx, top + cy, 8);
                }
            }
        }
    }
}

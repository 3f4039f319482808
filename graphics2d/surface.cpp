/*
 * Keeps RGB565 pictures in upper memory, each with one flag byte per row and a hasKey flag that
 * mark key-coloured pixels. Pictures are made from RGBA images, either given directly or loaded
 * through loadFile with the BMP and PNG readers. Surfaces can then be copied, transposed, tested
 * for pixel overlap with another surface, or saved as BMP. Buffers are made by allocate and
 * released by free.
 */
#include "graphics2d/surface.h"

#include "graphics2d/image_rgba.h"
#include "runtime/gp2x/upper_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

Surface::~Surface() { free(); }

void Surface::free() {
    if (pixels) UpperFree(pixels);
    if (rowFlags) UpperFree(rowFlags);
    // textureId goes back to 0 as well, which bindSpriteTexture reads as no texture made yet;
    // colourKey is left as it is.
    textureId = 0;
    width = 0;
    height = 0;
    pixels = nullptr;
    rowFlags = nullptr;
    hasKey = 0;
}

// Frees first, so a failure leaves an empty surface. A zero or negative side, or more than
// UINT32_MAX bytes of pixels, leaves pixels null and is reported as out of memory, the same as a
// failed allocation.
bool Surface::allocate(int64_t newWidth, int64_t newHeight) {
    free();
    const int64_t bytes = newWidth * newHeight * 2;
    if (newWidth > 0 && newHeight > 0 && newWidth <= INT32_MAX && newHeight <= INT32_MAX && bytes <= UINT32_MAX) {
        pixels = static_cast<uint16_t*>(UpperCalloc(static_cast<uint32_t>(bytes)));
        rowFlags = static_cast<uint8_t*>(UpperCalloc(static_cast<uint32_t>(newHeight)));
    }
    if (!pixels || !rowFlags) {
        std::puts("Out of memory");
        free();
        return false;
    }
    width = static_cast<int32_t>(newWidth);
    height = static_cast<int32_t>(newHeight);
    return true;
}

void Surface::fromRgba(const ImageRgba& image, int32_t colour) {
    // For an empty image x1 is -1, so the surface ends up with no pixels.
    fromRgba(image, colour, SurfaceRect{0, image.width - 1, 0, image.height - 1});
}

void Surface::fromRgba(const ImageRgba& image, int32_t colour, const SurfaceRect& rect) {
    // Set before free, which leaves it alone, so the key holds even when the rectangle turns out
    // empty.
    colourKey = colourToRgb565(colour);
    free();
    const int64_t x0 = rect.x0, y0 = rect.y0;
    const int64_t x1 = std::min<int64_t>(rect.x1, image.width - 1);
    const int64_t y1 = std::min<int64_t>(rect.y1, image.height - 1);
    // Only the far edges are clipped to the picture; negative near edges take the slower loop
    // below.
    if (x1 < x0 || y1 < y0 || !image.rgba) return;
    if (!allocate(x1 - x0 + 1, y1 - y0 + 1)) return;
    if (x0 >= 0 && y0 >= 0) {
        // Every position lies inside the picture: whole rows, the key found
        // without a jump.
        for (int32_t r = 0; r < height; ++r) {
            const uint8_t* p = image.pixelAt(static_cast<int32_t>(x0), static_cast<int32_t>(y0 + r));
            uint16_t* out = pixels + static_cast<size_t>(r) * width;
            uint8_t keyed = 0;
            for (int32_t c = 0; c < width; ++c, p += 4) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                // The pixel's four bytes as one word, R in the low byte.
                uint32_t word;
                std::memcpy(&word, p, sizeof word);
                // R's top 5 bits go to bits 11 to 15, G's top 6 bits to bits 5 to 10, and B's top
                // 5 bits to bits 0 to 4: an opaque pure red, word 0xFF0000FF, gives 0xF800.
                const uint32_t rgb = ((word & 0xF8u) << 8) | ((word >> 5) & 0x07E0u) | ((word >> 19) & 0x001Fu);
                // Only alpha 0 selects the key; any other alpha counts as fully opaque.
                const uint32_t key = (word >> 24) == 0 ? 0xFFFFu : 0u;
                out[c] = static_cast<uint16_t>((rgb & ~key) | (colourKey & key));
                keyed = static_cast<uint8_t>(keyed | (key & 1u));
#else
                const bool key = p[3] == 0;
                out[c] = key ? colourKey : rgbToRgb565(p[0], p[1], p[2]);
                keyed = static_cast<uint8_t>(keyed | key);
#endif
            }
            if (keyed != 0) {
                rowFlags[r] = 1;
                hasKey = 1;
            }
        }
        return;
    }
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int64_t sx = x0 + c, sy = y0 + r;
            // Positions outside the picture read its first pixel.
            const bool inside = sx >= 0 && sy >= 0 && sx < image.width && sy < image.height;
            const uint8_t* p = inside ? image.pixelAt(static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : image.rgba;
            uint16_t& out = pixels[static_cast<size_t>(r) * width + c];
            if (p[3] == 0) {
                out = colourKey;
                rowFlags[r] = 1;
                hasKey = 1;
            } else {
                out = rgbToRgb565(p[0], p[1], p[2]);
            }
        }
    }
}

int Surface::loadFile(const char* fileName, int32_t colour) {
    // fromRgba lowers the far edges to the picture's own.
    return loadFile(fileName, colour, SurfaceRect{0, INT32_MAX, 0, INT32_MAX});
}

int Surface::loadFile(const char* fileName, int32_t colour, const SurfaceRect& rect) {
    ImageRgba image;
    // On failure the surface is left empty. On success the result is 1 even when the rectangle
    // selects nothing.
    if (!image.loadPicture(fileName, colour)) {
        free();
        return 0;
    }
    fromRgba(image, colour, rect);
    return 1;
}

int Surface::overlaps(int32_t x, int32_t y, const Surface& other, int32_t ox, int32_t oy) const {
    if (!pixels || !other.pixels) return 0;
    // The intersection in screen space, computed in int64 so that x + width cannot overflow.
    // Example: x 0 and width 10 against ox 5 and width 10 test columns 5 to 9; surfaces that do
    // not meet give right <= left, and the result is 0.
    const int64_t left = std::max(x, ox), top = std::max(y, oy);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{ox} + other.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{oy} + other.height);
    for (int64_t py = top; py < bottom; ++py) {
        for (int64_t px = left; px < right; ++px) {
            if (pixelAt(static_cast<int32_t>(px - x), static_cast<int32_t>(py - y)) != colourKey &&
                other.pixelAt(static_cast<int32_t>(px - ox), static_cast<int32_t>(py - oy)) != other.colourKey)
                return 1;
        }
    }
    return 0;
}

int Surface::saveBmp(const char* fileName) const { return saveBmpRgb565(fileName, pixels, width, height); }

void Surface::transpose() {
    if (!pixels) {
        std::swap(width, height);
        return;
    }
    Surface turned;
    turned.colourKey = colourKey;
    // A failed allocation leaves this surface empty.
    if (!turned.allocate(height, width)) {
        free();
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t p = pixelAt(x, y);
            // Pixel (x, y) becomes row x, column y: in a 3 x 2 picture, (2, 1) lands in row 2,
            // column 1 of the 2-wide result.
            turned.pixels[static_cast<size_t>(x) * turned.width + y] = p;
            turned.noteKey(x, p);
        }
    }
    // The pixels are the same, so has key is too; the row flags are new.
    std::swap(pixels, turned.pixels);
    // The old buffers now belong to turned, and its destructor frees them.
    std::swap(rowFlags, turned.rowFlags);
    std::swap(width, height);
}

void Surface::copyFrom(const Surface& other) {
    // Without this check, free would release the source before it is copied.
    if (&other == this) return;
    free();
    if (!other.pixels) return;
    if (!allocate(other.width, other.height)) return;
    std::memcpy(pixels, other.pixels, static_cast<size_t>(width) * height * 2);
    if (other.rowFlags) std::memcpy(rowFlags, other.rowFlags, static_cast<size_t>(height));
    hasKey = other.hasKey;
}

// Builds a 14 x 14 opaque blue field (byte 2 is B in RGBA order) with white pixels along both
// diagonals for rows 4 to 9, the second diagonal two pixels wide. No pixel has alpha 0, so no row
// is flagged.
void Surface::makeTestPattern() {
    ImageRgba image;
    image.prepare(14, 14);
    for (int32_t i = 0; i < 14 * 14; ++i) {
        uint8_t* p = image.rgba + i * 4;
        p[2] = 255;
        p[3] = 255;
    }
    auto white = [&](int32_t x, int32_t y) { std::memset(image.pixelAt(x, y), 255, 4); };
    for (int32_t i = 4; i <= 9; ++i) {
        white(i, i);
        white(14 - i, i);
        white(15 - i, i);
    }
    fromRgba(image, NO_COLOUR_KEY);
}

// ImageRgba: the picture record the BMP and PNG readers fill (RGBA bytes,
// rows top-down), and the readers themselves.
#pragma once

#include "graphics2d/colour.h"

#include <cstddef>
#include <cstdint>

// A colour-key argument that matches no pixel.
constexpr int32_t NO_COLOUR_KEY = -1;

struct ImageRgba {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* rgba = nullptr;  // 4 bytes a pixel: R, G, B, A; owned (new[])
    int32_t capacity = 0;     // bytes allocated for rgba

    ImageRgba() = default;
    ~ImageRgba();
    ImageRgba(const ImageRgba&) = delete;
    ImageRgba& operator=(const ImageRgba&) = delete;

    // 1 on success. On failure the image is emptied (buffer freed).
    int loadBmp(const char* fileName, int32_t colourKey);
    // 1 on success. On failure the image is left as it was.
    int loadPng(const char* fileName, int32_t colourKey);
    // The loaders' order: the BMP reader, else the PNG reader, both given
    // the key. 1 when either succeeds.
    int loadPicture(const char* fileName, int32_t colourKey) {
        return loadBmp(fileName, colourKey) || loadPng(fileName, colourKey) ? 1 : 0;
    }

    // Frees the buffer; width, height and capacity become 0.
    void free();

    // Makes room for width x height pixels (the buffer is kept when it is
    // large enough), sets the size and zeroes the bytes in use. The caller
    // has checked that width x height x 4 fits in an int32.
    void prepare(int32_t newWidth, int32_t newHeight);
    // The same, the bytes in use left as they are: for the readers, which
    // write every one of them.
    void prepareUnset(int32_t newWidth, int32_t newHeight);

    uint8_t* pixelAt(int32_t x, int32_t y) { return rgba + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* pixelAt(int32_t x, int32_t y) const {
        return rgba + (static_cast<size_t>(y) * width + x) * 4;
    }
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ImageRgba) == 16, "ImageRgba is four 32-bit fields on the console");
#endif
static_assert(offsetof(ImageRgba, width) == 0 && offsetof(ImageRgba, height) == 4 &&
                  offsetof(ImageRgba, rgba) == 8,
              "ImageRgba field order");

// Stores an opaque pixel, or (0, 0, 0, 0) when its colour number equals the
// key. Inline and without a jump: the readers call it for every pixel.
inline void putKeyedPixel(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, int32_t colourKey) {
    const uint8_t keep = rgbToColour(r, g, b) == colourKey ? 0 : 0xFF;
    out[0] = static_cast<uint8_t>(r & keep);
    out[1] = static_cast<uint8_t>(g & keep);
    out[2] = static_cast<uint8_t>(b & keep);
    out[3] = keep;
}

// True when width x height x 4 bytes fit in an int32 and both are above 0.
bool imageSizeFits(int64_t width, int64_t height);

// Writes a 24-bit bottom-up BMP of RGB565 pixels (rows top-down, packed).
// 1 when written; 0 for a null name, a file that cannot be opened, or a
// failed write.
int saveBmpRgb565(const char* fileName, const uint16_t* pixels, int32_t width, int32_t height);

// Writes an 8-bit RGBA PNG of width x height 32-bit words whose bytes in
// memory order are B, G, R, A. 1 when written, 0 on failure.
int savePngRgba(const char* fileName, const uint32_t* pixels, int32_t width, int32_t height);

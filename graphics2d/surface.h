// Surface: the runtime's 16-bit RGB565 image, its pixels in upper memory so
// the blitter can read them. Sprites, backgrounds, font glyphs and temporary
// pictures are all surfaces; they are drawn into the screen driver's back
// buffer by the blitter, or pixel by pixel when a blend is active.
#pragma once

#include "graphics2d/colour.h"

#include <cstddef>
#include <cstdint>

struct ImageRgba;

// An inclusive rectangle of a picture.
struct SurfaceRect {
    int32_t x0, x1, y0, y1;
};

class Surface {
public:
    uint32_t textureId = 0;     // renderer texture made from the pixels; 0 = none
    int32_t width = 0;
    int32_t height = 0;
    uint16_t* pixels = nullptr;   // width x height, top row first; upper memory
    uint8_t* rowFlags = nullptr;  // per row: 1 when it holds a key pixel; upper memory
    uint8_t hasKey = 0;           // 1 when any pixel equals the key
    uint16_t colourKey = colourToRgb565(DEFAULT_COLOUR_KEY);

    Surface() = default;
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Gives both blocks back; the colour key stays, the texture is not deleted.
    void free();

    // Rebuilds from a picture, or from an inclusive rectangle of it; pixels
    // with alpha 0 become the key of the colour number.
    void fromRgba(const ImageRgba& image, int32_t colour);
    void fromRgba(const ImageRgba& image, int32_t colour, const SurfaceRect& rect);

    // Reads a BMP, else a PNG file, then fromRgba. 1, or 0 with the surface freed.
    int loadFile(const char* fileName, int32_t colour);
    int loadFile(const char* fileName, int32_t colour, const SurfaceRect& rect);

    // Rebuilds from the rectangle between two corners of the back buffer,
    // relative to the viewport origin.
    void grab(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour);

    // Rebuilds destination as a copy turned by angle degrees in a square
    // large enough for any angle.
    void rotated(float angle, Surface& destination) const;

    // Draws at (x, y) relative to the viewport origin, clipped to the
    // viewport and the screen.
    void blit(int32_t x, int32_t y) const;
    // Draws stretched into the rectangle between two corners (x1, y1 excluded).
    void blitStretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Blitter copy to the back buffer's corner: no viewport, no key.
    void blitToScreenOrigin() const;

    // 1 when the two, placed at (x, y) and (ox, oy), share a point that is
    // not the key in either.
    int overlaps(int32_t x, int32_t y, const Surface& other, int32_t ox, int32_t oy) const;

    // Makes a new 256 x 256 renderer texture of the picture (an old one is
    // deleted first) and binds it. Its name, kept as the texture id; 0 for
    // an empty surface, without a renderer context or without memory.
    uint32_t makeTexture();

    // A 24-bit BMP file; 1 when written.
    int saveBmp(const char* fileName) const;

    // Swaps width and height, moving pixel (x, y) to (y, x).
    void transpose();
    // Deep copy of the other's picture; the own key stays, no texture.
    void copyFrom(const Surface& other);
    // Copy of the whole back buffer.
    void copyScreen();
    // A 14 x 14 blue picture with a white mark, for trying drawing out.
    void makeTestPattern();

    uint16_t pixelAt(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

private:
    // Takes width x height pixels and height row flags from upper memory,
    // both zeroed. False (with "Out of memory" printed and the surface
    // freed) when they cannot be had.
    bool allocate(int64_t newWidth, int64_t newHeight);
    // Sets a row's flag and has key when a pixel equals the key.
    void noteKey(int32_t row, uint16_t pixel) {
        if (pixel == colourKey) {
            rowFlags[row] = 1;
            hasKey = 1;
        }
    }
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(Surface) == 24, "Surface layout on the console");
#endif

// Draws a surface turned by angle degrees and zoomed by zoom about the
// placement the graphics context gives rotated sprites.
void drawSurfaceRotoZoom(const Surface& sprite, float x, float y, float angle, float zoom);
// The same drawing of a copy already turned from a w x h picture.
void drawTurnedSurface(const Surface& turned, int32_t w, int32_t h, float x, float y, float zoom);

// The rotation's sine of an angle in degrees, as a 16.16 value.
int32_t rotationSine(float degrees);

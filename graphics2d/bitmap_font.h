// Bitmap fonts: one picture cut into a grid of 16 glyph columns, each glyph
// a surface blitted like a sprite, and the built-in 5 x 6 pixel font that
// stands in when no font picture can be read.
#pragma once

#include "graphics2d/surface.h"

#include <cstdint>

struct ImageRgba;

class BitmapFont {
public:
    int16_t glyphWidth = 0;   // advance and cell width
    int16_t glyphHeight = 0;
    Surface glyphs[256];      // only the first glyphCount are used
    int32_t glyphCount = 128;

    BitmapFont() = default;
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Frees the glyphs in use; the sizes become 0.
    void free();
    // Cuts a picture into 128 glyphs (8 rows of 16), or 256 (16 rows) when it
    // is higher than wide. Transparent pixels become the glyph key 0. Returns 1.
    int fromImage(const ImageRgba& image);
    // Reads a BMP, else a PNG picture and cuts it. 1, or 0 with the font empty.
    int loadFile(const char* fileName, int32_t colour);
    // Draws each byte's glyph at (x, y) relative to the viewport, advancing
    // by the glyph width; every byte is a glyph, line ends included.
    void print(const char* text, int32_t x, int32_t y) const;
};

// Draws the built-in font's 128 x 64 picture: characters 32..127 in 8 x 8
// cells, white with a near-black outline, the rest transparent.
void buildBuiltinFontImage(ImageRgba& image);

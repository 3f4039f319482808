#include "graphics2d/bitmap_font.h"

#include "graphics2d/image_rgba.h"

BitmapFont::~BitmapFont() {
    // The glyph array is destroyed last entry first, like any array.
    free();
}

void BitmapFont::free() {
    for (int32_t g = 0; g < glyphCount; ++g) glyphs[g].free();
    glyphWidth = 0;
    glyphHeight = 0;
}

int BitmapFont::fromImage(const ImageRgba& image) {
    free();
    const int32_t w = image.width, h = image.height;
    glyphCount = w < h ? 256 : 128;
    const int32_t cellW = w / 16, cellH = w < h ? h / 16 : h / 8;
    // Pictures too small for one pixel a glyph, and glyphs too large for the
    // 16-bit size fields, give empty glyphs.
    if (w < 16 || h < 8 || cellW > INT16_MAX || cellH > INT16_MAX) return 1;
    for (int32_t g = 0; g < glyphCount; ++g) {
        const int32_t x0 = (g % 16) * cellW, y0 = (g / 16) * cellH;
        glyphs[g].fromRgba(image, 0, SurfaceRect{x0, x0 + cellW - 1, y0, y0 + cellH - 1});
    }
    glyphWidth = static_cast<int16_t>(cellW);
    glyphHeight = static_cast<int16_t>(cellH);
    return 1;
}

int BitmapFont::loadFile(const char* fileName, int32_t colour) {
    free();
    ImageRgba image;
    if (!image.loadBmp(fileName, colour) && !image.loadPng(fileName, colour)) return 0;
    return fromImage(image);
}

void BitmapFont::print(const char* text, int32_t x, int32_t y) const {
    if (!text) return;
    int64_t at = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (at > INT32_MAX) return;  // everything further is off any screen
        glyphs[*p % glyphCount].blit(static_cast<int32_t>(at), y);
        at += glyphWidth;
    }
}

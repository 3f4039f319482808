// Colour forms of the 2D layer: colour numbers 0x00BBGGRR (red in the low
// byte), RGB565 pixels (red in the high five bits) and RGBA bytes, with the
// exact conversions between them.
#pragma once

#include <cstdint>

// The key of every new surface and the sprite key after start-up.
constexpr int32_t DEFAULT_COLOUR_KEY = 0x8000FF;

// Colour number to RGB565: the top 5 bits of red, 6 of green, 5 of blue.
// Computed unsigned so that -1 ("no key") and other stray bits stay defined.
constexpr uint16_t colourToRgb565(int32_t colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return static_cast<uint16_t>(((c >> 5) & 0x07E0u) | ((c >> 19) & 0x001Fu) | ((c << 8) & 0xF800u));
}

// RGB565 to colour number; the low bits of each channel come back as 0.
constexpr int32_t rgb565ToColour(uint16_t pixel) {
    const uint32_t p = pixel;
    return static_cast<int32_t>(((p << 5) & 0xFC00u) | ((p >> 11) << 3) | ((p << 19) & 0xF80000u));
}

// RGBA bytes to RGB565; alpha plays no part here.
constexpr uint16_t rgbToRgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The colour number a pixel of the readers is compared with the key as.
constexpr int32_t rgbToColour(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<int32_t>(r | (g << 8) | (b << 16));
}

static_assert(colourToRgb565(DEFAULT_COLOUR_KEY) == 0xF810, "default key in RGB565");
static_assert(rgb565ToColour(0xFFFF) == 0xF8FCF8, "white reads back without its low bits");

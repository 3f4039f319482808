/*
 * Tests conversions between colour numbers (laid out 0x00BBGGRR), RGB565, and separate channel
 * bytes. It checks a table of known values, then the round trip of all 65536 RGB565 values, then
 * that the number and byte forms agree across the 24-bit range.
 */
#include "graphics2d/colour.h"

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    const char* name;
    int32_t colour;   // 0x00BBGGRR
    uint16_t rgb565;  // its RGB565 form
    int32_t back;     // the colour number the RGB565 form reads back as
};

// Reading back keeps only the top 5/6/5 bits of each channel. For example, 0x123456 has r 0x56, g
// 0x34, b 0x12, which give 10, 13 and 2, so 0x51A2. That reads back as 0x50, 0x34 and 0x10, i.e.
// 0x103450.
const ColourCase colourCases[] = {
    {"black", 0x000000, 0x0000, 0x000000},
    {"white", 0xFFFFFF, 0xFFFF, 0xF8FCF8},
    {"red", 0x0000FF, 0xF800, 0x0000F8},
    {"green", 0x00FF00, 0x07E0, 0x00FC00},
    {"blue", 0xFF0000, 0x001F, 0xF80000},
    {"default key", DEFAULT_COLOUR_KEY, 0xF810, 0x8000F8},
    {"the game's transparent colour", 0xFF00FF, 0xF81F, 0xF800F8},
    {"low bits dropped", 0x070307, 0x0000, 0x000000},
    {"lowest kept bit of each channel", 0x080408, 0x0821, 0x080408},
    {"bits above 24 ignored", static_cast<int32_t>(0xFF000000u | 0x123456), 0x51A2, 0x103450},
};

TEST(Colour, ConversionsTable) {
    for (const ColourCase& c : colourCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colourToRgb565(c.colour), c.rgb565);
        EXPECT_EQ(rgb565ToColour(c.rgb565), c.back);
        const uint8_t r = c.colour & 0xFF, g = (c.colour >> 8) & 0xFF, b = (c.colour >> 16) & 0xFF;
        EXPECT_EQ(rgbToRgb565(r, g, b), c.rgb565);
    }
}

TEST(Colour, EveryRgb565ValueSurvivesTheRoundTrip) {
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint16_t pixel = static_cast<uint16_t>(p);
        const int32_t colour = rgb565ToColour(pixel);
        // A read-back colour can only have the bits that RGB565 keeps.
        ASSERT_EQ(colour & ~0xF8FCF8, 0) << p;
        ASSERT_EQ(colourToRgb565(colour), pixel) << p;
        ASSERT_EQ(rgbToRgb565(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), pixel) << p;
    }
}

TEST(Colour, ColourNumberAndRgbaBytesAgreeEverywhere) {
    // Stepping by 7 still covers every channel value, with about 2.4 million checks.
    for (uint32_t c = 0; c < (1u << 24); c += 7) {
        const uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = c >> 16;
        ASSERT_EQ(rgbToColour(r, g, b), static_cast<int32_t>(c));
        ASSERT_EQ(rgbToRgb565(r, g, b), colourToRgb565(static_cast<int32_t>(c))) << c;
    }
}

}  // namespace

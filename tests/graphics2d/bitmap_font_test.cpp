/*
 * Tests BitmapFont: how fromImage cuts a picture into a grid of 16 glyph columns, how print places
 * one glyph per byte of text, how loadFile reads a BMP or leaves the font empty, and what the
 * built-in font picture holds. The test pictures are filled either with per-position codes or with
 * per-glyph numbers, so each glyph pixel read back, or each screen pixel after printing, can be
 * traced to the picture position or glyph it came from. Screen checks use resetScreen and
 * screenPixel, and each test resets the screen before drawing.
 */
#include "graphics2d/bitmap_font.h"
#include "graphics2d/image_rgba.h"
#include "tests/graphics2d/screen_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture whose pixel (x, y) has the colour of positionCode(x % 128, y),
// with (0, 0) of every 16-pixel square transparent.
void codedPicture(ImageRgba& image, int32_t w, int32_t h) {
    // prepare sizes the picture, and the loops below then write every pixel of it.
    image.prepare(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Alpha is 0 only where x and y are both multiples of 16, and 255 everywhere else.
            // Reducing x modulo 128 makes wide pictures repeat their codes every 128 columns.
            putRgb565(image.pixelAt(x, y), positionCode(x % 128, y % 500), (x % 16 == 0 && y % 16 == 0) ? 0 : 255);
        }
}

// A new font reports 128 glyphs but has zero glyph width. Reading glyph 255 without error shows
// the glyph array has at least 256 slots.
TEST(BitmapFont, NewFontIsEmpty) {
    auto font = std::make_unique<BitmapFont>();
    EXPECT_EQ(font->glyphCount, 128);
    EXPECT_EQ(font->glyphWidth, 0);
    EXPECT_EQ(font->glyphs[255].pixels, nullptr);
}

TEST(BitmapFont, GeometryOfCutPictures) {
    resetScreen();
    struct GeometryCase {
        int32_t w, h;
        int32_t count, glyphW, glyphH;
        bool glyphsHavePixels;
    };
    // From these rows: glyph width is w / 16. A picture higher than wide gets 256 glyphs of height
    // h / 16; any other gets 128 glyphs of height h / 8. For example, 100 x 64 gives 6 x 8 glyphs
    // and leaves 4 columns unused. A zero size, or a width above 32767, leaves every glyph without
    // pixels.
    const GeometryCase cases[] = {
        {128, 64, 128, 8, 8, true},
        {256, 256, 128, 16, 32, true},   // not higher than wide
        {128, 256, 256, 8, 16, true},
        {100, 64, 128, 6, 8, true},      // the rightmost 4 columns are dropped
        {16, 8, 128, 1, 1, true},
        {15, 64, 256, 0, 0, false},      // narrower than 16
        {64, 7, 128, 0, 0, false},       // lower than 8
        {16 * 32768, 8, 128, 0, 0, false},  // glyphs wider than 32767
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        ImageRgba image;
        codedPicture(image, c.w, c.h);
        auto font = std::make_unique<BitmapFont>();
        // fromImage reports success even for the cases that give zero-sized glyphs.
        ASSERT_EQ(font->fromImage(image), 1);
        EXPECT_EQ(font->glyphCount, c.count);
        EXPECT_EQ(font->glyphWidth, c.glyphW);
        EXPECT_EQ(font->glyphHeight, c.glyphH);
        for (int32_t g = 0; g < c.count; ++g) {
            const Surface& glyph = font->glyphs[g];
            if (!c.glyphsHavePixels) {
                ASSERT_EQ(glyph.pixels, nullptr) << g;
                continue;
            }
            ASSERT_EQ(glyph.width, c.glyphW);
            ASSERT_EQ(glyph.height, c.glyphH);
            // Every cut glyph is keyed on colour 0, so the transparent grid corners read back as
            // 0.
            ASSERT_EQ(glyph.colourKey, 0);
            // Glyph g comes from column g % 16 and row g / 16 of the grid. For example, glyph 17
            // of an 8 x 8 font starts at (8, 8).
            const int32_t x0 = (g % 16) * c.glyphW, y0 = (g / 16) * c.glyphH;
            for (int32_t y = 0; y < c.glyphH; ++y)
                for (int32_t x = 0; x < c.glyphW; ++x) {
                    const int32_t px = x0 + x, py = y0 + y;
                    const uint16_t want = px % 16 == 0 && py % 16 == 0 ? 0 : positionCode(px % 128, py % 500);
                    ASSERT_EQ(glyph.pixelAt(x, y), want) << g << ": " << x << "," << y;
                }
        }
        // A 128-glyph font leaves slot 128 unfilled.
        if (c.count == 128) {
            EXPECT_EQ(font->glyphs[128].pixels, nullptr);
        }
    }
}

// A font of 8 x 8 glyphs, each filled with the colour 0x100 + its number.
std::unique_ptr<BitmapFont> numberedFont(int32_t w, int32_t h) {
    ImageRgba image;
    image.prepare(w, h);
    // Uses the same cut rule as fromImage. For example, 128 x 64 gives 8 x 8 glyphs, while 128 x
    // 256 is higher than wide and gives 8 x 16 glyphs.
    const int32_t gw = w / 16, gh = w < h ? h / 16 : h / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The glyph number is row * 16 + column. For example, glyph 65 sits at column 1, row
            // 4, and is filled with 0x141.
            putRgb565(image.pixelAt(x, y), static_cast<uint16_t>(0x100 + (y / gh) * 16 + x / gw));
        }
    auto font = std::make_unique<BitmapFont>();
    font->fromImage(image);
    return font;
}

TEST(BitmapFont, PrintingPlacesOneGlyphPerByte) {
    struct PrintCase {
        const char* name;
        int32_t pictureW, pictureH;
        const char* text;
        int32_t x, y;
        std::vector<std::pair<int32_t, int32_t>> glyphAtX;  // (screen x, glyph number); -1: nothing
    };
    // Each glyph advances the pen by 8 pixels. "AB" at x 10 puts 'A' on columns 10..17 and 'B' on
    // 18..25. In a 128-glyph font, byte 200 maps to 200 - 128 = 72. Line ends and tabs are drawn
    // as their own glyphs and do not move the pen to a new line. Drawing from x -4 shows only the
    // last 4 columns of the first glyph.
    const PrintCase cases[] = {
        {"AB at (10, 20)", 128, 64, "AB", 10, 20, {{9, -1}, {10, 65}, {17, 65}, {18, 66}, {25, 66}, {26, -1}}},
        {"byte 200 in a 128-glyph font is glyph 72", 128, 64, "\xC8", 0, 20, {{0, 72}, {7, 72}, {8, -1}}},
        {"256-glyph font", 128, 256, "\xC8\n", 0, 20, {{0, 200}, {8, 10}}},
        {"line ends and tabs are glyphs", 128, 64, "a\r\n\tb", 0, 20,
         {{0, 97}, {8, 13}, {16, 10}, {24, 9}, {32, 98}, {40, -1}}},
        {"clipped at the left", 128, 64, "XY", -4, 20, {{0, 88}, {3, 88}, {4, 89}, {11, 89}, {12, -1}}},
        {"empty text", 128, 64, "", 0, 20, {{0, -1}}},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetScreen();
        auto font = numberedFont(c.pictureW, c.pictureH);
        font->print(c.text, c.x, c.y);
        for (const auto& [x, glyph] : c.glyphAtX) {
            // Column x should show the glyph's fill colour, or 0 where no glyph was drawn.
            EXPECT_EQ(screenPixel(x, c.y), glyph < 0 ? 0 : 0x100 + glyph) << x;
            // The row just below the glyph height stays 0, so printing draws nothing under its
            // line.
            EXPECT_EQ(screenPixel(x, c.y + font->glyphHeight), 0);
        }
    }
}

TEST(BitmapFont, LoadFileReadsAPictureOrLeavesTheFontEmpty) {
    resetScreen();
    TempFolder folder;
    std::vector<uint16_t> pixels(128 * 64, 0x07E0);
    const std::string path = folder.file("font.bmp");
    // The file is a plain 128 x 64 picture, entirely 0x07E0, so every glyph has pixels.
    ASSERT_EQ(saveBmpRgb565(path.c_str(), pixels.data(), 128, 64), 1);
    auto font = std::make_unique<BitmapFont>();
    ASSERT_EQ(font->loadFile(path.c_str(), 0), 1);
    EXPECT_EQ(font->glyphWidth, 8);
    // Glyph 127 is the bottom-right cell, at (120, 56). Its pixel (7, 7) is the picture's last
    // pixel, and it keeps its colour because key 0 does not match 0x07E0.
    EXPECT_EQ(font->glyphs[127].pixelAt(7, 7), 0x07E0);

    // A failed load returns 0 and clears the glyph sizes and pixels left by the earlier successful
    // load.
    EXPECT_EQ(font->loadFile(folder.file("missing.bmp").c_str(), 0), 0);
    EXPECT_EQ(font->glyphWidth, 0);
    EXPECT_EQ(font->glyphHeight, 0);
    EXPECT_EQ(font->glyphs[65].pixels, nullptr);
    // Printing with an emptied font must leave the screen untouched.
    font->print("AAAA", 0, 0);
    EXPECT_EQ(screenPixel(0, 0), 0);
}

// Glyph art: '#' white, 'o' the near-black outline, '.' transparent.
struct GlyphArt {
    unsigned char character;
    const char* rows[8];
};

// Expected pixels for four built-in glyphs, compared cell by cell against the cut font.
const GlyphArt builtinArt[] = {
    {' ', {"........", "........", "........", "........", "........", "........", "........", "........"}},
    {'!', {"........", "...o....", "..o#o...", "..o#o...", "..o#o...", "...o....", "..o#o...", "...o...."}},
    {'A', {"..ooo...", ".o###o..", ".o#o#o..", ".o###o..", ".o#o#o..", ".o#o#o..", "..o.o...", "........"}},
    {127, {".ooooo..", "o#####o.", "o#ooo#o.", "o#o.o#o.", "o#o.o#o.", "o#ooo#o.", "o#####o.", ".ooooo.."}},
};

TEST(BuiltinFont, PictureAndGlyphs) {
    resetScreen();
    ImageRgba image;
    buildBuiltinFontImage(image);
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 64);
    // The two top rows of cells and every cell's last column stay transparent.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 128; ++x)
            if (y < 16 || x % 8 == 7) {
                // Byte 3 of an RGBA pixel is alpha. Rows above 16 are the first two rows of
                // 8-pixel cells, which hold glyphs 0..31.
                ASSERT_EQ(image.pixelAt(x, y)[3], 0) << x << "," << y;
            }

    auto font = std::make_unique<BitmapFont>();
    ASSERT_EQ(font->fromImage(image), 1);
    ASSERT_EQ(font->glyphCount, 128);
    ASSERT_EQ(font->glyphWidth, 8);
    ASSERT_EQ(font->glyphHeight, 8);
    for (const GlyphArt& art : builtinArt) {
        SCOPED_TRACE(static_cast<int>(art.character));
        const Surface& glyph = font->glyphs[art.character];
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const char a = art.rows[y][x];
                // Transparent pixels read back as 0 because the glyph is keyed on 0.
                const uint16_t want = a == '#' ? 0xFFFF : (a == 'o' ? 0x0841 : 0x0000);
                EXPECT_EQ(glyph.pixelAt(x, y), want) << x << "," << y;
            }
    }
    // Glyph 65 sits at (8, 32) of the picture.
    EXPECT_EQ(image.pixelAt(8 + 2, 32 + 1)[0], 255);
    // Every glyph below 32 is empty and fully transparent.
    for (int32_t g = 0; g < 32; ++g) {
        EXPECT_EQ(font->glyphs[g].hasKey, 1);
        // 64 is 8 x 8, so this reads the whole glyph.
        for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(font->glyphs[g].pixels[i], 0);
    }
    // Printed, the transparent and black parts leave the screen alone.
    resetScreen(0x1234);
    font->print("A", 0, 0);
    // (0, 0) of 'A' is transparent, so the earlier fill shows through there. The white and outline
    // pixels replace the screen colour.
    EXPECT_EQ(screenPixel(0, 0), 0x1234);
    EXPECT_EQ(screenPixel(2, 1), 0xFFFF);
    EXPECT_EQ(screenPixel(1, 1), 0x0841);
}

TEST(BuiltinFont, BuildingReusesALargeEnoughBuffer) {
    ImageRgba image;
    image.prepare(200, 100);
    uint8_t* before = image.rgba;
    // Every byte of the buffer is set to 0xAB, so any part the builder left unwritten would show
    // up.
    std::fill(image.rgba, image.rgba + 200 * 100 * 4, 0xAB);
    buildBuiltinFontImage(image);
    // The buffer is large enough for 128 x 64, so the same allocation is kept.
    EXPECT_EQ(image.rgba, before);
    EXPECT_EQ(image.pixelAt(0, 0)[3], 0);
    // (127, 63) lies in a cell's last column, so this also checks that the old bytes were
    // overwritten.
    EXPECT_EQ(image.pixelAt(127, 63)[0], 0);
}

}  // namespace

/*
 * Checks Surface against expected values worked out in the tests: construction and free,
 * conversion from RGBA pictures with alpha keys and source rectangles, plain blits against a
 * pixel-by-pixel model, stretched blits at exact positions, the rotation sine table and rotated
 * copies. Each fixture test starts from resetScreen. Pictures come from makeSurface with
 * position-coded pixels, so reading a pixel back shows which source pixel landed where. modelBlit
 * copies the back buffer before the real blit, so the model and the blit start from the same
 * contents.
 */
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
#include "runtime/gp2x/upper_memory.h"
#include "tests/graphics2d/picture_oracle.h"
#include "tests/graphics2d/screen_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

// The key a new Surface starts with, as the first test checks.
constexpr uint16_t KEY = 0xF810;

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { resetScreen(); }
};

TEST_F(SurfaceTest, NewAndFreedSurfacesAreEmptyWithTheDefaultKey) {
    Surface s;
    EXPECT_EQ(s.colourKey, KEY);
    EXPECT_EQ(s.pixels, nullptr);
    // The last argument is an RGB colour. After free, the surface keeps it as its key in RGB565,
    // while pixels, row flags and width are cleared.
    makeSurface(s, 3, 2, positionCode, 0x123456);
    ASSERT_NE(s.pixels, nullptr);
    EXPECT_EQ(GetUpperSize(s.pixels), 1024);
    s.free();
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.rowFlags, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.colourKey, colourToRgb565(0x123456));
}

TEST_F(SurfaceTest, FromRgbaTurnsAlphaZeroIntoTheKey) {
    ImageRgba image;
    image.prepare(3, 3);
    for (int32_t i = 0; i < 9; ++i) {
        uint8_t* p = image.rgba + i * 4;
        p[0] = 255;
        p[1] = 128;
        p[2] = 8;
        p[3] = i == 4 ? 0 : (i == 5 ? 1 : 255);  // alpha 1 still counts as opaque
    }
    Surface s;
    // Pixel 4 is (1, 1), so only row 1 holds a key pixel and only its flag is set; pixel 5, at (2,
    // 1), has alpha 1 and keeps its colour.
    s.fromRgba(image, 0xFF00FF);
    EXPECT_EQ(s.colourKey, 0xF81F);
    EXPECT_EQ(s.hasKey, 1);
    EXPECT_EQ((std::vector<int>{s.rowFlags[0], s.rowFlags[1], s.rowFlags[2]}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(s.pixelAt(1, 1), 0xF81F);
    EXPECT_EQ(s.pixelAt(2, 1), rgbToRgb565(255, 128, 8));
}

TEST_F(SurfaceTest, FromRgbaRectangles) {
    ImageRgba image;
    image.prepare(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            uint8_t* p = image.pixelAt(x, y);
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 60);
            p[3] = 255;
        }
    auto code = [](int32_t x, int32_t y) { return rgbToRgb565(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 0); };
    struct RectCase {
        const char* name;
        SurfaceRect rect;
        int32_t w, h;
        int32_t firstX, firstY;  // the picture position of surface pixel (0, 0)
    };
    // Rectangles read as left, right, top, bottom, with the edges included: {1, 3, 1, 2} gives 3 x
    // 2 starting at (1, 1). Edges past the 6 x 4 picture are lowered to 5 and 3.
    const RectCase cases[] = {
        {"inner", {1, 3, 1, 2}, 3, 2, 1, 1},
        {"right and bottom edges lowered", {4, 100, 2, 100}, 2, 2, 4, 2},
        {"one pixel", {5, 5, 3, 3}, 1, 1, 5, 3},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s;
        s.fromRgba(image, NO_COLOUR_KEY, c.rect);
        ASSERT_EQ(s.width, c.w);
        ASSERT_EQ(s.height, c.h);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) EXPECT_EQ(s.pixelAt(x, y), code(c.firstX + x, c.firstY + y));
    }
    // Positions left of or above the picture read its first pixel.
    Surface s;
    // {-2, 1, -1, 0} spans 4 x 2. Surface (1, 1) is picture (-1, 0), which reads as (0, 0), and
    // surface (3, 1) is picture (1, 0).
    s.fromRgba(image, NO_COLOUR_KEY, SurfaceRect{-2, 1, -1, 0});
    ASSERT_EQ(s.width, 4);
    ASSERT_EQ(s.height, 2);
    EXPECT_EQ(s.pixelAt(0, 0), code(0, 0));
    EXPECT_EQ(s.pixelAt(1, 1), code(0, 0));
    EXPECT_EQ(s.pixelAt(3, 1), code(1, 0));
    // Reversed edges give an empty surface.
    for (SurfaceRect r : {SurfaceRect{3, 2, 0, 1}, SurfaceRect{0, 1, 3, 1}, SurfaceRect{7, 9, 0, 1}}) {
        // Right below left, bottom below top, and left past the picture's width each empty s, even
        // though s held a picture from the call before.
        s.fromRgba(image, NO_COLOUR_KEY, r);
        EXPECT_EQ(s.pixels, nullptr);
        EXPECT_EQ(s.width, 0);
    }
}

// The back buffer as the blit must leave it, drawn by a plain model.
std::vector<uint16_t> modelBlit(const Surface& s, int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t cw, int32_t ch,
                                int32_t blend) {
    // Starts from the current back buffer, so it must run before the real blit; 320 x 240 is the
    // screen size this model assumes.
    std::vector<uint16_t> screen(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240);
    for (int32_t sy = 0; sy < s.height; ++sy) {
        for (int32_t sx = 0; sx < s.width; ++sx) {
            const int32_t vx = x + sx, vy = y + sy, X = ox + vx, Y = oy + vy;
            if (vx < 0 || vy < 0 || vx >= cw || vy >= ch || X < 0 || Y < 0 || X >= 320 || Y >= 240) continue;
            const uint16_t p = s.pixelAt(sx, sy);
            // Key pixels are skipped whenever blending is on, with or without a surface key, and
            // also when the surface has a key.
            if ((blend != 0 || s.hasKey) && p == s.colourKey) continue;
            uint16_t& d = screen[static_cast<size_t>(Y * 320 + X)];
            if (blend == 0) {
                d = p;
            } else {
                // The blend mode is set here because modelBlit runs before the test sets it; the
                // blend writer then combines the pixel with the modelled screen pixel.
                gp2xScreen.setBlendMode(blend);
                (gp2xScreen.*gp2xScreen.pixelWrite)(&d, p);
            }
        }
    }
    return screen;
}

// The cases cross each edge of the screen and the viewport, and the blended ones use blend values
// of both signs; blend -128 with no surface key still skips the key pixels.
TEST_F(SurfaceTest, BlitClipsToTheViewportAndTheScreen) {
    struct BlitCase {
        const char* name;
        int32_t w, h, x, y;
        int32_t ox, oy, cw, ch;
        int32_t blend;
        bool withKey;
    };
    const BlitCase cases[] = {
        {"inside", 20, 10, 30, 40, 0, 0, 320, 240, 0, false},
        {"left edge: columns 5..19 at 0..14", 20, 10, -5, 3, 0, 0, 320, 240, 0, false},
        {"top edge: rows 10..49", 8, 50, 2, -10, 0, 0, 320, 240, 0, false},
        {"right and bottom edges", 30, 30, 300, 220, 0, 0, 320, 240, 0, true},
        {"inside a viewport", 30, 30, -7, 25, 40, 50, 100, 40, 0, true},
        {"viewport past the screen", 64, 40, 250, 200, 20, 10, 400, 300, 0, false},
        {"wholly outside", 10, 10, 320, 0, 0, 0, 320, 240, 0, false},
        {"blended, left edge", 20, 10, -5, 3, 0, 0, 320, 240, 200, false},
        {"blended, in a viewport, key skipped", 30, 30, -7, 25, 40, 50, 100, 40, -128, false},
        {"blended, viewport past the screen", 64, 40, 250, 200, 20, 10, 400, 300, 90, true},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same filled background, which modelBlit copies before
        // anything is drawn.
        resetScreen(0x2945);
        Surface s;
        // Every seventh pixel is the key; with withKey the surface knows it.
        makeSurface(
            s, c.w, c.h, [](int32_t x, int32_t y) { return (x + y) % 7 == 0 ? KEY : positionCode(x, y); },
            DEFAULT_COLOUR_KEY, c.withKey ? KEY : -1);
        ASSERT_EQ(s.hasKey, c.withKey ? 1 : 0);
        const std::vector<uint16_t> want = modelBlit(s, c.x, c.y, c.ox, c.oy, c.cw, c.ch, c.blend);
        setViewport(c.ox, c.oy, c.cw, c.ch);
        gp2xScreen.setBlendMode(c.blend);
        s.blit(c.x, c.y);
        const std::vector<uint16_t> got(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240);
        EXPECT_EQ(got, want);
    }
    // The example positions, spelled out.
    resetScreen();
    Surface s;
    makeSurface(s, 20, 10, positionCode);
    // At x = -5 the first five source columns fall off the left edge: screen 0 shows column 5,
    // screen 14 shows column 19, and screen 15 is left as resetScreen set it.
    s.blit(-5, 0);
    EXPECT_EQ(codeX(screenPixel(0, 0)), 5);
    EXPECT_EQ(codeX(screenPixel(14, 0)), 19);
    EXPECT_EQ(screenPixel(15, 0), 0);
}

TEST_F(SurfaceTest, KeyColourIsDrawnOnlyWithoutKeyAndBlend) {
    Surface s;
    // No key is given, so the key colour is drawn as an ordinary pixel until blending is on, which
    // skips it.
    makeSurface(s, 2, 1, [](int32_t x, int32_t) { return x == 0 ? KEY : 0x1234; });
    ASSERT_EQ(s.hasKey, 0);
    s.blit(0, 0);
    EXPECT_EQ(screenPixel(0, 0), KEY);
    resetScreen();
    gp2xScreen.setBlendMode(255);
    s.blit(0, 0);
    EXPECT_EQ(screenPixel(0, 0), 0);
    EXPECT_NE(screenPixel(1, 0), 0);
}

struct StretchCase {
    const char* name;
    int32_t w, h;            // source
    int32_t x0, y0, x1, y1;  // corners
    // Exact positions: screen (x, y) shows source (sx, sy); sx < 0: untouched.
    std::vector<std::array<int32_t, 4>> points;
};

// In the first case, stepX = 65536 / 20 = 3276 and screen x shows (x * 10 * 3276) >> 16. So x = 2
// gives 65520 >> 16 = 0 and x = 3 gives 98280 >> 16 = 1: truncation gives three copies of column
// 0, not two. When shrunk, stepX = 21845, so x = 101 shows 8 * 21845 >> 16 = 2. When clipped,
// screen 0 is step 4 of 8, and 4 * 4 * 8192 >> 16 = 2.
TEST_F(SurfaceTest, StretchedBlitPositions) {
    const StretchCase cases[] = {
        {"10 wide into 20: step 3276",
         10, 4, 0, 0, 20, 4,
         {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 1, 0}, {4, 0, 1, 0}, {5, 0, 2, 0}, {18, 0, 8, 0},
          {19, 0, 9, 0}, {20, 0, -1, 0}, {0, 3, 0, 3}}},
        {"corners reversed", 10, 4, 20, 4, 0, 0, {{0, 0, 0, 0}, {3, 0, 1, 0}, {19, 3, 9, 3}, {20, 0, -1, 0}}},
        {"shrunk 8 x 8 into 3 x 2", 8, 8, 100, 100, 103, 102,
         {{100, 100, 0, 0}, {101, 100, 2, 0}, {102, 100, 5, 0}, {102, 101, 5, 4}, {103, 100, -1, 0}}},
        {"clipped left and top", 4, 4, -4, -4, 4, 4,
         {{0, 0, 2, 2}, {1, 1, 2, 2}, {2, 3, 3, 3}, {3, 3, 3, 3}, {4, 0, -1, 0}}},
        {"clipped right", 2, 1, 310, 0, 330, 1, {{310, 0, 0, 0}, {319, 0, 0, 0}, {320 - 1, 0, 0, 0}}},
        {"height 0", 4, 4, 10, 10, 20, 10, {{10, 10, -1, 0}, {15, 10, -1, 0}}},
        {"width 0", 4, 4, 10, 10, 10, 20, {{10, 10, -1, 0}, {10, 15, -1, 0}}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetScreen();
        Surface s;
        makeSurface(s, c.w, c.h, positionCode);
        s.blitStretched(c.x0, c.y0, c.x1, c.y1);
        for (const auto& p : c.points) {
            const uint16_t got = screenPixel(p[0], p[1]);
            if (p[2] < 0)
                EXPECT_EQ(got, 0) << p[0] << "," << p[1];
            else
                EXPECT_EQ(got, positionCode(p[2], p[3])) << p[0] << "," << p[1];
        }
    }
}

TEST_F(SurfaceTest, StretchedBlitKeysAndBlends) {
    Surface s;
    makeSurface(s, 2, 1, [](int32_t x, int32_t) { return x == 0 ? KEY : 0x0841; }, DEFAULT_COLOUR_KEY, KEY);
    resetScreen(0x1111);
    // Stretching 2 to 4 gives a step of 16384: screens 0 and 1 read source 0, the key, and keep
    // the background, while screens 2 and 3 read source 1.
    s.blitStretched(0, 0, 4, 1);
    EXPECT_EQ((std::vector<uint16_t>{screenPixel(0, 0), screenPixel(1, 0), screenPixel(2, 0), screenPixel(3, 0)}),
              (std::vector<uint16_t>{0x1111, 0x1111, 0x0841, 0x0841}));
    resetScreen(0x0841);
    // With blend 255, the drawn pixel must equal blendPixelAdd over the same background, and the
    // key pixel is still skipped.
    gp2xScreen.setBlendMode(255);
    s.blitStretched(0, 0, 4, 1);
    uint16_t sum = 0x0841;
    gp2xScreen.blendPixelAdd(&sum, 0x0841);
    EXPECT_EQ((std::vector<uint16_t>{screenPixel(1, 0), screenPixel(2, 0)}), (std::vector<uint16_t>{0x0841, sum}));
}

// Sines are 16.16 fixed point, 65536 at 90 degrees; negative angles and angles beyond 360 give the
// same value as their equivalent angle, and NaN and infinity give 0.
TEST(RotationSine, TableOfAngles) {
    struct SineCase {
        float degrees;
        int32_t sine;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const SineCase cases[] = {
        {0, 0},        {30, 32768},   {45, 46387},  {90, 65536},     {120, 56797},  {180, 0},  {270, -65536},
        {360, 0},      {450, 65536},  {-90, -65536}, {720, 0},       {-720, 0},     {1000, -64547},
        {123.5f, 54696}, {-0.1f, -112}, {1e9f, rotationSine(std::fmod(1e9f, 360.0f))}, {nan, 0}, {inf, 0},
    };
    for (const SineCase& c : cases) EXPECT_EQ(rotationSine(c.degrees), c.sine) << c.degrees;
}

// The copy is 100 * 142 / 100 = 142 square with centre 71, and the source centre is (50, 25). At
// angle 0, (j, i) shows (j - 21, i - 46): (21, 46) is (0, 0) and (120, 95) is (99, 49), while one
// step left of or above the corner falls outside the source and holds the key.
TEST_F(SurfaceTest, RotatedCopyPositions) {
    Surface s;
    makeSurface(s, 100, 50, positionCode);
    struct Point {
        int32_t j, i, sx, sy;  // destination (j, i) shows source (sx, sy); sx < 0: the key
    };
    struct RotateCase {
        float angle;
        std::vector<Point> points;
    };
    const RotateCase cases[] = {
        {0, {{21, 46, 0, 0}, {120, 95, 99, 49}, {71, 71, 50, 25}, {20, 46, -1, 0}, {21, 45, -1, 0}, {121, 95, -1, 0}}},
        // 90 degrees: (j, i) shows (50 - (i - 71), 25 + (j - 71)); the bottom edge faces right.
        {90, {{71, 71, 50, 25}, {46, 71, 50, 0}, {95, 71, 50, 49}, {71, 121, 0, 25}, {71, 22, 99, 25}, {45, 71, -1, 0},
              {71, 122, -1, 0}}},
        {180, {{71, 71, 50, 25}, {72, 71, 49, 25}, {71, 72, 50, 24}}},
        {-270, {{71, 71, 50, 25}, {46, 71, 50, 0}}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.angle);
        Surface r;
        s.rotated(c.angle, r);
        ASSERT_EQ(r.width, 142);
        ASSERT_EQ(r.height, 142);
        EXPECT_EQ(r.colourKey, s.colourKey);
        for (const Point& p : c.points) {
            if (p.sx < 0)
                EXPECT_EQ(r.pixelAt(p.j, p.i), KEY) << p.j << "," << p.i;
            else
                EXPECT_EQ(r.pixelAt(p.j, p.i), positionCode(p.sx, p.sy)) << p.j << "," << p.i;
        }
        // Row flags and has key follow the key pixels.
        EXPECT_EQ(r.hasKey, 1);
        // A row's flag is 1 exactly when some pixel in it equals the key.
        for (int32_t i = 0; i < 142; ++i) {
            bool any = false;
            for (int32_t j = 0; j < 142; ++j) any = any || r.pixelAt(j, i) == KEY;
            ASSERT_EQ(r.rowFlags[i], any ? 1 : 0) << i;
        }
    }
    // The side is 1 * 142 / 100 = 1 with centre 0, so the one pixel maps back to source (0, 0).
    Surface tiny, r;
    makeSurface(tiny, 1, 1, positionCode);
    tiny.rotated(30, r);
    ASSERT_EQ(r.width, 1);  // 142 / 100 truncated
    EXPECT_EQ(r.pixelAt(0, 0), positionCode(0, 0));
}

}  // namespace

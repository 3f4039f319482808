/*
 * Tests `Surface` operations against a back buffer in which each pixel encodes its own position,
 * so any copied or untouched pixel shows exactly where it came from. The cases cover where
 * rotate-zoom drawing lands, grabbing inside and past the viewport, and surfaces without pixels.
 * They also cover overlap tests, transposing, deep copies, blitting at the screen origin and the
 * built-in test pattern. File round trips are checked through BMP, with decoding by PIL as an
 * independent reference, and through PNG, along with a failed allocation.
 */
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
#include "tests/graphics2d/picture_oracle.h"
#include "tests/graphics2d/screen_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t KEY = 0xF810;

// Wrapping x at 128 and y at 100 keeps every code within 16 bits; the largest is 1 + 127 + 128 *
// 99 = 12800. Within each 128 x 100 tile every pixel's code is distinct.
uint16_t screenCode(int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x % 128 + 128 * (y % 100)); }

class SurfaceOps : public ::testing::Test {
protected:
    void SetUp() override {
        resetScreen();
        // `resetScreen` clears the buffer, and this loop then overwrites it with position codes.
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) gp2xScreen.backBuffer[y * 320 + x] = screenCode(x, y);
    }
};

TEST_F(SurfaceOps, ZoomedRotatedPlacement) {
    struct Point {
        // Each point pairs a screen pixel with the sprite pixel expected there. A negative `sx`
        // means the screen pixel must still hold its own `screenCode`.
        int32_t x, y, sx, sy;  // screen (x, y) shows sprite (sx, sy); sx < 0: untouched
    };
    struct ZoomCase {
        const char* name;
        float x, y, zoom;
        std::vector<Point> points;
    };
    // The points check pixels just inside and just outside each case's expected area. At zoom 1, x
    // = 50.7 truncates to 50, so sprite pixel (0, 0) lands on screen (50, 60).
    const ZoomCase cases[] = {
        {"zoom 1: blit at int(x) - (R - W) / 2", 50.7f, 60.2f, 1.0f,
         {{50, 60, 0, 0}, {59, 69, 9, 9}, {49, 60, -1, 0}, {60, 69, -1, 0}}},
        {"zoom 2: the rectangle from (35, 45) to (71, 81)", 50, 60, 2.0f,
         {{41, 51, 0, 0}, {42, 52, 0, 0}, {40, 51, -1, 0}, {64, 52, 9, 0}, {65, 65, 9, 5}, {66, 51, -1, 0},
          {41, 70, 0, 7}}},
        {"zoom 0.5: the rectangle from (101, 101) to (110, 110)", 100, 100, 0.5f,
         {{103, 103, 1, 1}, {108, 108, 8, 8}, {102, 102, -1, 0}, {109, 103, -1, 0}, {110, 103, -1, 0}}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // `SetUp` runs again so that each case starts on an unmarked screen.
        SetUp();
        Surface sprite;
        makeSurface(sprite, 10, 10, positionCode);
        drawSurfaceRotoZoom(sprite, c.x, c.y, 0.0f, c.zoom);
        for (const Point& p : c.points) {
            const uint16_t want = p.sx < 0 ? screenCode(p.x, p.y) : positionCode(p.sx, p.sy);
            EXPECT_EQ(screenPixel(p.x, p.y), want) << p.x << "," << p.y;
        }
    }
}

TEST_F(SurfaceOps, GrabCopiesTheBackBuffer) {
    Surface s;
    // The corners (30, 25) and (10, 20) give origin (10, 20) with size 20 x 5.
    s.grab(30, 25, 10, 20, DEFAULT_COLOUR_KEY);  // corners in either order
    ASSERT_EQ(s.width, 20);
    ASSERT_EQ(s.height, 5);
    EXPECT_EQ(s.hasKey, 0);
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(s.rowFlags[y], 0);
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(s.pixelAt(x, y), screenCode(10 + x, 20 + y));
    }
    // A key pixel on the screen marks its row.
    gp2xScreen.backBuffer[21 * 320 + 12] = KEY;
    setViewport(5, 7, 100, 100);
    // With the viewport origin at (5, 7), grabbing from (5, 13) reads the screen from (10, 20).
    // Screen (12, 21) therefore becomes surface pixel (2, 1), so only row 1 is flagged.
    s.grab(5, 13, 9, 16, DEFAULT_COLOUR_KEY);
    EXPECT_EQ(s.pixelAt(0, 0), screenCode(10, 20));
    EXPECT_EQ(s.pixelAt(2, 1), KEY);
    EXPECT_EQ(s.hasKey, 1);
    EXPECT_EQ((std::vector<int>{s.rowFlags[0], s.rowFlags[1], s.rowFlags[2]}), (std::vector<int>{0, 1, 0}));
}

TEST_F(SurfaceOps, GrabPastTheViewportEdgeFillsWithTheKey) {
    Surface s;
    // The screen is 320 wide, so columns 320 to 329 have no screen pixels and are filled with the
    // key. The colour 0xFF00FF as RGB565 is 0xF81F, and every row gets flagged.
    s.grab(310, 0, 330, 3, 0xFF00FF);
    ASSERT_EQ(s.width, 20);
    ASSERT_EQ(s.height, 3);
    EXPECT_EQ(s.colourKey, 0xF81F);
    EXPECT_EQ(s.hasKey, 1);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(s.rowFlags[y], 1);
        for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(s.pixelAt(x, y), x < 10 ? screenCode(310 + x, y) : 0xF81F);
    }
    // A viewport larger than the screen still grabs nothing beyond it.
    setViewport(0, 0, 400, 300);
    // Only 315 to 319 and 235 to 239 lie on the screen, so the grabbed surface holds 5 x 5 screen
    // pixels, and pixels past row or column 4 are the key.
    s.grab(315, 235, 325, 245, DEFAULT_COLOUR_KEY);
    ASSERT_EQ(s.width, 10);
    EXPECT_EQ(s.pixelAt(4, 4), screenCode(319, 239));
    EXPECT_EQ(s.pixelAt(5, 4), KEY);
    EXPECT_EQ(s.pixelAt(4, 5), KEY);
}

TEST_F(SurfaceOps, SurfaceWithoutPixelsIsEmptyEverywhere) {
    Surface s;
    // The grab starts at x = 320, wholly off screen. It keeps the requested 10 x 10 size but gets
    // no pixels. Each following operation must treat that surface as empty: no overlap, a failed
    // save returning 0, a target cleared by `rotated` and `copyFrom`, and draws that leave the
    // buffer unchanged.
    s.grab(320, 0, 330, 10, DEFAULT_COLOUR_KEY);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 10);
    EXPECT_EQ(s.pixels, nullptr);
    Surface other;
    makeSurface(other, 50, 50, positionCode);
    EXPECT_EQ(s.overlaps(0, 0, other, 0, 0), 0);
    EXPECT_EQ(other.overlaps(0, 0, s, 0, 0), 0);
    TempFolder folder;
    EXPECT_EQ(s.saveBmp(folder.file("empty.bmp").c_str()), 0);
    Surface turned, copy;
    makeSurface(turned, 2, 2, positionCode);
    s.rotated(45, turned);
    EXPECT_EQ(turned.pixels, nullptr);
    EXPECT_EQ(turned.width, 0);
    makeSurface(copy, 2, 2, positionCode);
    copy.copyFrom(s);
    EXPECT_EQ(copy.pixels, nullptr);
    EXPECT_EQ(copy.width, 0);
    const std::vector<uint16_t> before(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240);
    s.blit(0, 0);
    s.blitStretched(0, 0, 100, 100);
    s.blitToScreenOrigin();
    drawSurfaceRotoZoom(s, 10, 10, 30, 2);
    EXPECT_EQ(std::vector<uint16_t>(gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240), before);
    s.transpose();
    EXPECT_EQ(s.pixels, nullptr);
}

TEST_F(SurfaceOps, OverlapTable) {
    // A: 4 x 4 opaque except (3, 3). B: 4 x 4 opaque. Dot: 1 x 1 opaque; hole: 1 x 1 key.
    Surface a, b, dot, hole;
    // `a` has the key only at (3, 3); the other pixels of `a` and all of `b` and `dot` are opaque;
    // `hole`'s single pixel is key.
    makeSurface(a, 4, 4, [](int32_t x, int32_t y) { return x == 3 && y == 3 ? KEY : 0x1111; }, DEFAULT_COLOUR_KEY, KEY);
    makeSurface(b, 4, 4, [](int32_t, int32_t) { return 0x2222; });
    makeSurface(dot, 1, 1, [](int32_t, int32_t) { return 0x3333; });
    makeSurface(hole, 1, 1, [](int32_t, int32_t) { return KEY; }, DEFAULT_COLOUR_KEY, KEY);
    struct OverlapCase {
        const char* name;
        const Surface* other;
        int32_t x, y, ox, oy;
        int want;
    };
    const OverlapCase cases[] = {
        {"same place", &b, 0, 0, 0, 0, 1},
        {"touching right edge", &b, 0, 0, 4, 0, 0},
        {"touching bottom edge", &b, 0, 0, 0, 4, 0},
        {"touching corner", &b, 0, 0, -4, -4, 0},
        {"corner point, opaque in both", &b, 0, 0, -3, -3, 1},
        {"dot on A's key", &dot, 0, 0, 3, 3, 0},
        {"dot on A's opaque pixel", &dot, 0, 0, 2, 3, 1},
        {"key-only surface over A", &hole, 0, 0, 1, 1, 0},
        {"far apart", &b, 0, 0, 100, 100, 0},
        {"negative positions", &b, -10, -10, -8, -9, 1},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(a.overlaps(c.x, c.y, *c.other, c.ox, c.oy), c.want) << c.name;
        // Each case is also run with the two surfaces swapped, because the result must not depend
        // on which surface is asked.
        EXPECT_EQ(c.other->overlaps(c.ox, c.oy, a, c.x, c.y), c.want) << c.name << " (swapped)";
    }
    // With the viewport moved far from both surfaces, they are still reported as overlapping.
    setViewport(50, 50, 10, 10);  // the viewport plays no part
    EXPECT_EQ(a.overlaps(0, 0, b, 0, 0), 1);
}

TEST_F(SurfaceOps, TransposeMovesPixelsAndRebuildsRowFlags) {
    Surface s;
    makeSurface(s, 3, 2, [](int32_t x, int32_t y) { return x == 2 && y == 0 ? KEY : positionCode(x, y); },
                DEFAULT_COLOUR_KEY, KEY);
    // The 3 x 2 surface becomes 2 x 3, and pixel (x, y) now holds the old pixel (y, x). The key at
    // old (2, 0) moves to (0, 2), so only row 2 is flagged.
    s.transpose();
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(s.pixelAt(x, y), x == 0 && y == 2 ? KEY : positionCode(y, x));
    EXPECT_EQ((std::vector<int>{s.rowFlags[0], s.rowFlags[1], s.rowFlags[2]}), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(s.hasKey, 1);
}

TEST_F(SurfaceOps, CopiesAreDeepAndKeepTheirOwnKey) {
    Surface a, b;
    makeSurface(a, 5, 3, [](int32_t x, int32_t y) { return y == 1 && x == 0 ? KEY : positionCode(x, y); },
                DEFAULT_COLOUR_KEY, KEY);
    a.textureId = 7;
    b.colourKey = 0x1234;
    // `copyFrom` copies the pixels and key flags into new storage, resets `textureId` to 0 and
    // keeps `b`'s own `colourKey`.
    b.copyFrom(a);
    EXPECT_EQ(b.textureId, 0u);
    EXPECT_EQ(b.colourKey, 0x1234);
    EXPECT_EQ(b.hasKey, 1);
    EXPECT_EQ(b.rowFlags[1], 1);
    EXPECT_NE(b.pixels, a.pixels);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(b.pixelAt(x, y), a.pixelAt(x, y));

    Surface screen;
    // `copyScreen` copies the whole 320 x 240 back buffer with no key flagged.
    screen.copyScreen();
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 240);
    EXPECT_EQ(screen.hasKey, 0);
    EXPECT_EQ(screen.pixelAt(319, 239), screenCode(319, 239));
    EXPECT_EQ(screen.pixelAt(17, 3), screenCode(17, 3));
}

TEST_F(SurfaceOps, BlitToScreenOriginIgnoresViewportAndKey) {
    Surface s;
    makeSurface(s, 330, 250, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? KEY : static_cast<uint16_t>(x ^ (y << 6)); },
                DEFAULT_COLOUR_KEY, KEY);
    setViewport(10, 10, 20, 20);
    // The 330 x 250 surface is drawn from screen (0, 0), clipped only at the screen edge. Both the
    // (10, 10) viewport and the key are ignored, so the key pixel is written as is. Screen (0, 0)
    // gets 0 ^ (0 << 6) = 0.
    s.blitToScreenOrigin();
    EXPECT_EQ(screenPixel(0, 0), 0);
    EXPECT_EQ(screenPixel(1, 1), KEY);
    EXPECT_EQ(screenPixel(319, 239), static_cast<uint16_t>(319 ^ (239 << 6)));
}

TEST_F(SurfaceOps, TestPattern) {
    Surface s;
    s.makeTestPattern();
    ASSERT_EQ(s.width, 14);
    ASSERT_EQ(s.height, 14);
    int white = 0;
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 14; ++x) {
            // The strokes lie on rows 4 to 9, at x == y, x == 14 - y or x == 15 - y. That is 3 per
            // row over 6 rows, or 18, minus one because x == y and x == 14 - y meet at (7, 7),
            // giving 17.
            const bool stroke = y >= 4 && y <= 9 && (x == y || x == 14 - y || x == 15 - y);
            EXPECT_EQ(s.pixelAt(x, y), stroke ? 0xFFFF : 0x001F) << x << "," << y;
            white += stroke;
        }
    }
    EXPECT_EQ(white, 17);
    EXPECT_EQ(s.hasKey, 0);
}

TEST_F(SurfaceOps, EveryRgb565ValueSavedAndReadBack) {
    Surface s;
    // 256 x 256 pixels hold each of the 65536 RGB565 values once, so the round trip is checked for
    // every value.
    makeSurface(s, 256, 256, [](int32_t x, int32_t y) { return static_cast<uint16_t>(x + 256 * y); });
    TempFolder folder;
    const std::string path = folder.file("all.bmp");
    ASSERT_EQ(s.saveBmp(path.c_str()), 1);
    Surface back;
    // The reload uses no colour key, so no value is taken for the key.
    ASSERT_EQ(back.loadFile(path.c_str(), NO_COLOUR_KEY), 1);
    ASSERT_EQ(back.width, 256);
    // The same file is decoded independently by PIL, and each RGBA result must convert back to the
    // original value.
    const std::vector<OraclePicture> pil = decodeWithPil({path});
    ASSERT_EQ(pil.size(), 1u);
    ASSERT_EQ(pil[0].rgba.size(), 65536u * 4);
    for (int32_t p = 0; p < 65536; ++p) {
        ASSERT_EQ(back.pixelAt(p % 256, p / 256), p);
        const uint8_t* q = &pil[0].rgba[static_cast<size_t>(p) * 4];
        ASSERT_EQ(rgbToRgb565(q[0], q[1], q[2]), p);
    }
}

TEST_F(SurfaceOps, LoadFileTriesBmpThenPng) {
    TempFolder folder;
    const uint32_t words[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00FFFFFFu};  // B G R A in memory
    const std::string png = folder.file("p.png");
    ASSERT_EQ(savePngRgba(png.c_str(), words, 2, 2), 1);
    Surface s;
    // The fourth word has alpha 0, so it loads as the key 0xFF00FF, which is 0xF81F in RGB565, and
    // the surface is flagged as having a key.
    ASSERT_EQ(s.loadFile(png.c_str(), 0xFF00FF), 1);
    EXPECT_EQ((std::vector<uint16_t>{s.pixelAt(0, 0), s.pixelAt(1, 0), s.pixelAt(0, 1), s.pixelAt(1, 1)}),
              (std::vector<uint16_t>{0x001F, 0x07E0, 0xF800, 0xF81F}));
    EXPECT_EQ(s.hasKey, 1);
    // Loading with this rectangle gives a surface one pixel wide whose second row is still the
    // key.
    ASSERT_EQ(s.loadFile(png.c_str(), 0xFF00FF, SurfaceRect{1, 1, 0, 1}), 1);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.pixelAt(0, 1), 0xF81F);
    // A failed load frees the pixels and leaves the width at 0.
    EXPECT_EQ(s.loadFile(folder.file("missing.png").c_str(), 0), 0);
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
}

TEST_F(SurfaceOps, OutOfUpperMemoryLeavesTheSurfaceFreed) {
    ImageRgba image;
    image.prepare(1, 1);
    Surface s;
    makeSurface(s, 4, 4, positionCode);
    ::testing::internal::CaptureStdout();
    // A rectangle of plus or minus 100000 asks for more memory than is available. `fromRgba`
    // prints "Out of memory" and leaves the surface freed rather than keeping its old 4 x 4
    // pixels.
    s.fromRgba(image, 0, SurfaceRect{-100000, 100000, -100000, 100000});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Out of memory\n");
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
}

}  // namespace

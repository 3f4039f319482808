/*
 * Tests the graphics context that ContextTest prepares as start-up does. The tests cover
 * fresh-state defaults, the lazily touched sprite and font tables, viewport clipping, and sprite
 * loading, grabbing, saving and collision. They also cover pixel, line and rectangle drawing into
 * the console back buffer, frame presentation and timing, and full-screen state around shell
 * commands. Each test draws through g and reads the result back with back(), backPixels() or saved
 * files, so expected values are worked out pixel by pixel from the viewport origin and clip.
 * Pictures are written into a temporary folder by writePicture before they are loaded.
 */
#include "graphics2d/image_rgba.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/system_commands.h"
#include "tests/graphics2d/context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

// Colours in RGB565: five red bits on top, six green in the middle, five blue at the bottom.
constexpr uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F, WHITE = 0xFFFF;
constexpr uint16_t KEY = 0xF810;  // the default colour key in RGB565

// Compares a freshly made context, which has not been through start-up, with the fixture's g,
// which has.
TEST_F(ContextTest, ConstructionAndInitState) {
    // Megabytes of tables: on the heap, as start-up makes it.
    const auto made = std::make_unique<OpenGLVantrel>();
    // Read through a const reference, as the next test also does, so lookups go through the const
    // accessors.
    const OpenGLVantrel& fresh = *made;
    EXPECT_EQ(fresh.spriteColourKey, 0x8000FF);
    EXPECT_EQ(fresh.fontColourKey, 0);
    EXPECT_EQ(fresh.texturesReady, 0);
    EXPECT_EQ(fresh.currentRenderTarget, -1);
    EXPECT_EQ(fresh.globalAlpha, 0.0f);
    // Spot-checks the first sprite, an ordinary one, the save sprite and the last; unloaded
    // entries have texture sizes of -1 and image sizes of 0.
    for (int32_t n : {0, 5, SAVE_SPRITE, SPRITE_COUNT - 1}) {
        EXPECT_EQ(fresh.textureWidth[n], -1);
        EXPECT_EQ(fresh.textureHeight[n], -1);
        EXPECT_EQ(fresh.imageWidth[n], 0);
        EXPECT_EQ(fresh.textureIds[n].first, 0u);
    }
    // After start-up the window is 320 x 240, the renderer mode is 2 and the frame period is 1000
    // / 30 = 33.3 ms. The console clip also covers the whole screen.
    EXPECT_EQ(g->texturesReady, 1);
    EXPECT_EQ(g->width, 320);
    EXPECT_EQ(g->height, 240);
    EXPECT_EQ(g->rendererMode, 2);
    EXPECT_EQ(g->fullScreen, 0);
    EXPECT_DOUBLE_EQ(g->interval, 1000.0 / 30);
    EXPECT_EQ(gp2xScreen.clipW, 320);
    EXPECT_EQ(gp2xScreen.clipH, 240);
}

// Resident pages of this process, in bytes.
long residentBytes() {
    // statm's second field is resident pages; on a missing file or a failed parse resident stays
    // 0, so the result is 0.
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages times page size gives bytes: 1000 resident pages of 4096 bytes is 4096000.
    return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(ContextTest, TablesOfUnusedSpritesAndFontsStayUntouched) {
    const long before = residentBytes();
    auto fresh = std::make_unique<OpenGLVantrel>();
    // The tables hold some 5 MB; none of it is written until used.
    EXPECT_LT(residentBytes() - before, 2L * 1024 * 1024);
    const OpenGLVantrel& view = *fresh;
    // 1023 and 1024 sit on either side of a block edge. Loading 1500 further down touches 1024 but
    // not 0.
    for (int32_t n : {0, 1023, 1024, SAVE_SPRITE, SPRITE_COUNT - 1}) {
        EXPECT_FALSE(view.sprites.touched(n));
        EXPECT_EQ(view.textureWidth[n], -1);
        EXPECT_EQ(view.imageHeight[n], 0);
        // Untouched entries still read with the default key and no pixels, so reads see defined
        // values without allocating.
        EXPECT_EQ(view.sprites[n].colourKey, 0xF810);
        EXPECT_EQ(view.sprites[n].pixels, nullptr);
    }
    EXPECT_FALSE(view.fonts.touched(0));
    int16_t w = -1, h = -1;
    fresh->getFontSize(0, w, h);
    EXPECT_EQ(w, 0);

    // Loading, freeing everything and drawing an unloaded sprite take only
    // the block of the sprite loaded.
    writePicture("p.bmp", 3, 3, [](int32_t, int32_t) { return RED; });
    ASSERT_EQ(g->loadSprite(1500, folder.file("p.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    // Drawing the unloaded sprites 5000 and 6000 must not touch their blocks.
    g->drawSprite(5000, 0, 0);
    g->drawSpriteRotoZoom(6000, 0, 0, 30, 2);
    g->clearAllSprites();
    // After clearing, only the block holding 1500, which 1024 shares, stays touched, and its
    // entries are back to empty.
    for (int32_t n : {0, 5000, 6000, SPRITE_COUNT - 1}) EXPECT_FALSE(g->sprites.touched(n)) << n;
    EXPECT_TRUE(g->sprites.touched(1024));
    EXPECT_EQ(std::as_const(*g).textureWidth[1500], -1);
    EXPECT_EQ(std::as_const(*g).sprites[1500].pixels, nullptr);
    EXPECT_EQ(std::as_const(*g).textureWidth[1501], -1);
}

// Each row gives the requested viewport, the stored size, and the console origin and clip expected
// afterwards.
TEST_F(ContextTest, ViewportRules) {
    struct {
        int32_t x, y, w, h;
        int32_t storedW, storedH;
        int32_t originX, originY, clipW, clipH;
    } cases[] = {
        {50, 60, 0, 0, 320, 240, 50, 60, 270, 180},
        {-10, 0, 100, 100, 100, 100, 0, 0, 100, 100},
        {300, 200, 50, 50, 50, 50, 300, 200, 20, 40},
        {10, 20, -5, 30, 320, 240, 10, 20, 310, 220},
        {0, 0, 400, 300, 400, 300, 0, 0, 320, 240},
        {-50, -60, 0, 0, 320, 240, 0, 0, 320, 240},
    };
    // Worked cases: (300, 200) 50 x 50 keeps its size but clips to 320 - 300 = 20 by 240 - 200 =
    // 40. (-10, 0) is stored as given, yet the origin clamps to 0 and the clip stays 100 x 100. A
    // width or height of 0 or below stores 320 x 240.
    for (const auto& c : cases) {
        g->setViewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(g->viewportX, c.x);
        EXPECT_EQ(g->viewportY, c.y);
        EXPECT_EQ(g->viewportW, c.storedW) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(g->viewportH, c.storedH) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(gp2xScreen.originX, c.originX);
        EXPECT_EQ(gp2xScreen.originY, c.originY);
        EXPECT_EQ(gp2xScreen.clipW, c.clipW) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(gp2xScreen.clipH, c.clipH) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(ContextTest, DrawingIsRelativeToTheViewportAndClippedToIt) {
    writePicture("square.bmp", 8, 8, [](int32_t, int32_t) { return GREEN; });
    ASSERT_EQ(g->loadSprite(1, folder.file("square.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    g->setViewport(100, 50, 20, 10);
    g->drawSprite(1, 16.9f, 5.0f);  // truncated to 16: four columns and five rows visible
    // In viewport terms the rectangle spans -3..1; clipping keeps 0..1, which is screen 100..101
    // by 50..51.
    g->fillRectangle(-3, -3, 5, 5, colourOf(RED));
    for (int32_t y = 0; y < 240; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            uint16_t want = 0;
            // Only the sprite at screen 116..119 by 55..59 and the rectangle at 100..101 by 50..51
            // are drawn; everything else stays black.
            if (x >= 116 && x < 120 && y >= 55 && y < 60) want = GREEN;
            if (x >= 100 && x < 102 && y >= 50 && y < 52) want = RED;
            ASSERT_EQ(back(x, y), want) << x << "," << y;
        }
    }
}

// Each round first loads a good picture into sprite 7. The failing load must then empty it rather
// than keep the old picture.
TEST_F(ContextTest, MissingOrUnreadablePictureLeavesTheSpriteEmpty) {
    writePicture("good.bmp", 4, 3, [](int32_t, int32_t) { return BLUE; });
    writeTextFile(folder.file("broken.bmp"), "BM not really a picture");
    for (const char* name : {"missing.bmp", "broken.bmp"}) {
        ASSERT_EQ(g->loadSprite(7, folder.file("good.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
        // The failed load prints a message; capturing stdout keeps it out of the test output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(g->loadSprite(7, folder.file(name).c_str(), DEFAULT_COLOUR_KEY), 0) << name;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g->sprites[7].pixels, nullptr) << name;
        EXPECT_EQ(g->textureWidth[7], -1);
        EXPECT_EQ(g->textureHeight[7], -1);
        EXPECT_EQ(g->imageWidth[7], 0);
        EXPECT_EQ(g->imageHeight[7], 0);
    }
}

TEST_F(ContextTest, LoadedSpriteHasItsSizesAndKey) {
    // The magenta-ish key colour 0x8000FF reads as RGB565 0xF810.
    writePicture("ball.bmp", 6, 4, [](int32_t x, int32_t) { return x == 0 ? KEY : RED; });
    ASSERT_EQ(g->loadSprite(3, folder.file("ball.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    EXPECT_EQ(g->textureWidth[3], 6);
    EXPECT_EQ(g->imageWidth[3], 6);
    EXPECT_EQ(g->textureHeight[3], 4);
    EXPECT_EQ(g->imageHeight[3], 4);
    // Column 0 holds the key colour, so the loaded sprite records that it has key pixels.
    EXPECT_EQ(g->sprites[3].hasKey, 1);
    fillBack(BLUE);
    g->drawSprite(3, 10, 10);
    EXPECT_EQ(back(10, 10), BLUE);  // key pixels are not drawn
    EXPECT_EQ(back(11, 10), RED);
}

// Unlike sprites, a failed background load leaves the earlier background in place. Drawing it then
// covers only its 16 x 8 pixels.
TEST_F(ContextTest, FailedBackgroundLoadKeepsTheOldBackground) {
    writePicture("sky.bmp", 16, 8, [](int32_t, int32_t) { return BLUE; });
    ASSERT_EQ(g->loadBackground(4, folder.file("sky.bmp").c_str()), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(g->loadBackground(4, folder.file("missing.bmp").c_str()), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(g->backgrounds[4].width, 16);
    g->drawBackground(4);
    EXPECT_EQ(back(15, 7), BLUE);
    // Column 16 lies past the 16-wide background, so it stays black.
    EXPECT_EQ(back(16, 7), 0);
}

// Every sprite call must refuse negative, one-past-the-end and int32-extreme numbers. Background
// and font calls are checked the same way with their own limits. Sizes must read back as 0 and the
// screen must stay green.
TEST_F(ContextTest, OutOfRangeNumbersDoNothing) {
    writePicture("p.bmp", 4, 4, [](int32_t, int32_t) { return WHITE; });
    const std::string p = folder.file("p.bmp");
    fillBack(GREEN);
    for (int32_t n : {-1, SPRITE_COUNT, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(g->loadSprite(n, p.c_str(), DEFAULT_COLOUR_KEY), 0) << n;
        EXPECT_EQ(g->grabSprite(n, 0, 0, 4, 4), 0) << n;
        g->drawSprite(n, 0, 0);
        g->drawSpriteStretched(n, 0, 0, 50, 50);
        g->drawSpriteRotoZoom(n, 0, 0, 30, 2);
        g->freeSprite(n);
        int32_t w = -1, h = -1;
        g->getSpriteSize(n, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        g->getImageSize(n, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(g->getSpriteTextureId(n), 0u);
        EXPECT_EQ(g->spritesCollide(n, 0, 0, n, 0, 0), 0);
        EXPECT_EQ(g->saveSprite(n, folder.file("out.bmp").c_str()), 0);
    }
    for (int32_t n : {-1, BACKGROUND_COUNT, 1000}) {
        EXPECT_EQ(g->loadBackground(n, p.c_str()), 0) << n;
        g->grabBackground(n);
        g->drawBackground(n);
        g->freeBackground(n);
    }
    for (int32_t f : {-1, FONT_COUNT}) {
        EXPECT_EQ(g->loadFont(f, p.c_str()), 0);
        g->loadBuiltinFont(f);
        g->printText(f, "AB", 0, 0);
        int16_t w = -1, h = -1;
        g->getFontSize(f, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // Nothing was drawn: every back-buffer pixel is still green.
    for (uint16_t p565 : backPixels()) ASSERT_EQ(p565, GREEN);
}

TEST_F(ContextTest, GrabsPartlyOutsideTheScreenKeepTheKeyThere) {
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) gp2xScreen.backBuffer[y * 320 + x] = static_cast<uint16_t>(x + 7 * y);
    struct {
        int32_t ox, oy, x, y;  // viewport origin and grab corner
    } cases[] = {{0, 0, 310, 230}, {0, 0, -5, -6}, {300, 220, 5, 15}};
    for (const auto& c : cases) {
        g->setViewport(c.ox, c.oy, 0, 0);
        ASSERT_EQ(g->grabSprite(9, c.x, c.y, 20, 20), 1);
        const Surface& s = g->sprites[9];
        ASSERT_EQ(s.width, 20);
        ASSERT_EQ(s.height, 20);
        EXPECT_EQ(g->textureWidth[9], 20);
        EXPECT_EQ(g->imageHeight[9], 20);
        EXPECT_EQ(s.hasKey, 1);
        for (int32_t r = 0; r < 20; ++r) {
            // The row flag reads 1 on every row; every row in these three grabs holds at least one
            // key pixel.
            EXPECT_EQ(s.rowFlags[r], 1);
            for (int32_t col = 0; col < 20; ++col) {
                // A pixel is copied only when it is on screen and inside the clip, measured in
                // viewport terms; otherwise it reads as the key. With origin (300, 220) the clip
                // is 20 x 20, so the grab at (5, 15) copies only columns 0..14 of rows 0..4.
                const int32_t sx = c.ox + c.x + col, sy = c.oy + c.y + r;
                const bool inside = c.x + col >= 0 && c.y + r >= 0 && sx < 320 && sy < 240 &&
                                    c.x + col < gp2xScreen.clipW && c.y + r < gp2xScreen.clipH;
                ASSERT_EQ(s.pixelAt(col, r), inside ? static_cast<uint16_t>(sx + 7 * sy) : KEY)
                    << c.x << "," << c.y << " at " << col << "," << r;
            }
        }
    }
    // Wholly outside: the sizes are kept, no pixels.
    g->setViewport(0, 0, 0, 0);
    // A grab wholly off screen still succeeds and records its 10 x 10 size, but allocates no
    // pixels.
    ASSERT_EQ(g->grabSprite(9, 400, 0, 10, 10), 1);
    int32_t w = 0, h = 0;
    g->getSpriteSize(9, w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(g->sprites[9].pixels, nullptr);
}

// Saved files are read back at 8 bits a channel and turned into RGB565 again for comparison.
TEST_F(ContextTest, SavedScreenAndSpriteReadBack) {
    fillBack(BLUE);
    g->fillRectangle(10, 20, 30, 40, colourOf(WHITE));
    ASSERT_EQ(g->saveScreen(folder.file("screen.bmp").c_str()), 1);
    ImageRgba picture;
    ASSERT_EQ(picture.loadBmp(folder.file("screen.bmp").c_str(), NO_COLOUR_KEY), 1);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    const uint8_t* inside = picture.pixelAt(10, 20);
    EXPECT_EQ(rgbToRgb565(inside[0], inside[1], inside[2]), WHITE);
    const uint8_t* outside = picture.pixelAt(40, 20);
    EXPECT_EQ(rgbToRgb565(outside[0], outside[1], outside[2]), BLUE);

    // The grab covers screen 5..14 by 15..24. Its pixel (9, 9) is screen (14, 24), inside the
    // white rectangle; its pixel (0, 0) is (5, 15), outside it, so blue.
    ASSERT_EQ(g->grabSprite(2, 5, 15, 10, 10), 1);
    ASSERT_EQ(g->saveSprite(2, folder.file("sprite.bmp").c_str()), 1);
    ASSERT_EQ(picture.loadBmp(folder.file("sprite.bmp").c_str(), NO_COLOUR_KEY), 1);
    EXPECT_EQ(picture.width, 10);
    const uint8_t* corner = picture.pixelAt(9, 9);
    EXPECT_EQ(rgbToRgb565(corner[0], corner[1], corner[2]), WHITE);
    const uint8_t* first = picture.pixelAt(0, 0);
    EXPECT_EQ(rgbToRgb565(first[0], first[1], first[2]), BLUE);
}

TEST_F(ContextTest, PixelsLinesAndRectangles) {
    // 319.9 and 239.9 truncate to 319 and 239, the last pixel.
    g->setPixel(319.9f, 239.9f, 0xFFFFFF);
    EXPECT_EQ(g->getPixel(319, 239), 16317688u);  // white reads back without its low bits
    // Off-screen writes are dropped and off-screen reads give 0, including at INT32_MAX.
    g->setPixel(320, 0, 0xFFFFFF);
    g->setPixel(-1, 0, 0xFFFFFF);
    EXPECT_EQ(g->getPixel(320, 0), 0u);
    EXPECT_EQ(g->getPixel(-1, 0), 0u);
    EXPECT_EQ(g->getPixel(INT32_MAX, INT32_MAX), 0u);

    // A negative width still covers the starting column: x = 10, w = -5 is 6..10.
    g->fillRectangle(10, 50, -5, 1, colourOf(RED));
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(back(x, 50), x >= 6 && x <= 10 ? RED : 0) << x;
    // The same holds for height: y = 60 with h = -3 covers rows 58..60.
    g->fillRectangle(30, 60, 1, -3, colourOf(GREEN));
    for (int32_t y = 55; y < 65; ++y) EXPECT_EQ(back(30, y), y >= 58 && y <= 60 ? GREEN : 0) << y;

    // The line from (0, 100) to (3, 101) puts its first two pixels on row 100 and its last two on
    // row 101.
    g->drawLine(0, 100, 3, 101, colourOf(BLUE));
    EXPECT_EQ(back(0, 100), BLUE);
    EXPECT_EQ(back(1, 100), BLUE);
    EXPECT_EQ(back(2, 101), BLUE);
    EXPECT_EQ(back(3, 101), BLUE);
    EXPECT_EQ(back(2, 100), 0);

    // The viewport moves pixel reads and writes; the clip size does not hold them.
    g->setViewport(100, 100, 10, 10);
    // Viewport x 50 lands at screen 150, although the viewport is only 10 wide.
    g->setPixel(50, 5, colourOf(RED));
    EXPECT_EQ(back(150, 105), RED);
    EXPECT_EQ(g->getPixel(50, 5), colourOf(RED));
    // A blend applies to single pixels too.
    gp2xScreen.setBlendMode(128);
    g->setPixel(50, 5, colourOf(GREEN));
    // The expected value is green scaled by 128 >> 8, masked to green's own bits, ORed onto the
    // red already there.
    EXPECT_EQ(back(150, 105), RED | ((GREEN * 128u >> 8) & GREEN));
}

TEST_F(ContextTest, SpritesCollideOnlyWhereNeitherIsTheKey) {
    // Columns 0 and 1 are red and columns 2 and 3 are the key, so only the left half of each
    // sprite is solid.
    writePicture("a.bmp", 4, 4, [](int32_t x, int32_t) { return x < 2 ? RED : KEY; });
    ASSERT_EQ(g->loadSprite(1, folder.file("a.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    ASSERT_EQ(g->loadSprite(2, folder.file("a.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    // With sprite 2 shifted one column right, its red column at x 1 meets sprite 1's red column 1.
    EXPECT_EQ(g->spritesCollide(1, 0, 0, 2, 1, 0), 1);
    EXPECT_EQ(g->spritesCollide(1, 0, 0, 2, 2, 0), 0);  // only key columns of 1 meet 2
    EXPECT_EQ(g->spritesCollide(1, 0, 0, 2, 4, 0), 0);  // touching edges
    // With the order swapped and an offset of (1, 3), the only overlapping solid pixel is (1, 3):
    // the last row of one sprite and the first row of the other.
    EXPECT_EQ(g->spritesCollide(2, 1, 3, 1, 0, 0), 1);
}

TEST_F(ContextTest, ShowScreenStartsTheNewBackBuffer) {
    // Empty background 0: the new back buffer is cleared.
    fillBack(GREEN);
    g->showScreen();
    fillBack(RED);
    g->showScreen();
    // Two shows after the green fill, with background 0 empty, the back buffer is all black.
    for (uint16_t p : backPixels()) ASSERT_EQ(p, 0);

    // A background smaller than the screen: outside it the buffer keeps
    // what was drawn into it two frames before.
    fillBack(GREEN);
    g->showScreen();
    fillBack(RED);
    writePicture("corner.bmp", 10, 5, [](int32_t, int32_t) { return BLUE; });
    ASSERT_EQ(g->loadBackground(0, folder.file("corner.bmp").c_str()), 1);
    g->showScreen();
    // The green fill from two shows ago went into this same buffer; background 0 covers only its
    // top-left 10 x 5.
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(back(x, y), x < 10 && y < 5 ? BLUE : GREEN) << x << "," << y;
}

// The deadline is set 80 ms in the past with a 33.3 ms period. The show must move it by a whole
// number of periods, at least 3 (100 ms), so it no longer lies behind the clock.
TEST_F(ContextTest, ShowScreenAfterALateFrameSkipsWholePeriods) {
    g->setFrameRate(30);
    const double late = g->clockMs() - 80.0;
    g->nextDeadline = late;
    const double spent = g->showScreen();
    // Whole periods, up to the rounding of a deadline counted from 1970.
    const double periods = (g->nextDeadline - late) / g->interval;
    EXPECT_NEAR(periods, std::round(periods), 1e-4);
    EXPECT_GE(std::round(periods), 3.0);
    EXPECT_GT(g->nextDeadline, g->clockMs() - g->interval);
    // The time returned is at least 1 ms and less than one period more than that.
    EXPECT_GE(spent, 1.0);
    EXPECT_LT(spent, 1.0 + g->interval);
}

TEST_F(ContextTest, ClearAllSpritesFreesSpritesAndBackgrounds) {
    writePicture("p.bmp", 3, 3, [](int32_t, int32_t) { return RED; });
    ASSERT_EQ(g->loadSprite(SPRITE_COUNT - 1, folder.file("p.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    ASSERT_EQ(g->loadBackground(BACKGROUND_COUNT - 1, folder.file("p.bmp").c_str()), 1);
    g->clearAllSprites();
    EXPECT_EQ(g->sprites[SPRITE_COUNT - 1].pixels, nullptr);
    EXPECT_EQ(g->imageWidth[SPRITE_COUNT - 1], 0);
    EXPECT_EQ(g->textureWidth[SPRITE_COUNT - 1], -1);
    EXPECT_EQ(g->backgrounds[BACKGROUND_COUNT - 1].pixels, nullptr);
}

TEST_F(ContextTest, StartTimeResetKeepsTheFrameDeadlineReachable) {
    const double before = g->clockMs();
    g->resetStartTime();
    EXPECT_LT(g->clockMs(), 1000.0);
    // Before the reset the clock counts milliseconds since 1970, which is over 1e12; after it, the
    // clock is under a second.
    EXPECT_GT(before, 1e12);
    // The deadline moved with the clock's origin, so the next frame waits
    // one period at most.
    EXPECT_LT(g->nextDeadline - g->clockMs(), g->interval + 1.0);
    g->showScreen();
}

TEST_F(ContextTest, DisplayStatusBitWait) {
    hw::RegisterBlock* display = displayRegisters();
    ASSERT_NE(display, nullptr);
    // A serial-bus transfer to the stand-in's memory device sets the bit.
    hw::write16(display, 0xD06, 0xA0);
    hw::write16(display, 0xD02, 0xF0);
    // The wait reports 1 while the bit is set; clearing the register makes it report 0.
    EXPECT_EQ(waitDisplayStatusBit(), 1);
    hw::write16(display, 0xD02, 0);
    EXPECT_EQ(waitDisplayStatusBit(), 0);
}

// A shell command run while full screen leaves the screen full; one run after leaving leaves it
// windowed. "exit 3" gives a non-zero status and "true" gives 0.
TEST_F(ContextTest, ShellCommandsLeaveFullScreenAndComeBackToIt) {
    EXPECT_EQ(isFullScreen(), 0.0);
    EXPECT_EQ(g->enterFullScreen(), 1);
    EXPECT_EQ(isFullScreen(), 1.0);
    RtText command("exit 3");
    double status = -1;
    EXPECT_EQ(runShellCommand(command.get(), 1, status), 1.0);
    EXPECT_EQ(isFullScreen(), 1.0);
    EXPECT_NE(status, 0.0);
    EXPECT_EQ(g->leaveFullScreen(), 1);
    RtText quiet("true");
    runShellCommand(quiet.get(), 1, status);
    EXPECT_EQ(isFullScreen(), 0.0);
    EXPECT_EQ(status, 0.0);
}

}  // namespace

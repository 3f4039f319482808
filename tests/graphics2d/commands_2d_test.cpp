/*
 * Tests the 2D commands on a ContextTest fixture, using its context g, gp2xScreen, folder, and
 * back-buffer helpers. It covers how double arguments are clamped or converted (alpha, font slots,
 * colours, coordinates, frame rate), falling back to the built-in font, colour keys, sprite and
 * background loading together with the reports they print, zoomed drawing, and printing. The
 * blend-in fade is checked through frames dumped to a folder.
 */
#include "graphics2d/commands_2d.h"
#include "runtime/clock.h"
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/lifecycle.h"
#include "tests/graphics2d/context_fixture.h"
#include "tests/graphics2d/frame_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F, WHITE = 0xFFFF;
constexpr uint16_t KEY = 0xF810;

using CommandsTest = ContextTest;

// Captures stdout around the body, so the reports printed by loaders can be searched or kept out
// of the output.
std::string captured(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

TEST_F(CommandsTest, AlphaModeSetsBlendAndFactor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double a;
        int32_t blend;
        float factor;
    } cases[] = {
        {0, 0, 1.0f},       {0.5, 127, 0.5f},   {-0.5, -127, 0.5f}, {0.001, 1, 0.001f},
        {-0.001, -1, 0.001f}, {2.0, 255, 1.0f},   {200, 255, 1.0f},   {-200, -255, 1.0f},
        {1e300, 255, 1.0f}, {-1e300, -255, 1.0f}, {nan, 0, 1.0f},     {1.0, 255, 1.0f},
    };
    for (const auto& c : cases) {
        setAlphaMode(c.a);
        EXPECT_EQ(gp2xScreen.blendValue, c.blend) << c.a;
        EXPECT_FLOAT_EQ(g->globalAlpha, c.factor) << c.a;
    }
}

TEST_F(CommandsTest, FontSlotsAreClamped) {
    struct {
        double n;
        int32_t slot;
    } cases[] = {{40, 31}, {31, 31}, {-3, 0}, {7.9, 7}, {std::nan(""), 0}, {1e12, 31}};
    for (const auto& c : cases) {
        setCurrentFont(c.n);
        EXPECT_EQ(currentFont, c.slot) << c.n;
    }
}

TEST_F(CommandsTest, MissingFontFileGivesTheBuiltInFontInTheClampedSlot) {
    // Slot 40 is clamped to 31, and the missing file leaves the 8 x 8 built-in font there.
    const std::string out = captured([&] { loadFont(RtText(folder.file("none.bmp").c_str()).get(), 40); });
    EXPECT_EQ(currentFont, 31);
    EXPECT_EQ(g->fonts[31].glyphWidth, 8);
    EXPECT_EQ(g->fonts[31].glyphHeight, 8);
    double w = 0, h = 0;
    getFontSize(w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);

    // A readable picture replaces it: 256 x 128 cut into 16 x 16 glyphs.
    writePicture("big.bmp", 256, 128, [](int32_t x, int32_t) { return x % 16 == 0 ? WHITE : 0; });
    loadFont(RtText(folder.file("big.bmp").c_str()).get(), 31);
    getFontSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST_F(CommandsTest, TransparentColourSetsBothKeys) {
    // -1 sets both keys to 0.
    setTransparentColour(-1);
    EXPECT_EQ(g->spriteColourKey, 0);
    EXPECT_EQ(g->fontColourKey, 0);
    setTransparentColour(0xFF00FF);
    EXPECT_EQ(g->spriteColourKey, 0xFF00FF);
    // Sprites loaded afterwards take that key.
    writePicture("k.bmp", 2, 1, [](int32_t x, int32_t) { return x == 0 ? static_cast<uint16_t>(0xF81F) : RED; });
    loadSprite(RtText(folder.file("k.bmp").c_str()).get(), 4);
    fillBack(GREEN);
    drawSprite(4, 0, 0);
    EXPECT_EQ(back(0, 0), GREEN);
    EXPECT_EQ(back(1, 0), RED);
}

TEST_F(CommandsTest, SpriteLoadersReportAndReturnAsTheyShould) {
    writePicture("s.bmp", 5, 3, [](int32_t, int32_t) { return BLUE; });
    const RtText good(folder.file("s.bmp").c_str()), missing(folder.file("gone.bmp").c_str());

    // A successful load prints no LOADSPRITE report.
    std::string out = captured([&] { loadSprite(good.get(), 12); });
    EXPECT_EQ(out.find("LOADSPRITE"), std::string::npos);
    double w = 0, h = 0;
    getSpriteSize(12, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);

    // A failed load prints the report with the full path and frees the slot first, so the earlier
    // sprite's size drops to 0.
    out = captured([&] { loadSprite(missing.get(), 12); });
    EXPECT_NE(out.find("LOADSPRITE: failed to open file: " + folder.file("gone.bmp") + "\n"), std::string::npos)
        << out;
    getSpriteSize(12, w, h);
    EXPECT_EQ(w, 0);  // freed first
    EXPECT_EQ(g->imageWidth[12], 0);

    double result = -1;
    // The default-key loader reports its result as 0 or 1 and prints no LOADSPRITE line on
    // failure. An unreadable file also empties the slot.
    out = captured([&] { result = loadSpriteDefaultKey(missing.get(), 12); });
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(out.find("LOADSPRITE"), std::string::npos);
    EXPECT_EQ(loadSpriteDefaultKey(good.get(), 12), 1.0);
    writeTextFile(folder.file("junk.bmp"), "not a picture at all");
    out = captured([&] { result = loadSpriteDefaultKey(RtText(folder.file("junk.bmp").c_str()).get(), 12); });
    EXPECT_EQ(result, 0.0);
    getSpriteSize(12, w, h);
    EXPECT_EQ(w, 0);
}

TEST_F(CommandsTest, BackgroundCommandDrawsOrClears) {
    writePicture("bg.bmp", 320, 240, [](int32_t x, int32_t) { return x < 160 ? RED : GREEN; });
    loadBackground(RtText(folder.file("bg.bmp").c_str()).get());
    EXPECT_EQ(back(0, 0), RED);
    EXPECT_EQ(back(319, 239), GREEN);
    EXPECT_EQ(g->backgrounds[0].width, 320);

    fillBack(BLUE);
    // A failed background load clears background 0 and sets the whole back buffer to 0, not to the
    // earlier blue.
    captured([&] { loadBackground(RtText(folder.file("nothing.png").c_str()).get()); });
    EXPECT_EQ(g->backgrounds[0].pixels, nullptr);
    for (uint16_t p : backPixels()) ASSERT_EQ(p, 0);
}

TEST_F(CommandsTest, ZoomingAboutTheCentre) {
    writePicture("z.bmp", 10, 10, [](int32_t, int32_t) { return RED; });
    loadSprite(RtText(folder.file("z.bmp").c_str()).get(), 1);
    // At zoom 2 the 10 x 10 sprite becomes 20 x 20, covering 95..114 on both axes when drawn at
    // (100, 100).
    drawSpriteZoomed(1, 100, 100, 2, 2);
    for (int32_t y = 90; y < 120; ++y)
        for (int32_t x = 90; x < 120; ++x)
            ASSERT_EQ(back(x, y), x >= 95 && x < 115 && y >= 95 && y < 115 ? RED : 0) << x << "," << y;

    // Zoom 1 on a power-of-two sprite is the plain blit.
    writePicture("p2.bmp", 16, 8, [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 16 * y); });
    loadSprite(RtText(folder.file("p2.bmp").c_str()).get(), 2);
    fillBack(0);
    drawSpriteZoomed(2, 30.5, 40, 1, 1);
    const std::vector<uint16_t> zoomed = backPixels();
    fillBack(0);
    drawSprite(2, 30.5, 40);
    EXPECT_EQ(zoomed, backPixels());
}

TEST_F(CommandsTest, NumbersAndTextsPrintAlike) {
    loadFont(RtText("").get(), 0);
    // -0.25 prints as "-.25". The x of 10.9 in the text call truncates to the same 10, so both
    // give identical pixels.
    printNumber(-0.25, 10, 20);
    const std::vector<uint16_t> number = backPixels();
    fillBack(0);
    printText(RtText("-.25").get(), 10.9, 20);
    EXPECT_EQ(number, backPixels());
    EXPECT_NE(std::count(number.begin(), number.end(), WHITE), 0);
    // An empty text draws nothing.
    fillBack(0);
    printText(RtText("").get(), 10, 20);
    for (uint16_t p : backPixels()) ASSERT_EQ(p, 0);
}

TEST_F(CommandsTest, ReadsAndConversions) {
    fillBack(BLUE);
    g->fillRectangle(0, 0, 1, 1, 0xFFFFFF);
    // White reads back through RGB565 as 0xF8FCF8, which is 16317688. The next pixel reads back
    // the blue fill as 0xF80000.
    EXPECT_EQ(getPixel(0, 0), 16317688.0);
    EXPECT_EQ(getPixel(1, 0), static_cast<double>(0xF80000));
    drawRectangle(10, 10, 2, 2, -5);  // a negative colour is 0
    EXPECT_EQ(back(11, 11), 0);
    drawRectangle(20, 10, 2, 2, 1e20);  // saturates to 0xFFFFFFFF
    EXPECT_EQ(back(20, 10), WHITE);
    setPixel(5.99, 5, 0x0000FF);
    EXPECT_EQ(back(5, 5), RED);
    drawScreenLine(0, 30, 4, 30, 0x00FF00);
    EXPECT_EQ(back(4, 30), GREEN);
    double w = 0, h = 0;
    getScreenSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // The origin truncates to 50. A width of 0 leaves the clip running to the right edge: 320 - 50
    // = 270.
    setViewport(50.7, 60, 0, 0);
    EXPECT_EQ(gp2xScreen.originX, 50);
    EXPECT_EQ(gp2xScreen.clipW, 270);
    // Examples of the interval set: 0.5 frames a second gives 2.0, and 50 gives 20.0.
    setFrameRateLimit(0.5);
    EXPECT_DOUBLE_EQ(g->interval, 2.0);
    setFrameRateLimit(50);
    EXPECT_DOUBLE_EQ(g->interval, 20.0);
    EXPECT_EQ(grabSprite(3, 0, 0, 4, 4), 1.0);
    EXPECT_EQ(grabSprite(-3, 0, 0, 4, 4), 0.0);
    EXPECT_EQ(getSpriteTextureId(3), 0);
    EXPECT_EQ(spritesCollide(3, 0, 0, 3, 1, 1), 1.0);
    EXPECT_EQ(saveScreenAsBmp(RtText(folder.file("s.bmp").c_str()).get()), 1.0);
    EXPECT_EQ(saveImageAsBmp(RtText(folder.file("i.bmp").c_str()).get(), 3), 1.0);
    testing::internal::CaptureStdout();
    // Saving into a folder that does not exist returns 0. Its printed report is captured and
    // discarded.
    EXPECT_EQ(saveImageAsBmp(RtText("/no/such/folder/i.bmp").get(), 3), 0.0);
    testing::internal::GetCapturedStdout();
}

TEST_F(CommandsTest, CopyToBackgroundAndClear) {
    fillBack(BLUE);
    // Copying makes background 0 a full 320-wide picture. Clearing frees it and zeroes the back
    // buffer.
    copyScreenToBackground();
    EXPECT_EQ(g->backgrounds[0].width, 320);
    clearBackground();
    EXPECT_EQ(g->backgrounds[0].pixels, nullptr);
    for (uint16_t p : backPixels()) ASSERT_EQ(p, 0);
}

TEST_F(CommandsTest, BlendInWithAMissingFileChangesNothing) {
    fillBack(BLUE);
    const uint32_t frames = hostPresentedCount();
    const double start = runtimeClockMs();
    captured([&] { blendInPicture(RtText(folder.file("missing.bmp").c_str()).get()); });
    // A missing picture returns in well under the fade's time, presents no frame, and leaves the
    // screen blue.
    EXPECT_LT(runtimeClockMs() - start, 500.0);
    EXPECT_EQ(hostPresentedCount(), frames);
    for (uint16_t p : backPixels()) ASSERT_EQ(p, BLUE);
}

TEST_F(CommandsTest, BlendInFadesFromTheScreenToThePicture) {
    TempFolder dumps;
    // The setting is reloaded so the host dumps each presented frame into the folder. It is unset
    // and reloaded again after the fade, so later tests dump nothing.
    setenv(ENV_HOST_DUMP_DIR, dumps.path().c_str(), 1);
    reloadHostSettings();
    writePicture("new.bmp", 320, 240, [](int32_t, int32_t) { return RED; });
    fillBack(BLUE);
    const uint32_t first = hostPresentedCount();
    const double started = g->clockMs();
    blendInPicture(RtText(folder.file("new.bmp").c_str()).get());
    const double took = g->clockMs() - started;
    const uint32_t end = hostPresentedCount();
    unsetenv(ENV_HOST_DUMP_DIR);
    reloadHostSettings();

    // About 1.5 s of frames at most 30 a second, and the final frame. A slow
    // machine (an emulated one) presents fewer frames in the same time.
    EXPECT_GE(took, 1400.0);
    ASSERT_GE(end - first, 3u);
    ASSERT_LE(end - first, 60u);
    // 64 is above the largest 5-bit blue, so the first comparison always holds.
    int previousRed = -1, previousBlue = 64;
    for (uint32_t f = first; f < end; ++f) {
        const std::vector<uint16_t> frame = readDumpedFrame(dumps.path(), f);
        ASSERT_EQ(frame.size(), 320u * 240u) << f;
        // Every pixel alike: the old screen and the picture are uniform.
        for (uint16_t p : frame) ASSERT_EQ(p, frame[0]) << f;
        // The top 5 bits are red and the low 5 bits are blue.
        const int red = frame[0] >> 11, blue = frame[0] & 31;
        if (f == first) {
            // Strength 0.9 (blend 229) of blue and 0.1 (blend 25) of red,
            // added onto a cleared buffer. Later strengths follow the clock,
            // so the second frame starts again from almost all blue.
            EXPECT_EQ(frame[0], ((RED * 25u >> 8) & RED) | ((BLUE * 229u >> 8) & BLUE));
            continue;
        }
        // Across frames red never falls and blue never rises.
        EXPECT_GE(red, previousRed) << f;
        EXPECT_LE(blue, previousBlue) << f;
        previousRed = red;
        previousBlue = blue;
    }
    // The last frame is pure red, with no blue left.
    EXPECT_EQ(previousRed, 31);
    EXPECT_EQ(previousBlue, 0);
    // The picture stays as the frame background, drawn opaque.
    EXPECT_EQ(g->backgrounds[0].width, 320);
    EXPECT_EQ(g->backgrounds[1].pixels, nullptr);
    EXPECT_EQ(g->backgrounds[2].pixels, nullptr);
    EXPECT_EQ(gp2xScreen.blendValue, 0);
    EXPECT_EQ(back(0, 0), RED);
}

}  // namespace

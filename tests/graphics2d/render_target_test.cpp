#include "graphics2d/commands_2d.h"
#include "tests/graphics2d/context_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F;
constexpr uint16_t KEY = 0xF810;

// A screen whose pixel tells its position; some pixels are the key colour.
uint16_t screenPattern(int32_t x, int32_t y) {
    if ((x + y) % 17 == 0) return KEY;
    return static_cast<uint16_t>(1 + x + 320 * (y % 8));
}

using RenderTargetTest = ContextTest;

TEST_F(RenderTargetTest, CreationSizes) {
    struct {
        int32_t w, h;
        int32_t side, height;
    } cases[] = {{100, 60, 128, 64}, {1, 1, 2, 2}, {2, 3, 2, 4}, {64, 65, 64, 128}, {0, -4, 2, 2}};
    for (const auto& c : cases) {
        g->createRenderTarget(0, 5, c.w, c.h);
        const Surface& s = g->sprites[5];
        ASSERT_EQ(s.width, c.side) << c.w;
        ASSERT_EQ(s.height, c.height) << c.h;
        EXPECT_EQ(g->textureWidth[5], c.side);
        EXPECT_EQ(g->textureHeight[5], c.height);
        EXPECT_EQ(g->imageWidth[5], c.w);
        EXPECT_EQ(g->imageHeight[5], c.h);
        EXPECT_EQ(s.hasKey, 1);
        for (int32_t r = 0; r < s.height; ++r) {
            ASSERT_EQ(s.rowFlags[r], 1);
            for (int32_t x = 0; x < s.width; ++x) ASSERT_EQ(s.pixelAt(x, r), KEY);
        }
        EXPECT_EQ(g->renderTargets[0].sprite, 5);
        EXPECT_EQ(g->renderTargets[0].framebufferId, 0);
    }
}

TEST_F(RenderTargetTest, RefusedTargetsLeaveEverythingAlone) {
    writePicture("p.bmp", 3, 3, [](int32_t, int32_t) { return RED; });
    ASSERT_EQ(g->loadSprite(6, folder.file("p.bmp").c_str(), DEFAULT_COLOUR_KEY), 1);
    struct {
        int32_t t, n, w, h;
    } cases[] = {
        {32, 6, 10, 10}, {-1, 6, 10, 10}, {0, 6, 8192, 4096},  // 64 MB of pixels
        {0, 6, INT32_MAX, 2}, {0, SPRITE_COUNT, 10, 10}, {0, -1, 10, 10},
    };
    for (const auto& c : cases) {
        g->createRenderTarget(c.t, c.n, c.w, c.h);
        EXPECT_EQ(g->sprites[6].width, 3) << c.t << " " << c.w << "x" << c.h;
        EXPECT_EQ(g->imageWidth[6], 3);
        EXPECT_EQ(g->renderTargets[0].sprite, 0);
    }
    // 4096 x 4096 x 2 bytes is exactly the limit: accepted (the picture
    // itself may then not fit in upper memory).
    testing::internal::CaptureStdout();
    g->createRenderTarget(0, 6, 4096, 4096);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g->renderTargets[0].sprite, 6);
    EXPECT_EQ(g->imageWidth[6], 4096);
    g->beginRenderTarget(32);
    g->beginRenderTarget(-3);
    EXPECT_EQ(g->currentRenderTarget, -1);
}

TEST_F(RenderTargetTest, DrawingLandsInTheSpriteAndTheScreenCornerComesBack) {
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) gp2xScreen.backBuffer[y * 320 + x] = screenPattern(x, y);
    const std::vector<uint16_t> before = backPixels();

    g->createRenderTarget(0, 5, 100, 60);
    g->beginRenderTarget(0);
    EXPECT_EQ(g->currentRenderTarget, 0);
    EXPECT_EQ(gp2xScreen.clipW, 100);
    EXPECT_EQ(gp2xScreen.clipH, 60);
    // The corner is the key while the target is active.
    EXPECT_EQ(back(0, 0), KEY);
    EXPECT_EQ(back(99, 59), KEY);
    EXPECT_EQ(back(100, 0), before[100]);
    g->fillRectangle(5, 5, 10, 10, colourOf(RED));
    g->fillRectangle(150, 5, 10, 10, colourOf(RED));  // outside the target: clipped away
    g->endRenderTarget();

    EXPECT_EQ(g->currentRenderTarget, -1);
    EXPECT_EQ(gp2xScreen.clipW, 320);
    EXPECT_EQ(gp2xScreen.clipH, 240);
    // The whole screen as it was, key-coloured pixels included.
    EXPECT_EQ(backPixels(), before);

    const Surface& s = g->sprites[5];
    ASSERT_EQ(s.width, 100);
    ASSERT_EQ(s.height, 60);
    EXPECT_EQ(g->textureWidth[5], 100);
    EXPECT_EQ(g->textureHeight[5], 60);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(s.pixelAt(x, y), x >= 5 && x < 15 && y >= 5 && y < 15 ? RED : KEY) << x << "," << y;
}

TEST_F(RenderTargetTest, DrawingAccumulatesAcrossSelectionsAndFramePresentation) {
    g->createRenderTarget(2, 8, 40, 30);
    selectRenderTarget(2);
    g->fillRectangle(0, 0, 10, 10, colourOf(RED));
    selectRenderTarget(-1);
    EXPECT_EQ(g->currentRenderTarget, -1);
    selectRenderTarget(2);
    g->fillRectangle(20, 10, 10, 10, colourOf(GREEN));
    // The frame presentation ends the target as well.
    g->showScreen();
    EXPECT_EQ(g->currentRenderTarget, -1);

    const Surface& s = g->sprites[8];
    ASSERT_EQ(s.width, 40);
    EXPECT_EQ(s.pixelAt(0, 0), RED);
    EXPECT_EQ(s.pixelAt(9, 9), RED);
    EXPECT_EQ(s.pixelAt(25, 15), GREEN);
    EXPECT_EQ(s.pixelAt(15, 15), KEY);
    // Drawn like any sprite afterwards: its transparent part stays unseen.
    fillBack(BLUE);
    g->drawSprite(8, 100, 100);
    EXPECT_EQ(back(100, 100), RED);
    EXPECT_EQ(back(125, 115), GREEN);
    EXPECT_EQ(back(115, 115), BLUE);
}

TEST_F(RenderTargetTest, SelectingAnotherTargetEndsTheCurrentOne) {
    g->createRenderTarget(0, 10, 20, 20);
    g->createRenderTarget(1, 11, 16, 16);
    g->beginRenderTarget(0);
    g->fillRectangle(0, 0, 4, 4, colourOf(RED));
    g->beginRenderTarget(1);
    EXPECT_EQ(g->currentRenderTarget, 1);
    EXPECT_EQ(g->sprites[10].width, 20);
    EXPECT_EQ(g->sprites[10].pixelAt(3, 3), RED);
    // Target 1 started from the corner as target 0 left it: restored, not red.
    g->fillRectangle(8, 8, 2, 2, colourOf(GREEN));
    g->endRenderTarget();
    EXPECT_EQ(g->sprites[11].pixelAt(0, 0), KEY);
    EXPECT_EQ(g->sprites[11].pixelAt(8, 8), GREEN);
    EXPECT_EQ(back(0, 0), 0);
}

TEST_F(RenderTargetTest, TheProgramsBlendSurvivesBeginAndEnd) {
    fillBack(BLUE);
    g->createRenderTarget(0, 5, 10, 10);
    gp2xScreen.setBlendMode(128);
    g->beginRenderTarget(0);
    EXPECT_EQ(gp2xScreen.blendValue, 128);
    // The key fill was opaque, so the corner is exactly the key.
    EXPECT_EQ(back(0, 0), KEY);
    g->endRenderTarget();
    EXPECT_EQ(gp2xScreen.blendValue, 128);
    // The restore was opaque: blue, not blue added to black.
    EXPECT_EQ(back(0, 0), BLUE);
    EXPECT_EQ(back(9, 9), BLUE);
}

TEST_F(RenderTargetTest, EndingWithoutATargetResetsTheViewport) {
    g->setViewport(10, 10, 50, 50);
    selectRenderTarget(-1);
    EXPECT_EQ(gp2xScreen.originX, 0);
    EXPECT_EQ(gp2xScreen.clipW, 320);
}

}  // namespace

/*
 * Checks the cache of turned sprite copies kept in `g->rotations`. `drawSpriteRotoZoom` fills the
 * cache on the first draw of a sprite and reuses the copy afterwards. Each result is checked
 * against turning the same sprite afresh with `drawSurfaceRotoZoom`, so a copy that goes stale
 * shows up as a pixel difference. The tests also check that every change to a sprite drops its
 * copy, that only the most recently drawn `RotationCache::ENTRIES` sprites stay, and that a turned
 * copy that is too large is never stored.
 */
#include "tests/graphics2d/context_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint16_t KEY = 0xF810, RED = 0xF800, GREEN = 0x07E0;

// Two distinct 30 x 20 pictures with key pixels in fixed patterns: pictureA wherever (x + y) % 5
// == 0, pictureB on every third column. Replacing one with the other therefore changes the drawn
// result.
uint16_t pictureA(int32_t x, int32_t y) { return (x + y) % 5 == 0 ? KEY : static_cast<uint16_t>(0x0841 * (x % 7 + 1) + y); }
uint16_t pictureB(int32_t x, int32_t y) { return x % 3 == 0 ? KEY : static_cast<uint16_t>(0x8000 | (x * 37 + y * 11)); }

class RotationCacheTest : public ContextTest {
protected:
    // The back buffer after drawing sprite n turned and zoomed through the
    // context, and after drawing the same picture turned afresh.
    std::vector<uint16_t> drawnByContext(int32_t n, float angle, float zoom) {
        // Both helpers start from the same fill and draw at (100, 60). The two returned buffers
        // then differ only through the draw itself.
        fillBack(0x1234);
        g->drawSpriteRotoZoom(n, 100, 60, angle, zoom);
        return backPixels();
    }
    std::vector<uint16_t> drawnAfresh(int32_t n, float angle, float zoom) {
        fillBack(0x1234);
        drawSurfaceRotoZoom(g->sprites[n], 100, 60, angle, zoom);
        return backPixels();
    }
    void loadPicture(int32_t n, const char* name, uint16_t (*f)(int32_t, int32_t)) {
        // Loading must succeed, because a failed load would let later comparisons pass on an empty
        // sprite.
        ASSERT_EQ(g->loadSprite(n, writePicture(name, 30, 20, f).c_str(), DEFAULT_COLOUR_KEY), 1);
    }
};

TEST_F(RotationCacheTest, TheCopyIsReusedWhileSpriteAndAngleStay) {
    loadPicture(3, "a.bmp", pictureA);
    const std::vector<uint16_t> first = drawnByContext(3, 30, 1.5f);
    EXPECT_TRUE(g->rotations.holds(3));
    EXPECT_EQ(first, drawnAfresh(3, 30, 1.5f));
    EXPECT_EQ(drawnByContext(3, 30, 1.0f), drawnAfresh(3, 30, 1.0f)) << "the zoom is applied to the kept copy";
    // A change made behind the context's back, size and block unchanged:
    // the kept copy still shows, which is what reuse means.
    g->sprites[3].pixels[10 * 30 + 15] = RED;
    EXPECT_EQ(drawnByContext(3, 30, 1.5f), first);
    // Another angle turns the picture again.
    EXPECT_EQ(drawnByContext(3, 31, 1.0f), drawnAfresh(3, 31, 1.0f));
    // Angle 30 is then turned again from the current pixels, so the red pixel now shows and the
    // frame differs from `first`.
    EXPECT_NE(drawnByContext(3, 30, 1.5f), first);
}

TEST_F(RotationCacheTest, ASpriteChangedInSizeOrKeyIsTurnedAgain) {
    loadPicture(3, "a.bmp", pictureA);
    drawnByContext(3, 45, 1.0f);
    // Transposing changes the sprite from 30 x 20 to 20 x 30. Changing the colour key leaves the
    // size alone. Each change alone must make the cache turn the picture again.
    g->sprites[3].transpose();
    EXPECT_EQ(drawnByContext(3, 45, 1.0f), drawnAfresh(3, 45, 1.0f));
    g->sprites[3].colourKey = RED;
    EXPECT_EQ(drawnByContext(3, 45, 1.0f), drawnAfresh(3, 45, 1.0f));
}

TEST_F(RotationCacheTest, EveryChangeOfTheSpriteDropsItsCopy) {
    const auto loadA = [this] { loadPicture(3, "a.bmp", pictureA); };
    const auto targetWithRed = [this] {
        g->createRenderTarget(0, 3, 32, 32);
        g->beginRenderTarget(0);
        g->fillRectangle(0, 0, 10, 10, colourOf(RED));
        g->endRenderTarget();
    };
    struct Case {
        const char* name;
        std::function<void()> setUp, change;
        bool otherSpriteKept;
    } cases[] = {
        {"loaded again", loadA, [this] { loadPicture(3, "b.bmp", pictureB); }, true},
        {"a failed load", loadA, [this] { g->loadSprite(3, folder.file("missing.bmp").c_str(), DEFAULT_COLOUR_KEY); },
         true},
        {"freed", loadA, [this] { g->freeSprite(3); }, true},
        {"grabbed",
         loadA,
         [this] {
             // The back buffer is filled with `i * 7`, so the grabbed pixels differ from the
             // loaded picture's pixels.
             for (int32_t i = 0; i < 320 * 240; ++i) gp2xScreen.backBuffer[i] = static_cast<uint16_t>(i * 7);
             g->grabSprite(3, 0, 0, 30, 20);
         },
         true},
        {"made a render target", loadA, [this] { g->createRenderTarget(1, 3, 30, 20); }, true},
        {"drawn into as a render target", targetWithRed,
         [this] {
             g->beginRenderTarget(0);
             g->fillRectangle(5, 5, 10, 10, colourOf(GREEN));
             g->endRenderTarget();
         },
         true},
        {"all sprites cleared", loadA, [this] { g->clearAllSprites(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first means each case starts with empty slots and a cache left with nothing
        // from the case before.
        g->clearAllSprites();
        c.setUp();
        loadPicture(4, "other.bmp", pictureB);
        drawnByContext(3, 30, 1.0f);
        // Sprite 4 is drawn after sprite 3, so both are held when the change happens. This shows
        // whether the change drops only sprite 3.
        drawnByContext(4, 30, 1.0f);
        ASSERT_TRUE(g->rotations.holds(3));
        c.change();
        EXPECT_FALSE(g->rotations.holds(3));
        EXPECT_EQ(g->rotations.holds(4), c.otherSpriteKept);
        // After a change the first draw must be turned afresh, and a second zoom must reuse that
        // new copy rather than an old one.
        EXPECT_EQ(drawnByContext(3, 30, 1.0f), drawnAfresh(3, 30, 1.0f));
        EXPECT_EQ(drawnByContext(3, 30, 0.75f), drawnAfresh(3, 30, 0.75f));
    }
}

TEST_F(RotationCacheTest, FewAndSmallCopiesAreKept) {
    for (int32_t n = 0; n < 6; ++n) loadPicture(n, ("p" + std::to_string(n) + ".bmp").c_str(), pictureA);
    // Sprites are drawn in order 0 to 5, so the ones drawn last are sprites 6 - `ENTRIES` through
    // 5.
    for (int32_t n = 0; n < 6; ++n) drawnByContext(n, 10, 1.0f);
    // The least recently drawn make room.
    for (int32_t n = 0; n < 6; ++n) EXPECT_EQ(g->rotations.holds(n), n >= 6 - int32_t{RotationCache::ENTRIES}) << n;
    // A picture whose turned copy is too large is drawn but not kept.
    ASSERT_EQ(g->loadSprite(9, writePicture("big.bmp", 400, 10, pictureA).c_str(), DEFAULT_COLOUR_KEY), 1);
    EXPECT_EQ(drawnByContext(9, 10, 1.0f), drawnAfresh(9, 10, 1.0f));
    EXPECT_FALSE(g->rotations.holds(9));
}

}  // namespace

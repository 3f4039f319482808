// The stretched blit and the rotated copy against their pixel rules worked
// out one pixel at a time, over pictures with key pixels scattered through
// them and a back buffer that is not blank, so that a row reused from the
// row above or a key pixel stored where it should show through is seen.
#include "graphics2d/surface.h"
#include "tests/graphics2d/screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Key colour of the keyed pictures: scattered() places it, and the keyed cases pass it to
// makeSurface as the surface's key.
constexpr uint16_t KEY = 0xF810;

// Gives the same colour for the same position every time, so the model and the surface under test
// read one picture. Positions with v % 4 == 0 get KEY; every other value lies in 0x0841..0x7840,
// below KEY, so a non-key pixel never equals the key.
uint16_t scattered(int32_t x, int32_t y) {
    uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    v ^= v >> 13;
    return v % 4 == 0 ? KEY : static_cast<uint16_t>(0x0841 + (v >> 7) % 0x7000);
}

// Copies the whole back buffer, width times height pixels, into a vector that later drawing does
// not change.
std::vector<uint16_t> backBuffer() {
    return {gp2xScreen.backBuffer, gp2xScreen.backBuffer + gp2xScreen.width * gp2xScreen.height};
}

// Uses scattered() with the coordinates swapped, so the background differs from the pictures. It
// also sets the low bit of every pixel: KEY has that bit clear, so no background pixel equals KEY,
// and a key pixel written where it should have been skipped shows up as a mismatch.
void fillScattered() {
    for (int32_t y = 0; y < gp2xScreen.height; ++y)
        for (int32_t x = 0; x < gp2xScreen.width; ++x)
            gp2xScreen.backBuffer[y * gp2xScreen.width + x] = static_cast<uint16_t>(scattered(y, x) | 1);
}

// The stretched blit by its rule, into `screen`.
void stretchByRule(const Surface& s, std::vector<uint16_t>& screen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Reversed corners name the same rectangle, so they are put in order first.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int64_t dw = x1 - x0, dh = y1 - y0;
    // A zero width or height draws nothing.
    if (dw == 0 || dh == 0) return;
    // Steps are 16.16 fractions, and the source column is (c * width * stepX) >> 16. For width 7
    // over 50 columns, stepX = 1310: c = 7 gives 64190 >> 16 = 0, c = 8 gives 1, and c = 49 gives
    // 6, the last source column.
    const int64_t stepX = 65536 / dw, stepY = 65536 / dh;
    const Gp2xScreen& g = gp2xScreen;
    for (int64_t r = 0; r < dh; ++r)
        for (int64_t c = 0; c < dw; ++c) {
            const int64_t vx = x0 + c, vy = y0 + r;
            // v is the position inside the viewport and a is the position on the screen after
            // adding the viewport origin; a pixel is drawn only when both lie inside their bounds.
            const int64_t ax = g.originX + vx, ay = g.originY + vy;
            if (vx < 0 || vy < 0 || vx >= g.clipW || vy >= g.clipH || ax < 0 || ay < 0 || ax >= g.width ||
                ay >= g.height)
                continue;
            const uint16_t p = s.pixelAt(static_cast<int32_t>((c * s.width * stepX) >> 16),
                                         static_cast<int32_t>((r * s.height * stepY) >> 16));
            uint16_t* out = &screen[static_cast<size_t>(ay * g.width + ax)];
            // When blending, the key colour is skipped even on a surface without a key, and the
            // pixel goes through the screen's blend writer. Otherwise a key pixel is copied unless
            // the surface has a key.
            if (g.blendValue != 0) {
                if (p != s.colourKey) (gp2xScreen.*gp2xScreen.pixelWrite)(out, p);
            } else if (!s.hasKey || p != s.colourKey) {
                *out = p;
            }
        }
}

// Surfaces live in upper memory, which the opened screen provides.
class SurfaceRules : public ::testing::Test {
protected:
    void SetUp() override { resetScreen(); }
};

TEST_F(SurfaceRules, StretchedBlitFollowsThePixelRule) {
    struct Case {
        const char* name;
        int32_t w, h;
        bool keyed;
        int32_t blend;
        int32_t ox, oy, cw, ch;  // viewport
        int32_t x0, y0, x1, y1;
    } cases[] = {
        {"enlarged, keyed: rows repeat", 7, 5, true, 0, 0, 0, 320, 240, 5, 7, 55, 40},
        {"enlarged, opaque: rows repeat", 7, 5, false, 0, 0, 0, 320, 240, 5, 7, 55, 40},
        {"key colour drawn when the surface has no key", 9, 9, false, 0, 0, 0, 320, 240, 0, 0, 30, 30},
        {"shrunk, keyed", 40, 30, true, 0, 0, 0, 320, 240, 100, 100, 113, 109},
        {"reversed corners, clipped by the viewport", 16, 12, true, 0, 10, 20, 100, 80, 90, 70, -20, -30},
        {"past the screen's right and bottom edges", 16, 12, false, 0, 0, 0, 320, 240, 300, 220, 350, 260},
        {"blended, keyed", 7, 5, true, 255, 0, 0, 320, 240, 3, 3, 60, 45},
        {"blended, no key: key pixels still skipped", 7, 5, false, 128, 0, 0, 320, 240, 3, 3, 60, 45},
        {"one source row over many", 12, 1, true, 0, 0, 0, 320, 240, 0, 0, 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetScreen();
        Surface s;
        makeSurface(s, c.w, c.h, scattered, DEFAULT_COLOUR_KEY, c.keyed ? KEY : -1);
        ASSERT_EQ(s.hasKey, c.keyed ? 1 : 0);
        gp2xScreen.setBlendMode(c.blend);
        setViewport(c.ox, c.oy, c.cw, c.ch);
        fillScattered();
        // The model draws on a copy of the same starting buffer, so any difference after the real
        // blit comes from the blit.
        std::vector<uint16_t> expected = backBuffer();
        stretchByRule(s, expected, c.x0, c.y0, c.x1, c.y1);
        s.blitStretched(c.x0, c.y0, c.x1, c.y1);
        const std::vector<uint16_t> got = backBuffer();
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && wrong++ == 0) first = i;
        EXPECT_EQ(wrong, 0u) << "first at " << first % 320 << "," << first / 320;
    }
}

TEST_F(SurfaceRules, RotatedCopyFollowsThePixelRule) {
    struct Case {
        int32_t w, h;
        float angle;
    } cases[] = {{33, 20, 0}, {33, 20, 17.5f}, {20, 33, 135}, {64, 64, 271}, {5, 3, -40}, {2, 2, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        Surface s, r;
        makeSurface(s, c.w, c.h, scattered, DEFAULT_COLOUR_KEY, KEY);
        s.rotated(c.angle, r);
        // The rotated copy is a square of side max(w, h) * 142 / 100, truncated: 33 x 20 gives 46,
        // with centre 23.
        const int64_t side = int64_t{std::max(c.w, c.h)} * 142 / 100, half = side / 2;
        ASSERT_EQ(r.width, side);
        const int64_t sine = rotationSine(c.angle), cosine = rotationSine(c.angle + 90.0f);
        size_t wrong = 0;
        bool anyKey = false;
        for (int64_t i = 0; i < side; ++i) {
            bool rowKey = false;
            for (int64_t j = 0; j < side; ++j) {
                const int64_t dx = j - half, dy = i - half;
                // Each destination pixel is turned back onto the source about both centres, with
                // each product shifted on its own; a position outside the source must hold KEY.
                const int64_t u = ((dx * cosine) >> 16) - ((dy * sine) >> 16) + c.w / 2;
                const int64_t v = ((dx * sine) >> 16) + ((dy * cosine) >> 16) + c.h / 2;
                const uint16_t p = u >= 0 && u < c.w && v >= 0 && v < c.h
                                       ? s.pixelAt(static_cast<int32_t>(u), static_cast<int32_t>(v))
                                       : KEY;
                wrong += r.pixelAt(static_cast<int32_t>(j), static_cast<int32_t>(i)) != p;
                rowKey = rowKey || p == KEY;
            }
            // A row is flagged exactly when it holds KEY, whether the KEY comes from outside the
            // source or from a key pixel of the picture.
            EXPECT_EQ(r.rowFlags[i], rowKey ? 1 : 0) << "row " << i;
            anyKey = anyKey || rowKey;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(r.hasKey, anyKey ? 1 : 0);
    }
}

}  // namespace

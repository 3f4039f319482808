// Which frames object drawing shows: the display list of a single object,
// the frame pair and weight of a blended scene part, and the radius scale
// of the frustum test, including numbers no animation should give.
#include "engine3d/frame_blend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(FrameBlend, ListFrameTruncatesAndHolds) {
    struct Case {
        int32_t a, b;
        float factor;
        int32_t count, frame;
    };
    const Case cases[] = {
        {0, 4, 0.5f, 5, 2},
        {0, 4, 0.99f, 5, 3},  // truncated, not rounded
        {0, 99, 1.0f, 5, 4},  // held to the last frame
        {4, 0, 0.3f, 5, 3},   // 4 + (int)(-1.2): toward zero
        {2, 2, 0.7f, 5, 2},
        {0, 4, -1.0f, 5, 0},  // below 0
        {-3, -1, 0.0f, 5, 0},
        {0, 4, 0.5f, 1, 0},
        {0, 4, 0.5f, 0, 0},  // no frames: never negative
        {0, 4, NaN, 5, 0},
        {3, 4, Inf, 5, 4},
        {3, 4, -Inf, 5, 0},
        {INT32_MIN, INT32_MAX, 1.0f, 5, 4},  // b - a does not fit an int32
        {INT32_MAX, INT32_MIN, 1.0f, 5, 0},
        {INT32_MAX, INT32_MAX, 1e30f, 5, 4},
        {INT32_MIN, 0, 0.5f, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listFrame(c.a, c.b, c.factor, c.count), c.frame)
            << c.a << " to " << c.b << " at " << c.factor << " of " << c.count;
}

TEST(FrameBlend, PairsOfBlendedFrames) {
    struct Case {
        int32_t a, b;
        float factor;
        uint8_t blend;
        int32_t count;
        FramePair pair;
    };
    const Case cases[] = {
        // Unblended: the two frames as given, the factor as the weight.
        {1, 3, 0.0f, 0, 5, {1, 3, 0.0f}},
        {1, 3, 1.0f, 0, 5, {1, 3, 1.0f}},
        {1, 3, 2.0f, 0, 5, {1, 3, 2.0f}},  // twice the step: extrapolated
        {-2, 9, 0.5f, 0, 5, {0, 4, 0.5f}},
        {1, 3, NaN, 0, 5, {1, 3, 0.0f}},
        // Blended: the whole frames around a + factor (b - a).
        {0, 2, 0.25f, 1, 5, {1, 0, 0.5f}},  // pos 0.5: the midpoint of 0 and 1
        {0, 2, 1.25f, 1, 5, {1, 0, 0.5f}},  // wrapped to 0.25
        {0, 2, -1.75f, 1, 5, {2, 1, 0.5f}},  // wrapped to 0.75: pos 1.5
        {0, 4, 0.0f, 1, 5, {1, 0, 1.0f}},
        {0, 4, 1.0f, 1, 5, {4, 4, 1.0f}},  // 1 is not wrapped; frame 5 is held
        {4, 0, 0.25f, 1, 5, {3, 4, 0.0f}},  // counting down: pos 3
        {4, 0, 0.375f, 1, 5, {2, 3, 0.5f}},
        {3, 3, 0.6f, 1, 5, {3, 3, 0.0f}},
        {9, 9, 0.6f, 1, 5, {4, 4, 0.0f}},
        {0, 2, NaN, 1, 5, {1, 0, 1.0f}},  // as factor 0
        {0, 2, Inf, 1, 5, {1, 0, 1.0f}},
        {0, 2, 1e30f, 1, 5, {1, 0, 1.0f}},  // a whole number wraps to 0
        {INT32_MIN, INT32_MAX, 0.5f, 1, 5, {1, 0, 1.0f}},  // pos 0
        {INT32_MAX, INT32_MIN, 0.5f, 1, 5, {0, 1, 0.0f}},
        {0, INT32_MAX, 1.0f, 1, 5, {4, 4, 1.0f}},
    };
    for (const Case& c : cases) {
        const FramePair got = blendPair(c.a, c.b, c.factor, c.blend, c.count);
        const std::string what = std::to_string(c.a) + " to " + std::to_string(c.b) + " at " +
                                 std::to_string(c.factor) + " blend " + std::to_string(c.blend);
        EXPECT_EQ(got.p, c.pair.p) << what;
        EXPECT_EQ(got.q, c.pair.q) << what;
        if (got.p != got.q) {
            EXPECT_FLOAT_EQ(got.w, c.pair.w) << what;
        }
        EXPECT_TRUE(std::isfinite(got.w)) << what;
    }
}

TEST(FrameBlend, RadiusScaleIsTheLongestColumn) {
    struct Case {
        const char* what;
        float m[16];
        float scale;
    };
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0f},
        {"identity moved", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -3, 2, 1}, 1.0f},
        {"uniform 2", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 2.0f},
        // A part stretched along x covers four times its radius that way:
        // the shortest column would cull it while it is still on screen.
        {"stretched x", {4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}, 4.0f},
        {"stretched z", {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}, 3.0f},
        {"turned 90 about z", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0f},
        {"turned and scaled", {0, 3, 4, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 5.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(cullRadiusScale(c.m), c.scale) << c.what;
    const float nan[16] = {NaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::isnan(cullRadiusScale(nan))) << "a NaN radius never culls";
}

}  // namespace

#include "engine3d/frame_blend.h"

#include "values/saturate.h"

#include <cmath>

namespace {

int32_t heldFrame(int64_t frame, int32_t frameCount) {
    if (frame >= frameCount) frame = int64_t{frameCount} - 1;
    return frame < 0 ? 0 : static_cast<int32_t>(frame);
}

// Truncated toward zero; NaN gives 0, and the value is held to +-2^40,
// far past any sum of two int32 frame numbers.
int64_t truncatedStep(float step) {
    constexpr int64_t held = int64_t{1} << 40;
    if (std::isnan(step)) return 0;
    if (step >= static_cast<float>(held)) return held;
    if (step <= -static_cast<float>(held)) return -held;
    return static_cast<int64_t>(step);
}

}  // namespace

int32_t listFrame(int32_t a, int32_t b, float factor, int32_t frameCount) {
    // The step is a float product, as the frame animation has always been
    // timed; only its conversion and the sum are widened.
    const float step = static_cast<float>(int64_t{b} - a) * factor;
    return heldFrame(int64_t{a} + truncatedStep(step), frameCount);
}

FramePair blendPair(int32_t a, int32_t b, float factor, uint8_t blend, int32_t frameCount) {
    if (std::isnan(factor)) factor = 0.0f;
    if (blend == 0) return {heldFrame(a, frameCount), heldFrame(b, frameCount), factor};
    if (factor > 1.0f || factor < 0.0f) factor = static_cast<float>(std::fabs(std::fmod(double{factor}, 1.0)));
    // fmod of an infinity is NaN.
    if (std::isnan(factor)) factor = 0.0f;
    if (a == b) return {heldFrame(a, frameCount), heldFrame(a, frameCount), 0.0f};
    const float pos = static_cast<float>(a) + factor * static_cast<float>(int64_t{b} - a);
    const int32_t t = doubleToInt32(pos);
    const float within = pos - static_cast<float>(t);
    if (a < b) return {heldFrame(int64_t{t} + 1, frameCount), heldFrame(t, frameCount), 1.0f - within};
    return {heldFrame(t, frameCount), heldFrame(int64_t{t} + 1, frameCount), within};
}

float cullRadiusScale(const float m[16]) {
    const bool identity = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[5] == 1.0f &&
                          m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f;
    if (identity) return 1.0f;
    float longest = 0.0f;
    for (int column = 0; column < 3; ++column) {
        const float* c = m + 4 * column;
        const float length = std::sqrt((c[0] * c[0] + c[1] * c[1]) + c[2] * c[2]);
        // A NaN column makes the radius NaN, and a NaN distance draws.
        if (std::isnan(length)) return length;
        if (length > longest) longest = length;
    }
    return longest;
}

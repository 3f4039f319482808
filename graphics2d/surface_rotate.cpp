#include "graphics2d/surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The angle brought into [0, 360] as repeated steps of 360 would: every such
// step is exact below 2^26 degrees, so the remainder is the same, without a
// loop whose length grows with the angle. Angles that are not finite count
// as 0.
float reduceDegrees(float t) {
    if (!std::isfinite(t)) return 0.0f;
    if (t > 360.0f) {
        const float r = std::fmod(t, 360.0f);
        return r == 0.0f ? 360.0f : r;
    }
    if (t < 0.0f) {
        const float r = std::fmod(t, 360.0f);
        return r < 0.0f ? r + 360.0f : r;
    }
    return t;
}

}  // namespace

int32_t rotationSine(float degrees) {
    float t = reduceDegrees(degrees);
    if (t > 180.0f) t = 180.0f - t;
    const float x = t / 57.296f;
    float y = 1.2732446f * x - 0.40528795f * x * std::fabs(x);
    y = y + 0.225f * (y * std::fabs(y) - y);
    return static_cast<int32_t>(y * 65536.0f);
}

void Surface::rotated(float angle, Surface& destination) const {
    if (&destination == this) return;
    destination.free();
    destination.colourKey = colourKey;
    if (!pixels) return;
    const int64_t side = int64_t{std::max(width, height)} * 142 / 100;
    if (side == 0 || !destination.allocate(side, side)) return;
    const int64_t sine = rotationSine(angle), cosine = rotationSine(angle + 90.0f);
    const int64_t s = side, half = s / 2, halfW = width / 2, halfH = height / 2;
    // The 16.16 products, shifted arithmetically, depend on the column or
    // on the row alone: one table of each pair per call.
    std::vector<int64_t> columnCos(static_cast<size_t>(s)), columnSin(static_cast<size_t>(s));
    for (int64_t j = 0; j < s; ++j) {
        columnCos[j] = ((j - half) * cosine) >> 16;
        columnSin[j] = ((j - half) * sine) >> 16;
    }
    const uint16_t key = colourKey;
    for (int64_t i = 0; i < s; ++i) {
        const int64_t dy = i - half;
        const int64_t uBase = halfW - ((dy * sine) >> 16), vBase = halfH + ((dy * cosine) >> 16);
        uint16_t* out = destination.pixels + i * s;
        bool keyed = false;
        for (int64_t j = 0; j < s; ++j) {
            const int64_t u = columnCos[j] + uBase, v = columnSin[j] + vBase;
            const uint16_t p = u >= 0 && u < width && v >= 0 && v < height
                                   ? pixels[static_cast<size_t>(v) * static_cast<size_t>(width) + static_cast<size_t>(u)]
                                   : key;
            out[j] = p;
            keyed |= p == key;
        }
        if (keyed) destination.noteKey(static_cast<int32_t>(i), key);
    }
}

/*
 * Builds a repeatable pixel vector from a seed: every 16-bit pixel is the low half of a
 * shift-and-xor state updated once per pixel.
 */
#include "tests/runtime/gp2x/screen_fixture.h"

std::vector<uint16_t> patternPixels(size_t count, uint32_t seed) {
    std::vector<uint16_t> pixels(count);
    uint32_t x = seed * 2654435761u + 1;
    for (uint16_t& p : pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = static_cast<uint16_t>(x);
    }
    return pixels;
}

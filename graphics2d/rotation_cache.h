// RotationCache: turned copies of sprites, kept so that a sprite drawn at
// the same angle frame after frame is turned once. The graphics context
// drops a sprite's copy whenever the sprite's picture changes.
#pragma once

#include "graphics2d/surface.h"

#include <array>
#include <cstdint>

class RotationCache {
public:
    // Sprite n's picture turned by angle degrees: the kept copy when n was
    // last turned by the same angle and has not changed since, else a new
    // one, kept when it is small enough; one too large is made in scratch.
    // Valid until the next call.
    const Surface& turned(int32_t n, const Surface& sprite, float angle, Surface& scratch);
    // Forgets sprite n's copy, for a sprite whose picture changes.
    void drop(int32_t n);
    // 1 when a copy of sprite n is kept.
    bool holds(int32_t n) const;

    // Copies are kept for this many sprites at once, the least recently
    // used one making room, and only up to this size, so the upper memory
    // they hold stays small.
    static constexpr size_t ENTRIES = 4;
    static constexpr int64_t MOST_PIXELS = 128 * 1024;

private:
    struct Entry {
        int32_t sprite = -1;  // -1: unused
        uint32_t angleBits = 0;
        // What the copy was made from, so a sprite changed behind the
        // context's back is turned again rather than shown stale.
        const uint16_t* source = nullptr;
        int32_t width = 0, height = 0;
        uint16_t key = 0;
        uint64_t lastUse = 0;
        Surface picture;
    };
    std::array<Entry, ENTRIES> entries;
    uint64_t uses = 0;
};

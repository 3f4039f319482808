/*
 * Keeps turned copies of sprites in a small table searched in order. A hit needs the same sprite,
 * the same angle bits and an unchanged source picture. A miss reuses that sprite's own entry, else
 * the least recently used entry, each stamped from a running use counter.
 */
#include "graphics2d/rotation_cache.h"

#include <algorithm>
#include <cstring>

namespace {

// The exact bit pattern, so only an identical float hits; 0.0 and -0.0 count as different angles.
uint32_t bitsOf(float angle) {
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    return bits;
}

}  // namespace

const Surface& RotationCache::turned(int32_t n, const Surface& sprite, float angle, Surface& scratch) {
    const uint32_t bits = bitsOf(angle);
    Entry* slot = &entries[0];
    for (Entry& e : entries) {
        if (e.sprite == n) {
            if (e.angleBits == bits && e.source == sprite.pixels && e.width == sprite.width &&
                e.height == sprite.height && e.key == sprite.colourKey) {
                e.lastUse = ++uses;
                return e.picture;
            }
            // A stale copy of the same sprite is replaced in place, so a sprite holds at most one
            // entry.
            slot = &e;
            break;
        }
        // Unused entries have lastUse 0, so they are taken before any used one.
        if (e.lastUse < slot->lastUse) slot = &e;
    }
    // Example: a 200 x 100 sprite gives a side of 284 and 80,656 pixels, under the 131,072 of
    // MOST_PIXELS, so its copy is kept; a 300 x 300 sprite gives 426 and 181,476, so it is turned
    // into scratch and nothing is kept.
    const int64_t side = int64_t{std::max(sprite.width, sprite.height)} * 142 / 100;
    if (side * side > MOST_PIXELS) {
        sprite.rotated(angle, scratch);
        return scratch;
    }
    slot->picture.free();
    sprite.rotated(angle, slot->picture);
    slot->sprite = n;
    slot->angleBits = bits;
    slot->source = sprite.pixels;
    slot->width = sprite.width;
    slot->height = sprite.height;
    slot->key = sprite.colourKey;
    slot->lastUse = ++uses;
    return slot->picture;
}

void RotationCache::drop(int32_t n) {
    for (Entry& e : entries)
        if (e.sprite == n) {
            e.picture.free();
            e.sprite = -1;
            // A lastUse of 0 makes the freed entry the first one chosen for reuse.
            e.lastUse = 0;
        }
}

bool RotationCache::holds(int32_t n) const {
    for (const Entry& e : entries)
        if (e.sprite == n) return true;
    return false;
}

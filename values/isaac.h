// The ISAAC random generator (32-bit words, 256 words of state) with the
// runtime's seeding from one 32-bit number.
#pragma once

#include <cstdint>

struct IsaacState {
    uint32_t randcnt;  // set by seeding; not read by a generation pass
    uint32_t randrsl[256];
    uint32_t mm[256];
    uint32_t aa;
    uint32_t bb;
    uint32_t cc;
};

static_assert(sizeof(IsaacState) == (3 + 2 * 256 + 1) * 4, "the generator's words, no padding");

// Zero-filled at program start; seeded once by start-up.
extern IsaacState isaacState;

// Initialises isaacState from seed: the seed enters the eight working words
// before they fill the state from randrsl.
void isaacSeed(uint32_t seed);

// The generator's standard initialisation, which is isaacSeed without the
// seed pass. It reproduces the generator's published reference vectors, so
// it serves to check the generation pass.
void isaacInitWithoutSeed();

// One generation pass of 256 words; returns randrsl[0].
uint32_t isaacNext();

// The block table of the upper-memory window, open to the screen driver and
// to tests: entry i is the length in blocks of the allocation that starts at
// block i, 0 for every other block.
#pragma once

#include "runtime/gp2x/upper_memory.h"

#include <cstdint>

extern int32_t upperBlockTable[UPPER_BLOCK_COUNT];

// The process address of block 0, null while the window is not set up.
uint8_t* upperMemoryBase();

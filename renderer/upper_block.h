// The renderer's use of the upper-memory window: releasing an optional
// block, since the allocator reports a null pointer as a bad free.
#pragma once

#include "runtime/gp2x/upper_memory.h"

inline void releaseUpper(void* block) {
    if (block) UpperFree(block);
}

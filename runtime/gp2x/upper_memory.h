// The upper-memory window: the top 32 MB of the console's RAM, mapped once
// and handed out in 1024-byte blocks, first fit. Every pixel buffer the
// blitter reads or writes lives here, because the blitter only knows physical
// addresses; upperToPhysical gives it the address of such a buffer.
#pragma once

#include <cstdint>

constexpr uint32_t UPPER_BLOCK_SIZE = 1024;
constexpr uint32_t UPPER_BLOCK_COUNT = 32768;
// Physical address of block 0 and the window's length in bytes.
constexpr uint32_t UPPER_PHYSICAL_BASE = 0x2000000;
constexpr uint32_t UPPER_WINDOW_SIZE = UPPER_BLOCK_SIZE * UPPER_BLOCK_COUNT;

// Maps the window and resets the block table; later calls return at once.
// Ends the process with status 42 when the memory cannot be had.
void upperMemInit();

// Closes the memory device and forgets the window (the mapping stays); a
// later upperMemInit maps it again.
void upperMemClose();

// A block-aligned pointer into the window, or null.
void* UpperMalloc(uint32_t size);

// UpperMalloc, then the first size bytes are set to zero.
void* UpperCalloc(uint32_t size);

// Frees the allocation that starts in the pointer's block.
void UpperFree(void* pointer);

// Size in bytes of the allocation that starts in the pointer's block (0 for
// a block that starts none), or -1 for a pointer outside the window.
int32_t GetUpperSize(void* pointer);

// The physical address the blitter is given for a pointer into the window.
uint32_t upperToPhysical(const void* pointer);

// The descriptor of the memory device while the window is set up, else -1;
// the screen driver maps its frame buffers through it.
int upperMemDescriptor();

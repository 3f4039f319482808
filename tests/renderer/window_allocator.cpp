// A heap-backed upper-memory window for the renderer's tests while the
// console layer's allocator is not in this branch: the same interface, the
// same 1024-byte blocks and first fit, over memory of the test process.
#include "runtime/gp2x/upper_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Allocated once and kept across close and reopen, so addresses stay stable between tests.
uint8_t* window = nullptr;
// One entry per 1024-byte block. A nonzero entry at an allocation's first block holds its length
// in blocks.
std::vector<int32_t> table(UPPER_BLOCK_COUNT, 0);
bool open = false;
}  // namespace

void upperMemInit() {
    if (open) return;
    if (!window) window = static_cast<uint8_t*>(std::aligned_alloc(UPPER_BLOCK_SIZE, UPPER_WINDOW_SIZE));
    std::fill(table.begin(), table.end(), 0);
    open = true;
}

void upperMemClose() { open = false; }

void* UpperMalloc(uint32_t size) {
    // Rounds up to whole blocks, e.g. 1025 bytes needs 2.
    uint32_t n = ((size - 1) >> 10) + 1;
    uint32_t i = 0;
    while (i < UPPER_BLOCK_COUNT) {
        if (table[i] != 0) {
            // Jumps over a whole allocation using the length stored at its start.
            i += table[i];
            continue;
        }
        uint32_t j = i + 1;
        while (j < i + n && j < UPPER_BLOCK_COUNT && table[j] == 0) ++j;
        if (j == i + n) {
            table[i] = static_cast<int32_t>(n);
            return window + static_cast<size_t>(i) * UPPER_BLOCK_SIZE;
        }
        // Too short: resumes at the block that ended the run.
        i = j;
    }
    std::printf("UpperMalloc out of mem!");
    return nullptr;
}

void* UpperCalloc(uint32_t size) {
    void* p = UpperMalloc(size);
    // Clears only the requested bytes, not the rest of the last block.
    if (p) std::memset(p, 0, size);
    return p;
}

void UpperFree(void* pointer) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(window);
    // The unsigned subtraction wraps for pointers below the window, so they fail this check too.
    if (offset >= UPPER_WINDOW_SIZE) return;
    table[offset >> 10] = 0;
}

int32_t GetUpperSize(void* pointer) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(window);
    if (offset >= UPPER_WINDOW_SIZE) return -1;
    // Rounds the size up to whole blocks.
    return table[offset >> 10] * static_cast<int32_t>(UPPER_BLOCK_SIZE);
}

uint32_t upperToPhysical(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(window)) +
           UPPER_PHYSICAL_BASE;
}

// No device to map, so no descriptor.
int upperMemDescriptor() { return -1; }

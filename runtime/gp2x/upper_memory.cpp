/*
 * Manages a 32 MB physical window as a block allocator. upperMemInit must run first. It makes sure
 * the mmuhack device can be opened, loading its module if needed, then maps the window through
 * /dev/mem and fills upperBlockTable with the reserved runs. UpperMalloc searches the table first
 * fit, skipping each allocation by its recorded length, and writes the new run's length at its
 * first block. UpperFree and GetUpperSize find a pointer's block through blockOf.
 */
#include "runtime/gp2x/upper_memory.h"

#include "runtime/exec_handover.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/upper_memory_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

int32_t upperBlockTable[UPPER_BLOCK_COUNT];

namespace {

// Stays open while the window is set up; upperMemDescriptor hands it to the screen driver.
int upperMemFd = -1;
uint8_t* upperMemBase = nullptr;

struct ReservedRun {
    uint32_t first, blocks;
};
// Runs the allocator never hands out: two areas the system keeps, and the
// screen driver's two frame buffers.
constexpr ReservedRun RESERVED_RUNS[] = {{16384, 512}, {17412, 150}, {19972, 150}, {22528, 32}};

// Ends the process with status 42 after printing the line.
[[noreturn]] void failSetUp(const char* line) {
    std::puts(line);
    std::exit(42);
}

void openMmuHack() {
    int fd = hw::openDevice("/dev/mmuhack", O_RDWR);
    if (fd < 0) {
        prepareForShell();
        hw::loadMmuHackModule();
        fd = hw::openDevice("/dev/mmuhack", O_RDWR);
        if (fd < 0) failSetUp("MMU hack failed");
    }
    // Opening the device is all that is needed of it.
    hw::closeDevice(fd);
}

// The block offset of a pointer into the window, computed in pointer width;
// false for a pointer below the window or 32 MB or more above its start.
bool blockOf(const void* pointer, uintptr_t& offset) {
    if (!upperMemBase || !pointer) return false;
    uintptr_t p = reinterpret_cast<uintptr_t>(pointer), base = reinterpret_cast<uintptr_t>(upperMemBase);
    // The p < base test comes first, so the subtraction cannot wrap.
    if (p < base || p - base >= UPPER_WINDOW_SIZE) return false;
    offset = p - base;
    return true;
}

}  // namespace

uint8_t* upperMemoryBase() { return upperMemBase; }
int upperMemDescriptor() { return upperMemBase ? upperMemFd : -1; }

void upperMemInit() {
    // A repeated call keeps the current table and its allocations.
    if (upperMemBase) return;
    openMmuHack();
    upperMemFd = hw::openDevice("/dev/mem", O_RDWR);
    if (upperMemFd < 0) failSetUp("mmap failed");
    void* window = hw::mapPhysical(upperMemFd, UPPER_PHYSICAL_BASE, UPPER_WINDOW_SIZE);
    if (!window) failSetUp("mmap failed");
    upperMemBase = static_cast<uint8_t*>(window);
    std::printf("Got /dev/mem at %p\n", window);
    std::memset(upperBlockTable, 0, sizeof upperBlockTable);
    // Only each run's first entry is set; the search jumps over the rest by that length.
    for (const ReservedRun& run : RESERVED_RUNS) upperBlockTable[run.first] = static_cast<int32_t>(run.blocks);
}

void upperMemClose() {
    if (!upperMemBase) return;
    hw::closeDevice(upperMemFd);
    upperMemFd = -1;
    upperMemBase = nullptr;
}

void* UpperMalloc(uint32_t size) {
    if (!upperMemBase) {
        std::fputs("UpperMalloc before the window is set up\n", stderr);
        return nullptr;
    }
    // Rounds up to whole blocks: 1024 bytes take 1 block, 1025 take 2.
    uint32_t blocks = ((size - 1) >> 10) + 1;
    uint32_t i = 0;
    while (i < UPPER_BLOCK_COUNT) {
        if (upperBlockTable[i] != 0) {
            // Skips the whole allocation that starts here.
            i += static_cast<uint32_t>(upperBlockTable[i]);
            continue;
        }
        // A run that would reach past the last block fails here, without
        // reading past the table.
        if (blocks > UPPER_BLOCK_COUNT - i) break;
        uint32_t inTheWay = i + 1;
        while (inTheWay < i + blocks && upperBlockTable[inTheWay] == 0) ++inTheWay;
        if (inTheWay < i + blocks) {
            // The search restarts at the start entry that was in the way, and the next pass skips
            // its run.
            i = inTheWay;
            continue;
        }
        upperBlockTable[i] = static_cast<int32_t>(blocks);
        // Block 5 gives base + 5120.
        return upperMemBase + static_cast<size_t>(i) * UPPER_BLOCK_SIZE;
    }
    std::printf("UpperMalloc out of mem!");
    return nullptr;
}

void* UpperCalloc(uint32_t size) {
    void* block = UpperMalloc(size);
    if (block) std::memset(block, 0, size);
    return block;
}

void UpperFree(void* pointer) {
    uintptr_t offset = 0;
    if (!blockOf(pointer, offset)) {
        std::fprintf(stderr, "UpperFree of not UpperMalloced mem: %p\n", pointer);
        return;
    }
    // An unaligned pointer is reported but still clears the entry of the block it lies in.
    if (offset % UPPER_BLOCK_SIZE != 0) std::fprintf(stderr, "delete error: %p\n", pointer);
    // Shifting by 10 divides by the 1024-byte block size.
    upperBlockTable[offset >> 10] = 0;
}

int32_t GetUpperSize(void* pointer) {
    uintptr_t offset = 0;
    if (!blockOf(pointer, offset)) {
        std::fprintf(stderr, "GetUpperSize of not UpperMalloced mem: %p\n", pointer);
        return -1;
    }
    // An entry of 3 gives 3072. A block inside a run or a free block gives 0.
    return upperBlockTable[offset >> 10] * static_cast<int32_t>(UPPER_BLOCK_SIZE);
}

uint32_t upperToPhysical(const void* pointer) {
    // The offset from the window start plus the physical base: base + 2048 gives 0x2000800.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(upperMemBase)) +
           UPPER_PHYSICAL_BASE;
}

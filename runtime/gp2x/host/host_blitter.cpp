// The stand-in's blitter: it carries out the programmed operation from its
// register values alone when 1 is written to the start register, with every
// address checked against the simulated RAM.
#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_log.h"
#include "runtime/gp2x/host/host_ram.h"
#include "runtime/gp2x/host/host_registers.h"

#include <cstring>

namespace {

using namespace blit_reg;

// Rows start at any even address, and an odd pitch may leave one at an odd
// byte; such rows are moved with memcpy a pixel at a time.
bool aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 1) == 0; }

// The loops below are plain stores and selects without jumps, which this
// file's compile options let the compiler turn into wide registers.
void fillRow(uint8_t* row, uint32_t width, uint16_t colour) {
    if (aligned(row)) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row);
        for (uint32_t x = 0; x < width; ++x) p[x] = colour;
        return;
    }
    for (uint32_t x = 0; x < width; ++x) std::memcpy(row + 2 * x, &colour, 2);
}

// Each comparison is ORed into found rather than returning at the first match, so the loop has no
// early exit. The result is true when any of the width pixels equals key, and false for width 0.
bool holdsKey(const uint16_t* from, uint32_t width, uint16_t key) {
    uint32_t found = 0;
    for (uint32_t x = 0; x < width; ++x) found |= from[x] == key;
    return found != 0;
}

// Copies width pixels from from to to, except that a source pixel equal to key leaves the
// destination pixel as it was. For example, with key 0xF81F, a source {0x0000, 0xF81F} over a
// destination {0x1111, 0x2222} gives {0x0000, 0x2222}.
void keyedRow(uint8_t* to, const uint8_t* from, uint32_t width, uint16_t key) {
    if (aligned(to) && aligned(from)) {
        auto* d = reinterpret_cast<uint16_t*>(to);
        const auto* s = reinterpret_cast<const uint16_t*>(from);
        // A row without the key is a plain copy.
        if (!holdsKey(s, width, key)) {
            // memmove rather than memcpy, since both rows lie in the same simulated RAM and may
            // overlap.
            std::memmove(d, s, 2 * static_cast<size_t>(width));
            return;
        }
        // A key pixel stores the destination's own value back, so every pixel is written and no
        // pixel needs a branch.
        for (uint32_t x = 0; x < width; ++x) d[x] = s[x] == key ? d[x] : s[x];
        return;
    }
    // When either row sits at an odd byte, each pixel is read with memcpy, and the store is
    // skipped for key pixels.
    for (uint32_t x = 0; x < width; ++x) {
        uint16_t s;
        std::memcpy(&s, from + 2 * x, 2);
        if (s != key) std::memcpy(to + 2 * x, &s, 2);
    }
}

// A rectangle's start and its row stride in bytes, as programmed. first is 64-bit so that adding
// the odd-pixel offset to a 32-bit address cannot wrap.
struct Area {
    uint64_t first;  // physical address of the first pixel
    uint32_t pitch;
};

// Registers are 32-bit words indexed by offset / 4. A write to STATUS is never stored; instead it
// starts an operation when bit 0 is set. Every other write only stores its value.
class Blitter final : public hw::RegisterBlock {
public:
    // The raw stored value, without the busy-bit handling of read32. Offsets past the block give
    // 0.
    uint32_t stored(uint32_t offset) const { return offset < BLITTER_BLOCK_SIZE ? regs[offset / 4] : 0; }
    HostBlitterCounts counts;

    uint32_t read32(uint32_t offset) override {
        if (!check(offset, 4)) return 0;
        if (offset == STATUS) {
            // An operation reads busy once after its start, so every wait
            // loop of the driver is gone through.
            uint32_t busy = busyReads > 0 ? 1u : 0u;
            if (busyReads > 0) --busyReads;
            return (regs[STATUS / 4] & ~1u) | busy;
        }
        return regs[offset / 4];
    }

    void write32(uint32_t offset, uint32_t value) override {
        if (!check(offset, 4)) return;
        if (offset == STATUS) {
            if (value & 1) start();
            return;
        }
        regs[offset / 4] = value;
    }

    uint16_t read16(uint32_t offset) override {
        if (!check(offset, 2)) return 0;
        // A halfword read goes through read32 of the containing word, so reading STATUS this way
        // also uses up the busy read. offset & 2 picks the high half: offset 0x12 gives the upper
        // 16 bits of word 0x10.
        uint32_t word = read32(offset & ~3u);
        return static_cast<uint16_t>(offset & 2 ? word >> 16 : word);
    }

    void write16(uint32_t offset, uint16_t value) override {
        if (!check(offset, 2)) return;
        uint32_t word = regs[offset / 4];
        // The halfword is merged into the stored word, and the whole word goes through write32, so
        // a 16-bit write to STATUS can start an operation too. For example, 0xABCD written at
        // offset 0x06 into word 0x00001234 gives 0xABCD1234.
        word = offset & 2 ? (word & 0xFFFFu) | (static_cast<uint32_t>(value) << 16) : (word & 0xFFFF0000u) | value;
        write32(offset & ~3u, word);
    }

    const void* address() const override { return regs; }

private:
    // Only offsets inside the block and aligned to the access width pass. Any other offset is
    // logged; its read gives 0 and its write does nothing.
    static bool check(uint32_t offset, uint32_t width) {
        if (offset < BLITTER_BLOCK_SIZE && offset % width == 0) return true;
        hostLog("blitter: no register at offset 0x%X", offset);
        return false;
    }

    Area area(uint32_t control, uint32_t addressRegister, uint32_t pitchRegister) const {
        // The ODD_PIXEL bit of the control register adds 2 bytes, so a rectangle can start on the
        // second pixel of a word: address 0x100 with the bit set gives 0x102.
        return {static_cast<uint64_t>(regs[addressRegister / 4]) + (regs[control / 4] & ODD_PIXEL ? 2 : 0),
                regs[pitchRegister / 4]};
    }

    uint16_t* pixels(const Area& a, uint32_t width, uint32_t height, const char* what) {
        // Bytes from the first pixel to the end of the last row: height-1 pitches plus one row of
        // width pixels. Width 320, height 240 and pitch 640 give 239*640+640 = 153600. start
        // returns before this when height is 0.
        uint64_t span = static_cast<uint64_t>(height - 1) * a.pitch + static_cast<uint64_t>(width) * 2;
        uint8_t* at = hostRamAt(a.first, span);
        if (!at)
            hostLog("blitter: %s 0x%llX (+%llu bytes) lies outside RAM; operation dropped", what,
                    static_cast<unsigned long long>(a.first), static_cast<unsigned long long>(span));
        return reinterpret_cast<uint16_t*>(at);
    }

    void start() {
        // Set before any check, so a dropped or empty operation also reads busy once.
        busyReads = 1;
        uint32_t op = regs[OPERATION / 4];
        // The low byte of OPERATION is the raster operation; the high 16 bits are the colour key.
        uint8_t rop = static_cast<uint8_t>(op);
        // Width is the low half of SIZE and height the high half: 0x00F00140 is 320 x 240.
        uint32_t width = regs[SIZE / 4] & 0xFFFF, height = regs[SIZE / 4] >> 16;
        if (rop != ROP_SOURCE && rop != ROP_PATTERN && rop != ROP_DESTINATION) {
            hostLog("blitter: raster operation 0x%02X not supported; operation dropped", rop);
            ++counts.dropped;
            return;
        }
        if (width == 0 || height == 0) {
            ++counts.executed;
            return;
        }
        Area dstArea = area(DST_CONTROL, DST_ADDRESS, DST_PITCH);
        uint16_t* dst = pixels(dstArea, width, height, "destination");
        uint16_t* src = nullptr;
        Area srcArea = area(SRC_CONTROL, SRC_ADDRESS, SRC_PITCH);
        // The source is looked up only for a source copy, and only once the destination has
        // checked, so one bad area logs one line.
        if (dst && rop == ROP_SOURCE) src = pixels(srcArea, width, height, "source");
        if (!dst || (rop == ROP_SOURCE && !src)) {
            ++counts.dropped;
            return;
        }
        ++counts.executed;
        // A destination-only operation leaves memory untouched, once its destination range has
        // checked.
        if (rop == ROP_DESTINATION) return;
        uint8_t* dstBytes = reinterpret_cast<uint8_t*>(dst);
        uint8_t* srcBytes = reinterpret_cast<uint8_t*>(src);
        uint16_t colour = static_cast<uint16_t>(regs[PATTERN_COLOUR / 4]);
        bool keyed = (op & KEYED) != 0;
        uint16_t key = static_cast<uint16_t>(op >> 16);
        for (uint32_t y = 0; y < height; ++y) {
            // Each row starts y pitches past the first pixel; the pitch can exceed width * 2.
            uint8_t* dRow = dstBytes + static_cast<uint64_t>(y) * dstArea.pitch;
            if (rop == ROP_PATTERN) {
                fillRow(dRow, width, colour);
                continue;
            }
            const uint8_t* sRow = srcBytes + static_cast<uint64_t>(y) * srcArea.pitch;
            if (keyed) keyedRow(dRow, sRow, width, key);
            else std::memmove(dRow, sRow, static_cast<size_t>(width) * 2);
        }
    }

    uint32_t regs[BLITTER_BLOCK_SIZE / 4] = {};
    int busyReads = 0;
};

// Created on first use and never destroyed, so the block stays usable until the process exits.
Blitter& blitter() {
    static Blitter* b = new Blitter;
    return *b;
}

}  // namespace

hw::RegisterBlock& hostBlitter() { return blitter(); }
uint32_t hostBlitterRegister(uint32_t offset) { return blitter().stored(offset); }
// Returned by value: a snapshot of both counters.
HostBlitterCounts hostBlitterCounts() { return blitter().counts; }

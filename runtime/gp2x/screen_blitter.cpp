// The screen driver's blitter operations. Each one waits for the one before,
// starts, and is followed by a no-op that starts once it has finished, so a
// call returns while only the no-op may still run.
#include "runtime/gp2x/gp2x_screen.h"

#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/register_map.h"
#include "runtime/gp2x/screen_internal.h"

namespace {

using namespace blit_reg;

// Destination enabled; setDestination ORs in ODD_PIXEL when the address falls on the second pixel
// of a word.
constexpr uint32_t DST_ENABLED = 0x20;
constexpr uint32_t SRC_COPY = 0x1A0;
constexpr uint32_t PATTERN_SOLID = 0x30;
// Operation words keep the raster operation in the low byte: copies use ROP_SOURCE, the fill and
// clear ROP_PATTERN, the no-op ROP_DESTINATION, which leaves pixels as they are; OP_KEYED_COPY is
// OP_COPY with KEYED set.
constexpr uint32_t OP_COPY = 0x7CC;
constexpr uint32_t OP_KEYED_COPY = 0xFCC;
constexpr uint32_t OP_FILL = 0x7F0;
constexpr uint32_t OP_CLEAR = 0x3F0;
constexpr uint32_t OP_NOOP = 0x3AA;

void reg(uint32_t offset, uint32_t value) { hw::write32(screenHardware.blitter, offset, value); }

uint32_t sizeWord(int32_t w, int32_t h) {
    // Width goes in the low 16 bits and height in the high ones, so 8 by 1 gives 0x00010008.
    return (static_cast<uint32_t>(w) & 0xFFFF) | (static_cast<uint32_t>(h) << 16);
}

// The blitter takes word addresses; the odd-pixel bit of the control value
// says the first pixel is the second half of that word.
void setDestination(uint32_t address) {
    // Pixels are two bytes, so bit 1 marks the second pixel of a word: address 0x1006 is written
    // as 0x1004 with ODD_PIXEL set.
    reg(DST_CONTROL, DST_ENABLED | (address & 2 ? ODD_PIXEL : 0));
    reg(DST_ADDRESS, address & ~3u);
    reg(DST_PITCH, FRAME_BUFFER_PITCH);
}

uint32_t backAddress(int32_t x, int32_t y) {
    // Two bytes per pixel, FRAME_BUFFER_PITCH bytes per row, from the back buffer's physical
    // start.
    return screenHardware.backPhysical + static_cast<uint32_t>(y) * FRAME_BUFFER_PITCH + static_cast<uint32_t>(x) * 2;
}

void setSource(uint32_t base, int32_t x, int32_t y, int32_t pitch) {
    uint32_t address = base + static_cast<uint32_t>(y) * static_cast<uint32_t>(pitch) + static_cast<uint32_t>(x) * 2;
    reg(SRC_CONTROL, SRC_COPY | (address & 2 ? ODD_PIXEL : 0));
    reg(SRC_ADDRESS, address & ~3u);
    reg(SRC_PITCH, static_cast<uint32_t>(pitch));
}

void setPattern(uint32_t control, uint16_t colour) {
    reg(PATTERN_CONTROL, control);
    reg(PATTERN_COLOUR, colour);
    // Both pattern colour registers get the same colour, giving a solid fill.
    reg(PATTERN_COLOUR_2, colour);
}

void startProgrammed() {
    waitForBlitter();
    // Writing 1 to STATUS starts the operation programmed in the other registers.
    reg(STATUS, 1);
    startBlitterNoOp();
}

}  // namespace

void waitForBlitter() {
    // Spins with no timeout while bit 0 of STATUS is set.
    while (hw::read32(screenHardware.blitter, STATUS) & 1) {
    }
}

void startBlitterNoOp() {
    // The no-op rewrites every register, so each operation programs destination, source control,
    // pattern control, size and operation itself rather than relying on earlier values.
    reg(DST_CONTROL, 0x60);
    reg(DST_ADDRESS, screenHardware.shownPhysical);
    reg(DST_PITCH, FRAME_BUFFER_PITCH);
    reg(SRC_CONTROL, 0x100);
    reg(SRC_ADDRESS, screenHardware.shownPhysical);
    reg(SRC_PITCH, FRAME_BUFFER_PITCH);
    reg(PATTERN_CONTROL, 0);
    reg(SIZE, sizeWord(8, 1));
    reg(OPERATION, OP_NOOP);
    // The real operation must finish before the no-op is started over it.
    waitForBlitter();
    reg(STATUS, 1);
}

void Gp2xScreen::blitCopy(uint32_t sourcePhysical, int32_t sx, int32_t sy, int32_t sourcePitch, int32_t dx,
                          int32_t dy, int32_t w, int32_t h) {
    setDestination(backAddress(dx, dy));
    setSource(sourcePhysical, sx, sy, sourcePitch);
    // Copies take no pattern.
    reg(PATTERN_CONTROL, 0);
    reg(SIZE, sizeWord(w, h));
    reg(OPERATION, OP_COPY);
    startProgrammed();
}

void Gp2xScreen::blitCopyKeyed(uint32_t sourcePhysical, int32_t sx, int32_t sy, int32_t sourcePitch, int32_t dx,
                               int32_t dy, int32_t w, int32_t h, uint16_t key) {
    setDestination(backAddress(dx, dy));
    setSource(sourcePhysical, sx, sy, sourcePitch);
    reg(PATTERN_CONTROL, 0);
    reg(SIZE, sizeWord(w, h));
    // The key goes in the high 16 bits: key 0xF81F gives 0xF81F0FCC.
    reg(OPERATION, OP_KEYED_COPY | static_cast<uint32_t>(key) << 16);
    startProgrammed();
}

// The fill behind fillRect: callers have clipped the rectangle.
void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    setDestination(backAddress(x, y));
    // Fills read no source.
    reg(SRC_CONTROL, 0);
    setPattern(PATTERN_SOLID, colour);
    reg(SIZE, sizeWord(w, h));
    reg(OPERATION, OP_FILL);
    startProgrammed();
}

void Gp2xScreen::blitClear() {
    setDestination(screenHardware.backPhysical);
    reg(SRC_CONTROL, 0);
    setPattern(PATTERN_SOLID, 0);
    // The clear covers the whole screen from the back buffer's start, ignoring origin and clip.
    reg(SIZE, sizeWord(GP2X_SCREEN_WIDTH, GP2X_SCREEN_HEIGHT));
    reg(OPERATION, OP_CLEAR);
    startProgrammed();
}

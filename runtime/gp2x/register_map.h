// The console's register map as far as the runtime uses it: where the
// display controller and the blitter sit, and the registers and values both
// the drivers and the host stand-in agree on.
#pragma once

#include <cstdint>

constexpr uint32_t DISPLAY_PHYSICAL = 0xC0000000u;
constexpr uint32_t DISPLAY_BLOCK_SIZE = 0x10000;
constexpr uint32_t BLITTER_PHYSICAL = 0xE0020000u;
constexpr uint32_t BLITTER_BLOCK_SIZE = 0x100;

// Display controller, 16-bit registers.
namespace display_reg {
constexpr uint32_t STATUS = 0x1182;  // SYNC_BIT is polled for the vertical sync
constexpr uint16_t SYNC_BIT = 0x10;
constexpr uint32_t SYNC_POLARITY = 0x2920;  // POLARITY_BIT tells how to poll
constexpr uint16_t POLARITY_BIT = 0x40;
constexpr uint32_t SHOWN_LOW_COPY = 0x290E;
constexpr uint32_t SHOWN_HIGH_COPY = 0x2910;  // writing it shows the frame
constexpr uint32_t SHOWN_LOW = 0x2912;
constexpr uint32_t SHOWN_HIGH = 0x2914;
constexpr uint32_t POWER_A = 0x904;
constexpr uint32_t POWER_B = 0x90A;
constexpr uint32_t CPU_CLOCK = 0x910;
}  // namespace display_reg

// Blitter, 32-bit registers.
namespace blit_reg {
constexpr uint32_t DST_CONTROL = 0x00, DST_ADDRESS = 0x04, DST_PITCH = 0x08;
constexpr uint32_t SRC_CONTROL = 0x0C, SRC_ADDRESS = 0x10, SRC_PITCH = 0x14;
constexpr uint32_t PATTERN_CONTROL = 0x20, PATTERN_COLOUR = 0x24, PATTERN_COLOUR_2 = 0x28;
constexpr uint32_t SIZE = 0x2C, OPERATION = 0x30, STATUS = 0x34;
// In both control registers: the first pixel is the second half of the
// addressed word.
constexpr uint32_t ODD_PIXEL = 0x10;
// In the operation word: leave pixels equal to the key (high 16 bits).
constexpr uint32_t KEYED = 0x800;
// Raster operations, the low byte of the operation word.
constexpr uint8_t ROP_SOURCE = 0xCC, ROP_PATTERN = 0xF0, ROP_DESTINATION = 0xAA;
}  // namespace blit_reg

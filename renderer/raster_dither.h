// The 8-bit output of a raster buffer: a 5 x 9 x 5 colour cube of 225
// colours, the 32768-entry table from dither indexes to the caller's colour
// indexes, and the 4 x 4 ordered dither that turns RGB565 pixels into those
// indexes.
#pragma once

#include "renderer/raster_buffer.h"

#include <cstdint>

// Kernel values (0..15 times 256) in row order; entry (y mod 4) x 4 +
// (x mod 4) serves pixel (x, y).
extern const int32_t ORDERED_DITHER_4X4[16];

// Levels of the colour cube: red and blue 0..4, green 0..8.
constexpr int32_t DITHER_CUBE_COLOURS = 5 * 9 * 5;

// Builds the buffer's tables for `colourCount` output colours. Fewer than
// DITHER_CUBE_COLOURS write "zdither: not enough colors" to standard error
// and end the process with status 1. The caller's `colourTable` (colourCount
// entries) is cleared and then given the cube's 0x00RRGGBB colours at index
// r x 45 + g x 5 + b, as is the buffer's own; the dither table's entry for a
// cube colour is the caller's `colourIndexes` byte of that index (the first
// DITHER_CUBE_COLOURS bytes are read), every other entry is 0. A table that
// cannot be allocated, or whose input is null, stays null; tables the buffer
// held before are released first.
void initDitherTables(RasterBuffer* buffer, int32_t colourCount, const uint8_t* colourIndexes,
                      int32_t* colourTable);

// Releases the colour table, then the dither table, and leaves both null.
void closeDitherTables(RasterBuffer* buffer);

// Writes one colour-index byte for every pixel, through the ordered dither
// and the buffer's dither table; destination rows lie `rowBytes` apart.
// Any width is converted whole. Does nothing without a dither table.
void ditherRasterToFrame(const RasterBuffer* buffer, uint8_t* destination, int32_t rowBytes);

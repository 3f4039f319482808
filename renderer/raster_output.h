// Handing a raster buffer's RGB565 pixels on to a caller's frame in the form
// the buffer's mode names: 16-bit rows, dithered 8-bit indexes, 32-bit
// 0x00RRGGBB words or 3-byte pixels; and the 3-byte fill.
#pragma once

#include "renderer/raster_buffer.h"

#include <cstdint>

// Converts every row of the buffer into `destination`. `destinationLine` is
// the destination's row length counted as two bytes a pixel: its rows lie
// that many bytes apart in RASTER_MODE_RGB565, (destinationLine >> 1) bytes
// in RASTER_MODE_DITHER8, (destinationLine >> 1) x 4 in RASTER_MODE_XRGB32
// and (destinationLine >> 1) x 3 in RASTER_MODE_RGB24.
// - RASTER_MODE_XRGB32 writes one 0x00RRGGBB word (little-endian) a pixel,
//   every pixel of the row.
// - RASTER_MODE_RGB24 turns each group of four pixels into three
//   little-endian words, 12 bytes: R1 B0 G0 R0, G2 R2 B1 G1, B3 G3 R3 B2
//   (channel and pixel of the group, 8 bits a channel). The last
//   width mod 4 pixels of a row, which make no whole group, are left out
//   and their destination bytes untouched.
// Any other mode, a buffer without pixels or a null destination: nothing.
void copyRasterToFrame(const RasterBuffer* buffer, void* destination, int32_t destinationLine);

// Writes the bytes r, g, b as count pixels in groups of four: count rounded
// down to a multiple of 4, and never fewer than four pixels, so the
// destination must hold at least 12 bytes whatever the count.
void fillRgb24(uint8_t* destination, uint8_t r, uint8_t g, uint8_t b, int32_t count);

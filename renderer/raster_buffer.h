// The renderer's drawing target: an RGB565 colour buffer, over pixels the
// caller owns or the buffer allocates, and a 16-bit depth buffer of the same
// size, with open, close, resize and clear. Larger stored depths are nearer;
// 0 is the farthest value. The mode only chooses how the pixels are handed
// on to another frame (raster_output.h); in the 8-bit mode the buffer also
// holds the dither tables (raster_dither.h). All memory comes from the
// upper-memory window.
#pragma once

#include <cstdint>

// Output forms of copyRasterToFrame; the pixels are RGB565 in every mode.
constexpr int32_t RASTER_MODE_RGB565 = 1;  // 16-bit rows, the screen's mode
constexpr int32_t RASTER_MODE_DITHER8 = 2;  // 8-bit colour indexes, dithered
constexpr int32_t RASTER_MODE_XRGB32 = 3;   // 32-bit 0x00RRGGBB words
constexpr int32_t RASTER_MODE_RGB24 = 4;    // 3 bytes a pixel

struct RasterBuffer {
    int32_t width;
    int32_t height;
    int32_t lineBytes;  // bytes from one pixel row to the next
    int32_t mode;
    uint16_t* depthBuffer;  // width x height entries, rows width apart
    uint16_t* pixels;       // height rows of lineBytes bytes
    int32_t ownsPixels;     // 1 when pixels were allocated by the buffer
    int32_t colourCount;    // output colours in RASTER_MODE_DITHER8, else 0
    uint8_t* ditherTable;   // 32768 colour indexes (RASTER_MODE_DITHER8)
    uint32_t* colourTable;  // colourCount 0x00RRGGBB entries (RASTER_MODE_DITHER8)
    const uint16_t* texture;  // 256 x 256 texels the textured filler samples
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RasterBuffer) == 44, "eleven 32-bit fields");
#endif

// RGB565 from three channels in 0..65535.
inline uint16_t packRgb565(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r & 0xF800) | ((g >> 5) & 0x07E0) | (b >> 11));
}

// Opens a buffer of width x height on `frameBuffer` (or on pixels of its own
// when it is null). In RASTER_MODE_DITHER8 the dither tables are built from
// `colourCount`, `colourIndexes` and `colourTable` as initDitherTables does
// (which ends the process below 225 colours); the other modes ignore those
// three. A mode outside 1..4, a size that is not positive, or exhausted
// memory gives null and leaves nothing allocated. The depth buffer starts
// cleared to 0.
RasterBuffer* openRasterBuffer(int32_t width, int32_t height, int32_t mode, int32_t colourCount,
                               const uint8_t* colourIndexes, int32_t* colourTable, void* frameBuffer);

// Frees the dither tables, the pixels when the buffer owns them, the depth
// buffer and the record.
void closeRasterBuffer(RasterBuffer* buffer);

// New size (the width rounded down to a multiple of 4) and a new depth
// buffer; pixels as for open. Neither buffer is cleared. Returns 0 when
// memory ran out (the buffer then has no depth buffer or no pixels), else 1.
int resizeRasterBuffer(RasterBuffer* buffer, void* frameBuffer, int32_t width, int32_t height);

// Points the colour buffer at other caller-owned pixels of the same size,
// keeping the depth buffer.
void retargetRasterBuffer(RasterBuffer* buffer, void* frameBuffer);

// Fills the depth buffer with the low 16 bits of `depth` and/or every pixel
// of every row with the packing of (r, g, b); bytes past a row's pixels are
// left alone.
void clearRasterBuffer(RasterBuffer* buffer, int clearDepth, int32_t depth, int clearColour, int32_t r,
                       int32_t g, int32_t b);

void setRasterTexture(RasterBuffer* buffer, const uint16_t* texels);

#include "renderer/raster_buffer.h"

#include "renderer/raster_dither.h"
#include "renderer/upper_block.h"

#include <cstring>

namespace {

// The widest row whose length in bytes, rounded up to a word, fits int32.
constexpr int32_t MAX_RASTER_WIDTH = 0x7FFFFFF0 / 2;

// Eight entries a step as two 64-bit stores holding the value four times,
// then the rest one by one.
void fill16(uint16_t* entries, uint16_t value, uint32_t count) {
    uint64_t pattern = value * 0x0001000100010001ull;
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::memcpy(entries + i, &pattern, 8);
        std::memcpy(entries + i + 4, &pattern, 8);
    }
    for (; i < count; ++i) entries[i] = value;
}

// Bytes of a width x height 16-bit plane, or 0 when it cannot fit the window.
uint32_t planeBytes(int32_t width, int32_t height, int32_t rowBytes) {
    if (width <= 0 || height <= 0) return 0;
    uint64_t bytes = static_cast<uint64_t>(height) * static_cast<uint64_t>(rowBytes);
    return bytes > UPPER_WINDOW_SIZE ? 0 : static_cast<uint32_t>(bytes);
}

// Takes the caller's pixels or allocates height rows of its own.
bool attachPixels(RasterBuffer* buffer, void* frameBuffer) {
    if (frameBuffer) {
        buffer->pixels = static_cast<uint16_t*>(frameBuffer);
        buffer->ownsPixels = 0;
        return true;
    }
    buffer->pixels = static_cast<uint16_t*>(UpperMalloc(planeBytes(buffer->width, buffer->height, buffer->lineBytes)));
    buffer->ownsPixels = buffer->pixels ? 1 : 0;
    return buffer->pixels != nullptr;
}

bool knownMode(int32_t mode) { return mode >= RASTER_MODE_RGB565 && mode <= RASTER_MODE_RGB24; }

// Frees what a buffer has besides its pixels: the dither tables (none left
// after a close), the depth buffer and the record.
void releaseRecord(RasterBuffer* buffer) {
    closeDitherTables(buffer);
    releaseUpper(buffer->depthBuffer);
    releaseUpper(buffer);
}

}  // namespace

RasterBuffer* openRasterBuffer(int32_t width, int32_t height, int32_t mode, int32_t colourCount,
                               const uint8_t* colourIndexes, int32_t* colourTable, void* frameBuffer) {
    if (!knownMode(mode)) return nullptr;
    if (width <= 0 || width > MAX_RASTER_WIDTH) return nullptr;
    int32_t lineBytes = (width * 2 + 3) & ~3;
    uint32_t depthBytes = planeBytes(width, height, width * 2);
    if (depthBytes == 0 || planeBytes(width, height, lineBytes) == 0) return nullptr;

    auto* buffer = static_cast<RasterBuffer*>(UpperCalloc(sizeof(RasterBuffer)));
    if (!buffer) return nullptr;
    buffer->width = width;
    buffer->height = height;
    buffer->lineBytes = lineBytes;
    buffer->mode = mode;
    buffer->colourCount = 0;
    if (mode == RASTER_MODE_DITHER8) initDitherTables(buffer, colourCount, colourIndexes, colourTable);
    buffer->depthBuffer = static_cast<uint16_t*>(UpperMalloc(depthBytes));
    if (!buffer->depthBuffer) {
        releaseRecord(buffer);
        return nullptr;
    }
    // A fresh depth buffer would otherwise hold whatever the window held.
    fill16(buffer->depthBuffer, 0, depthBytes / 2);
    if (!attachPixels(buffer, frameBuffer)) {
        releaseRecord(buffer);
        return nullptr;
    }
    buffer->texture = nullptr;
    return buffer;
}

void closeRasterBuffer(RasterBuffer* buffer) {
    if (!buffer) return;
    closeDitherTables(buffer);
    if (buffer->ownsPixels) releaseUpper(buffer->pixels);
    releaseRecord(buffer);
}

int resizeRasterBuffer(RasterBuffer* buffer, void* frameBuffer, int32_t width, int32_t height) {
    width &= ~3;
    // A row length that int cannot hold is a size the window cannot hold.
    if (width < 0 || width > MAX_RASTER_WIDTH) width = 0;
    buffer->width = width;
    buffer->height = height;
    buffer->lineBytes = width * 2;
    releaseUpper(buffer->depthBuffer);
    uint32_t bytes = planeBytes(width, height, width * 2);
    buffer->depthBuffer = bytes ? static_cast<uint16_t*>(UpperMalloc(bytes)) : nullptr;
    if (buffer->ownsPixels) releaseUpper(buffer->pixels);
    buffer->pixels = nullptr;
    buffer->ownsPixels = 0;
    bool pixelsOk = bytes && attachPixels(buffer, frameBuffer);
    return buffer->depthBuffer && pixelsOk ? 1 : 0;
}

void retargetRasterBuffer(RasterBuffer* buffer, void* frameBuffer) {
    if (buffer->ownsPixels) releaseUpper(buffer->pixels);
    buffer->pixels = static_cast<uint16_t*>(frameBuffer);
    buffer->ownsPixels = 0;
}

void clearRasterBuffer(RasterBuffer* buffer, int clearDepth, int32_t depth, int clearColour, int32_t r,
                       int32_t g, int32_t b) {
    if (clearDepth && buffer->depthBuffer) {
        fill16(buffer->depthBuffer, static_cast<uint16_t>(depth),
               static_cast<uint32_t>(buffer->width) * static_cast<uint32_t>(buffer->height));
    }
    if (clearColour && buffer->pixels) {
        uint16_t colour = packRgb565(r, g, b);
        auto* row = reinterpret_cast<uint8_t*>(buffer->pixels);
        for (int32_t y = 0; y < buffer->height; ++y, row += buffer->lineBytes)
            fill16(reinterpret_cast<uint16_t*>(row), colour, static_cast<uint32_t>(buffer->width));
    }
}

void setRasterTexture(RasterBuffer* buffer, const uint16_t* texels) { buffer->texture = texels; }

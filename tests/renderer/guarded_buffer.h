// A raster buffer over test-owned memory with guard bytes around both
// buffers and padding at the end of every pixel row, so that a test sees any
// write outside the width x height pixels and depth entries.
#pragma once

#include "renderer/raster_buffer.h"
#include "renderer/vertex.h"

#include <cstdint>
#include <cstring>
#include <vector>

class GuardedBuffer {
public:
    static constexpr int GUARD = 256;  // 16-bit entries before and after
    static constexpr uint16_t GUARD_VALUE = 0x5AA5;
    static constexpr int PADDING = 3;  // extra entries at the end of each row

    GuardedBuffer(int width, int height, uint16_t background = 0x0000, uint16_t depth = 0)
        : pixels_(GUARD * 2 + height * (width + PADDING), GUARD_VALUE), depth_(GUARD * 2 + width * height, GUARD_VALUE) {
        buffer_ = RasterBuffer{};
        buffer_.width = width;
        buffer_.height = height;
        buffer_.lineBytes = (width + PADDING) * 2;
        buffer_.mode = RASTER_MODE_RGB565;
        buffer_.pixels = pixels_.data() + GUARD;
        buffer_.depthBuffer = depth_.data() + GUARD;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixel(x, y) = background;
        for (int i = 0; i < width * height; ++i) buffer_.depthBuffer[i] = depth;
    }

    RasterBuffer* get() { return &buffer_; }
    int width() const { return buffer_.width; }
    int height() const { return buffer_.height; }
    uint16_t& pixel(int x, int y) { return buffer_.pixels[y * (buffer_.width + PADDING) + x]; }
    uint16_t& depth(int x, int y) { return buffer_.depthBuffer[y * buffer_.width + x]; }

    // Every guard entry and every row's padding still holds the guard value.
    bool intact() const {
        const int w = buffer_.width, h = buffer_.height;
        auto same = [](const uint16_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i)
                if (p[i] != GUARD_VALUE) return false;
            return true;
        };
        if (!same(pixels_.data(), GUARD) || !same(pixels_.data() + GUARD + h * (w + PADDING), GUARD)) return false;
        for (int y = 0; y < h; ++y)
            if (!same(pixels_.data() + GUARD + y * (w + PADDING) + w, PADDING)) return false;
        return same(depth_.data(), GUARD) && same(depth_.data() + GUARD + w * h, GUARD);
    }

private:
    std::vector<uint16_t> pixels_;
    std::vector<uint16_t> depth_;
    RasterBuffer buffer_;
};

// A screen point with colour channels given as 0..255 per channel, mapped
// to the channel range the pipeline produces.
inline ScreenPoint screenPoint(int32_t x, int32_t y, int32_t z, int r = 255, int g = 255, int b = 255, int32_t s = 0,
                               int32_t t = 0) {
    ScreenPoint p{};
    p.x = x;
    p.y = y;
    p.z = z;
    p.s = s;
    p.t = t;
    p.r = r * 63488 / 255 + 1024;
    p.g = g * 64512 / 255 + 512;
    p.b = b * 63488 / 255 + 1024;
    return p;
}

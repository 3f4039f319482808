// The four line rasterisers (flat or smooth colour, with or without the
// depth test), their choosers, and the single depth-tested point.
#include "renderer/rasterise.h"
#include "renderer/triangle_walk.h"

#include <utility>

namespace {

inline uint16_t smoothLinePixel(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 8) & 0xF800u) | (((g >> 8) >> 5) & 0x07E0u) | (((b >> 8) >> 11) & 0x1Fu));
}

template <bool DEPTH, bool SMOOTH>
void rasterLineWith(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, uint16_t colour) {
    if (!raster::drawable(buffer)) return;
    if (p1->y > p2->y || (p1->y == p2->y && p1->x > p2->x)) std::swap(p1, p2);
    const int64_t width = buffer->width, height = buffer->height;
    // A line wholly beside, above or below the buffer puts nothing.
    if (int64_t(p2->y) < 0 || int64_t(p1->y) >= height) return;
    if ((p1->x < 0 && p2->x < 0) || (p1->x >= width && p2->x >= width)) return;

    int64_t dx = int64_t(p2->x) - p1->x, dy = int64_t(p2->y) - p1->y;
    int64_t x = p1->x, y = p1->y;
    uint32_t z = static_cast<uint32_t>(p1->z);
    uint32_t r = static_cast<uint32_t>(p1->r) << 8, g = static_cast<uint32_t>(p1->g) << 8,
             b = static_cast<uint32_t>(p1->b) << 8;

    auto put = [&] {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        uint16_t* px = raster::pixelRow(buffer, y) + x;
        uint16_t c = SMOOTH ? smoothLinePixel(r, g, b) : colour;
        if (DEPTH) {
            uint16_t* zp = raster::depthRow(buffer, y) + x;
            int32_t zz = static_cast<int32_t>(z) >> 14;
            if (zz < *zp) return;
            *zp = static_cast<uint16_t>(zz);
        }
        *px = c;
    };
    if (dx == 0 && dy == 0) {
        put();
        return;
    }
    int64_t n, m, straightX, straightY;
    const int64_t diagonalX = dx > 0 ? 1 : -1;
    int64_t adx = dx > 0 ? dx : -dx;
    if (adx >= dy) {
        n = adx;
        m = dy;
        straightX = diagonalX;
        straightY = 0;
    } else {
        n = dy;
        m = adx;
        straightX = 0;
        straightY = 1;
    }
    uint32_t zinc = static_cast<uint32_t>((int64_t(p2->z) - p1->z) / n);
    uint32_t rinc = 0, ginc = 0, binc = 0;
    if (SMOOTH) {
        rinc = static_cast<uint32_t>(((int64_t(p2->r) - p1->r) * 256) / n);
        ginc = static_cast<uint32_t>(((int64_t(p2->g) - p1->g) * 256) / n);
        binc = static_cast<uint32_t>(((int64_t(p2->b) - p1->b) * 256) / n);
    }
    int64_t a = 2 * m - n;
    int64_t i = 0;
    // Major steps before the line can reach the buffer are taken at once:
    // every step adds 2m to the decision term and each diagonal one takes
    // 2n away, which keeps the term in (2m - 2n, 2m], so the number of
    // diagonal steps among the first k is ceil(mk / n - 1/2). With int32
    // end points m <= n < 2^32, so mk fits in 64 unsigned bits.
    int64_t k = straightY == 0 ? (diagonalX > 0 ? -x : x - (width - 1)) : -y;
    if (k > 0 && k <= n) {
        uint64_t un = static_cast<uint64_t>(n);
        uint64_t product = static_cast<uint64_t>(m) * static_cast<uint64_t>(k);
        uint64_t rest = product % un;
        int64_t diagonal = static_cast<int64_t>(product / un + (2 * rest > un ? 1 : 0));
        x += diagonal * diagonalX + (k - diagonal) * straightX;
        y += diagonal + (k - diagonal) * straightY;
        a = static_cast<int64_t>(static_cast<uint64_t>(a) + 2 * product - 2 * un * static_cast<uint64_t>(diagonal));
        z += static_cast<uint32_t>(k) * zinc;
        if (SMOOTH) {
            r += static_cast<uint32_t>(k) * rinc;
            g += static_cast<uint32_t>(k) * ginc;
            b += static_cast<uint32_t>(k) * binc;
        }
        i = k;
    }
    for (; i <= n; ++i) {
        put();
        // Rows only grow and columns only move one way: once past the
        // buffer's far side no later pixel can land inside.
        if (y >= height || (diagonalX > 0 ? x >= width : x < 0)) return;
        z += zinc;
        if (SMOOTH) {
            r += rinc;
            g += ginc;
            b += binc;
        }
        if (a > 0) {
            x += diagonalX;
            y += 1;
            a -= 2 * n - 2 * m;
        } else {
            x += straightX;
            y += straightY;
            a += 2 * m;
        }
    }
}

using FlatLine = void (*)(RasterBuffer*, const ScreenPoint*, const ScreenPoint*, uint16_t);
using SmoothLine = void (*)(RasterBuffer*, const ScreenPoint*, const ScreenPoint*);

// The flat form when both ends pack to the same RGB565 value.
inline void chooseLine(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, FlatLine flat,
                       SmoothLine smooth) {
    uint16_t colour = packRgb565(p1->r, p1->g, p1->b);
    if (colour == packRgb565(p2->r, p2->g, p2->b))
        flat(buffer, p1, p2, colour);
    else
        smooth(buffer, p1, p2);
}

}  // namespace

void rasterLineFlatDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, uint16_t colour) {
    rasterLineWith<true, false>(buffer, p1, p2, colour);
}

void rasterLineSmoothDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2) {
    rasterLineWith<true, true>(buffer, p1, p2, 0);
}

void rasterLineFlat(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, uint16_t colour) {
    rasterLineWith<false, false>(buffer, p1, p2, colour);
}

void rasterLineSmooth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2) {
    rasterLineWith<false, true>(buffer, p1, p2, 0);
}

void rasterLineDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2) {
    chooseLine(buffer, p1, p2, rasterLineFlatDepth, rasterLineSmoothDepth);
}

void rasterLine(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2) {
    chooseLine(buffer, p1, p2, rasterLineFlat, rasterLineSmooth);
}

void plotPoint(RasterBuffer* buffer, const ScreenPoint* p) {
    if (!raster::drawable(buffer)) return;
    if (p->x < 0 || p->x >= buffer->width || p->y < 0 || p->y >= buffer->height) return;
    uint16_t* zp = raster::depthRow(buffer, p->y) + p->x;
    int32_t zz = p->z >> 14;
    if (zz < *zp) return;
    *zp = static_cast<uint16_t>(zz);
    raster::pixelRow(buffer, p->y)[p->x] = packRgb565(p->r, p->g, p->b);
}

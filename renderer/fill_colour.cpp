// The flat and the smooth filler.
#include "renderer/rasterise.h"
#include "renderer/triangle_walk.h"

namespace {

// Depth is always the first interpolant, so it fills slot 0 of both fillers' gradient arrays.
void depthGradient(const raster::Setup& s, const ScreenPoint* const* p, int32_t* ddx, int32_t* ddy) {
    raster::integerGradients(s, p[0]->z, p[1]->z, p[2]->z, ddx[0], ddy[0]);
}

// Writes one constant colour wherever the depth test passes; only depth is interpolated, so INTS
// is 1.
struct FlatFill {
    static constexpr int INTS = 1, FLOATS = 0;
    uint16_t colour;
    void load(const ScreenPoint* p, int32_t* q, float*) const { q[0] = p->z; }
    void gradients(const raster::Setup& s, const ScreenPoint* const* p, int32_t* ddx, int32_t* ddy, float*,
                   float*) {
        depthGradient(s, p, ddx, ddy);
        // Kept because span receives only the start values, not the per-pixel x steps.
        dz = ddx[0];
    }
    void span(uint16_t* pixels, uint16_t* depth, int64_t count, const int32_t* q, const float*) const {
        uint32_t z = static_cast<uint32_t>(q[0]);
        const uint32_t step = static_cast<uint32_t>(dz);
        const uint16_t c = colour;
        auto pixel = [&](int i) {
            // Depth carries 14 fraction bits; a pixel is drawn when its depth is greater than or
            // equal to the stored one, which it then replaces.
            int32_t zz = static_cast<int32_t>(z) >> 14;
            if (zz >= depth[i]) {
                pixels[i] = c;
                depth[i] = static_cast<uint16_t>(zz);
            }
            z += step;
        };
        // Unrolled by four: the pointers advance per group so pixel(i) indexes within it, and the
        // tail loop covers the 0 to 3 pixels left.
        for (; count >= 4; count -= 4, pixels += 4, depth += 4) {
            pixel(0);
            pixel(1);
            pixel(2);
            pixel(3);
        }
        for (int i = 0; i < count; ++i) pixel(i);
    }
    int32_t dz = 0;
};

// Three channels packed in one word: red in bits 22..31, blue in 12..20,
// green in 0..10, with guard bits 11 and 21 that absorb the carries.
constexpr uint32_t PACKED_GUARDS = 0x00200800u;
// Keeps red's top 5 bits (27..31), blue's top 5 (16..20) and green's top 6 (5..10); folding the
// high half down puts red at 11..15 and blue at 0..4, the RGB565 layout.
constexpr uint32_t PACKED_PIXEL_MASK = 0xF81F07E0u;
// Channel values are restored exactly at the start of each block of this
// many pixels, so that the truncated packed step cannot drift further than
// a fraction of one RGB565 step.
constexpr int64_t SMOOTH_BLOCK = 8;

// From 16-bit channels keeps red's top 10 bits, green's top 11 and blue's top 9, each shifted into
// its field.
inline uint32_t packChannels(uint32_t r, uint32_t g, uint32_t b) {
    return ((r << 16) & 0xFFC00000u) | ((g >> 5) & 0x7FFu) | ((b << 5) & 0x1FF000u);
}

inline uint16_t packedPixel(uint32_t rgb) {
    uint32_t c = rgb & PACKED_PIXEL_MASK;
    return static_cast<uint16_t>(c | (c >> 16));
}

inline bool inChannelRange(int64_t v) { return v >= 0 && v <= 0xFFFF; }

inline uint32_t clampChannel(int64_t v) {
    return static_cast<uint32_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

struct SmoothFill {
    static constexpr int INTS = 4, FLOATS = 0;
    void load(const ScreenPoint* p, int32_t* q, float*) const {
        q[0] = p->z;
        q[1] = p->r;
        q[2] = p->g;
        q[3] = p->b;
    }
    void gradients(const raster::Setup& s, const ScreenPoint* const* p, int32_t* ddx, int32_t* ddy, float*,
                   float*) {
        depthGradient(s, p, ddx, ddy);
        raster::integerGradients(s, p[0]->r, p[1]->r, p[2]->r, ddx[1], ddy[1]);
        raster::integerGradients(s, p[0]->g, p[1]->g, p[2]->g, ddx[2], ddy[2]);
        raster::integerGradients(s, p[0]->b, p[1]->b, p[2]->b, ddx[3], ddy[3]);
        for (int i = 0; i < 4; ++i) d[i] = ddx[i];
        // The x steps in field units: one red field unit is 64 channel units, green 32, blue 128;
        // a negative step wraps, and the guard bits take its borrows.
        drgb = (static_cast<uint32_t>(ddx[1] / 64) << 22) | (static_cast<uint32_t>(ddx[2] / 32) & 0x7FFu) |
               ((static_cast<uint32_t>(ddx[3] / 128) << 12) & 0x1FF000u);
    }
    void span(uint16_t* pixels, uint16_t* depth, int64_t count, const int32_t* q, const float*) const {
        uint32_t z = static_cast<uint32_t>(q[0]);
        const uint32_t dz = static_cast<uint32_t>(d[0]);
        // Example: count 20 gives blocks at 0, 8 and 16 of 8, 8 and 4 pixels, each restarting r,
        // g, b from q plus start times the step.
        for (int64_t start = 0; start < count; start += SMOOTH_BLOCK) {
            int64_t n = count - start < SMOOTH_BLOCK ? count - start : SMOOTH_BLOCK;
            int64_t r = int64_t(q[1]) + start * d[1], g = int64_t(q[2]) + start * d[2],
                    b = int64_t(q[3]) + start * d[3];
            int64_t last = n - 1;
            // Channels are linear across the block, so both ends in 0..0xFFFF puts every pixel in
            // range.
            bool packedSafe = inChannelRange(r) && inChannelRange(g) && inChannelRange(b) &&
                              inChannelRange(r + last * d[1]) && inChannelRange(g + last * d[2]) &&
                              inChannelRange(b + last * d[3]);
            uint16_t* px = pixels + start;
            uint16_t* zp = depth + start;
            if (packedSafe) {
                uint32_t rgb = packChannels(uint32_t(r), uint32_t(g), uint32_t(b));
                for (int64_t i = 0; i < n; ++i) {
                    int32_t zz = static_cast<int32_t>(z) >> 14;
                    if (zz >= zp[i]) {
                        px[i] = packedPixel(rgb);
                        zp[i] = static_cast<uint16_t>(zz);
                    }
                    z += dz;
                    // Clearing the guards after each add drops the carry or borrow between fields.
                    rgb = (rgb + drgb) & ~PACKED_GUARDS;
                }
            } else {
                // The span runs past the triangle's colour range (thin
                // triangles, rounded edges): clamp each pixel instead of
                // letting a packed field wrap.
                for (int64_t i = 0; i < n; ++i) {
                    int32_t zz = static_cast<int32_t>(z) >> 14;
                    if (zz >= zp[i]) {
                        // Evaluated per pixel from the block start, so no error accumulates.
                        px[i] = packRgb565(int32_t(clampChannel(r + i * d[1])), int32_t(clampChannel(g + i * d[2])),
                                           int32_t(clampChannel(b + i * d[3])));
                        zp[i] = static_cast<uint16_t>(zz);
                    }
                    z += dz;
                }
            }
        }
    }
    // Per-pixel x steps of depth, red, green and blue, copied from ddx for span.
    int32_t d[4] = {0, 0, 0, 0};
    uint32_t drgb = 0;
};

}  // namespace

// Sorting first makes c the same vertex whatever order the points came in; its colour fills the
// whole triangle.
void fillTriangleFlat(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2) {
    const ScreenPoint *a = p0, *b = p1, *c = p2;
    raster::sortByRow(a, b, c);
    FlatFill fill;
    fill.colour = packRgb565(c->r, c->g, c->b);
    raster::walkTriangle(buffer, a, b, c, fill);
}

void fillTriangleSmooth(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2) {
    SmoothFill fill;
    raster::walkTriangle(buffer, p0, p1, p2, fill);
}

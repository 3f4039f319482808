// The textured fillers: perspective-correct (one division per block of 8
// pixels) and affine. Both sample the buffer's 256 x 256 texel image with
// wrapping coordinates and fall back to the flat fill without an image.
#include "renderer/rasterise.h"
#include "renderer/triangle_walk.h"

#include <cmath>

namespace {

// The texel of fixed-point coordinates: row bits 22..29 of t, column bits
// 14..21 of s.
inline uint16_t texel(const uint16_t* texture, uint32_t s, uint32_t t) {
    // The masked bits shifted down form row * 256 + column, so higher bits drop out and
    // coordinates wrap; e.g. s = 3 << 14, t = 5 << 22 gives texel 1283.
    return texture[((t & 0x3FC00000u) | (s & 0x003FC000u)) >> 14];
}

// float -> int32 by truncation, saturating (NaN gives 0): the perspective
// quotients blow up where a triangle's depth approaches 0.
inline int32_t saturatingInt(float f) {
    // Only NaN compares unequal to itself.
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// 1 / depth, with the depth held at 1 or more so that nothing divides by
// zero or flips sign across the block.
inline float reciprocalDepth(int64_t z) { return 1.0f / static_cast<float>(z < 1 ? 1 : z); }

inline float fixedToFloat(sll v) { return static_cast<float>(fixedToDouble(v)); }

template <class Pixel>
inline void depthTested(uint16_t* px, uint16_t* zp, uint32_t& z, uint32_t dz, Pixel colour) {
    int32_t zz = static_cast<int32_t>(z) >> 14;
    if (zz >= *zp) {
        *px = colour();
        *zp = static_cast<uint16_t>(zz);
    }
    z += dz;
}

// Interpolates depth as an integer and s*z, t*z (prepared in fillTriangleTextured) as floats,
// recovering s and t by multiplying with 1/z once per 8-pixel block and stepping linearly in
// between.
struct PerspectiveFill {
    static constexpr int INTS = 1, FLOATS = 2;
    const uint16_t* texture;
    void load(const ScreenPoint* p, int32_t* q, float* f) const {
        q[0] = p->z;
        f[0] = p->scratch0;
        f[1] = p->scratch1;
    }
    void gradients(const raster::Setup& s, const ScreenPoint* const* p, int32_t* ddx, int32_t* ddy, float* fdx,
                   float* fdy) {
        raster::integerGradients(s, p[0]->z, p[1]->z, p[2]->z, ddx[0], ddy[0]);
        dz = ddx[0];
        float a1 = fixedToFloat(s.a1), b1 = fixedToFloat(s.b1), a2 = fixedToFloat(s.a2), b2 = fixedToFloat(s.b2);
        float sz1 = p[1]->scratch0 - p[0]->scratch0, sz2 = p[2]->scratch0 - p[0]->scratch0;
        float tz1 = p[1]->scratch1 - p[0]->scratch1, tz2 = p[2]->scratch1 - p[0]->scratch1;
        // The x and y gradients of s*z and t*z from the two vertex differences crossed with the
        // setup's a and b terms.
        fdx[0] = b2 * sz1 - b1 * sz2;
        fdy[0] = a1 * sz2 - a2 * sz1;
        fdx[1] = b2 * tz1 - b1 * tz2;
        fdy[1] = a1 * tz2 - a2 * tz1;
        // Kept for span, which advances s*z and t*z by 8 x-steps per block.
        dszdx = fdx[0];
        dtzdx = fdx[1];
    }
    void span(uint16_t* pixels, uint16_t* depth, int64_t count, const int32_t* q, const float* f) const {
        uint32_t z = static_cast<uint32_t>(q[0]);
        const uint32_t step = static_cast<uint32_t>(dz);
        const float fdz = static_cast<float>(dz);
        float sz = f[0], tz = f[1];
        int64_t zb = q[0];
        float w = reciprocalDepth(zb);
        // n counts the pixels after the first, so n >= 7 means a full block of 8 remains; e.g.
        // count 20 runs blocks at n 19 and 11, then a tail of 4, and count 0 draws nothing.
        int64_t n = count - 1;
        uint32_t s = 0, t = 0, ds = 0, dt = 0;
        auto blockStart = [&] {
            float ss = sz * w, tt = tz * w;
            s = static_cast<uint32_t>(saturatingInt(ss));
            t = static_cast<uint32_t>(saturatingInt(tt));
            // The quotient rule: d(sz/z)/dx = (dsz/dx - s * dz/dx) / z, taken at the block's first
            // pixel and held for its 8 pixels.
            ds = static_cast<uint32_t>(saturatingInt((dszdx - ss * fdz) * w));
            dt = static_cast<uint32_t>(saturatingInt((dtzdx - tt * fdz) * w));
        };
        auto pixel = [&] {
            depthTested(pixels, depth, z, step, [&] { return texel(texture, s, t); });
            ++pixels;
            ++depth;
            s += ds;
            t += dt;
        };
        while (n >= 7) {
            blockStart();
            // w is moved to the next block's start before this block's pixels are drawn, so the
            // next blockStart finds it ready.
            zb += 8 * int64_t(dz);
            w = reciprocalDepth(zb);
            for (int i = 0; i < 8; ++i) pixel();
            n -= 8;
            sz += 8.0f * dszdx;
            tz += 8.0f * dtzdx;
        }
        // The tail takes its start and step from where the blocks ended.
        blockStart();
        for (; n >= 0; --n) pixel();
    }
    int32_t dz = 0;
    float dszdx = 0, dtzdx = 0;
};

struct AffineFill {
    static constexpr int INTS = 3, FLOATS = 0;
    const uint16_t* texture;
    void load(const ScreenPoint* p, int32_t* q, float*) const {
        q[0] = p->z;
        q[1] = p->s;
        q[2] = p->t;
    }
    void gradients(const raster::Setup& s, const ScreenPoint* const* p, int32_t* ddx, int32_t* ddy, float*,
                   float*) {
        raster::integerGradients(s, p[0]->z, p[1]->z, p[2]->z, ddx[0], ddy[0]);
        raster::integerGradients(s, p[0]->s, p[1]->s, p[2]->s, ddx[1], ddy[1]);
        raster::integerGradients(s, p[0]->t, p[1]->t, p[2]->t, ddx[2], ddy[2]);
        // Steps are held as unsigned so negative gradients wrap, matching the wrapping texel
        // lookup.
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint32_t>(ddx[i]);
    }
    void span(uint16_t* pixels, uint16_t* depth, int64_t count, const int32_t* q, const float*) const {
        // Screen-linear s and t: no division, so texture coordinates are not
        // perspective-corrected.
        uint32_t z = static_cast<uint32_t>(q[0]), s = static_cast<uint32_t>(q[1]), t = static_cast<uint32_t>(q[2]);
        for (int64_t i = 0; i < count; ++i) {
            depthTested(pixels + i, depth + i, z, d[0], [&] { return texel(texture, s, t); });
            s += d[1];
            t += d[2];
        }
    }
    uint32_t d[3] = {0, 0, 0};
};

}  // namespace

void fillTriangleTextured(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2) {
    // Without a texture image both textured fillers draw flat.
    if (!buffer->texture) {
        fillTriangleFlat(buffer, p0, p1, p2);
        return;
    }
    // Writes s*z and t*z into the caller's points, overwriting their scratch fields.
    for (ScreenPoint* p : {p0, p1, p2}) {
        float z = static_cast<float>(p->z);
        p->scratch0 = static_cast<float>(p->s) * z;
        p->scratch1 = static_cast<float>(p->t) * z;
    }
    PerspectiveFill fill;
    fill.texture = buffer->texture;
    raster::walkTriangle(buffer, p0, p1, p2, fill);
}

void fillTriangleTexturedAffine(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2) {
    if (!buffer->texture) {
        fillTriangleFlat(buffer, p0, p1, p2);
        return;
    }
    AffineFill fill;
    fill.texture = buffer->texture;
    raster::walkTriangle(buffer, p0, p1, p2, fill);
}

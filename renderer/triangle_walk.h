// The scan-line walk every triangle filler shares: sorting by row, the
// fixed-point gradients of the interpolated quantities, the left-edge DDA and
// the right-edge slope, and the clipping of rows and spans to the buffer.
// A filler supplies the quantities it interpolates and the span it draws.
#pragma once

#include "renderer/fixed_point.h"
#include "renderer/raster_buffer.h"
#include "renderer/vertex.h"

#include <algorithm>
#include <cstdint>

namespace raster {

// Wrapping 32-bit steps: interpolants are allowed to run over at the very
// edges of a triangle without undefined behaviour.
inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapMulAdd(int32_t a, int64_t k, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) +
                                static_cast<uint32_t>(static_cast<uint64_t>(k) * static_cast<uint32_t>(step)));
}
inline sll wrapMul(int64_t i, sll f) {
    return static_cast<sll>(static_cast<uint64_t>(i) * static_cast<uint64_t>(f));
}
inline int64_t wrapAdd64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// A buffer whose resize ran out of memory lacks its pixels or its depth
// buffer: nothing can be drawn into it.
inline bool drawable(const RasterBuffer* b) {
    return b->pixels && b->depthBuffer && b->width > 0 && b->height > 0;
}

// The row of the buffer's colour pixels and of its depth entries.
inline uint16_t* pixelRow(RasterBuffer* b, int64_t y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(b->pixels) + y * b->lineBytes);
}
inline uint16_t* depthRow(RasterBuffer* b, int64_t y) { return b->depthBuffer + y * b->width; }

// Sort by row; strict comparisons keep the order of equal rows.
inline void sortByRow(const ScreenPoint*& p0, const ScreenPoint*& p1, const ScreenPoint*& p2) {
    if (p1->y < p0->y) std::swap(p0, p1);
    if (p2->y < p0->y) {
        const ScreenPoint* t = p2;
        p2 = p1;
        p1 = p0;
        p0 = t;
    } else if (p2->y < p1->y) {
        std::swap(p1, p2);
    }
}

// The gradient factors of a sorted triangle; zero area leaves `valid` false.
struct Setup {
    bool valid = false;
    bool positive = false;  // f > 0: the long edge p0 -> p2 is on the left
    sll a1, b1, a2, b2;
};

inline Setup triangleSetup(const ScreenPoint* p0, const ScreenPoint* p1, const ScreenPoint* p2) {
    Setup s;
    int64_t dx1 = int64_t(p1->x) - p0->x, dy1 = int64_t(p1->y) - p0->y;
    int64_t dx2 = int64_t(p2->x) - p0->x, dy2 = int64_t(p2->y) - p0->y;
    int64_t area = fixedSub(wrapMul(dx1, dy2), wrapMul(dx2, dy1));  // wraps only far beyond any screen
    if (area == 0) return s;
    // Beyond 2^31 pixels (no buffer is that large) the reciprocal has no
    // bits left; such a triangle keeps its coverage and flat quantities.
    bool representable = area > -(int64_t(1) << 31) && area < (int64_t(1) << 31);
    sll f = representable ? fixedReciprocal(fixedShl(area, 32)) : 0;
    s.valid = true;
    s.positive = area > 0;
    s.a1 = wrapMul(dx1, f);
    s.b1 = wrapMul(dy1, f);
    s.a2 = wrapMul(dx2, f);
    s.b2 = wrapMul(dy2, f);
    return s;
}

// Integer-word gradients of one quantity with values v0, v1, v2.
inline void integerGradients(const Setup& s, int32_t v0, int32_t v1, int32_t v2, int32_t& ddx, int32_t& ddy) {
    int64_t d1 = int64_t(v1) - v0, d2 = int64_t(v2) - v0;
    ddx = fixedHighWord(fixedSub(wrapMul(d1, s.b2), wrapMul(d2, s.b1)));
    ddy = fixedHighWord(fixedSub(wrapMul(d2, s.a1), wrapMul(d1, s.a2)));
}

// A filler describes itself with:
//   static constexpr int INTS, FLOATS;   quantity counts (z is int 0)
//   void load(const ScreenPoint*, int32_t* ints, float* floats) const;
//   void gradients(const Setup&, const ScreenPoint* p[3], int32_t* ddx,
//                  int32_t* ddy, float* fdx, float* fdy);
//   void span(uint16_t* pixels, uint16_t* depth, int64_t count,
//             const int32_t* ints, const float* floats);
// pixels and depth point at the first visible pixel of the span, count >= 1.
template <class Filler>
void walkTriangle(RasterBuffer* buffer, const ScreenPoint* p0, const ScreenPoint* p1, const ScreenPoint* p2,
                  Filler& filler) {
    constexpr int N = Filler::INTS;
    constexpr int F = Filler::FLOATS > 0 ? Filler::FLOATS : 1;
    if (!drawable(buffer)) return;
    const int64_t width = buffer->width, height = buffer->height;
    sortByRow(p0, p1, p2);
    if (int64_t(p2->y) < 0 || int64_t(p0->y) >= height) return;
    int64_t minX = std::min({p0->x, p1->x, p2->x}), maxX = std::max({p0->x, p1->x, p2->x});
    if (maxX < 0 || minX >= width) return;
    Setup s = triangleSetup(p0, p1, p2);
    if (!s.valid) return;

    const ScreenPoint* pts[3] = {p0, p1, p2};
    int32_t vi[3][N > 0 ? N : 1];
    float vf[3][F];
    for (int i = 0; i < 3; ++i) filler.load(pts[i], vi[i], vf[i]);
    int32_t ddx[N], ddy[N];
    float fdx[F], fdy[F];
    filler.gradients(s, pts, ddx, ddy, fdx, fdy);

    // Left edge: integer DDA with an error term; quantities step by the
    // gradient along y plus xmin or xmax columns.
    int64_t x1 = 0, xmin = 0;
    int32_t error = 0, derror = 0;
    int32_t q[N], dqmin[N], dqmax[N];
    float fq[F], fqmin[F], fqmax[F];
    auto setLeft = [&](int from, int to) {
        const ScreenPoint* l1 = pts[from];
        const ScreenPoint* l2 = pts[to];
        int64_t dy = int64_t(l2->y) - l1->y;
        int64_t step = dy > 0 ? ((int64_t(l2->x) - l1->x) * 65536) / dy : 0;
        x1 = l1->x;
        error = 0;
        derror = static_cast<int32_t>(step & 0xFFFF);
        xmin = step >> 16;
        for (int i = 0; i < N; ++i) {
            q[i] = vi[from][i];
            dqmin[i] = wrapMulAdd(ddy[i], xmin, ddx[i]);
            dqmax[i] = wrapAdd(dqmin[i], ddx[i]);
        }
        for (int i = 0; i < Filler::FLOATS; ++i) {
            fq[i] = vf[from][i];
            fqmin[i] = fdy[i] + static_cast<float>(xmin) * fdx[i];
            fqmax[i] = fqmin[i] + fdx[i];
        }
    };
    int64_t x2 = 0, slope = 0;
    auto setRight = [&](int from, int to) {
        int64_t dy = int64_t(pts[to]->y) - pts[from]->y;
        slope = dy > 0 ? ((int64_t(pts[to]->x) - pts[from]->x) * 65536) / dy : 0;
        x2 = int64_t(pts[from]->x) * 65536;
    };
    // Steps the edges over k rows at once (rows above the buffer): the
    // error term stays in (-0x10000, 0] after every row, so the number of
    // xmax steps follows from the sum of the increments.
    auto skipRows = [&](int64_t k) {
        int64_t total = int64_t(error) + k * derror;
        int64_t wide = total > 0 ? (total + 0xFFFF) >> 16 : 0;
        error = static_cast<int32_t>(total - wide * 0x10000);
        x1 = wrapAdd64(x1, wrapAdd64(wrapMul(k, xmin), wide));
        for (int i = 0; i < N; ++i) q[i] = wrapMulAdd(wrapMulAdd(q[i], k, dqmin[i]), wide, ddx[i]);
        for (int i = 0; i < Filler::FLOATS; ++i)
            fq[i] += static_cast<float>(k) * fqmin[i] + static_cast<float>(wide) * fdx[i];
        x2 = wrapAdd64(x2, wrapMul(k, slope));
    };

    int64_t y = p0->y;
    auto runRows = [&](int64_t rows) -> bool {
        if (rows <= 0) return true;
        if (y < 0) {
            int64_t k = std::min(rows, -y);
            skipRows(k);
            y += k;
            rows -= k;
            if (rows == 0) return true;
        }
        if (y + rows > height) rows = height - y;
        if (rows <= 0) return false;
        uint16_t* pixels = pixelRow(buffer, y);
        uint16_t* depth = depthRow(buffer, y);
        // The edge state in locals for the loop: the span's 16-bit stores
        // would otherwise make the compiler reload it on every row.
        const int64_t lineBytes = buffer->lineBytes, stepMin = xmin, rightStep = slope;
        const int32_t errorStep = derror;
        int64_t left1 = x1, right2 = x2;
        int32_t err = error;
        int32_t lq[N > 0 ? N : 1], stepQMin[N > 0 ? N : 1], stepQMax[N > 0 ? N : 1], gradient[N > 0 ? N : 1];
        float lf[F];
        for (int i = 0; i < N; ++i) lq[i] = q[i], stepQMin[i] = dqmin[i], stepQMax[i] = dqmax[i], gradient[i] = ddx[i];
        for (int i = 0; i < Filler::FLOATS; ++i) lf[i] = fq[i];
        y += rows;
        for (; rows > 0; --rows) {
            int64_t left = left1, right = right2 >> 16;
            if (right >= width) right = width - 1;
            if (left <= right && right >= 0) {
                // Pixels left of the buffer: the interpolants move on to
                // column 0 (the count is unsigned, as -left may not fit).
                uint64_t skip = left < 0 ? 0 - static_cast<uint64_t>(left) : 0;
                if (left < 0) left = 0;
                int32_t qs[N > 0 ? N : 1];
                float fs[F];
                for (int i = 0; i < N; ++i)
                    qs[i] = skip ? wrapMulAdd(lq[i], static_cast<int64_t>(skip), gradient[i]) : lq[i];
                for (int i = 0; i < Filler::FLOATS; ++i)
                    fs[i] = skip ? lf[i] + static_cast<float>(skip) * fdx[i] : lf[i];
                filler.span(pixels + left, depth + left, right - left + 1, qs, fs);
            }
            err += errorStep;
            if (err > 0) {
                err -= 0x10000;
                left1 = wrapAdd64(left1, stepMin + 1);
                for (int i = 0; i < N; ++i) lq[i] = wrapAdd(lq[i], stepQMax[i]);
                for (int i = 0; i < Filler::FLOATS; ++i) lf[i] += fqmax[i];
            } else {
                left1 = wrapAdd64(left1, stepMin);
                for (int i = 0; i < N; ++i) lq[i] = wrapAdd(lq[i], stepQMin[i]);
                for (int i = 0; i < Filler::FLOATS; ++i) lf[i] += fqmin[i];
            }
            right2 = wrapAdd64(right2, rightStep);
            pixels = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + lineBytes);
            depth += width;
        }
        x1 = left1;
        x2 = right2;
        error = err;
        for (int i = 0; i < N; ++i) q[i] = lq[i];
        for (int i = 0; i < Filler::FLOATS; ++i) fq[i] = lf[i];
        return y < height;
    };

    if (s.positive) {
        setLeft(0, 2);
        setRight(0, 1);
    } else {
        setLeft(0, 1);
        setRight(0, 2);
    }
    // Both parts run through one call of the row loop, which lets the
    // compiler inline it.
    for (int part = 0; part < 2; ++part) {
        if (part == 1) {
            if (s.positive)
                setRight(1, 2);
            else
                setLeft(1, 2);
            y = p1->y;
        }
        int64_t rows = part == 0 ? int64_t(p1->y) - p0->y : int64_t(p2->y) - p1->y + 1;
        if (!runRows(rows)) return;
    }
}

}  // namespace raster

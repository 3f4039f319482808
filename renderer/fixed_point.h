// Fixed-point reals for the renderer: `sll`, a signed 64-bit value with 32
// fraction bits, and the bit-exact arithmetic every other renderer module is
// built on (products that floor, a Newton reciprocal, series for sine,
// cosine, exponent and logarithm).
//
// Wrapping operations are done on unsigned 64-bit values so that overflow is
// defined; products are split into 32 x 32 pieces because the console's
// compiler has no 128-bit integer.
#pragma once

#include <cstdint>
#include <cstring>

typedef int64_t sll;

constexpr sll FIXED_ONE = 0x100000000LL;
constexpr sll FIXED_HALF = 0x80000000LL;
constexpr sll FIXED_TWO = 0x200000000LL;
constexpr sll FIXED_E = 0x2B7E15162LL;
constexpr sll FIXED_INV_E = 0x5E2D58D8LL;
constexpr sll FIXED_SQRT_E = 0x1A61298E1LL;
// One unit below 1 / sqrt(e): the largest value the logarithm scales up by e.
constexpr sll FIXED_LOG_LOWER_BOUND = 0x9B4597E2LL;
constexpr sll FIXED_PI = 0x3243F6A88LL;
constexpr sll FIXED_PI_2 = 0x1921FB544LL;
constexpr sll FIXED_2_PI = 0xA2F9836ELL;  // 2 / pi

inline sll fixedAdd(sll a, sll b) {
    return static_cast<sll>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline sll fixedSub(sll a, sll b) {
    return static_cast<sll>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline sll fixedNeg(sll a) { return static_cast<sll>(0 - static_cast<uint64_t>(a)); }

// Left shift without the undefined behaviour of shifting negative values.
inline sll fixedShl(sll a, int bits) {
    return static_cast<sll>(static_cast<uint64_t>(a) << bits);
}

inline int32_t fixedHighWord(sll a) { return static_cast<int32_t>(a >> 32); }

inline sll fixedFromInt(int32_t i) { return fixedShl(static_cast<sll>(i), 32); }

// f x 2^32 in single precision is exact; its truncation is the result.
// NaN gives 0 and values beyond the 64-bit range saturate instead of being
// undefined.
inline sll fixedFromFloat(float f) {
    float scaled = f * 4294967296.0f;
    if (scaled != scaled) return 0;
    if (scaled >= 9223372036854775808.0f) return INT64_MAX;
    if (scaled <= -9223372036854775808.0f) return INT64_MIN;
    return static_cast<sll>(scaled);
}

// Bits 32..95 of the signed 128-bit product: floor(a * b / 2^32), wrapping.
inline sll fixedMul(sll a, sll b) {
    uint64_t al = static_cast<uint32_t>(a);
    uint64_t bl = static_cast<uint32_t>(b);
    uint64_t ah = static_cast<uint64_t>(a >> 32);  // sign-extended high word
    uint64_t bh = static_cast<uint64_t>(b >> 32);
    uint64_t low = (al * bl) >> 32;
    uint64_t middle = al * bh + ah * bl;
    uint64_t high = (ah * bh) << 32;
    return static_cast<sll>(low + middle + high);
}

// Six Newton steps from a start value just below 2^(64 - bitlength(v)),
// which lies between one half and one times the true reciprocal.
inline sll fixedReciprocal(sll v) {
    bool negative = v < 0;
    if (negative) v = fixedNeg(v);
    // All ones shifted right by the bit length of v (counted with one
    // instruction rather than a loop over the bits).
    int length = v == 0 ? 0 : 64 - __builtin_clzll(static_cast<uint64_t>(v));
    uint64_t start = length == 64 ? 0 : ~static_cast<uint64_t>(0) >> length;
    sll u = static_cast<sll>(start);
    for (int step = 0; step < 6; ++step) u = fixedMul(u, fixedSub(FIXED_TWO, fixedMul(v, u)));
    return negative ? fixedNeg(u) : u;
}

inline sll fixedDiv(sll a, sll b) { return fixedMul(a, fixedReciprocal(b)); }

// Truncating conversion (the low bits beyond the 53rd significant one are
// dropped, never rounded up).
double fixedToDouble(sll v);

sll fixedSqrt(sll x);
sll fixedSin(sll radians);
sll fixedCos(sll radians);
sll fixedDegToRad(sll degrees);

// The series for |z| <= 1/2, shared by the exponent and the logarithm.
sll fixedExpSeries(sll z);
sll fixedExp(sll z);
// Defined for x > 0; x <= 0 gives the most negative value instead of a
// scaling loop that would never end.
sll fixedLog(sll x);
sll fixedPow(sll x, sll y);

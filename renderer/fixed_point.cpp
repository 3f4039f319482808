/*
 * Builds the out-of-line fixed-point functions from the header's inline arithmetic. Sine and
 * cosine reduce the angle to a quarter turn and choose a nested polynomial by quadrant. The
 * exponent splits off the nearest integer and multiplies its series by powers of e. The logarithm
 * scales by e into a narrow band and refines with that same exponent series.
 */
#include "renderer/fixed_point.h"

namespace {

// floor(2^32 / k) for the series denominators.
constexpr sll INV_3 = 0x55555555LL;
constexpr sll INV_5 = 0x33333333LL;
constexpr sll INV_6 = 0x2AAAAAAALL;
constexpr sll INV_7 = 0x24924924LL;
constexpr sll INV_9 = 0x1C71C71CLL;
constexpr sll INV_10 = 0x19999999LL;
constexpr sll INV_11 = 0x1745D174LL;

constexpr sll SINE_STEPS[] = {0x0253C825LL /* 1/110 */, 0x038E38E3LL /* 1/72 */,
                              0x06186186LL /* 1/42 */, 0x0CCCCCCCLL /* 1/20 */,
                              INV_6};
constexpr sll SINE_FIRST = 0x01A41A41LL;  // 1/156

constexpr sll COSINE_STEPS[] = {0x02D82D82LL /* 1/90 */, 0x04924924LL /* 1/56 */,
                                0x08888888LL /* 1/30 */, 0x15555555LL /* 1/12 */};
constexpr sll COSINE_FIRST = 0x01F07C1FLL;  // 1/132

sll sineSeries(sll x) {
    sll x2 = fixedMul(x, x);
    sll r = fixedSub(x, fixedMul(fixedMul(x2, x), SINE_FIRST));
    // Nested form x(1 - x²/6(1 - x²/20(...))): each pass wraps the last result, from the 1/156
    // term outward to 1/6.
    for (sll step : SINE_STEPS) r = fixedSub(x, fixedMul(fixedMul(x2, r), step));
    return r;
}

sll cosineSeries(sll x) {
    sll x2 = fixedMul(x, x);
    sll r = fixedSub(FIXED_ONE, fixedMul(x2, COSINE_FIRST));
    for (sll step : COSINE_STEPS) r = fixedSub(FIXED_ONE, fixedMul(fixedMul(x2, r), step));
    // The final factor of 1/2 is a shift.
    return fixedSub(FIXED_ONE, fixedMul(x2, r) >> 1);
}

// Reduces t to x in about [-pi/4, pi/4] and the quadrant count mod 4.
sll reduceAngle(sll t, int* quadrant) {
    // q is t * 2/pi rounded by adding a half and flooring; e.g. t = pi gives q = 2, x near 0,
    // quadrant 2.
    int32_t q = fixedHighWord(fixedAdd(fixedMul(t, FIXED_2_PI), FIXED_HALF));
    *quadrant = q & 3;
    return fixedSub(t, fixedMul(fixedFromInt(q), FIXED_PI_2));
}

// (u - 1) - (u - 1)^2 / 2, the logarithm's quadratic step.
sll logStep(sll u) {
    return fixedNeg(fixedMul(fixedSub(u, FIXED_ONE), fixedSub(u, 3 * FIXED_ONE) >> 1));
}

}  // namespace

double fixedToDouble(sll v) {
    // Zero has no set bit for the normalising loop to find.
    if (v == 0) return 0.0;
    uint64_t sign = v < 0 ? 1 : 0;
    uint64_t m = sign ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // -2^63 has no positive counterpart; its magnitude has bit 63 set.
    if (m >> 63) return -2147483648.0;
    // 1023 bias plus 30, since a magnitude with bit 62 set is 2^30 in 32.32 and each left shift
    // halves it; FIXED_ONE is shifted 30 times, giving 1023, i.e. 1.0.
    uint64_t exponent = 1053;
    while (((m >> 62) & 1) == 0) {
        m <<= 1;
        --exponent;
    }
    // Bit 62 is the implicit leading one; bits 61..10 become the 52-bit mantissa.
    uint64_t bits = (sign << 63) | (exponent << 52) | ((m >> 10) & ((uint64_t(1) << 52) - 1));
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

sll fixedSqrt(sll x) {
    // Zero and negative inputs come back unchanged.
    if (x <= 0 || x == FIXED_ONE) return x;
    sll n = FIXED_ONE;
    // Scales x into [1/2, 2) by powers of 4 while n tracks the matching power of 2; e.g. 9 becomes
    // 0.5625 with n = 4, and 0.75 * 4 = 3.
    while (x >= FIXED_TWO) {
        x >>= 2;
        n = fixedShl(n, 1);
    }
    while (x < FIXED_HALF) {
        x = fixedShl(x, 2);
        n >>= 1;
    }
    if (x == FIXED_ONE) return n;
    sll y = FIXED_ONE;
    for (int step = 0; step < 4; ++step) y = fixedSub(y, fixedSub(y, fixedDiv(x, y)) >> 1);
    return fixedMul(n, y);
}

sll fixedSin(sll t) {
    int k;
    sll x = reduceAngle(t, &k);
    switch (k) {
        case 0: return sineSeries(x);
        case 1: return cosineSeries(x);
        case 2: return fixedNeg(sineSeries(x));
        default: return fixedNeg(cosineSeries(x));
    }
}

sll fixedCos(sll t) {
    int k;
    sll x = reduceAngle(t, &k);
    switch (k) {
        case 0: return cosineSeries(x);
        case 1: return fixedNeg(sineSeries(x));
        case 2: return fixedNeg(cosineSeries(x));
        default: return sineSeries(x);
    }
}

sll fixedDegToRad(sll degrees) {
    return fixedMul(fixedMul(degrees, FIXED_PI), fixedReciprocal(fixedFromInt(180)));
}

sll fixedExpSeries(sll z) {
    // z / k for k = 11 down to 2; halving and its powers are shifts.
    const sll quotients[] = {fixedMul(z, INV_11), fixedMul(z, INV_10), fixedMul(z, INV_9),
                             z >> 3,              fixedMul(z, INV_7),  fixedMul(z, INV_6),
                             fixedMul(z, INV_5),  z >> 2,              fixedMul(z, INV_3),
                             z >> 1};
    sll r = FIXED_ONE;
    // Horner form 1 + z/k(...) from k = 11 inward: the Taylor series to z^11/11!.
    for (sll q : quotients) r = fixedAdd(FIXED_ONE, fixedMul(r, q));
    return fixedAdd(FIXED_ONE, fixedMul(r, z));
}

sll fixedExp(sll z) {
    // i is z rounded to nearest; e.g. z = 2.3 gives i = 2, the series runs on 0.3, and e² comes
    // from squaring.
    int64_t i = fixedHighWord(fixedAdd(z, FIXED_HALF));
    sll r = fixedExpSeries(fixedSub(z, fixedFromInt(static_cast<int32_t>(i))));
    sll base = FIXED_E;
    if (i < 0) {
        base = FIXED_INV_E;
        i = -i;
    }
    while (i != 0) {
        if (i & 1) r = fixedMul(r, base);
        base = fixedMul(base, base);
        i >>= 1;
    }
    return r;
}

sll fixedLog(sll x) {
    if (x <= 0) return INT64_MIN;
    int32_t i = 0;
    while (x <= FIXED_LOG_LOWER_BOUND) {
        x = fixedMul(x, FIXED_E);
        --i;
    }
    while (x > FIXED_SQRT_E) {
        x = fixedMul(x, FIXED_INV_E);
        ++i;
    }
    // Since log(w·e^-p) = log w - p, acc stays i + log x less the residual log of w, which each
    // step shrinks and estimates with logStep.
    sll acc = fixedAdd(fixedFromInt(i), logStep(x));
    sll w = x;
    for (int step = 0; step < 2; ++step) {
        sll p = fixedNeg(logStep(w));
        w = fixedMul(w, fixedExpSeries(p));
        acc = fixedAdd(acc, logStep(w));
    }
    return acc;
}

sll fixedPow(sll x, sll y) {
    // Checked first, so a zero exponent gives 1 even for a base of 0 or below.
    if (y == 0) return FIXED_ONE;
    // Negative bases are outside the logarithm's domain: treated as 0.
    if (x <= 0) return 0;
    return fixedExp(fixedMul(y, fixedLog(x)));
}

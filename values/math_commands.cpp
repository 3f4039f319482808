#include "values/math_commands.h"

#include "values/isaac.h"
#include "values/saturate.h"

#include <cmath>
#include <cstdint>

double sinDegrees(double angle) { return std::sin(angle / DEGREES_PER_RADIAN); }

double cosDegrees(double angle) { return std::cos(angle / DEGREES_PER_RADIAN); }

double tanDegrees(double angle) { return std::tan(angle / DEGREES_PER_RADIAN); }

double atan2Degrees(double y, double x) { return std::atan2(y, x) * DEGREES_PER_RADIAN; }

double asinDegrees(double x) {
    if (x >= 1) return 90;
    if (x <= -1) return -90;
    return std::asin(x) * DEGREES_PER_RADIAN;
}

double acosDegrees(double x) {
    if (x >= 1) return 0;
    if (x <= -1) return 180;
    return std::acos(x) * DEGREES_PER_RADIAN;
}

double power(double a, double b) { return std::pow(a, b); }

double squareRoot(double x) { return std::sqrt(x); }

double absoluteValue(double x) { return x < 0 ? -x : x; }

double integerModulo(double a, double b) {
    int32_t divisor = doubleToInt32(b);
    // -1 divides everything; it is also the one divisor that traps on
    // INT32_MIN.
    if (divisor == 0 || divisor == -1) return 0;
    return doubleToInt32(a) % divisor;
}

namespace {

// Whether the spans [p, p + size] of two boxes (either way round) meet on
// one axis; a NaN end never meets.
bool spansMeet(double p1, double size1, double p2, double size2) {
    double e1 = p1 + size1;
    double e2 = p2 + size2;
    if (std::isnan(e1) || std::isnan(e2)) return false;
    double low = std::fmax(std::fmin(p1, e1), std::fmin(p2, e2));
    double high = std::fmin(std::fmax(p1, e1), std::fmax(p2, e2));
    return low <= high;
}

}  // namespace

double boxesOverlap(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2) {
    return spansMeet(x1, w1, x2, w2) && spansMeet(y1, h1, y2, h2) ? 1.0 : 0.0;
}

double randomUpTo(double n) {
    uint32_t r = isaacNext();
    uint32_t m = doubleToUint32(n) + 1u;
    // A bound of 4294967295 or more wraps m to 0: every 32-bit value is in
    // range.
    if (m == 0) return r;
    return r % m;
}

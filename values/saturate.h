// The two conversions every double-to-integer step of the runtime goes
// through: truncation toward zero with saturation, NaN giving 0.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t doubleToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Anything with the sign bit set, negative zero included, gives 0.
inline uint32_t doubleToUint32(double value) {
    if (std::isnan(value) || std::signbit(value)) return 0;
    if (value >= 4294967296.0) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// a + b held to the int32 range.
inline int32_t addSaturated(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

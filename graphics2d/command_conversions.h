// How the 2D commands turn the language's values into the graphics
// context's arguments.
#pragma once

#include "values/rt_string.h"
#include "values/saturate.h"

#include <cfloat>
#include <cstdint>
#include <limits>

// Truncated toward zero, saturating at the int32 range; NaN gives 0.
inline int32_t commandInt(double v) { return doubleToInt32(v); }

// Rounded to a float; beyond the float range it becomes an infinity rather
// than an undefined conversion.
inline float commandFloat(double v) {
    if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Font slots are held to 0..31.
inline int32_t commandFontSlot(double n) {
    const int32_t m = doubleToInt32(n);
    return m >= 31 ? 31 : m <= 0 ? 0 : m;
}

// A negative number gives 0.
inline uint32_t commandUnsigned(double v) { return doubleToUint32(v); }

// The text's bytes; an empty text for length 0.
inline const char* commandText(const RtString& s) { return s.length == 0 ? "" : s.cStr(); }

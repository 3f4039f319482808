// DimArray: the dimensioned layout of NumArray with out-of-line storage
// growing in steps of 64 elements, for text elements (StrArray) and bytes
// (ByteArray).
#pragma once

#include "values/array_shape.h"
#include "values/rt_string.h"

#include <cstddef>
#include <cstdint>

template <typename T>
class DimArray {
public:
    constexpr DimArray() : data(nullptr), shape{} {}
    ~DimArray();

    DimArray(const DimArray&) = delete;
    DimArray& operator=(const DimArray&) = delete;

    // (Re)dimensions; every element is empty (texts) or 0 (bytes) afterwards.
    void dimension(double d0, double d1 = 0, double d2 = 0, double d3 = 0);

    // The element (i, j, k, l); a bad index ends the program with
    // ERR_ARRAY_INDEX.
    T* element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) {
        return data + shape.offsetOf(data != nullptr, i, j, k, l);
    }
    const T* element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) const {
        return data + shape.offsetOf(data != nullptr, i, j, k, l);
    }

    double dimensionSize(double k) const { return shape.dimensionSize(k); }

    T* data;
    ArrayShape shape;
};

using StrArray = DimArray<RtString>;
using ByteArray = DimArray<uint8_t>;

extern template class DimArray<RtString>;
extern template class DimArray<uint8_t>;

static_assert(offsetof(StrArray, data) == 0, "data is the first field");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(StrArray) == 40 && sizeof(ByteArray) == 40,
              "a pointer and nine 32-bit fields on the console");
#endif

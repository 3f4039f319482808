// NumArray: the language's array of doubles with up to four dimensions,
// dimensioned at run time; arrays of up to 16 elements live in the record's
// own inline buffer.
#pragma once

#include "values/array_shape.h"

#include <cstddef>
#include <cstdint>

class NumArray {
public:
    static constexpr int32_t INLINE_ELEMENTS = 16;

    // Every field zero: no storage, capacity 0, no dimensions. Constant, so
    // a global array is ready before any static initialiser runs.
    constexpr NumArray() : data(nullptr), inlineBuffer{}, shape{} {}
    ~NumArray();

    // data may point into the record itself: never copied bitwise.
    NumArray(const NumArray&) = delete;
    NumArray& operator=(const NumArray&) = delete;

    // (Re)dimensions and sets every element of the storage to 0.0.
    void dimension(double d0, double d1 = 0, double d2 = 0, double d3 = 0);

    // The element (i, j, k, l); a bad index ends the program with
    // ERR_ARRAY_INDEX.
    double* element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) {
        return data + shape.offsetOf(data != nullptr, i, j, k, l);
    }
    const double* element(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) const {
        return data + shape.offsetOf(data != nullptr, i, j, k, l);
    }

    // Dimensions [n] and copies the n values.
    void dimensionFromDoubles(int32_t n, const double* values);

    // Same shape and elements as source.
    NumArray& assign(const NumArray& source);

    // New shape keeping the elements whose indices exist in both shapes.
    void redimensionKeep(double d0, double d1 = 0, double d2 = 0, double d3 = 0);

    double dimensionSize(double k) const { return shape.dimensionSize(k); }

    bool usesInlineBuffer() const { return data == inlineBuffer; }

    double* data;
    double inlineBuffer[INLINE_ELEMENTS];
    ArrayShape shape;

private:
    void releaseBlock();
};

static_assert(offsetof(NumArray, data) == 0, "data is the first field");
static_assert(offsetof(NumArray, shape) == offsetof(NumArray, inlineBuffer) + 16 * sizeof(double),
              "the shape follows the inline buffer");

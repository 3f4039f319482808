// The dimensioned layout shared by the runtime's arrays: up to four
// dimensions, the first index varying fastest, with the index check that
// ends the program on a bad index and the shape computed by dimensioning.
#pragma once

#include <cstdint>

struct ArrayShape {
    int32_t m1;  // multiplier of the second index
    int32_t m2;  // multiplier of the third index
    int32_t m3;  // multiplier of the fourth index
    int32_t size0;
    int32_t size1;  // 0: the dimension is not in use
    int32_t size2;
    int32_t size3;
    int32_t ndims;
    int32_t capacity;  // elements the storage holds

    // Offset of element (i, j, k, l) in the storage, or the end of the
    // program with ERR_ARRAY_INDEX. hasStorage is false before the first
    // dimensioning.
    inline uint32_t offsetOf(bool hasStorage, int32_t i, int32_t j, int32_t k, int32_t l) const;

    // Size of dimension k as a double; 0 for any k outside 0..3.
    double dimensionSize(double k) const;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ArrayShape) == 36, "nine 32-bit fields");
#endif

// The shape a dimensioning with (d0, d1, d2, d3) gives. capacity is the one
// the element count asks for, in steps of capacityStep elements; the caller
// decides whether its current storage already holds that many. renew is set
// when d0 < 1, which always puts the array on fresh storage. A shape whose
// storage would reach 2^31 bytes ends the program with ERR_OUT_OF_RANGE
// before anything changes.
ArrayShape planArrayShape(double d0, double d1, double d2, double d3, int32_t capacityStep,
                          uint32_t elementBytes, bool& renew);

// Ends the program with ERR_OUT_OF_RANGE: an array got no storage.
[[noreturn]] void failArrayStorage();

[[noreturn]] void failArrayIndex();

namespace array_shape_detail {
// An index of a dimension that is not in use must be 0; a negative size
// rejects every index.
inline bool indexFits(int32_t index, int32_t size) {
    return size == 0 ? index == 0 : index < size;
}
}  // namespace array_shape_detail

inline uint32_t ArrayShape::offsetOf(bool hasStorage, int32_t i, int32_t j, int32_t k,
                                     int32_t l) const {
    using array_shape_detail::indexFits;
    if ((i | j | k | l) < 0 || !hasStorage || i >= size0) failArrayIndex();
    if (!indexFits(j, size1) || !indexFits(k, size2) || !indexFits(l, size3)) failArrayIndex();
    // Multipliers are never negative. A shape whose sizes say more than its
    // element count (a NaN dimension) must still not reach past the storage.
    uint64_t offset = uint64_t(i) + uint64_t(j) * uint64_t(m1) + uint64_t(k) * uint64_t(m2) +
                      uint64_t(l) * uint64_t(m3);
    if (offset >= uint64_t(capacity)) failArrayIndex();
    return static_cast<uint32_t>(offset);
}

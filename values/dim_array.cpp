/*
 * Implements DimArray for texts and bytes: DimStorage gives each element type its make, clear and
 * release steps. Dimension asks planArrayShape for the new shape and then either puts a fresh
 * block in place or clears the current one.
 */
#include "values/dim_array.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t CAPACITY_STEP = 64;

// How each element type makes, empties and releases its block.
template <typename T>
struct DimStorage;

template <>
struct DimStorage<RtString> {
    static RtString* make(int32_t n) {
        RtString* block = new (std::nothrow) RtString[static_cast<size_t>(n)];
        if (block != nullptr)
            for (int32_t i = 0; i < n; ++i) block[i].constructEmpty();
        return block;
    }
    // A kept block: each text keeps (or gets) a buffer of its own.
    static void clear(RtString* block, int32_t n) {
        RtText empty;
        for (int32_t i = 0; i < n; ++i) block[i].assign(empty.get());
    }
    static void release(RtString* block, int32_t n) {
        if (block == nullptr) return;
        for (int32_t i = n - 1; i >= 0; --i) block[i].destroy();
        delete[] block;
    }
};

template <>
struct DimStorage<uint8_t> {
    static uint8_t* make(int32_t n) { return new (std::nothrow) uint8_t[static_cast<size_t>(n)](); }
    static void clear(uint8_t* block, int32_t n) { std::memset(block, 0, static_cast<size_t>(n)); }
    static void release(uint8_t* block, int32_t) { delete[] block; }
};

}  // namespace

template <typename T>
DimArray<T>::~DimArray() {
    DimStorage<T>::release(data, shape.capacity);
}

template <typename T>
void DimArray<T>::dimension(double d0, double d1, double d2, double d3) {
    bool renew = false;
    ArrayShape planned = planArrayShape(d0, d1, d2, d3, CAPACITY_STEP, sizeof(T), renew);
    // In the kept-block branch below, shape must keep the old, larger capacity so that clear and
    // release cover every element.
    if (renew || planned.capacity > shape.capacity) {
        // The new block is made before the old one is released, so a failed allocation ends the
        // program with the array unchanged.
        T* block = DimStorage<T>::make(planned.capacity);
        if (block == nullptr) failArrayStorage();
        DimStorage<T>::release(data, shape.capacity);
        data = block;
    } else {
        planned.capacity = shape.capacity;
        DimStorage<T>::clear(data, shape.capacity);
    }
    shape = planned;
}

template class DimArray<RtString>;
template class DimArray<uint8_t>;

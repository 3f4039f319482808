#include "values/num_array.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "values/saturate.h"

namespace {

constexpr int32_t CAPACITY_STEP = 8;

bool pointsInto(const NumArray& a, const double* p) {
    if (a.data == nullptr || p == nullptr) return false;
    auto base = reinterpret_cast<uintptr_t>(a.data);
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= base && at < base + uint64_t(a.shape.capacity) * sizeof(double);
}

// Elements that a shape's sizes span, each size after the first below 1
// counting as 1, computed in doubles as dimensioning computes its count.
int32_t spannedElements(const ArrayShape& s) {
    auto counted = [](int32_t size) { return size < 1 ? 1.0 : double(size); };
    return doubleToInt32(double(s.size0) * counted(s.size1) * counted(s.size2) * counted(s.size3));
}

// The smaller of the new and the old extent of one dimension; a NaN keeps
// nothing.
int32_t keptExtent(double d, int32_t oldSize) {
    if (std::isnan(d)) return 0;
    return doubleToInt32(d < double(oldSize) ? d : double(oldSize));
}

}  // namespace

NumArray::~NumArray() { releaseBlock(); }

void NumArray::releaseBlock() {
    if (data != nullptr && data != inlineBuffer) delete[] data;
}

void NumArray::dimension(double d0, double d1, double d2, double d3) {
    bool renew = false;
    ArrayShape planned = planArrayShape(d0, d1, d2, d3, CAPACITY_STEP, sizeof(double), renew);
    int32_t capacity = shape.capacity;
    if (renew || planned.capacity > capacity) {
        capacity = planned.capacity;
        double* block = inlineBuffer;
        if (capacity > INLINE_ELEMENTS) {
            block = new (std::nothrow) double[static_cast<size_t>(capacity)];
            if (block == nullptr) failArrayStorage();
        }
        releaseBlock();
        data = block;
    }
    shape = planned;
    shape.capacity = capacity;
    std::memset(data, 0, sizeof(double) * static_cast<size_t>(capacity));
}

void NumArray::dimensionFromDoubles(int32_t n, const double* values) {
    // Dimensioning clears (and may replace) the storage the values lie in.
    std::vector<double> saved;
    if (n > 0 && pointsInto(*this, values)) {
        saved.assign(values, values + n);
        values = saved.data();
    }
    dimension(n, 0, 0, 0);
    for (int32_t i = 0; i < n; ++i) *element(i) = values[i];
}

NumArray& NumArray::assign(const NumArray& source) {
    if (&source == this) return *this;
    dimension(source.shape.size0, source.shape.size1, source.shape.size2, source.shape.size3);
    int64_t count = spannedElements(shape);
    // A source whose sizes span more than it stores (a NaN dimension) gives
    // only what it has.
    int64_t available = source.data == nullptr ? 0 : source.shape.capacity;
    if (count > available) count = available;
    if (count > shape.capacity) count = shape.capacity;
    if (count > 0) std::memcpy(data, source.data, sizeof(double) * static_cast<size_t>(count));
    return *this;
}

void NumArray::redimensionKeep(double d0, double d1, double d2, double d3) {
    NumArray fresh;
    fresh.dimension(d0, d1, d2, d3);

    const int32_t keep0 = keptExtent(d0, shape.size0);
    const int32_t keep1 = keptExtent(d1, shape.size1);
    const int32_t keep2 = keptExtent(d2, shape.size2);
    const int32_t keep3 = keptExtent(d3, shape.size3);
    // A kept extent of 0 offers index 0 only; a negative one offers nothing.
    auto last = [](int32_t keep) { return keep == 0 ? 0 : keep - 1; };
    if (shape.ndims > 0 && keep0 > 0 && keep1 >= 0 && keep2 >= 0 && keep3 >= 0) {
        for (int32_t i = 0; i < keep0; ++i)
            for (int32_t j = 0; j <= last(keep1); ++j)
                for (int32_t k = 0; k <= last(keep2); ++k)
                    for (int32_t l = 0; l <= last(keep3); ++l)
                        *fresh.element(i, j, k, l) = *element(i, j, k, l);
    }

    if (usesInlineBuffer() || fresh.usesInlineBuffer()) {
        assign(fresh);
        return;
    }
    // Both on heap blocks: exchange them; the old block leaves with fresh.
    double* oldBlock = data;
    data = fresh.data;
    shape = fresh.shape;
    fresh.data = oldBlock;
}

#include "values/array_shape.h"

#include "runtime/errors.h"
#include "values/saturate.h"

#include <cmath>

namespace {

// Element counts and multipliers count a size below 1 as 1.
double countedSize(double d) { return d < 1 ? 1.0 : d; }
int64_t countedSize(int32_t size) { return size < 1 ? 1 : size; }

// Only a shape with a NaN dimension can have sizes whose product exceeds its
// element count; saturating keeps the multipliers meaningful for the index
// check instead of wrapping.
int32_t saturatedProduct(int64_t a, int64_t b) {
    int64_t product = a * b;
    return product > INT32_MAX ? INT32_MAX : static_cast<int32_t>(product);
}

constexpr int64_t STORAGE_LIMIT_BYTES = int64_t(1) << 31;

}  // namespace

void failArrayStorage() { failWithRuntimeError(ERR_OUT_OF_RANGE); }

void failArrayIndex() { failWithRuntimeError(ERR_ARRAY_INDEX); }

ArrayShape planArrayShape(double d0, double d1, double d2, double d3, int32_t capacityStep,
                          uint32_t elementBytes, bool& renew) {
    renew = false;
    if (d0 < 1) {
        d0 = 0;
        renew = true;
    }
    double product = ((d0 * countedSize(d1)) * countedSize(d2)) * countedSize(d3);
    int32_t elements = doubleToInt32(product);
    int64_t capacity = (int64_t(elements) / capacityStep) * capacityStep + capacityStep;
    if (capacity * int64_t(elementBytes) >= STORAGE_LIMIT_BYTES) failArrayStorage();

    ArrayShape shape{};
    shape.capacity = static_cast<int32_t>(capacity);
    // A NaN counts as in use.
    shape.ndims = d3 != 0 ? 4 : d2 != 0 ? 3 : d1 != 0 ? 2 : d0 != 0 ? 1 : 0;
    shape.size0 = doubleToInt32(d0);
    shape.size1 = doubleToInt32(d1);
    shape.size2 = doubleToInt32(d2);
    shape.size3 = doubleToInt32(d3);
    shape.m1 = shape.size0;
    shape.m2 = saturatedProduct(shape.m1, countedSize(shape.size1));
    shape.m3 = saturatedProduct(shape.m2, countedSize(shape.size2));
    return shape;
}

double ArrayShape::dimensionSize(double k) const {
    switch (doubleToInt32(k)) {
        case 0: return size0;
        case 1: return size1;
        case 2: return size2;
        case 3: return size3;
        default: return 0;
    }
}

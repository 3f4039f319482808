#include "pathfinding/grid_costs.h"

#include <cstring>

namespace {

// A value is usable when it rounds to a positive finite float or to 0: not
// 0, not negative, not NaN, not past the float range (FLT_MAX as a double).
// Blocked cells lie scattered over a map, so the loops below select with
// masks instead of branches that would be mispredicted, four cells at a
// time in vector registers where the machine has them.
constexpr int32_t kGroup = 4;

typedef double Doubles __attribute__((vector_size(16)));
typedef int64_t DoubleMask __attribute__((vector_size(16)));
typedef float FloatPair __attribute__((vector_size(8)));
typedef float Floats __attribute__((vector_size(16)));
typedef int32_t FloatMask __attribute__((vector_size(16)));

Doubles load(const double* values) {
    Doubles v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

// The map values where usable, else 0.
Doubles usable(Doubles v) {
    const DoubleMask keep = (v > 0.0) & (v <= kFloatMax);
    return keep ? v : Doubles{};
}

Doubles larger(Doubles a, Doubles b) { return a > b ? a : b; }

// Four cells from four values.
void fillGroup(GridCell* cells, const double* values, float largest) {
    const FloatPair first = __builtin_convertvector(usable(load(values)), FloatPair);
    const FloatPair second = __builtin_convertvector(usable(load(values + 2)), FloatPair);
    const Floats cost = __builtin_shufflevector(first, second, 0, 1, 2, 3);
    const Floats scaled = cost / largest + 1.0f;
    const FloatMask open = cost > 0.0f;
    const Floats step = open ? scaled : Floats{} + kBlockedStep;
    const Floats g = open ? Floats{} + kCellWithoutNode : Floats{} + kWallCell;
    const Floats low = __builtin_shufflevector(step, g, 0, 4, 1, 5);
    const Floats high = __builtin_shufflevector(step, g, 2, 6, 3, 7);
    static_assert(sizeof(GridCell) == 2 * sizeof(float), "a cell is its step cost and its g");
    std::memcpy(cells, &low, sizeof low);
    std::memcpy(cells + 2, &high, sizeof high);
}

}  // namespace

float largestMapValue(const double* map, int32_t cells) {
    Doubles largest[2] = {};
    int32_t i = 0;
    for (; i + kGroup <= cells; i += kGroup) {
        largest[0] = larger(largest[0], usable(load(map + i)));
        largest[1] = larger(largest[1], usable(load(map + i + 2)));
    }
    double tail[kGroup] = {};
    for (int32_t k = 0; i + k < cells; ++k) tail[k] = map[i + k];
    largest[0] = larger(largest[0], usable(load(tail)));
    largest[1] = larger(largest[1], usable(load(tail + 2)));
    const Doubles both = larger(largest[0], largest[1]);
    return static_cast<float>(both[0] > both[1] ? both[0] : both[1]);
}

void convertCells(GridCell* cells, const double* values, int32_t count, float largest) {
    int32_t x = 0;
    for (; x + kGroup <= count; x += kGroup) fillGroup(cells + x, values + x, largest);
    if (x == count) return;
    double tail[kGroup] = {};
    GridCell last[kGroup];
    for (int32_t k = 0; x + k < count; ++k) tail[k] = values[x + k];
    fillGroup(last, tail, largest);
    for (int32_t k = 0; x + k < count; ++k) cells[x + k] = last[k];
}

float stepCostOf(double value, float largest) {
    return mapValueEnterable(value) ? static_cast<float>(value) / largest + 1.0f : kBlockedStep;
}

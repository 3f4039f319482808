// Grid costs: the map's values turned into the step costs of a search. A
// value that rounds to a positive finite float costs value / largest + 1, so
// the dearest cell costs exactly 2 and every other one more than 1; any other
// value (0 or less, NaN, infinite, past the float range) blocks its cell.
#pragma once

#include <cstdint>
#include <limits>

// The cost of a step into a cell that cannot be entered.
constexpr float kBlockedStep = -1.0f;
// The cost of a cell's node in the search tables: none yet, or a wall that
// no cost is ever below.
constexpr float kCellWithoutNode = std::numeric_limits<float>::infinity();
constexpr float kWallCell = -std::numeric_limits<float>::infinity();

// A cell of the search tables: its step cost and the cost of its node.
struct GridCell {
    float cost;
    float g;
};

// The largest usable value of count map values, as a float; 0 when none is
// usable. Rounding keeps the order, so it is also the largest rounded value.
float largestMapValue(const double* map, int32_t count);

// count cells from count map values, each without a node (or a wall).
void convertCells(GridCell* cells, const double* values, int32_t count, float largest);

// The largest finite float, as a double.
constexpr double kFloatMax = 3.4028234663852886e38;

// True when a cell of this map value can be entered: its value rounds to a
// positive finite float.
inline bool mapValueEnterable(double value) {
    return value > 0.0 && value <= kFloatMax && static_cast<float>(value) > 0.0f;
}

// The step cost of one map value, to the bit what convertCells gives.
float stepCostOf(double value, float largest);

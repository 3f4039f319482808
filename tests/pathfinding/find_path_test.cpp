/*
 * Checks findPath, which searches a grid taken from the first two dimensions of a number array,
 * stepping only between side-by-side cells. It writes the path into out as one (x, y) row per cell
 * from start to goal and returns the number of cells. A goal cell that is 0, negative, NaN or
 * infinite cannot be reached, which returns 0 and empties out. A request rejected before searching
 * returns 0 and leaves out exactly as it was. Coordinates truncate toward zero, and the weight
 * behaves as if held between 0 and 1; fill and rowsOf convert between plain row lists and these
 * arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pathfinding/find_path.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using Cells = std::vector<std::pair<double, double>>;

// rows lists the map row by row, y = 0 first.
void fill(NumArray& map, int32_t width, int32_t height, const std::vector<double>& rows) {
    // Element (x, y) is taken from rows at x + width * y, so row y = 0 comes first and x runs
    // fastest.
    map.dimension(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) *map.element(x, y) = rows[static_cast<size_t>(x + width * y)];
}

Cells rowsOf(const NumArray& out) {
    Cells cells;
    // The number of path rows is the first dimension; dimensionSize gives a double, so it is cast
    // for the loop.
    const int32_t n = static_cast<int32_t>(out.dimensionSize(0));
    for (int32_t i = 0; i < n; ++i) cells.emplace_back(*out.element(i, 0), *out.element(i, 1));
    return cells;
}

TEST(FindPath, CorridorGivesOneRowPerCellFromStartToGoal) {
    NumArray map, out;
    fill(map, 5, 1, {1, 1, 1, 1, 1});
    // Five cells from (0, 0) to (4, 0) give 5.0, and out is shaped [5, 2].
    EXPECT_EQ(findPath(map, out, 0.5, 0, 0, 4, 0), 5.0);
    EXPECT_EQ(out.shape.ndims, 2);
    EXPECT_EQ(out.dimensionSize(0), 5.0);
    EXPECT_EQ(out.dimensionSize(1), 2.0);
    EXPECT_EQ(rowsOf(out), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // Column 0 holds x and column 1 y, the first index running fastest.
    EXPECT_EQ(out.data[4], 4.0);
    // data[5] is element (0, 1) at 0 + 5 * 1, the y of the first row.
    EXPECT_EQ(out.data[5], 0.0);
}

TEST(FindPath, SearchesOnlyStraightNeighbours) {
    NumArray map, out;
    fill(map, 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Four steps make five cells, with no diagonal step. With equal cells, the route that runs
    // along x first is the one expected.
    EXPECT_EQ(findPath(map, out, 0, 0, 0, 2, 2), 5.0);
    EXPECT_EQ(rowsOf(out), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST(FindPath, UnreachableGoalEmptiesOut) {
    for (double goalValue : {0.0, -4.0, kNaN, kInf}) {
        NumArray map, out;
        fill(map, 3, 1, {1, 1, goalValue});
        // out is shaped and holds a 7 beforehand, so the test can see that an unreachable goal
        // resets out rather than leaving it or only overwriting it.
        out.dimension(3);
        *out.element(1) = 7;
        EXPECT_EQ(findPath(map, out, 0, 0, 0, 2, 0), 0.0) << goalValue;
        EXPECT_EQ(out.shape.ndims, 0);
        EXPECT_EQ(out.dimensionSize(0), 0.0);
        EXPECT_EQ(out.data[1], 0.0);  // cleared
    }
}

struct Untouched {
    const char* name;
    double x0, y0, x1, y1;
};

class RejectedRequest : public ::testing::TestWithParam<Untouched> {};

TEST_P(RejectedRequest, ReturnsZeroAndLeavesOutAsItWas) {
    const Untouched& c = GetParam();
    NumArray map, out;
    fill(map, 3, 2, {1, 1, 1, 1, 1, 1});
    out.dimension(2, 2);
    *out.element(1, 1) = 42;
    // Every case is refused before any search: start and goal in the same cell, a coordinate
    // outside the 3 by 2 grid, or one that is NaN or far too large.
    EXPECT_EQ(findPath(map, out, 0.5, c.x0, c.y0, c.x1, c.y1), 0.0);
    EXPECT_EQ(out.dimensionSize(0), 2.0);
    EXPECT_EQ(out.dimensionSize(1), 2.0);
    EXPECT_EQ(*out.element(1, 1), 42.0);
}

// In SameCellAfterTruncation, (1.2, 0.9) and (1.7, 0.1) both become cell (1, 0). GoalPastTheRight
// and StartBelow use x = 3 and y = 2, one past the last column and the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectedRequest,
    ::testing::Values(Untouched{"StartIsGoal", 1, 1, 1, 1}, Untouched{"SameCellAfterTruncation", 1.2, 0.9, 1.7, 0.1},
                      Untouched{"GoalPastTheRight", 0, 0, 3, 0}, Untouched{"StartBelow", 0, 2, 1, 1},
                      Untouched{"NegativeStart", -1, 0, 1, 1}, Untouched{"HugeGoal", 0, 0, 1e12, 0},
                      Untouched{"HugeNegativeGoal", 0, 0, -1e12, 0}, Untouched{"InfiniteStart", kInf, 0, 1, 1},
                      Untouched{"NaNStartX", kNaN, 0, 1, 1}, Untouched{"NaNStartY", 0, kNaN, 1, 1},
                      Untouched{"NaNGoalX", 0, 0, kNaN, 1}, Untouched{"NaNGoalY", 0, 0, 1, kNaN}),
    [](const ::testing::TestParamInfo<Untouched>& info) { return std::string(info.param.name); });

TEST(FindPath, MapsThatCannotBeSearchedLeaveOutAlone) {
    NumArray out;
    out.dimension(1);
    *out.element(0) = 9;
    NumArray never;  // not dimensioned
    EXPECT_EQ(findPath(never, out, 0, 0, 0, 1, 0), 0.0);
    NumArray line;  // one dimension: no height
    line.dimension(4);
    for (int32_t i = 0; i < 4; ++i) *line.element(i) = 1;
    EXPECT_EQ(findPath(line, out, 0, 0, 0, 3, 0), 0.0);
    NumArray zeros;
    zeros.dimension(2, 2);
    EXPECT_EQ(findPath(zeros, out, 0, 0, 0, 1, 1), 0.0);
    // The map that is dimensioned but never filled is refused like the others, and out keeps its
    // 9, unlike the unreachable goal, which clears out.
    EXPECT_EQ(*out.element(0), 9.0);
}

TEST(FindPath, CoordinatesTruncateTowardZero) {
    NumArray map, out;
    fill(map, 3, 2, {1, 1, 1, 1, 1, 1});
    // (1.9, 0.2) becomes cell (1, 0) and (2.99, 1.5) becomes cell (2, 1), so the path has three
    // cells.
    EXPECT_EQ(findPath(map, out, 0, 1.9, 0.2, 2.99, 1.5), 3.0);
    EXPECT_EQ(rowsOf(out).front(), (std::pair<double, double>{1, 0}));
    EXPECT_EQ(rowsOf(out).back(), (std::pair<double, double>{2, 1}));
    // -0.5 truncates to 0, inside the grid.
    EXPECT_EQ(findPath(map, out, 0, -0.5, -0.9, 2, 0), 3.0);
    EXPECT_EQ(rowsOf(out).front(), (std::pair<double, double>{0, 0}));
}

// The dear middle row of this map is crossed only by a search led by
// distance alone.
TEST(FindPath, WeightIsLimitedToZeroToOne) {
    NumArray map;
    // Row 0 is all 1s and row 1 is 1, 9, 9, 9, 1. The straight row-1 route crosses the dear cells,
    // while the detour through row 0 is two cells longer.
    fill(map, 5, 2, {1, 1, 1, 1, 1, 1, 9, 9, 9, 1});
    const Cells straight = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    const Cells detour = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}};
    struct Case {
        double weight;
        const Cells* path;
    };
    // Weights of 1 or more take the straight route, as 1 does. Weights of 0.5 or less, NaN and
    // minus infinity take the detour.
    for (const Case& c : {Case{1.0, &straight}, Case{2.5, &straight}, Case{1e300, &straight}, Case{0.5, &detour},
                          Case{0.0, &detour}, Case{-1.0, &detour}, Case{kNaN, &detour}, Case{-kInf, &detour}}) {
        NumArray out;
        EXPECT_EQ(findPath(map, out, c.weight, 0, 1, 4, 1), static_cast<double>(c.path->size())) << c.weight;
        EXPECT_EQ(rowsOf(out), *c.path) << c.weight;
    }
}

TEST(FindPath, OutMayBeTheMapItself) {
    NumArray map;
    fill(map, 4, 1, {1, 2, 3, 4});
    // The path from (3, 0) to (0, 0) is found even though the result replaces the grid it was
    // searched on, and it is listed from start to goal.
    EXPECT_EQ(findPath(map, map, 0, 3, 0, 0, 0), 4.0);
    EXPECT_EQ(rowsOf(map), (Cells{{3, 0}, {2, 0}, {1, 0}, {0, 0}}));
}

TEST(FindPath, LargerArraysKeepTheirFirstTwoDimensions) {
    // A [3, 2, 2] array: the grid is its first layer.
    NumArray map, out;
    map.dimension(3, 2, 2);
    for (int32_t x = 0; x < 3; ++x) *map.element(x, 0, 0) = 1;
    *map.element(0, 1, 1) = 5;  // second layer, never read as a cell
    // Only the first layer's row 0 was set, and the path runs along its three cells.
    EXPECT_EQ(findPath(map, out, 0, 0, 0, 2, 0), 3.0);
    EXPECT_EQ(rowsOf(out), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

}  // namespace

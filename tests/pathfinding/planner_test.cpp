/*
 * Checks AStarPlanner through the Planner interface. Tests pin how setup turns map values into
 * costs and which settings it rejects or limits. They also pin the paths, costs and node counts a
 * search gives on small maps: equal cells, diagonals, weights, blocked cells, unreachable goals,
 * node limits and a full open list. Last come the reuse rules: a repeated start, release, and a
 * second setup on one planner.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "pathfinding/astar_planner.h"
#include "planner_support.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<double> ones(size_t n) { return std::vector<double>(n, 1.0); }

// One fresh planner per call, so cases never share a pool or lists; diagonal moves are off unless
// asked for.
Outcome run(const std::vector<double>& map, int32_t width, int32_t height, Cell from, Cell to, float weight = 0.0f,
            uint8_t diagonalMoves = 0, uint8_t diagonalCost = 1) {
    AStarPlanner planner;
    PlannerSettings s = settingsFor(map, width, height, from, to, weight);
    s.diagonalMoves = diagonalMoves;
    s.diagonalCost = diagonalCost;
    return runPlanner(planner, s);
}

TEST(AStarPlanner, DiagonalFactorHasItsExactBits) {
    uint32_t bits;
    // Pins the exact float of kDiagonalFactor, so the diagonal costs below can be compared with
    // EXPECT_EQ instead of a tolerance.
    std::memcpy(&bits, &kDiagonalFactor, sizeof bits);
    EXPECT_EQ(bits, 0x3FB504F4u);
}

TEST(Planner, MapValuesBecomeCostsUpToTwo) {
    const std::vector<double> map = {1, 3, 0, -2, kNaN, kInf, -kInf, 1e300, 1e-50, 1.5};
    AStarPlanner planner;
    ASSERT_EQ(planner.setup(settingsFor(map, 10, 1, {0, 0}, {9, 0}, 0.0f)), 1);
    // Valid values are scaled by the largest one, here 3, to value / 3 + 1, so costs fall in (1,
    // 2]: 1 gives 1.3333334, 3 gives 2, and 1.5 gives 1.5. Zero, negatives, NaN, the infinities,
    // 1e300 past the float range and 1e-50, which rounds to float zero, all read -1.
    const float expected[] = {1.0f / 3.0f + 1.0f, 2.0f, -1, -1, -1, -1, -1, -1, -1, 1.5f / 3.0f + 1.0f};
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(planner.cellCost(x, 0), expected[x]) << "cell " << x;
    EXPECT_FLOAT_EQ(planner.cellCost(0, 0), 1.3333334f);
}

TEST(Planner, ValuesBeyondTheFloatRangeDoNotSetTheScale) {
    // The largest float still counts; anything past it is blocked.
    const double floatMax = std::numeric_limits<float>::max();
    const std::vector<double> map = {1, floatMax, std::nextafter(floatMax, kInf), 4e38, 1e-46};
    AStarPlanner planner;
    ASSERT_EQ(planner.setup(settingsFor(map, 5, 1, {0, 0}, {4, 0}, 0.0f)), 1);
    // floatMax sets the scale, so it alone costs 2; values past it never become the largest.
    EXPECT_EQ(planner.cellCost(1, 0), 2.0f);
    EXPECT_EQ(planner.cellCost(2, 0), kBlockedCell);
    EXPECT_EQ(planner.cellCost(3, 0), kBlockedCell);
    EXPECT_EQ(planner.cellCost(4, 0), kBlockedCell);  // a positive double that rounds to 0
}

struct RejectCase {
    const char* name;
    int32_t width, height;
    Cell from, to;
    std::vector<double> map;
};

class SetupRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(SetupRejects, ReturnsZero) {
    const RejectCase& c = GetParam();
    AStarPlanner planner;
    PlannerSettings s = settingsFor(c.map, c.width, c.height, c.from, c.to, 0.5f);
    // An empty case map means a null map pointer, which NoMap checks.
    if (c.map.empty()) s.map = nullptr;
    EXPECT_EQ(planner.setup(s), 0);
    EXPECT_EQ(planner.result(), nullptr);
    // A rejected setup leaves the planner finished with no result. A start and search after it
    // still return at once with no path.
    EXPECT_EQ(planner.finished(), 1);
    planner.start();
    EXPECT_EQ(planner.search(), 1);
    EXPECT_EQ(planner.pathLength(), 0);
}

const RejectCase kRejectCases[] = {
    {"StartIsGoal", 3, 3, {1, 1}, {1, 1}, ones(9)},
    {"StartLeftOfGrid", 3, 3, {-1, 0}, {2, 2}, ones(9)},
    {"StartRightOfGrid", 3, 3, {3, 0}, {2, 2}, ones(9)},
    {"StartAboveGrid", 3, 3, {0, -1}, {2, 2}, ones(9)},
    {"StartBelowGrid", 3, 3, {0, 3}, {2, 2}, ones(9)},
    {"GoalOutside", 3, 3, {0, 0}, {0, 3}, ones(9)},
    {"GoalFarOutside", 3, 3, {0, 0}, {INT32_MIN, INT32_MAX}, ones(9)},
    {"NoCellPositive", 2, 2, {0, 0}, {1, 1}, {0, -1, kNaN, kInf}},
    {"OnlyTinyValuesThatRoundToZero", 2, 1, {0, 0}, {1, 0}, {1e-60, 1e-70}},
    {"ZeroWidth", 0, 3, {0, 0}, {0, 1}, ones(3)},
    {"NegativeHeight", 3, -2, {0, 0}, {1, 0}, ones(3)},
    // Cells are never read when the count passes 32 bits.
    {"GridPastInt32", 65536, 65536, {0, 0}, {1, 0}, ones(1)},
    {"NoMap", 2, 1, {0, 0}, {1, 0}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, SetupRejects, ::testing::ValuesIn(kRejectCases),
                         [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(Planner, SetupLimitsTheSettings) {
    struct Case {
        float weight;
        int32_t hashBits, nodeLimit, openCapacity;
        float weightAfter;
        int32_t hashBitsAfter;
    };
    // Weights outside 0..1 are clamped and NaN becomes 0. Negative hashBits become 0 while 30 is
    // kept. A nodeLimit of 0 or below sizes the pool at one node per cell, here 9.
    const Case cases[] = {
        {-1.0f, 8, 0, 0, 0.0f, 8},
        {2.5f, -4, -1, -7, 1.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 30, 5, 5, 0.0f, 30},
        {0.3f, 8, 0, 0, 0.3f, 8},
    };
    const std::vector<double> map = ones(9);
    for (const Case& c : cases) {
        AStarPlanner planner;
        PlannerSettings s = settingsFor(map, 3, 3, {0, 0}, {2, 2}, c.weight);
        s.hashBits = c.hashBits;
        s.nodeLimit = c.nodeLimit;
        s.openCapacity = c.openCapacity;
        ASSERT_EQ(planner.setup(s), 1);
        EXPECT_EQ(planner.settings().weight, c.weightAfter) << c.weight;
        EXPECT_EQ(planner.settings().hashBits, c.hashBitsAfter);
        EXPECT_EQ(planner.pool().count(), c.nodeLimit > 0 ? c.nodeLimit : 9);
    }
}

TEST(AStarPlanner, CorridorOfEqualCellsCostsTwoPerStep) {
    // Each cell of an all-ones map costs 1 / 1 + 1 = 2, and the start's own cell is not charged: g
    // runs 0, 2, 4.
    const Outcome o = run(ones(3), 3, 1, {0, 0}, {2, 0});
    ASSERT_EQ(o.setup, 1);
    EXPECT_EQ(o.path, (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(o.cost, 4.0f);
    EXPECT_EQ(o.g, (std::vector<float>{0.0f, 2.0f, 4.0f}));
    EXPECT_EQ(o.length, 3);
}

TEST(AStarPlanner, UniformSquareTieRulePicksTheFirstNeighbourFirst) {
    const Outcome o = run(ones(9), 3, 3, {0, 0}, {2, 2});
    // Every four-step path here costs 8; the expected one runs along the top row first and then
    // down the right column.
    EXPECT_EQ(o.path, (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(o.cost, 8.0f);
}

TEST(AStarPlanner, DiagonalMovesAndTheirCost) {
    const Outcome costly = run(ones(9), 3, 3, {0, 0}, {2, 2}, 0.0f, 1, 1);
    EXPECT_EQ(costly.path, (std::vector<Cell>{{0, 0}, {1, 1}, {2, 2}}));
    // With diagonalCost 1, each diagonal step costs kDiagonalFactor times the cell's 2. With
    // diagonalCost 0 it costs 2, like a straight step, so two steps cost 4.
    const float step = kDiagonalFactor * 2.0f;
    EXPECT_EQ(costly.cost, step + step);
    const Outcome flat = run(ones(9), 3, 3, {0, 0}, {2, 2}, 0.0f, 1, 0);
    EXPECT_EQ(flat.path, costly.path);
    EXPECT_EQ(flat.cost, 4.0f);
}

TEST(AStarPlanner, DiagonalStepsMayCutBlockedCorners) {
    // (1, 0) and (0, 1) are blocked, yet the diagonal step between them is taken.
    const Outcome o = run({1, 0, 0, 1}, 2, 2, {0, 0}, {1, 1}, 0.5f, 1, 1);
    EXPECT_EQ(o.path, (std::vector<Cell>{{0, 0}, {1, 1}}));
}

// The middle row is dear: cost-led searches go round it, the greedy one
// goes straight through.
TEST(AStarPlanner, WeightDecidesBetweenDetourAndStraightLine) {
    const std::vector<double> map = {1, 1, 1, 1, 1,
                                     1, 9, 9, 9, 1};
    // With 9 the largest value, a 1 cell costs 1 / 9 + 1 and a 9 cell costs 2. Six cheap steps,
    // about 6.67, beat three dear ones plus a cheap one, about 7.11.
    const float cheap = 1.0f / 9.0f + 1.0f;
    const std::vector<Cell> detour = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}};
    const std::vector<Cell> straight = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    float detourCost = 0.0f;
    for (int i = 0; i < 6; ++i) detourCost += cheap;
    const float straightCost = 2.0f + 2.0f + 2.0f + cheap;
    struct Case {
        float weight;
        const std::vector<Cell>* path;
        float cost;
    };
    for (const Case& c : {Case{0.0f, &detour, detourCost}, Case{0.5f, &detour, detourCost},
                          Case{1.0f, &straight, straightCost}}) {
        const Outcome o = run(map, 5, 2, {0, 1}, {4, 1}, c.weight);
        EXPECT_EQ(o.path, *c.path) << "weight " << c.weight;
        EXPECT_EQ(o.cost, c.cost) << "weight " << c.weight;
    }
}

TEST(AStarPlanner, EnclosedGoalLeavesNoResult) {
    // The goal (3, 2) is a 1 cell ringed by zeros on all eight sides, so diagonal moves would not
    // reach it either.
    const std::vector<double> map = {1, 1, 1, 1, 1,
                                     1, 1, 0, 0, 0,
                                     1, 1, 0, 1, 0,
                                     1, 1, 0, 0, 0};
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        AStarPlanner planner;
        PlannerSettings s = settingsFor(map, 5, 4, {0, 0}, {3, 2}, weight);
        ASSERT_EQ(planner.setup(s), 1);
        planner.start();
        // start alone does not finish; the single search call does.
        EXPECT_EQ(planner.finished(), 0);
        EXPECT_EQ(planner.search(), 1);
        EXPECT_EQ(planner.finished(), 1);
        EXPECT_EQ(planner.result(), nullptr);
        EXPECT_EQ(planner.pathCost(), -1.0f);
        EXPECT_EQ(planner.pathLength(), 0);
        // Known to be out of reach before the search: the start's node alone
        // is left, closed.
        EXPECT_EQ(planner.openCount(), 0);
        EXPECT_EQ(planner.closedCount(), 1);
        EXPECT_EQ(planner.pool().used(), 1);
    }
}

// Whether the goal can be reached follows the move mode: the one way from
// the start's corner to the goal's runs diagonally between two walls.
TEST(AStarPlanner, ReachabilityFollowsTheMoveMode) {
    const std::vector<double> map = {1, 1, 0,
                                     1, 0, 1,
                                     0, 1, 1};
    // With diagonals, the step from (1, 0) to (2, 1) passes between the blocked (2, 0) and (1, 1).
    EXPECT_EQ(run(map, 3, 3, {0, 0}, {2, 2}, 1.0f, 1).path, (std::vector<Cell>{{0, 0}, {1, 0}, {2, 1}, {2, 2}}));
    const Outcome straight = run(map, 3, 3, {0, 0}, {2, 2}, 1.0f, 0);
    EXPECT_TRUE(straight.path.empty());
    // used 1: only the start's node was taken, and no neighbour got a node.
    EXPECT_EQ(straight.used, 1);
}

// A goal out of reach on a large map: walled in, behind a wall across the
// map, or blocked itself. With the heuristic leading, searching everything
// the start reaches took minutes here; now the search does not run.
TEST(AStarPlanner, GoalOutOfReachOnALargeMapIsAnsweredWithoutSearching) {
    const int32_t side = 512;
    auto at = [side](int32_t x, int32_t y) { return static_cast<size_t>(x + side * y); };
    std::vector<double> walledIn = ones(side * side), across = walledIn, blocked = walledIn;
    // Three maps cut the start (3, 5) off from the goal (300, 300): the goal's four side
    // neighbours zeroed, the whole column x = 256 set to -1, or the goal itself zeroed.
    for (const Cell& n : {Cell{299, 300}, Cell{301, 300}, Cell{300, 299}, Cell{300, 301}}) walledIn[at(n.first, n.second)] = 0;
    for (int32_t y = 0; y < side; ++y) across[at(256, y)] = -1;
    blocked[at(300, 300)] = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (const std::vector<double>* map : {&walledIn, &across, &blocked}) {
        for (float weight : {0.0f, 0.5f, 1.0f}) {
            AStarPlanner planner;
            const Outcome o = runPlanner(planner, settingsFor(*map, side, side, {3, 5}, {300, 300}, weight));
            ASSERT_EQ(o.setup, 1);
            EXPECT_TRUE(o.path.empty());
            EXPECT_EQ(o.cost, -1.0f);
            // In every map and weight, only the start's node is taken.
            EXPECT_EQ(o.used, 1) << "weight " << weight;
        }
    }
    // Some tens of milliseconds for all nine, even under the sanitizers.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 10.0);
}

TEST(AStarPlanner, BlockedStartStillLeavesButBlockedGoalIsNeverEntered) {
    // A blocked start still leaves to its passable neighbours and gives a 3-cell path; a blocked
    // goal gives none.
    EXPECT_EQ(run({0, 1, 1}, 3, 1, {0, 0}, {2, 0}).path.size(), 3u);
    EXPECT_EQ(run({1, 1, 0}, 3, 1, {0, 0}, {2, 0}).path.size(), 0u);
}

// An exhausted pool skips the neighbour that needed a node.
TEST(AStarPlanner, NodeLimitRunsOutWithoutHarm) {
    struct Case {
        int32_t limit;
        size_t pathCells;
    };
    // On a 5-cell corridor the path needs all 5 nodes, so limits 1, 3 and 4 give no path; 0 and -1
    // fall back to one node per cell, which is 5.
    for (const Case& c : {Case{1, 0}, Case{3, 0}, Case{4, 0}, Case{5, 5}, Case{0, 5}, Case{-1, 5}}) {
        AStarPlanner planner;
        const std::vector<double> map = ones(5);
        PlannerSettings s = settingsFor(map, 5, 1, {0, 0}, {4, 0}, 0.0f);
        s.nodeLimit = c.limit;
        const Outcome o = runPlanner(planner, s);
        EXPECT_EQ(o.path.size(), c.pathCells) << "limit " << c.limit;
    }
}

TEST(AStarPlanner, HugeNodeLimitAndCapacityCostOnlyWhatIsUsed) {
    AStarPlanner planner;
    const std::vector<double> map = ones(5);
    PlannerSettings s = settingsFor(map, 5, 1, {0, 0}, {4, 0}, 0.0f);
    // INT32_MAX for both is accepted, and the pool still reports only the 5 nodes the path took.
    s.nodeLimit = INT32_MAX;
    s.openCapacity = INT32_MAX;
    const Outcome o = runPlanner(planner, s);
    EXPECT_EQ(o.path.size(), 5u);
    EXPECT_EQ(o.used, 5);
}

TEST(AStarPlanner, FullOpenListDropsTheInsertAndItsNode) {
    // From the corner both neighbours want in; with room for one, the second
    // is dropped together with its node, so the default pool of one node per
    // cell runs dry before the goal is reached again the long way.
    const std::vector<double> map = ones(4);
    const std::vector<Cell> longWay = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Cell> direct = {{0, 0}, {0, 1}};
    struct Case {
        int32_t capacity, nodeLimit;
        std::vector<Cell> path;
    };
    // Capacity 0 and -3 give the direct path, as capacity 2 does. Five nodes let capacity 1 reach
    // the goal the long way.
    const Case cases[] = {
        {1, 0, {}}, {1, 5, longWay}, {2, 0, direct}, {0, 0, direct}, {-3, 0, direct},
    };
    for (const Case& c : cases) {
        AStarPlanner planner;
        PlannerSettings s = settingsFor(map, 2, 2, {0, 0}, {0, 1}, 0.0f);
        s.openCapacity = c.capacity;
        s.nodeLimit = c.nodeLimit;
        EXPECT_EQ(runPlanner(planner, s).path, c.path) << c.capacity << " " << c.nodeLimit;
    }
}

TEST(Planner, StartReleaseAndCounterKeepThePoolWhole) {
    AStarPlanner planner;
    const std::vector<double> map = ones(16);
    ASSERT_EQ(planner.setup(settingsFor(map, 4, 4, {0, 0}, {3, 3}, 0.5f)), 1);
    EXPECT_EQ(planner.searchCount(), 0);
    planner.start();
    planner.start();  // a second start begins afresh
    // The second start leaves one open node and one node out, so the first start's node went back
    // to the pool.
    EXPECT_EQ(planner.openCount(), 1);
    EXPECT_EQ(planner.pool().used(), 1);
    planner.search();
    EXPECT_EQ(planner.searchCount(), 1);
    ASSERT_NE(planner.result(), nullptr);
    // After a search, every node out is either on the open list or closed.
    EXPECT_EQ(planner.pool().used(), planner.openCount() + planner.closedCount());
    const float cost = planner.pathCost();
    planner.release();
    // release gives every node back and returns the planner to no result, cost -1 and finished.
    EXPECT_EQ(planner.pool().used(), 0);
    EXPECT_EQ(planner.openCount() + planner.closedCount(), 0);
    EXPECT_EQ(planner.result(), nullptr);
    EXPECT_EQ(planner.pathCost(), -1.0f);
    EXPECT_EQ(planner.finished(), 1);
    // The same planner searches again to the same end.
    planner.start();
    planner.search();
    EXPECT_EQ(planner.pathCost(), cost);
}

TEST(Planner, SetupAgainForgetsTheEarlierGrid) {
    AStarPlanner planner;
    const std::vector<double> big = ones(100);
    ASSERT_EQ(runPlanner(planner, settingsFor(big, 10, 10, {0, 0}, {9, 9}, 0.5f)).setup, 1);
    const std::vector<double> small = {1, 1, 0, 1, 1, 1};
    const Outcome again = runPlanner(planner, settingsFor(small, 3, 2, {0, 0}, {2, 1}, 0.0f));
    const Outcome fresh = run(small, 3, 2, {0, 0}, {2, 1});
    EXPECT_EQ(again.path, fresh.path);
    EXPECT_EQ(again.cost, fresh.cost);
    // A second setup on the smaller grid matches a fresh planner's path, cost and node count.
    EXPECT_EQ(again.used, fresh.used);
    // A rejected set-up leaves nothing to search.
    EXPECT_EQ(planner.setup(settingsFor(small, 3, 2, {0, 0}, {0, 0}, 0.0f)), 0);
    // The all-zero map has no positive cell, so this setup is refused too.
    EXPECT_EQ(planner.setup(settingsFor(std::vector<double>(6, 0.0), 3, 2, {0, 0}, {2, 1}, 0.0f)), 0);
    planner.start();
    planner.search();
    EXPECT_EQ(planner.result(), nullptr);
    // Nothing from the earlier searches is left out of the pool.
    EXPECT_EQ(planner.pool().used(), 0);
}

}  // namespace

// The planner against two yardsticks on random maps: the direct search of
// LiteralPlanner, which must agree node for node, and a plain Dijkstra over
// the same float costs, which gives the cheapest cost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>

#include "literal_planner.h"
#include "pathfinding/astar_planner.h"
#include "planner_support.h"

namespace {

struct RandomMap {
    int32_t width = 0, height = 0;
    std::vector<double> values;
    Cell from, to;
};

// Costs drawn from a few small integers give many ties; free doubles give few.
RandomMap makeMap(std::mt19937& rng, int32_t maxSide, int kind) {
    auto below = [&rng](uint32_t n) { return static_cast<int32_t>(rng() % n); };
    RandomMap m;
    m.width = 1 + below(static_cast<uint32_t>(maxSide));
    m.height = 1 + below(static_cast<uint32_t>(maxSide));
    if (m.width * m.height < 2) m.width = 2;
    const int32_t blockedPercent = below(40);
    m.values.resize(static_cast<size_t>(m.width * m.height));
    for (double& v : m.values) {
        if (below(100) < blockedPercent) {
            v = below(2) == 0 ? 0.0 : -3.0;
        } else if (kind == 0) {
            v = 1 + below(3);
        } else if (kind == 1) {
            v = 1 + below(9);
        } else {
            v = 0.001 + static_cast<double>(rng()) / 4294967296.0 * 50.0;
        }
    }
    do {
        m.from = {below(static_cast<uint32_t>(m.width)), below(static_cast<uint32_t>(m.height))};
        m.to = {below(static_cast<uint32_t>(m.width)), below(static_cast<uint32_t>(m.height))};
    } while (m.from == m.to);
    return m;
}

// The step costs worked out here from the map, not taken from the planner.
std::vector<float> stepCosts(const std::vector<double>& values) {
    float largest = 0.0f;
    for (double v : values)
        if (v > 0) largest = std::max(largest, static_cast<float>(v));
    std::vector<float> costs;
    for (double v : values) costs.push_back(v > 0 ? static_cast<float>(v) / largest + 1.0f : -1.0f);
    return costs;
}

// Cheapest cost from the start to every cell, summed in doubles; the start's
// own cost is never paid.
double dijkstra(const RandomMap& m, const std::vector<float>& costs, bool diagonals) {
    const float factor = kDiagonalFactor;
    std::vector<double> best(costs.size(), INFINITY);
    using Item = std::pair<double, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    const int32_t start = m.from.first + m.width * m.from.second;
    best[static_cast<size_t>(start)] = 0;
    queue.push({0.0, start});
    while (!queue.empty()) {
        const auto [d, cell] = queue.top();
        queue.pop();
        if (d > best[static_cast<size_t>(cell)]) continue;
        const int32_t x = cell % m.width, y = cell / m.width;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const bool diagonal = dx != 0 && dy != 0;
                if ((dx == 0 && dy == 0) || (diagonal && !diagonals)) continue;
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height) continue;
                const int32_t next = nx + m.width * ny;
                const float c = costs[static_cast<size_t>(next)];
                if (c < 0) continue;
                const double nd = d + (diagonal ? static_cast<double>(factor * c) : c);
                if (nd < best[static_cast<size_t>(next)]) {
                    best[static_cast<size_t>(next)] = nd;
                    queue.push({nd, next});
                }
            }
        }
    }
    return best[static_cast<size_t>(m.to.first + m.width * m.to.second)];
}

// A path must join its ends through open neighbours, and its cost summed
// again step by step must be the planner's to the bit.
void checkPath(const RandomMap& m, const std::vector<float>& costs, const Outcome& o, bool diagonals,
               uint8_t diagonalCost) {
    ASSERT_FALSE(o.path.empty());
    EXPECT_EQ(o.path.front(), m.from);
    EXPECT_EQ(o.path.back(), m.to);
    EXPECT_EQ(o.length, static_cast<int32_t>(o.path.size()));
    const float factor = diagonalCost == 1 ? kDiagonalFactor : 1.0f;
    float g = 0.0f;
    for (size_t i = 1; i < o.path.size(); ++i) {
        const int32_t dx = std::abs(o.path[i].first - o.path[i - 1].first);
        const int32_t dy = std::abs(o.path[i].second - o.path[i - 1].second);
        ASSERT_LE(dx, 1);
        ASSERT_LE(dy, 1);
        ASSERT_EQ(dx + dy > 0, true);
        const bool diagonal = dx + dy == 2;
        ASSERT_TRUE(diagonals || !diagonal);
        const float c = costs[static_cast<size_t>(o.path[i].first + m.width * o.path[i].second)];
        ASSERT_GT(c, 0.0f) << "a blocked cell on the path";
        g = diagonal ? g + factor * c : g + c;
    }
    EXPECT_EQ(g, o.cost);
}

struct Moves {
    uint8_t diagonalMoves, diagonalCost;
};

TEST(PlannerReference, CostIsOptimalForCostLedWeightsAndPathsAreSound) {
    std::mt19937 rng(20240613u);
    int withPath = 0, withoutPath = 0;
    for (int round = 0; round < 300; ++round) {
        const RandomMap m = makeMap(rng, round < 250 ? 16 : 48, round % 3);
        const std::vector<float> costs = stepCosts(m.values);
        for (const Moves moves : {Moves{0, 1}, Moves{1, 1}}) {
            const double optimum = dijkstra(m, costs, moves.diagonalMoves == 1);
            for (float weight : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
                SCOPED_TRACE(::testing::Message() << "round " << round << " weight " << weight << " diagonals "
                                                  << int(moves.diagonalMoves));
                AStarPlanner planner;
                PlannerSettings s = settingsFor(m.values, m.width, m.height, m.from, m.to, weight);
                s.diagonalMoves = moves.diagonalMoves;
                s.diagonalCost = moves.diagonalCost;
                const Outcome o = runPlanner(planner, s);
                ASSERT_EQ(o.setup, 1);
                if (std::isinf(optimum)) {
                    EXPECT_TRUE(o.path.empty());
                    EXPECT_EQ(o.cost, -1.0f);
                    ++withoutPath;
                    continue;
                }
                checkPath(m, costs, o, moves.diagonalMoves == 1, moves.diagonalCost);
                ++withPath;
                // Manhattan distance never overestimates a straight-step path
                // whose cells cost more than 1, so up to 0.5 the cost is the
                // cheapest; with diagonals only cost alone is sure to be.
                const bool optimal = moves.diagonalMoves == 1 ? weight == 0.0f : weight <= 0.5f;
                if (optimal) {
                    const double tolerance = optimum * 2e-7 * static_cast<double>(o.path.size()) + 1e-6;
                    EXPECT_NEAR(o.cost, optimum, tolerance);
                } else {
                    EXPECT_GE(o.cost, optimum * (1 - 1e-5));
                }
            }
        }
    }
    // The maps must exercise both outcomes.
    EXPECT_GT(withPath, 1000);
    EXPECT_GT(withoutPath, 50);
}

void expectSameSearch(const Outcome& fast, const Outcome& literal) {
    ASSERT_EQ(fast.setup, literal.setup);
    EXPECT_EQ(fast.path, literal.path);
    EXPECT_EQ(fast.g, literal.g);
    EXPECT_EQ(fast.f, literal.f);
    EXPECT_EQ(fast.cost, literal.cost);
    EXPECT_EQ(fast.open, literal.open);
    EXPECT_EQ(fast.closed, literal.closed);
    EXPECT_EQ(fast.used, literal.used);
}

// A goal out of reach is known as such before the search, which the direct
// search runs to exhaustion: both find no path, and only the start's node
// is left here.
void expectNoPath(const Outcome& fast, const Outcome& literal) {
    ASSERT_EQ(fast.setup, literal.setup);
    EXPECT_TRUE(literal.path.empty());
    EXPECT_TRUE(fast.path.empty());
    EXPECT_EQ(fast.cost, -1.0f);
    EXPECT_EQ(fast.open, 0);
    EXPECT_EQ(fast.closed, 1);
    EXPECT_EQ(fast.used, 1);
}

// Node for node where the goal can be reached (the search may still fail
// when a tight pool or open list drops nodes), else no path.
void expectSameSearchOrNoPath(const Outcome& fast, const Outcome& literal, bool reachable) {
    if (reachable) {
        expectSameSearch(fast, literal);
    } else {
        expectNoPath(fast, literal);
    }
}

Outcome runLiteral(const PlannerSettings& s) {
    LiteralPlanner planner;
    Outcome o = runPlanner(planner, s);
    o.open = planner.literalOpenCount();
    o.closed = planner.literalClosedCount();
    return o;
}

TEST(PlannerReference, SearchMatchesTheDirectSearchNodeForNode) {
    std::mt19937 rng(77u);
    int reopened = 0;
    for (int round = 0; round < 250; ++round) {
        const RandomMap m = makeMap(rng, round < 200 ? 14 : 40, round % 3);
        const int32_t cells = m.width * m.height;
        const std::vector<float> costs = stepCosts(m.values);
        for (const Moves moves : {Moves{0, 1}, Moves{1, 1}, Moves{1, 0}}) {
            const bool reachable = !std::isinf(dijkstra(m, costs, moves.diagonalMoves == 1));
            for (float weight : {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}) {
                // Tight pools and open lists drop nodes; both must drop the same.
                const int32_t limits[3][2] = {{0, 0}, {1 + cells / 3, 0}, {0, 1 + cells / 8}};
                for (const auto& limit : limits) {
                    SCOPED_TRACE(::testing::Message() << "round " << round << " weight " << weight << " moves "
                                                      << int(moves.diagonalMoves) << int(moves.diagonalCost)
                                                      << " limits " << limit[0] << "," << limit[1]);
                    PlannerSettings s = settingsFor(m.values, m.width, m.height, m.from, m.to, weight);
                    s.diagonalMoves = moves.diagonalMoves;
                    s.diagonalCost = moves.diagonalCost;
                    s.nodeLimit = limit[0];
                    s.openCapacity = limit[1];
                    AStarPlanner planner;
                    const Outcome fast = runPlanner(planner, s);
                    expectSameSearchOrNoPath(fast, runLiteral(s), reachable);
                    if (fast.used > fast.open + fast.closed) ++reopened;
                }
            }
        }
    }
    // Some searches must have lost nodes to a full open list.
    EXPECT_GT(reopened, 0);
}

}  // namespace

namespace {

// A search run again on the same set-up starts from the same grid: a blocked
// start cell stays blocked and every cell is free of nodes again, so the
// second search is the first one over again, also against the direct search.
TEST(PlannerReference, SearchingAgainRepeatsTheSearch) {
    std::mt19937 rng(4242u);
    for (int round = 0; round < 60; ++round) {
        RandomMap m = makeMap(rng, 20, round % 3);
        // Every third map has a blocked start, left when the diagonal steps
        // come back to it.
        if (round % 3 == 0) m.values[static_cast<size_t>(m.from.first + m.width * m.from.second)] = 0.0;
        const std::vector<float> costs = stepCosts(m.values);
        for (const Moves moves : {Moves{0, 1}, Moves{1, 1}}) {
            const bool reachable = !std::isinf(dijkstra(m, costs, moves.diagonalMoves == 1));
            for (float weight : {0.0f, 0.5f, 1.0f}) {
                SCOPED_TRACE(::testing::Message() << "round " << round << " weight " << weight);
                PlannerSettings s = settingsFor(m.values, m.width, m.height, m.from, m.to, weight);
                s.diagonalMoves = moves.diagonalMoves;
                s.diagonalCost = moves.diagonalCost;
                AStarPlanner planner;
                const Outcome first = runPlanner(planner, s);
                planner.start();
                planner.search();
                const Outcome again = readOutcome(planner, first.setup);
                expectSameSearch(again, first);
                expectSameSearchOrNoPath(first, runLiteral(s), reachable);
            }
        }
    }
}

}  // namespace

// Grid path finding speed: the planner beside searches that order nodes as
// it does, on the same grids (costs 1..9, a fifth of the cells blocked,
// corner to corner), in alternating rounds with the results compared:
//   - weight 0 (cost alone) beside Boost Graph's Dijkstra, same cost;
//   - weight 0.5 (g + h) beside Boost Graph's A*, same cost;
//   - weight 1 (the heuristic alone) beside a textbook greedy best-first
//     search that pops the smallest f, the oldest first among equals, and
//     reopens a node reached more cheaply, as the planner does: same path.
//
// Our figure covers the whole request, grid conversion included; the peers'
// cover only their search on a graph or cost table built beforehand from our
// step costs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <tuple>
#include <random>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include "pathfinding/astar_planner.h"

#include "bench/interleaved_rounds.h"

namespace {

struct Grid {
    int32_t side = 0;
    std::vector<double> values;
};

Grid makeGrid(int32_t side, uint32_t seed) {
    std::mt19937 rng(seed);
    Grid grid;
    grid.side = side;
    grid.values.resize(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (double& v : grid.values) v = rng() % 5 == 0 ? 0.0 : 1.0 + rng() % 9;
    grid.values.front() = 1.0;
    grid.values.back() = 1.0;
    return grid;
}

PlannerSettings settingsFor(const Grid& grid, float weight) {
    PlannerSettings s;
    s.x0 = 0;
    s.y0 = 0;
    s.x1 = grid.side - 1;
    s.y1 = grid.side - 1;
    s.diagonalCost = 1;
    s.hashBits = 8;
    s.weight = weight;
    s.width = grid.side;
    s.height = grid.side;
    s.map = grid.values.data();
    return s;
}

struct OurRun {
    float cost = -1.0f;
    int32_t cells = 0;
    int32_t expanded = 0;
};

// What the path-finding command does, short of its arrays.
OurRun runOurs(const Grid& grid, float weight) {
    AStarPlanner planner;
    OurRun run;
    if (planner.setup(settingsFor(grid, weight)) == 0) return run;
    planner.start();
    planner.search();
    std::vector<std::pair<int32_t, int32_t>> path(static_cast<size_t>(planner.pathLength()));
    size_t i = path.size();
    for (const Node* n = planner.result(); n != nullptr; n = n->parent) path[--i] = {n->x, n->y};
    run.cost = planner.pathCost();
    run.cells = static_cast<int32_t>(path.size());
    run.expanded = planner.closedCount();
    planner.release();
    return run;
}

using EdgeWeight = float;
struct EdgeProps {
    EdgeWeight weight;
};
using BoostGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeProps>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// One edge into every open neighbour, weighted with the planner's own cost of
// the cell entered.
BoostGraph makeBoostGraph(const Grid& grid) {
    AStarPlanner planner;
    planner.setup(settingsFor(grid, 0.0f));
    const int32_t side = grid.side;
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<EdgeProps> props;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            for (const auto& s : steps) {
                const int32_t nx = x + s[0], ny = y + s[1];
                if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
                const float cost = planner.cellCost(nx, ny);
                if (cost == kBlockedCell) continue;
                edges.emplace_back(static_cast<Vertex>(x + side * y), static_cast<Vertex>(nx + side * ny));
                props.push_back(EdgeProps{cost});
            }
        }
    }
    return BoostGraph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), props.begin(),
                      static_cast<size_t>(side) * static_cast<size_t>(side));
}

struct GoalReached {};

struct StopAtGoalAStar : boost::default_astar_visitor {
    Vertex goal;
    explicit StopAtGoalAStar(Vertex g) : goal(g) {}
    void examine_vertex(Vertex u, const BoostGraph&) {
        if (u == goal) throw GoalReached{};
    }
};

struct StopAtGoalDijkstra : boost::default_dijkstra_visitor {
    Vertex goal;
    explicit StopAtGoalDijkstra(Vertex g) : goal(g) {}
    void examine_vertex(Vertex u, const BoostGraph&) {
        if (u == goal) throw GoalReached{};
    }
};

// Boost's A* orders by g + h; (1 - w) g + w h is the same order with h scaled
// by w / (1 - w). Weight 1 has no such form: a large scale stands in for it.
struct ScaledManhattan : boost::astar_heuristic<BoostGraph, EdgeWeight> {
    int32_t side;
    Vertex goal;
    EdgeWeight scale;
    ScaledManhattan(int32_t s, Vertex g, EdgeWeight k) : side(s), goal(g), scale(k) {}
    EdgeWeight operator()(Vertex v) const {
        const int32_t x = static_cast<int32_t>(v) % side, y = static_cast<int32_t>(v) / side;
        const int32_t gx = static_cast<int32_t>(goal) % side, gy = static_cast<int32_t>(goal) / side;
        return scale * static_cast<EdgeWeight>(std::abs(gx - x) + std::abs(gy - y));
    }
};

float runBoostAStar(const BoostGraph& graph, int32_t side, float weight) {
    const size_t n = boost::num_vertices(graph);
    std::vector<Vertex> predecessor(n);
    std::vector<EdgeWeight> distance(n);
    const Vertex start = 0, goal = static_cast<Vertex>(n - 1);
    const EdgeWeight scale = weight >= 1.0f ? 1e4f : weight / (1.0f - weight);
    try {
        boost::astar_search(graph, start, ScaledManhattan(side, goal, scale),
                            boost::predecessor_map(boost::make_iterator_property_map(
                                                       predecessor.begin(), boost::get(boost::vertex_index, graph)))
                                .distance_map(boost::make_iterator_property_map(
                                    distance.begin(), boost::get(boost::vertex_index, graph)))
                                .weight_map(boost::get(&EdgeProps::weight, graph))
                                .visitor(StopAtGoalAStar(goal)));
    } catch (const GoalReached&) {
        return distance[goal];
    }
    return -1.0f;
}

float runBoostDijkstra(const BoostGraph& graph) {
    const size_t n = boost::num_vertices(graph);
    std::vector<Vertex> predecessor(n);
    std::vector<EdgeWeight> distance(n);
    const Vertex goal = static_cast<Vertex>(n - 1);
    try {
        boost::dijkstra_shortest_paths(
            graph, Vertex{0},
            boost::predecessor_map(
                boost::make_iterator_property_map(predecessor.begin(), boost::get(boost::vertex_index, graph)))
                .distance_map(
                    boost::make_iterator_property_map(distance.begin(), boost::get(boost::vertex_index, graph)))
                .weight_map(boost::get(&EdgeProps::weight, graph))
                .visitor(StopAtGoalDijkstra(goal)));
    } catch (const GoalReached&) {
        return distance[goal];
    }
    return -1.0f;
}

// The step costs of the planner, by cell (kBlockedCell where blocked).
std::vector<float> stepCosts(const Grid& grid) {
    AStarPlanner planner;
    planner.setup(settingsFor(grid, 0.0f));
    std::vector<float> costs;
    for (int32_t y = 0; y < grid.side; ++y)
        for (int32_t x = 0; x < grid.side; ++x) costs.push_back(planner.cellCost(x, y));
    return costs;
}

// Greedy best-first search as a textbook writes it, with a binary heap and
// stale entries passed over: f = g + w (h - g) with w = 1, the smallest f
// first and the oldest among equal f, neighbours in the planner's order.
struct GreedyRun {
    float cost = -1.0f;
    int32_t cells = 0;
};

GreedyRun runGreedy(const std::vector<float>& costs, int32_t side) {
    const size_t n = costs.size();
    std::vector<float> g(n, INFINITY);
    std::vector<int32_t> parent(n, -1);
    std::vector<uint32_t> liveOrder(n, 0);
    using Entry = std::tuple<float, uint32_t, int32_t>;  // f, order, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    uint32_t order = 0;
    const int32_t goal = static_cast<int32_t>(n - 1);
    g[0] = 0.0f;
    liveOrder[0] = order;
    open.emplace(0.0f, order++, 0);
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    while (!open.empty()) {
        const auto [f, entryOrder, cell] = open.top();
        open.pop();
        if (entryOrder != liveOrder[static_cast<size_t>(cell)]) continue;
        liveOrder[static_cast<size_t>(cell)] = UINT32_MAX;
        if (cell == goal) {
            GreedyRun run;
            run.cost = g[static_cast<size_t>(cell)];
            for (int32_t c = cell; c >= 0; c = parent[static_cast<size_t>(c)]) ++run.cells;
            return run;
        }
        const int32_t x = cell % side, y = cell / side;
        for (const auto& step : steps) {
            const int32_t nx = x + step[0], ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
            const size_t next = static_cast<size_t>(nx + side * ny);
            if (costs[next] == kBlockedCell) continue;
            const float newG = g[static_cast<size_t>(cell)] + costs[next];
            if (!(newG < g[next])) continue;
            g[next] = newG;
            parent[next] = cell;
            const float h = static_cast<float>((side - 1 - nx) + (side - 1 - ny));
            liveOrder[next] = order;
            open.emplace(newG + 1.0f * (h - newG), order++, static_cast<int32_t>(next));
        }
    }
    return GreedyRun{};
}

// Runs per round: enough for a few milliseconds, so that reading the clock
// weighs on neither side.
int batchFor(const std::function<void()>& work) {
    const double first = clockMicroseconds(RoundClock::ThreadCpu);
    work();
    const double once = clockMicroseconds(RoundClock::ThreadCpu) - first;
    return once >= 2000.0 ? 1 : static_cast<int>(std::min(2000.0, 2000.0 / std::max(once, 1.0))) + 1;
}

bool sameCost(float a, float b) { return std::fabs(a - b) <= 1e-3f * b; }

}  // namespace

int main() {
    printComparisonHeader("peer best", "ms per search");
    int faster = 0, compared = 0;
    for (int32_t side : {64, 128, 256, 512}) {
        // A fixed seed per size; the next one when the corners are cut off.
        uint32_t seed = 1000u + static_cast<uint32_t>(side);
        Grid grid = makeGrid(side, seed);
        while (runOurs(grid, 0.5f).cells == 0) grid = makeGrid(side, ++seed);
        const BoostGraph graph = makeBoostGraph(grid);
        const std::vector<float> costs = stepCosts(grid);
        const int rounds = side <= 128 ? 15 : side == 256 ? 9 : 7;
        struct Peer {
            float weight;
            const char* name;
            std::function<float()> run;
        };
        const Peer peers[] = {
            {0.0f, "Boost Dijkstra", [&] { return runBoostDijkstra(graph); }},
            {0.5f, "Boost A*", [&] { return runBoostAStar(graph, side, 0.5f); }},
            {1.0f, "greedy best-first", [&] { return runGreedy(costs, side).cost; }},
        };
        for (const Peer& peer : peers) {
            const OurRun ours = runOurs(grid, peer.weight);
            const float peerCost = peer.run();
            bool same = sameCost(ours.cost, peerCost);
            if (peer.weight == 1.0f) {
                const GreedyRun greedy = runGreedy(costs, side);
                same = ours.cost == greedy.cost && ours.cells == greedy.cells;
            }
            const std::function<void()> oursWork = [&] { runOurs(grid, peer.weight); };
            const std::function<void()> peerWork = [&] { peer.run(); };
            const int batch = std::max(batchFor(oursWork), batchFor(peerWork));
            const RoundComparison c =
                interleavedRounds(rounds, batch, oursWork, peerWork, RoundClock::ThreadCpu).scaled(1e-3);
            char what[80], verdict[80];
            std::snprintf(what, sizeof what, "%3d x %-3d weight %.1f vs %s", side, side, peer.weight, peer.name);
            std::snprintf(verdict, sizeof verdict, "%s (%d expanded, cost %.3f)",
                          same ? (peer.weight == 1.0f ? "same path" : "same cost")
                               : (peer.weight == 1.0f ? "PATHS DIFFER" : "COSTS DIFFER"),
                          ours.expanded, ours.cost);
            printComparison(what, c, 0, verdict);
            ++compared;
            if (c.medianRatio() > 1.0) ++faster;
        }
    }
    std::printf("compared: weight 0 with Boost's Dijkstra, weight 0.5 with Boost's A* (g + h), weight 1 with a "
                "greedy best-first search in the planner's node order; ours faster in %d of %d\n",
                faster, compared);
    return 0;
}

// Grid path finding speed: the planner beside Boost Graph's A* and Dijkstra
// on the same grids (costs 1..9, a fifth of the cells blocked, corner to
// corner), milliseconds per search and Boost's time over ours.
//
// Our figure covers the whole request, grid conversion included; Boost's
// covers only its search on a graph built beforehand from our step costs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include "pathfinding/astar_planner.h"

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

double threadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Median of several timed runs, in milliseconds of this thread's processor
// time, so that other work on a busy machine counts for neither side.
template <typename F>
double timeMs(int32_t repeats, F&& f) {
    std::vector<double> times;
    for (int32_t i = 0; i < repeats; ++i) {
        const double begin = threadCpuMs();
        f();
        times.push_back(threadCpuMs() - begin);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    std::printf("%6s %6s %10s %10s %10s %9s %9s %9s %s\n", "side", "weight", "ours ms", "astar ms", "dijk ms",
                "astar/us", "dijk/us", "expanded", "cost ours/boost");
    bool allFaster = true;
    for (int32_t side : {64, 128, 256, 512}) {
        // A fixed seed per size; the next one when the corners are cut off.
        uint32_t seed = 1000u + static_cast<uint32_t>(side);
        Grid grid = makeGrid(side, seed);
        while (runOurs(grid, 0.5f).cells == 0) grid = makeGrid(side, ++seed);
        const BoostGraph graph = makeBoostGraph(grid);
        const int32_t repeats = side <= 128 ? 41 : side == 256 ? 15 : 7;
        const float dijkstraCost = runBoostDijkstra(graph);
        const double dijkstraMs = timeMs(repeats, [&] { runBoostDijkstra(graph); });
        for (float weight : {0.0f, 0.5f, 1.0f}) {
            const OurRun ours = runOurs(grid, weight);
            const float boostCost = runBoostAStar(graph, side, weight);
            const double oursMs = timeMs(repeats, [&] { runOurs(grid, weight); });
            const double astarMs = timeMs(repeats, [&] { runBoostAStar(graph, side, weight); });
            allFaster = allFaster && oursMs < astarMs;
            std::printf("%6d %6.1f %10.3f %10.3f %10.3f %9.2f %9.2f %9d %.3f/%.3f%s\n", side, weight, oursMs,
                        astarMs, dijkstraMs, astarMs / oursMs, dijkstraMs / oursMs, ours.expanded, ours.cost,
                        boostCost, weight == 0.0f && std::fabs(ours.cost - dijkstraCost) > 1e-3f * dijkstraCost
                                       ? "  (costs differ)"
                                       : "");
        }
    }
    std::printf("faster than Boost's A* at every size and weight: %s\n", allFaster ? "yes" : "no");
    return 0;
}

// Shared helpers of the planner tests: running a planner on a small map and
// reading its path back from the start.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pathfinding/planner.h"

using Cell = std::pair<int32_t, int32_t>;

struct Outcome {
    int32_t setup = 0;
    std::vector<Cell> path;  // start to goal
    std::vector<float> g;    // g of each path node
    std::vector<float> f;
    float cost = 0.0f;
    int32_t length = 0;
    int32_t open = 0, closed = 0, used = 0;
};

inline PlannerSettings settingsFor(const std::vector<double>& map, int32_t width, int32_t height, Cell from,
                                   Cell to, float weight) {
    PlannerSettings s;
    s.x0 = from.first;
    s.y0 = from.second;
    s.x1 = to.first;
    s.y1 = to.second;
    s.diagonalCost = 1;
    s.hashBits = 8;
    s.weight = weight;
    s.width = width;
    s.height = height;
    s.map = map.data();
    return s;
}

// setup, start, search once; the planner is left holding its result.
inline Outcome runPlanner(Planner& planner, const PlannerSettings& settings) {
    Outcome out;
    out.setup = planner.setup(settings);
    if (out.setup == 0) return out;
    planner.start();
    planner.search();
    for (const Node* n = planner.result(); n != nullptr; n = n->parent) {
        out.path.insert(out.path.begin(), Cell{n->x, n->y});
        out.g.insert(out.g.begin(), n->g);
        out.f.insert(out.f.begin(), n->f);
    }
    out.cost = planner.pathCost();
    out.length = planner.pathLength();
    out.open = planner.openCount();
    out.closed = planner.closedCount();
    out.used = planner.pool().used();
    return out;
}

// Planner: the grid, the settings and the search state that a grid path
// search works on; a derived planner supplies how the search starts and runs.
// Costs are single floats throughout, so a path and its cost come out the
// same bit for bit wherever the search runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pathfinding/node.h"
#include "pathfinding/node_factory.h"
#include "pathfinding/search_sets.h"

struct PlannerSettings {
    int32_t x0 = 0, y0 = 0;          // start cell
    int32_t x1 = 0, y1 = 0;          // goal cell
    uint8_t diagonalCost = 0;        // 1: a diagonal step costs sqrt 2 times the cell
    uint8_t diagonalMoves = 0;       // 1: the four diagonal neighbours are searched too
    int32_t nodeLimit = 0;           // nodes in the pool; 0 = width x height
    int32_t openCapacity = 0;        // open-list capacity; 0 = width x height
    int32_t hashBits = 0;            // closed-set size as a power of two
    float weight = 0.0f;             // heuristic weight, 0..1
    int32_t width = 0, height = 0;
    const double* map = nullptr;     // cell (x, y) at x + width * y
};

// The cost of a cell that cannot be entered.
constexpr float kBlockedCell = -1.0f;

class Planner {
public:
    Planner() = default;
    virtual ~Planner();
    // A new search: no result, not finished, no search run yet; the state of
    // any earlier search is released first.
    virtual void start();
    // Runs the search to its end; 1.
    virtual int32_t search() = 0;
    // Hands every node of the open list and the closed set back to the pool.
    virtual void release();

    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // Checks the request and prepares grid and containers: 1, or 0 when the
    // start or goal lies outside the grid, they are the same cell, the grid
    // is too large or no cell can be entered.
    int32_t setup(const PlannerSettings& settings);

    // g of the result, -1 without one.
    float pathCost() const;
    // Nodes from the result back to the start, both counted; 0 without one.
    int32_t pathLength() const;
    int32_t openCount() const;
    int32_t closedCount() const;

    const Node* result() const { return result_; }
    int32_t finished() const { return finished_; }
    int32_t searchCount() const { return counter_; }
    const PlannerSettings& settings() const { return settings_; }
    // The cost a step into (x, y) adds: in [1, 2], or kBlockedCell.
    float cellCost(int32_t x, int32_t y) const { return sets_.at(x + settings_.width * y).cost; }
    const NodeFactory& pool() const { return pool_; }

protected:
    // A node from the pool for the start cell, g 0 and no parent; null when
    // there is no grid or the pool is exhausted.
    Node* takeStartNode();

    int32_t finished_ = 1;
    NodeFactory pool_;
    PlannerSettings settings_;
    int32_t counter_ = 0;
    // The cost grid together with the open list and the closed set.
    SearchSets sets_;
    Node* result_ = nullptr;
};

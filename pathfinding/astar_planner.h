// AStarPlanner: weighted A* over the planner's grid. A node is ordered by
// f = g + w x (h - g), with h the Manhattan distance to the goal, so weight 0
// searches by cost alone, 1 by distance alone and 0.5 as plain A*.
#pragma once

#include <cstdint>

#include "pathfinding/planner.h"

// The diagonal step factor: the float with bits 0x3FB504F4, one step above
// the float nearest sqrt 2.
constexpr float kDiagonalFactor = 1.4142137f;

class AStarPlanner : public Planner {
public:
    // Puts a node for the start cell, g 0 and no parent, into the open list.
    void start() override;
    // Ends with result() at the goal's node, or null when the goal cannot be
    // reached; 1. A goal that no chain of open cells leads to is known as
    // such before the search (in time linear in the grid), which then does
    // not run: only the start's node is left, closed.
    int32_t search() override;

private:
    template <bool kDiagonals>
    int32_t searchWith(float factor);
};

// Reachability: whether a grid search can get from its start to its goal at
// all, answered in time linear in the grid before the search itself runs.
// A goal that cannot be reached would otherwise cost a search of everything
// the start can reach, which reopens closed nodes in cascades when the
// heuristic leads (a 512 x 512 map took minutes).
#pragma once

#include <cstdint>

struct ReachabilityQuestion {
    const double* map;  // cell (x, y) at x + width * y
    int32_t width, height;
    int32_t x0, y0;  // the start, inside the grid; its own value plays no part
    int32_t x1, y1;  // the goal, inside the grid
    bool diagonals;  // the four diagonal neighbours too
};

// True when a chain of neighbours leads from the start to the goal through
// cells that can be entered (mapValueEnterable), the goal among them. Each
// cell is looked at once at most; the neighbour nearest the goal is followed
// first, so on an open map the answer comes long before the grid is covered.
bool goalReachable(const ReachabilityQuestion& q);

// LiteralPlanner: the weighted A* search done the slow, direct way, as a
// yardstick for AStarPlanner. Its open list is a FixedDeque kept in
// descending f, filled by binary search and scanned back to front for a
// cell's node; its closed set is a NodeHashTable searched with a cursor.
// Both planners must visit the same nodes in the same order.
#pragma once

#include <cstdint>

#include "pathfinding/fixed_deque.h"
#include "pathfinding/node_hash_table.h"
#include "pathfinding/planner.h"

class LiteralPlanner : public Planner {
public:
    ~LiteralPlanner() override;
    void start() override;
    int32_t search() override;
    void release() override;

    int32_t literalOpenCount() const { return static_cast<int32_t>(open_.size()); }
    int32_t literalClosedCount() const { return closed_.count(); }

private:
    FixedDeque<Node*> open_;
    NodeHashTable closed_;
};

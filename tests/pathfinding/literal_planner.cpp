/*
 * Runs weighted A* on the planner's grid, with a sorted FixedDeque as the open list and a
 * NodeHashTable as the closed set. start sizes both and puts the start node on the open list. Each
 * search call pops the lowest f, stops at the goal or an empty list, expands up to eight
 * neighbours and files the popped node as closed. release hands every node back to pool_ by count
 * before the base releases.
 */
#include "literal_planner.h"

#include <cstdlib>

#include "pathfinding/astar_planner.h"

LiteralPlanner::~LiteralPlanner() { LiteralPlanner::release(); }

void LiteralPlanner::release() {
    // The pool takes nodes back by count, so one giveBack per open entry returns them without
    // touching the entries; reallocating at the same capacity then empties the list.
    for (uint32_t i = 0; i < open_.size(); ++i) pool_.giveBack();
    open_.allocate(open_.capacity());
    closed_.clear(pool_);
    // Every node still out is this planner's, none the search sets': the
    // base's release must not look for their cells there.
    while (pool_.used() > 0) pool_.giveBack();
    Planner::release();
}

void LiteralPlanner::start() {
    Planner::start();
    if (sets_.cellCount() == 0) return;
    const int64_t cells = int64_t{settings_.width} * settings_.height;
    // Uses openCapacity if it is positive, else one slot per cell, counted in 64 bits.
    open_.allocate(static_cast<uint32_t>(settings_.openCapacity > 0 ? settings_.openCapacity : cells));
    closed_.allocate(settings_.hashBits);
    Node* node = takeStartNode();
    if (node == nullptr) return;
    if (!open_.isFull()) open_.insertAt(open_.size(), node);
}

int32_t LiteralPlanner::search() {
    ++counter_;
    // Diagonal steps are scaled by kDiagonalFactor only when diagonalCost is 1; otherwise they
    // cost the same as straight ones.
    const float factor = settings_.diagonalCost == 1 ? kDiagonalFactor : 1.0f;
    // Each row holds dx, dy and a diagonal flag. This order is the insertion order, which decides
    // between equal f.
    static const int32_t steps[8][3] = {
        {-1, -1, 1}, {0, -1, 0}, {1, -1, 1}, {1, 0, 0}, {-1, 0, 0}, {-1, 1, 1}, {0, 1, 0}, {1, 1, 1},
    };
    for (;;) {
        if (open_.isEmpty()) {
            finished_ = 1;
            return 1;
        }
        // The back holds the lowest f. The goal is tested when popped, not when pushed, and it
        // goes into the closed set before returning.
        Node* current = open_.back();
        open_.eraseAt(open_.size() - 1);
        if (current->x == settings_.x1 && current->y == settings_.y1) {
            closed_.insert(current);
            result_ = current;
            finished_ = 1;
            return 1;
        }
        for (const auto& step : steps) {
            const bool diagonal = step[2] == 1;
            if (diagonal && settings_.diagonalMoves != 1) continue;
            const int32_t x = current->x + step[0];
            const int32_t y = current->y + step[1];
            if (x < 0 || x >= settings_.width || y < 0 || y >= settings_.height) continue;
            const float cost = cellCost(x, y);
            if (cost == kBlockedCell) continue;
            const float g = diagonal ? current->g + factor * cost : current->g + cost;

            // A closed node reached more cheaply is unlinked to be reopened, and an open node
            // reached more cheaply is erased and reinserted at its new f. If no node can come from
            // the pool, this neighbour is skipped.
            NodeHashCursor cursor(closed_);
            Node* node = cursor.find(x, y);
            if (node != nullptr) {
                if (g >= node->g) continue;
                cursor.unlink();
            } else {
                int64_t at = -1;
                for (int64_t p = int64_t{open_.size()} - 1; p >= 0; --p) {
                    Node* n = open_.at(static_cast<uint32_t>(p));
                    if (n->x == x && n->y == y) {
                        at = p;
                        break;
                    }
                }
                if (at >= 0) {
                    node = open_.at(static_cast<uint32_t>(at));
                    if (g >= node->g) continue;
                    open_.eraseAt(static_cast<uint32_t>(at));
                } else {
                    node = pool_.take();
                    if (node == nullptr) continue;
                }
            }
            const int64_t h = std::llabs(int64_t{settings_.x1} - x) + std::llabs(int64_t{settings_.y1} - y);
            node->parent = current;
            node->x = x;
            node->y = y;
            node->g = g;
            // With h the Manhattan distance, weight 0 gives f = g, weight 1 gives f = h, and 0.5
            // gives their mean: g 4 and h 2 give f 3.
            node->f = g + settings_.weight * (static_cast<float>(h) - g);
            // The first position whose f is not above the new one.
            uint32_t lo = 0;
            uint32_t hi = open_.size();
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (open_.at(mid)->f <= node->f) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            // The list is in descending f, so inserting ahead of equal f leaves older equal nodes
            // nearer the back, where they pop first. If the list is full, insertAt refuses and the
            // node is held by neither set until release gives it back.
            open_.insertAt(lo, node);
        }
        closed_.insert(current);
    }
}

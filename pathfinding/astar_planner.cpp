#include "pathfinding/astar_planner.h"

#include <cstdlib>

#include "pathfinding/reachability.h"

namespace {

struct Step {
    int32_t dx, dy;
    bool diagonal;
};

// The order in which neighbours are tried decides among paths of equal cost.
constexpr Step kSteps[8] = {
    {-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
    {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true},
};
constexpr Step kStraightSteps[4] = {kSteps[1], kSteps[3], kSteps[4], kSteps[6]};

// A step with its offset in the cell table.
struct Move {
    ptrdiff_t offset;
    int32_t dx, dy;
};

}  // namespace

void AStarPlanner::start() {
    Planner::start();
    Node* node = takeStartNode();
    if (node == nullptr) return;
    // A blocked start cell stays blocked: the search never comes back to it.
    sets_.prepareAround(node->x, node->y);
    const size_t cell = sets_.index(node->x, node->y);
    SearchSets::Cell& c = sets_.cells()[cell];
    const float kept = c.g;
    if (c.cost != kBlockedCell) c.g = 0.0f;
    if (!sets_.open(cell, node, 0.0f)) {
        pool_.giveBack();
        c.g = kept;
    }
}

// Both kinds of move run the same loop, with the step cost worked out the
// same way as the other kind would, so that the compiler can unroll each.
template <bool kDiagonals>
int32_t AStarPlanner::searchWith(float factor) {
    constexpr int32_t kStepCount = kDiagonals ? 8 : 4;
    const Step* steps = kDiagonals ? kSteps : kStraightSteps;
    Move moves[kStepCount];
    for (int32_t s = 0; s < kStepCount; ++s) moves[s] = Move{sets_.offset(steps[s].dx, steps[s].dy), steps[s].dx, steps[s].dy};
    SearchSets::Cell* cells = sets_.cells();
    const int32_t goalX = settings_.x1;
    const int32_t goalY = settings_.y1;
    const float weight = settings_.weight;

    for (;;) {
        if (sets_.openEmpty()) {
            finished_ = 1;
            return 1;
        }
        size_t currentCell;
        Node* current = sets_.popFirst(currentCell);
        const int32_t cx = current->x;
        const int32_t cy = current->y;
        if (cx == goalX && cy == goalY) {
            sets_.close(currentCell, current);
            result_ = current;
            finished_ = 1;
            return 1;
        }
        sets_.prepareAround(cx, cy);
        const float currentG = current->g;
        for (int32_t s = 0; s < kStepCount; ++s) {
            const Move& move = moves[s];
            const size_t cell = currentCell + static_cast<size_t>(move.offset);
            SearchSets::Cell& c = cells[cell];
            const bool diagonal = kDiagonals && steps[s].diagonal;
            const float g = diagonal ? currentG + factor * c.cost : currentG + c.cost;
            // Fails for a blocked cell, and for a node that is no dearer.
            if (!(g < c.g)) continue;

            Node* node;
            bool renew = false;
            if (c.g != SearchSets::kNoNode) {
                node = sets_.nodeAt(cell);
                if (sets_.isClosed(cell)) {
                    sets_.unclose(cell);
                } else {
                    renew = true;
                }
            } else {
                node = pool_.take();
                if (node == nullptr) continue;
            }
            const int32_t x = cx + move.dx;
            const int32_t y = cy + move.dy;
            const int64_t h = std::llabs(int64_t{goalX} - x) + std::llabs(int64_t{goalY} - y);
            const float f = g + weight * (static_cast<float>(h) - g);
            node->parent = current;
            node->x = x;
            node->y = y;
            node->g = g;
            node->f = f;
            c.g = g;
            if (renew) {
                sets_.renew(cell, f);
            } else {
                sets_.open(cell, node, f);
            }
        }
        sets_.close(currentCell, current);
    }
}

int32_t AStarPlanner::search() {
    ++counter_;
    const PlannerSettings& s = settings_;
    if (!sets_.openEmpty() && !goalReachable(ReachabilityQuestion{s.map, s.width, s.height, s.x0, s.y0, s.x1, s.y1,
                                                                   s.diagonalMoves == 1})) {
        // Nothing to search for: the start's node goes to the closed set, as
        // if it had been expanded with no way on.
        size_t cell;
        Node* node = sets_.popFirst(cell);
        sets_.close(cell, node);
        finished_ = 1;
        return 1;
    }
    const float factor = settings_.diagonalCost == 1 ? kDiagonalFactor : 1.0f;
    return settings_.diagonalMoves == 1 ? searchWith<true>(factor) : searchWith<false>(factor);
}

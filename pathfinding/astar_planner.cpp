#include "pathfinding/astar_planner.h"

#include <cstdlib>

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

}  // namespace

void AStarPlanner::start() {
    Planner::start();
    if (takeStartNode() == nullptr) return;
    if (!sets_.open(settings_.x0 + settings_.width * settings_.y0, pool_.used() - 1, 0.0f)) pool_.giveBack();
}

int32_t AStarPlanner::search() {
    ++counter_;
    const float factor = settings_.diagonalCost == 1 ? kDiagonalFactor : 1.0f;
    const bool diagonals = settings_.diagonalMoves == 1;
    const Step* steps = diagonals ? kSteps : kStraightSteps;
    const int32_t stepCount = diagonals ? 8 : 4;
    const int32_t width = settings_.width;
    const int32_t height = settings_.height;
    const int32_t goalX = settings_.x1;
    const int32_t goalY = settings_.y1;
    const float weight = settings_.weight;

    for (;;) {
        if (sets_.openEmpty()) {
            finished_ = 1;
            return 1;
        }
        int32_t currentCell;
        const int32_t currentIndex = sets_.popFirst(currentCell);
        Node* current = pool_.at(currentIndex);
        const int32_t cx = current->x;
        const int32_t cy = current->y;
        const float currentG = current->g;
        if (cx == goalX && cy == goalY) {
            sets_.close(currentCell, currentIndex);
            result_ = current;
            finished_ = 1;
            return 1;
        }
        for (int32_t s = 0; s < stepCount; ++s) {
            const Step& step = steps[s];
            const int32_t x = cx + step.dx;
            const int32_t y = cy + step.dy;
            if (x < 0 || x >= width || y < 0 || y >= height) continue;
            const int32_t cell = x + width * y;
            const SearchSets::Cell& c = sets_.at(cell);
            if (c.cost == kBlockedCell) continue;
            const float g = step.diagonal ? currentG + factor * c.cost : currentG + c.cost;

            Node* node;
            int32_t index;
            bool renew = false;
            if (c.node != 0) {
                index = static_cast<int32_t>(c.node - 1);
                node = pool_.at(index);
                if (g >= node->g) continue;
                if (sets_.isClosed(cell)) {
                    sets_.unclose(cell);
                } else {
                    renew = true;
                }
            } else {
                node = pool_.take();
                if (node == nullptr) continue;
                index = pool_.used() - 1;
            }
            const int64_t h = std::llabs(int64_t{goalX} - x) + std::llabs(int64_t{goalY} - y);
            const float f = g + weight * (static_cast<float>(h) - g);
            node->parent = current;
            node->x = x;
            node->y = y;
            node->g = g;
            node->f = f;
            if (renew) {
                sets_.renew(cell, f);
            } else {
                sets_.open(cell, index, f);
            }
        }
        sets_.close(currentCell, currentIndex);
    }
}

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

}  // namespace

void AStarPlanner::start() {
    Planner::start();
    if (grid_.empty()) return;
    Node* node = pool_.take();
    if (node == nullptr) return;
    const int32_t x = settings_.x0;
    const int32_t y = settings_.y0;
    node->parent = nullptr;
    node->x = x;
    node->y = y;
    node->g = 0.0f;
    node->f = 0.0f;
    if (!sets_.pushOpen(node, x + settings_.width * y)) pool_.giveBack();
}

int32_t AStarPlanner::search() {
    ++counter_;
    const float factor = settings_.diagonalCost == 1 ? kDiagonalFactor : 1.0f;
    const int32_t stepCount = settings_.diagonalMoves == 1 ? 8 : 4;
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
        Node* current = sets_.popOpen();
        const int32_t cx = current->x;
        const int32_t cy = current->y;
        if (cx == goalX && cy == goalY) {
            sets_.close(current, cx + width * cy);
            result_ = current;
            finished_ = 1;
            return 1;
        }
        for (int32_t s = 0; s < 8; ++s) {
            const Step& step = kSteps[s];
            if (step.diagonal && stepCount == 4) continue;
            const int32_t x = cx + step.dx;
            const int32_t y = cy + step.dy;
            if (x < 0 || x >= width || y < 0 || y >= height) continue;
            const int32_t cell = x + width * y;
            const float cost = grid_[static_cast<size_t>(cell)];
            if (cost == kBlockedCell) continue;
            const float g = step.diagonal ? current->g + factor * cost : current->g + cost;

            Node* node;
            const SearchSets::Place place = sets_.placeOf(cell);
            if (place != SearchSets::Place::none) {
                node = sets_.nodeOf(cell);
                if (g >= node->g) continue;
                if (place == SearchSets::Place::closed) sets_.unclose(cell);
            } else {
                node = pool_.take();
                if (node == nullptr) continue;
            }
            const int64_t h = std::llabs(int64_t{goalX} - x) + std::llabs(int64_t{goalY} - y);
            node->parent = current;
            node->x = x;
            node->y = y;
            node->g = g;
            node->f = g + weight * (static_cast<float>(h) - g);
            if (place == SearchSets::Place::open) {
                sets_.renewOpen(cell);
            } else {
                sets_.pushOpen(node, cell);
            }
        }
        sets_.close(current, cx + width * cy);
    }
}

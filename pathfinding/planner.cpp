#include "pathfinding/planner.h"

#include <cfloat>
#include <cmath>

namespace {

bool inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && x < width && y >= 0 && y < height;
}

// A map value as a step cost before scaling: the value rounded to a float,
// or blocked when it is not a positive finite float.
float rawCost(double value) {
    if (!(value > 0.0) || value > static_cast<double>(FLT_MAX)) return kBlockedCell;
    const float cost = static_cast<float>(value);
    return cost > 0.0f ? cost : kBlockedCell;
}

}  // namespace

Planner::~Planner() { Planner::release(); }

void Planner::start() {
    release();
    result_ = nullptr;
    finished_ = 0;
    counter_ = 0;
}

void Planner::release() {
    sets_.clear(pool_);
    finished_ = 1;
    result_ = nullptr;
}

int32_t Planner::setup(const PlannerSettings& settings) {
    const int32_t width = settings.width;
    const int32_t height = settings.height;
    if (!inside(settings.x0, settings.y0, width, height) || !inside(settings.x1, settings.y1, width, height))
        return 0;
    if (settings.x0 == settings.x1 && settings.y0 == settings.y1) return 0;
    const int64_t cells64 = int64_t{width} * height;
    if (cells64 > INT32_MAX || settings.map == nullptr) return 0;
    const int32_t cells = static_cast<int32_t>(cells64);

    // Whatever an earlier search left goes before the grid it was made on.
    release();
    sets_.reset(0, 0);
    std::vector<float>().swap(grid_);
    settings_ = PlannerSettings{};

    std::vector<float> grid(static_cast<size_t>(cells));
    float largest = 0.0f;
    for (int32_t i = 0; i < cells; ++i) {
        const float cost = rawCost(settings.map[i]);
        grid[static_cast<size_t>(i)] = cost;
        if (cost > largest) largest = cost;
    }
    if (largest == 0.0f) return 0;
    // The dearest cell costs exactly 2, every other one just above 1 or more.
    for (float& cost : grid) {
        if (cost != kBlockedCell) cost = cost / largest + 1.0f;
    }
    grid_.swap(grid);

    pool_.init(settings.nodeLimit > 0 ? settings.nodeLimit : cells);
    // A cell has at most one node in the open list, so a larger capacity
    // changes nothing.
    const int32_t capacity = settings.openCapacity > 0 && settings.openCapacity < cells ? settings.openCapacity : cells;
    sets_.reset(cells, static_cast<uint32_t>(capacity));

    settings_ = settings;
    if (settings_.hashBits < 0) settings_.hashBits = 0;
    if (settings_.nodeLimit < 0) settings_.nodeLimit = 0;
    if (settings_.openCapacity < 0) settings_.openCapacity = 0;
    // NaN fails both tests and ends as 0 too.
    if (!(settings_.weight > 0.0f)) settings_.weight = 0.0f;
    if (settings_.weight > 1.0f) settings_.weight = 1.0f;

    result_ = nullptr;
    finished_ = 1;
    counter_ = 0;
    return 1;
}

float Planner::pathCost() const { return result_ != nullptr ? result_->g : -1.0f; }

int32_t Planner::pathLength() const {
    int32_t length = 0;
    for (const Node* n = result_; n != nullptr; n = n->parent) ++length;
    return length;
}

int32_t Planner::openCount() const { return static_cast<int32_t>(sets_.openSize()); }

int32_t Planner::closedCount() const { return static_cast<int32_t>(sets_.closedSize()); }

#include "pathfinding/planner.h"


namespace {

bool inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && x < width && y >= 0 && y < height;
}

}  // namespace

Planner::~Planner() { Planner::release(); }

void Planner::start() {
    release();
    result_ = nullptr;
    finished_ = 0;
    counter_ = 0;
}

Node* Planner::takeStartNode() {
    if (sets_.cellCount() == 0) return nullptr;
    Node* node = pool_.take();
    if (node == nullptr) return nullptr;
    node->parent = nullptr;
    node->x = settings_.x0;
    node->y = settings_.y0;
    node->g = 0.0f;
    node->f = 0.0f;
    return node;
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

    // Whatever an earlier search left goes with the grid it was made on.
    release();
    settings_ = PlannerSettings{};

    // A cell has at most one node in the open list, so a larger capacity
    // changes nothing.
    const int32_t capacity = settings.openCapacity > 0 && settings.openCapacity < cells ? settings.openCapacity : cells;
    const int32_t nodeLimit = settings.nodeLimit > 0 ? settings.nodeLimit : cells;
    const double* map = settings.map;
    const float largest = largestMapValue(map, cells);
    if (largest == 0.0f) {
        sets_.reset(0, 0, 0);
        return 0;
    }
    // The costs are made from the map as the search reaches them.
    if (!sets_.reset(width, height, static_cast<uint32_t>(capacity), map, largest)) return 0;
    pool_.init(nodeLimit);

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

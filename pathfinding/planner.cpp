#include "pathfinding/planner.h"

#include <cstring>

namespace {

bool inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && x < width && y >= 0 && y < height;
}

// Positive doubles order like their bits, so one unsigned comparison finds
// the values that round to a positive finite float or to 0: not 0, not
// negative, not NaN, not past the float range (FLT_MAX as a double).
// Blocked cells lie scattered over a map, so the loops below select with
// masks instead of branches that would be mispredicted.
constexpr uint64_t kFloatMaxBits = 0x47EFFFFFE0000000u;

// The map value when it is usable, else 0.
double usableValue(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0u - static_cast<uint64_t>(bits - 1u < kFloatMaxBits);
    double kept;
    std::memcpy(&kept, &bits, sizeof kept);
    return kept;
}

// The largest usable value as a float; rounding keeps the order, so it is
// also the largest of the rounded values.
float largestCost(const double* map, int32_t cells) {
    double largest = 0.0;
    for (int32_t i = 0; i < cells; ++i) {
        const double v = usableValue(map[i]);
        largest = v > largest ? v : largest;
    }
    return static_cast<float>(largest);
}

// value / largest + 1 when it rounds to a positive float, else blocked.
float stepCost(double value, float largest) {
    const float cost = static_cast<float>(usableValue(value));
    const float scaled = cost / largest + 1.0f;
    const float blocked = kBlockedCell;
    uint32_t scaledBits, blockedBits;
    std::memcpy(&scaledBits, &scaled, sizeof scaledBits);
    std::memcpy(&blockedBits, &blocked, sizeof blockedBits);
    const uint32_t pick = 0u - static_cast<uint32_t>(cost > 0.0f);
    const uint32_t bits = (scaledBits & pick) | (blockedBits & ~pick);
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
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
    sets_.reset(width, height, static_cast<uint32_t>(capacity));
    const float largest = largestCost(settings.map, cells);
    if (largest == 0.0f) {
        sets_.reset(0, 0, 0);
        return 0;
    }
    // The dearest cell costs exactly 2, every other one more than 1.
    SearchSets::Cell* grid = sets_.cells();
    const double* map = settings.map;
    for (int32_t i = 0; i < cells; ++i) grid[i] = SearchSets::Cell{stepCost(map[i], largest), 0};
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

#include "pathfinding/planner.h"

#include <cstring>

namespace {

bool inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && x < width && y >= 0 && y < height;
}

// A value is usable when it rounds to a positive finite float or to 0: not
// 0, not negative, not NaN, not past the float range (FLT_MAX as a double).
// Blocked cells lie scattered over a map, so the loops below select with
// masks instead of branches that would be mispredicted, four cells at a
// time in vector registers where the machine has them.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr int32_t kGroup = 4;

typedef double Doubles __attribute__((vector_size(16)));
typedef int64_t DoubleMask __attribute__((vector_size(16)));
typedef float FloatPair __attribute__((vector_size(8)));
typedef float Floats __attribute__((vector_size(16)));
typedef int32_t FloatMask __attribute__((vector_size(16)));

Doubles load(const double* values) {
    Doubles v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

// The map values where usable, else 0.
Doubles usable(Doubles v) {
    const DoubleMask keep = (v > 0.0) & (v <= kFloatMax);
    return reinterpret_cast<Doubles>(reinterpret_cast<DoubleMask>(v) & keep);
}

Doubles larger(Doubles a, Doubles b) {
    const DoubleMask pick = a > b;
    return reinterpret_cast<Doubles>((reinterpret_cast<DoubleMask>(a) & pick) |
                                     (reinterpret_cast<DoubleMask>(b) & ~pick));
}

Floats choose(FloatMask pick, Floats a, Floats b) {
    return reinterpret_cast<Floats>((reinterpret_cast<FloatMask>(a) & pick) | (reinterpret_cast<FloatMask>(b) & ~pick));
}

// The largest usable value as a float; rounding keeps the order, so it is
// also the largest of the rounded values.
float largestCost(const double* map, int32_t cells) {
    Doubles largest[2] = {};
    int32_t i = 0;
    for (; i + kGroup <= cells; i += kGroup) {
        largest[0] = larger(largest[0], usable(load(map + i)));
        largest[1] = larger(largest[1], usable(load(map + i + 2)));
    }
    double tail[kGroup] = {};
    for (int32_t k = 0; i + k < cells; ++k) tail[k] = map[i + k];
    largest[0] = larger(largest[0], usable(load(tail)));
    largest[1] = larger(largest[1], usable(load(tail + 2)));
    const Doubles both = larger(largest[0], largest[1]);
    return static_cast<float>(both[0] > both[1] ? both[0] : both[1]);
}

// Each cell value / largest + 1 when it rounds to a positive float, else
// blocked; the cells start without a node.
void fillGroup(SearchSets::Cell* cells, const double* values, float largest) {
    const FloatPair first = __builtin_convertvector(usable(load(values)), FloatPair);
    const FloatPair second = __builtin_convertvector(usable(load(values + 2)), FloatPair);
    const Floats cost = __builtin_shufflevector(first, second, 0, 1, 2, 3);
    const Floats scaled = cost / largest + 1.0f;
    const FloatMask open = cost > 0.0f;
    const Floats step = choose(open, scaled, Floats{} + kBlockedCell);
    const Floats g = choose(open, Floats{} + SearchSets::kNoNode, Floats{} + SearchSets::kWall);
    const Floats low = __builtin_shufflevector(step, g, 0, 4, 1, 5);
    const Floats high = __builtin_shufflevector(step, g, 2, 6, 3, 7);
    static_assert(sizeof(SearchSets::Cell) == 2 * sizeof(float), "a cell is its step cost and its g");
    std::memcpy(cells, &low, sizeof low);
    std::memcpy(cells + 2, &high, sizeof high);
}

void fillRow(SearchSets::Cell* row, const double* values, int32_t width, float largest) {
    int32_t x = 0;
    for (; x + kGroup <= width; x += kGroup) fillGroup(row + x, values + x, largest);
    if (x == width) return;
    double tail[kGroup] = {};
    SearchSets::Cell cells[kGroup];
    for (int32_t k = 0; x + k < width; ++k) tail[k] = values[x + k];
    fillGroup(cells, tail, largest);
    for (int32_t k = 0; x + k < width; ++k) row[x + k] = cells[k];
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
    if (!sets_.reset(width, height, static_cast<uint32_t>(capacity))) return 0;
    const double* map = settings.map;
    const float largest = largestCost(map, cells);
    if (largest == 0.0f) {
        sets_.reset(0, 0, 0);
        return 0;
    }
    // The dearest cell costs exactly 2, every other one more than 1.
    for (int32_t y = 0; y < height; ++y)
        fillRow(sets_.row(y), map + static_cast<size_t>(width) * static_cast<size_t>(y), width, largest);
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

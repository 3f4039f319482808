/*
 * Carries out the path command. It rejects NaN coordinates and maps whose cells run past the
 * array's storage, then fills planner settings for straight moves with a clamped weight. It runs
 * setup, start and search in that order and copies the goal node's parent chain into out. Each
 * return after setup calls release.
 */
#include "pathfinding/find_path.h"

#include <cmath>

#include "pathfinding/astar_planner.h"
#include "values/saturate.h"

namespace {

// Keeps the weight in 0..1. NaN and negative values give 0, and 1 or more gives 1, so -3 becomes 0
// and 2.5 becomes 1.
float commandWeight(double weight) {
    if (std::isnan(weight) || weight < 0.0) return 0.0f;
    if (weight >= 1.0) return 1.0f;
    return static_cast<float>(weight);
}

}  // namespace

double findPath(const NumArray& map, NumArray& out, double weight, double x0, double y0, double x1, double y1) {
    // This returns before out is touched, so out keeps its old contents.
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return 0;

    PlannerSettings settings;
    settings.x0 = doubleToInt32(x0);
    settings.y0 = doubleToInt32(y0);
    settings.x1 = doubleToInt32(x1);
    settings.y1 = doubleToInt32(y1);
    settings.diagonalCost = 1;
    settings.diagonalMoves = 0;
    settings.nodeLimit = 0;
    settings.openCapacity = 0;
    settings.hashBits = 8;
    settings.weight = commandWeight(weight);
    settings.width = map.shape.size0;
    settings.height = map.shape.size1;
    settings.map = map.data;
    // The cells must lie inside the array's storage.
    const int64_t cells = int64_t{settings.width} * settings.height;
    // The product is taken in 64 bits so that a large width times height cannot overflow int32.
    if (map.data == nullptr || cells > map.shape.capacity) return 0;

    AStarPlanner planner;
    if (planner.setup(settings) == 0) return 0;
    planner.start();
    planner.search();

    const Node* node = planner.result();
    if (node == nullptr) {
        // An unreachable goal empties out, which sets it apart from the rejected requests that
        // leave out alone.
        out.dimension(0, 0, 0, 0);
        planner.release();
        return 0;
    }
    const int32_t n = planner.pathLength();
    out.dimension(n, 2);
    // The goal's node leads back to the start: rows fill from the last.
    for (int32_t row = n - 1; node != nullptr; node = node->parent, --row) {
        *out.element(row, 0) = node->x;
        *out.element(row, 1) = node->y;
    }
    planner.release();
    // This returns the row count of out as just sized, which is n.
    return out.dimensionSize(0);
}

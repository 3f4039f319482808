/*
 * Answers whether the goal can be reached before a full search runs, by a depth-first flood over
 * enterable cells from the start. Seen cells are kept in a bit set and pending ones on an explicit
 * stack. Neighbours of each cell are ordered by their distance to the goal, so the walk heads
 * toward it. The first time the goal turns up as a neighbour, the answer is true; an exhausted
 * stack means false.
 */
#include "pathfinding/reachability.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "pathfinding/grid_costs.h"

namespace {

struct Offset {
    int32_t dx, dy;
};

// The four straight moves come first, so the four-neighbour case uses just the first four entries.
constexpr Offset kAll[8] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Manhattan distance, worked in 64 bits so the differences cannot overflow.
int64_t distance(int64_t x, int64_t y, int64_t gx, int64_t gy) { return std::llabs(gx - x) + std::llabs(gy - y); }

}  // namespace

bool goalReachable(const ReachabilityQuestion& q) {
    const size_t width = static_cast<size_t>(q.width);
    const size_t cells = width * static_cast<size_t>(q.height);
    const size_t goal = static_cast<size_t>(q.x1) + width * static_cast<size_t>(q.y1);
    if (!mapValueEnterable(q.map[goal])) return false;
    // A cell is marked when it goes on the stack, so it goes there once.
    // Without the room for that, the search itself finds out.
    std::unique_ptr<uint64_t[]> seen(new (std::nothrow) uint64_t[cells / 64 + 1]());
    std::unique_ptr<uint32_t[]> stack(new (std::nothrow) uint32_t[cells]);
    if (!seen || !stack) return true;
    // Cell n is bit n % 64 of word n / 64; cell 130, for example, is bit 2 of word 2.
    auto marked = [&seen](size_t n) { return (seen[n / 64] >> (n % 64) & 1u) != 0; };
    auto mark = [&seen](size_t n) { seen[n / 64] |= uint64_t{1} << (n % 64); };
    size_t top = 0;
    const size_t start = static_cast<size_t>(q.x0) + width * static_cast<size_t>(q.y0);
    mark(start);
    stack[top++] = static_cast<uint32_t>(start);
    const int32_t moves = q.diagonals ? 8 : 4;
    while (top > 0) {
        const size_t cell = stack[--top];
        const int32_t x = static_cast<int32_t>(cell % width);
        const int32_t y = static_cast<int32_t>(cell / width);
        // The open neighbours, pushed farthest from the goal first so that
        // the nearest comes off the stack next.
        uint32_t next[8];
        int64_t away[8];
        int32_t found = 0;
        for (int32_t m = 0; m < moves; ++m) {
            const int32_t nx = x + kAll[m].dx, ny = y + kAll[m].dy;
            if (nx < 0 || ny < 0 || nx >= q.width || ny >= q.height) continue;
            const size_t n = static_cast<size_t>(nx) + width * static_cast<size_t>(ny);
            if (marked(n) || !mapValueEnterable(q.map[n])) continue;
            // The goal is tested before it would be marked, so it is reported the first time it is
            // reached.
            if (n == goal) return true;
            mark(n);
            const int64_t d = distance(nx, ny, q.x1, q.y1);
            int32_t at = found++;
            // Insertion keeps away descending. A neighbour at equal distance is not shifted past,
            // so the one found earlier stays ahead and is popped after it.
            for (; at > 0 && away[at - 1] < d; --at) {
                next[at] = next[at - 1];
                away[at] = away[at - 1];
            }
            next[at] = static_cast<uint32_t>(n);
            away[at] = d;
        }
        for (int32_t i = 0; i < found; ++i) stack[top++] = next[i];
    }
    return false;
}

// Comparing a frame of the renderer with one of a peer drawing the same
// calls: colours that agree within one RGB565 step, and for the rest
// whether a close colour lies within a small radius in the other frame
// (the renderer snaps vertices to whole pixels and draws inclusive spans).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace frame_compare {

constexpr int SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240;

inline bool closeColour(uint16_t a, uint16_t b, int steps = 1) {
    return std::abs((a >> 11) - (b >> 11)) <= steps && std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= steps &&
           std::abs((a & 31) - (b & 31)) <= steps;
}

struct Difference {
    int differing = 0;    // pixels whose colours are not within one step
    int unexplained = 0;  // of those, pixels with no close colour within the radius in the other frame
    std::string where;    // the first unexplained pixel
    std::vector<std::pair<int, int>> positions;  // of the unexplained pixels
};

// A colour close to value within radius of (x, y) in a screen-sized frame.
inline bool nearby(const std::vector<uint16_t>& frame, int x, int y, uint16_t value, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && u < SCREEN_WIDTH && v >= 0 && v < SCREEN_HEIGHT &&
                closeColour(frame[v * SCREEN_WIDTH + u], value))
                return true;
        }
    return false;
}

inline Difference compare(const std::vector<uint16_t>& ours, const std::vector<uint16_t>& mesa, int radius) {
    Difference d;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const uint16_t a = ours[y * SCREEN_WIDTH + x], b = mesa[y * SCREEN_WIDTH + x];
            if (closeColour(a, b)) continue;
            ++d.differing;
            if (!nearby(mesa, x, y, a, radius) || !nearby(ours, x, y, b, radius)) {
                d.positions.push_back({x, y});
                if (d.unexplained++ == 0)
                    d.where = std::to_string(x) + "," + std::to_string(y) + " ours " + std::to_string(a) + " mesa " +
                              std::to_string(b);
            }
        }
    return d;
}

}  // namespace frame_compare

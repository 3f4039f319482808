/*
 * Drawing on a row-major grid of w × h Rgb pixels whose every shape goes through set, which drops
 * pixels outside the picture, or blend, which mixes a colour over the current pixel, or in
 * hard-edge mode covers it only from weight 0.5 up. Rings and discs weigh each pixel by its
 * distance from the centre, a line is a row of discs, triangles test pixel centres against
 * barycentric weights, and text stamps glyphBit blocks twice: shadow first, colour over it.
 */
#include "tools/media/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to 0..255, then rounds to nearest, so 254.6 gives 255 and -3 gives 0.
uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v)))); }

}  // namespace

// t is not clamped here; a t outside 0..1 extrapolates and channel then clamps each component.
Rgb mix(Rgb a, Rgb b, double t) {
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t), channel(a.b + (b.b - a.b) * t)};
}

// The pixel count is computed in size_t, so width * height cannot overflow int.
Canvas::Canvas(int width, int height, Rgb fill) : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill) {}

void Canvas::set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w && y < h) pixels[static_cast<size_t>(y) * w + x] = c;
}

void Canvas::blend(int x, int y, Rgb c, double alpha) {
    // Must come before get, which does no bounds check.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    if (hardEdges) {
        if (alpha >= 0.5) set(x, y, c);
        return;
    }
    set(x, y, mix(get(x, y), c, std::min(1.0, std::max(0.0, alpha))));
}

void Canvas::verticalGradient(int y0, int y1, Rgb top, Rgb bottom) {
    for (int y = y0; y < y1; ++y) {
        // Dividing by y1 - 1 - y0 puts exactly bottom on the last row: for 0..150, row 149 gets t
        // = 1. A single row gets top, and y1 <= y0 draws nothing.
        Rgb c = mix(top, bottom, y1 - 1 > y0 ? double(y - y0) / (y1 - 1 - y0) : 0.0);
        for (int x = 0; x < w; ++x) set(x, y, c);
    }
}

// Pixel (x, y) is measured from its integer corner, and t is capped at 1, so everything beyond
// radius is the edge colour.
void Canvas::radialGradient(double cx, double cy, double radius, Rgb centre, Rgb edge) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, mix(centre, edge, std::min(1.0, std::hypot(x - cx, y - cy) / radius)));
}

// Non-positive rw or rh draws nothing; clipping comes from set.
void Canvas::fillRect(int x, int y, int rw, int rh, Rgb c) {
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) set(i, j, c);
}

// Four strips t thick, the corners drawn twice; a t over half the size fills the box.
void Canvas::frameRect(int x, int y, int rw, int rh, int t, Rgb c) {
    fillRect(x, y, rw, t, c);
    fillRect(x, y + rh - t, rw, t, c);
    fillRect(x, y, t, rh, c);
    fillRect(x + rw - t, y, t, rh, c);
}

// A negative inner radius selects the branch with no inner edge.
void Canvas::disc(double cx, double cy, double radius, Rgb c) { ring(cx, cy, -1.0, radius, c); }

void Canvas::ring(double cx, double cy, double inner, double outer, Rgb c) {
    // The box is padded by one pixel so the soft edge past outer is reached.
    int x0 = static_cast<int>(std::floor(cx - outer - 1)), x1 = static_cast<int>(std::ceil(cx + outer + 1));
    int y0 = static_cast<int>(std::floor(cy - outer - 1)), y1 = static_cast<int>(std::ceil(cy + outer + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double d = std::hypot(x - cx, y - cy);
            // Weight is the smaller of the outer and inner edge terms. With outer 24, d = 24 gives
            // 0.5 and d = 24.5 gives 0; weights over 1 are clamped in blend.
            double a = std::min(outer + 0.5 - d, inner < 0 ? 1.0 : d - inner + 0.5);
            if (a > 0) blend(x, y, c, a);
        }
}

void Canvas::line(double x0, double y0, double x1, double y1, double thickness, Rgb c) {
    double length = std::hypot(x1 - x0, y1 - y0);
    // Two discs per pixel of length; a zero-length line still stamps two discs on one point.
    int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, c);
    }
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c) {
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // The signed area makes a and b positive inside whichever way the vertices wind; zero means
    // the points are collinear.
    double area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) return;
    int minX = static_cast<int>(std::floor(std::min({x0, x1, x2}))), maxX = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
    int minY = static_cast<int>(std::floor(std::min({y0, y1, y2}))), maxY = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // a and b weigh vertices 0 and 1, the third weight is 1 - a - b; inside when all are
            // non-negative, and set without blending.
            double a = edge(x1, y1, x2, y2, px, py) / area, b = edge(x2, y2, x0, y0, px, py) / area;
            if (a >= 0 && b >= 0 && a + b <= 1) set(x, y, c);
        }
}

void Canvas::text(const std::string& s, int x, int y, int scale, Rgb colour, Rgb shadow) {
    // The shadow pass, offset one block down-right, goes first so the colour pass covers it.
    for (int pass = 0; pass < 2; ++pass) {
        int offset = pass == 0 ? scale : 0;
        Rgb c = pass == 0 ? shadow : colour;
        for (size_t i = 0; i < s.size(); ++i)
            for (int r = 0; r < 6; ++r)
                for (int q = 0; q < 5; ++q)
                    if (glyphBit(static_cast<unsigned char>(s[i]), q, r))
                        fillRect(x + static_cast<int>(i) * 6 * scale + q * scale + offset, y + r * scale + offset, scale,
                                 scale, c);
    }
}

void Canvas::textCentred(const std::string& s, int y, int scale, Rgb colour, Rgb shadow) {
    // Integer halving; a text wider than the picture starts at a negative x and is clipped by set.
    text(s, (w - textWidth(s, scale)) / 2, y, scale, colour, shadow);
}

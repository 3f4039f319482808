// A 24-bit picture in memory to draw the game's media on: fills, gradients,
// discs, rings, lines, triangles and text in the media maker's glyph shapes
// at any whole-number scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Linear mix of two colours, t in 0..1.
Rgb mix(Rgb a, Rgb b, double t);

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return w; }
    int height() const { return h; }
    Rgb get(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    // Pixels outside the picture are ignored.
    void set(int x, int y, Rgb c);
    // Mixes c over the pixel with weight alpha (0..1). With hard edges (for
    // pictures with a colour key, where a mixed edge would show as a fringe)
    // a pixel is either covered, from alpha 0.5 on, or left alone.
    void blend(int x, int y, Rgb c, double alpha);
    void setHardEdges(bool on) { hardEdges = on; }

    void verticalGradient(int y0, int y1, Rgb top, Rgb bottom);
    void radialGradient(double cx, double cy, double radius, Rgb centre, Rgb edge);
    void fillRect(int x, int y, int rw, int rh, Rgb c);
    void frameRect(int x, int y, int rw, int rh, int thickness, Rgb c);
    // Discs and rings with a one-pixel soft edge.
    void disc(double cx, double cy, double radius, Rgb c);
    void ring(double cx, double cy, double inner, double outer, Rgb c);
    void line(double x0, double y0, double x1, double y1, double thickness, Rgb c);
    void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgb c);
    // Every column x from y = top(x) down to y1 (exclusive) in c; heights
    // come from the caller's profile.
    template <typename Profile>
    void fillBelow(Profile top, int y1, Rgb c) {
        for (int x = 0; x < w; ++x)
            for (int y = static_cast<int>(top(x)); y < y1; ++y) set(x, y, c);
    }

    // Text in the glyph shapes (5 x 6 a character, advance 6), each
    // glyph pixel a scale x scale block, with a shadow one block down-right.
    void text(const std::string& s, int x, int y, int scale, Rgb colour, Rgb shadow);
    void textCentred(const std::string& s, int y, int scale, Rgb colour, Rgb shadow);
    static int textWidth(const std::string& s, int scale) { return static_cast<int>(s.size()) * 6 * scale; }

    const std::vector<Rgb>& data() const { return pixels; }

private:
    int w, h;
    bool hardEdges = false;
    std::vector<Rgb> pixels;
};

// Whether glyph pixel (column q 0..4, row r 0..5) of character c is set in
// the media maker's glyph shapes (row 4 is the baseline, row 5 holds only
// descenders); characters outside 32..126 have none.
bool glyphBit(unsigned char c, int q, int r);

// A small deterministic generator (xorshift32), the same on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }

private:
    uint32_t s;
};

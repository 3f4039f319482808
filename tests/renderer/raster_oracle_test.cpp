// Drawing through the GL calls against Mesa's off-screen library given the
// same calls: coverage, flat colours, depth, culling, every primitive mode
// and clipping. The renderer differs from Mesa on purpose in four ways, and
// the comparisons allow exactly for them:
//  - vertices are snapped to whole pixels (the floor of the viewport
//    mapping), so with arbitrary coordinates edges may move by a pixel;
//  - spans include both their left and right pixel and triangles their
//    last row, so edges on the right and at the bottom are one pixel wider;
//  - flat colour comes from the lowest vertex on screen, not the last one;
//  - the clear colour is the floor of the channel, not the nearest value.
#include "tests/renderer/frame_compare.h"
#include "mesa_oracle.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\n";
}

namespace {

constexpr int W = 320, H = 240;

using frame_compare::closeColour;
using frame_compare::compare;
using frame_compare::Difference;

class RasterOracle : public MesaOracle {
protected:
    // Both implementations get the same calls: a screen-sized orthographic
    // view (object (x, y) is window position (x, y) from the top left), the
    // depth test, and a black clear.
    template <class Scene>
    void draw(Scene scene, bool perspective = false) {
        auto run = [&](const auto& g) {
            g.viewport(0, 0, W, H);
            g.matrixMode(GL_PROJECTION);
            g.loadIdentity();
            if (perspective)
                g.frustum(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 20.0f);
            else
                g.ortho(0, float(W), float(H), 0, -1, 1);
            g.matrixMode(GL_MODELVIEW);
            g.loadIdentity();
            g.depthTest();
            g.clearColor(0, 0, 0);
            g.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene(g);
            g.finish();
        };
        onBoth(run);
    }

    int lit(const std::vector<uint16_t>& f) const { return int(W * H - std::count(f.begin(), f.end(), 0)); }
};

struct Colour {
    float r, g, b;
};

// 180 distinct colours whose RGB565 forms are at least six steps apart in
// some channel, so that a one-step tolerance never confuses two triangles.
Colour paletteColour(int i) {
    return {float((i % 6) * 6) / 31.0f, float((i / 6 % 6) * 12) / 63.0f, float((i / 36 % 5) * 7 + 2) / 31.0f};
}

TEST_F(RasterOracle, RandomTrianglesCoverTheSamePixels) {
    for (bool whole : {false, true}) {
        std::mt19937 random(whole ? 3 : 4);
        // Fractional coordinates may run past the screen (clipped pieces get
        // fractional vertices again); integer ones stay inside it.
        std::uniform_real_distribution<float> centreX(whole ? 40.0f : -20.0f, whole ? 280.0f : 340.0f),
            centreY(whole ? 40.0f : -20.0f, whole ? 200.0f : 260.0f), offset(-39.0f, 39.0f);
        struct Tri {
            float x[3], y[3], z;
            Colour c;
        };
        std::vector<Tri> tris(150);
        for (size_t i = 0; i < tris.size(); ++i) {
            Tri& t = tris[i];
            float cx = centreX(random), cy = centreY(random);
            for (int k = 0; k < 3; ++k) {
                t.x[k] = cx + offset(random);
                t.y[k] = cy + offset(random);
                // Integer screen points: every vertex at a pixel centre.
                if (whole) t.x[k] = std::floor(t.x[k]) + 0.5f, t.y[k] = std::floor(t.y[k]) + 0.5f;
            }
            t.z = -0.9f + 1.8f * float(i) / float(tris.size());  // one depth per triangle, all distinct
            t.c = paletteColour(int(i));
        }
        draw([&](const auto& g) {
            g.begin(GL_TRIANGLES);
            for (const Tri& t : tris) {
                g.color(t.c.r, t.c.g, t.c.b);
                for (int k = 0; k < 3; ++k) g.vertex(t.x[k], t.y[k], t.z);
            }
            g.end();
        });
        Difference d = compare(frame, theirs(), whole ? 1 : 2);
        EXPECT_GT(lit(theirs()), W * H * 2 / 5) << "the scene covers much of the screen";
        EXPECT_LE(d.differing, W * H * 5 / 100) << (whole ? "whole" : "fractional") << " coordinates";
        if (whole) {
            // Every difference is within 1 pixel, except that the renderer
            // draws the pixel of a sharp vertex itself (inclusive spans),
            // where Mesa's nearest pixel of that triangle may be 2 away, and
            // the edge pixels of slivers thinner than a pixel centre, which
            // Mesa leaves out altogether.
            std::set<std::pair<int, int>> tips;
            for (const Tri& t : tris)
                for (int k = 0; k < 3; ++k) tips.insert({int(t.x[k]), int(t.y[k])});
            int away = 0;
            for (auto& p : d.positions) away += !tips.count(p);
            EXPECT_LE(away, 10) << "pixels beyond 1 pixel away, not at a vertex: " << d.where;
            EXPECT_LE(d.unexplained, int(tris.size()) / 2);
        } else {
            EXPECT_LE(d.unexplained, W * H / 1000) << d.where;
        }
    }
}

TEST_F(RasterOracle, FlatColoursAgreeWithinOneStepAndComeFromTheLowestVertex) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    std::vector<Colour> colours(16);
    for (Colour& c : colours) c = {channel(random), channel(random), channel(random)};
    // Sixteen triangles in a 4 x 4 grid whose last vertex is the lowest, so
    // both implementations take their flat colour from the same vertex.
    auto grid = [&](const auto& g, bool lastLowest) {
        g.shadeModel(GL_FLAT);
        g.begin(GL_TRIANGLES);
        for (int i = 0; i < 16; ++i) {
            float x = 10.0f + 78.0f * float(i % 4), y = 8.0f + 58.0f * float(i / 4);
            const Colour& a = colours[i];
            const Colour& b = colours[(i + 5) % 16];
            g.color(b.r, b.g, b.b);
            g.vertex(x, y, 0);
            if (lastLowest) {
                g.vertex(x + 60, y + 5, 0);
                g.color(a.r, a.g, a.b);
                g.vertex(x + 20, y + 50, 0);
            } else {
                g.vertex(x + 20, y + 50, 0);
                g.color(a.r, a.g, a.b);
                g.vertex(x + 60, y + 5, 0);
            }
        }
        g.end();
    };
    draw([&](const auto& g) { grid(g, true); });
    for (int i = 0; i < 16; ++i) {
        int x = 10 + 78 * (i % 4) + 25, y = 8 + 58 * (i / 4) + 15;
        EXPECT_TRUE(closeColour(frame[y * W + x], theirs()[y * W + x]))
            << i << ": " << frame[y * W + x] << " vs " << theirs()[y * W + x];
        EXPECT_NE(frame[y * W + x], 0);
    }
    // The last vertex higher up: Mesa keeps its colour, the renderer takes the
    // lowest vertex's (the first one's colour b here).
    draw([&](const auto& g) { grid(g, false); });
    for (int i = 0; i < 16; ++i) {
        int x = 10 + 78 * (i % 4) + 25, y = 8 + 58 * (i / 4) + 15;
        const Colour& b = colours[(i + 5) % 16];
        uint16_t lowest = uint16_t((int(b.r * 31 + 0.5f) << 11) | (int(b.g * 63 + 0.5f) << 5) | int(b.b * 31 + 0.5f));
        EXPECT_TRUE(closeColour(frame[y * W + x], lowest)) << i;
    }
}

TEST_F(RasterOracle, SmoothColoursAgreeInsideTriangles) {
    std::mt19937 random(6);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    std::vector<Colour> corners(36);
    for (Colour& c : corners) c = {channel(random), channel(random), channel(random)};
    draw([&](const auto& g) {
        g.shadeModel(GL_SMOOTH);
        g.begin(GL_TRIANGLES);
        for (int i = 0; i < 12; ++i) {
            float x = 6.5f + 78.0f * float(i % 4), y = 6.5f + 78.0f * float(i / 4);
            const float at[3][2] = {{x, y}, {x + 72, y + 10}, {x + 15, y + 70}};
            for (int k = 0; k < 3; ++k) {
                const Colour& c = corners[i * 3 + k];
                g.color(c.r, c.g, c.b);
                g.vertex(at[k][0], at[k][1], 0);
            }
        }
        g.end();
    });
    // Pixels whose whole neighbourhood is inside a triangle in both frames.
    int compared = 0, worst = 0;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && frame[(y + dy) * W + x + dx] != 0 && theirs()[(y + dy) * W + x + dx] != 0;
            if (!inside) continue;
            uint16_t a = frame[y * W + x], b = theirs()[y * W + x];
            int d = std::max({std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                              std::abs((a & 31) - (b & 31))});
            worst = std::max(worst, d);
            ++compared;
        }
    EXPECT_GT(compared, 12 * 1500);
    EXPECT_LE(worst, 1) << "every channel within one RGB565 step of Mesa's interpolation";
}

TEST_F(RasterOracle, TheNearerTriangleWinsWhereTwoCross) {
    draw([&](const auto& g) {
        g.begin(GL_TRIANGLES);
        // The view looks down -z: object z 0.8 is near, -0.8 far.
        g.color(1, 0, 0);  // leans from near on the left to far on the right
        g.vertex(20, 20, 0.8f);
        g.vertex(300, 60, -0.8f);
        g.vertex(40, 220, 0.8f);
        g.color(0, 0, 1);  // the other way round
        g.vertex(300, 10, 0.8f);
        g.vertex(280, 230, 0.8f);
        g.vertex(10, 120, -0.8f);
        g.end();
    });
    Difference d = compare(frame, theirs(), 2);
    EXPECT_LE(d.unexplained, 3) << d.where;
    EXPECT_EQ(frame[120 * W + 40], 0xF800) << "red is nearer on the left";
    EXPECT_EQ(frame[120 * W + 260], 0x001F) << "blue is nearer on the right";
    EXPECT_EQ(theirs()[120 * W + 40], 0xF800);
    EXPECT_EQ(theirs()[120 * W + 260], 0x001F);
}

TEST_F(RasterOracle, CullingAndFrontFacesPickTheSameTriangles) {
    struct {
        bool cull;
        int face, front;
        int litLeft, litRight;  // expected: whether each triangle shows
    } cases[] = {
        {false, GL_BACK, GL_CCW, 1, 1},        {true, GL_BACK, GL_CCW, 1, 0},  {true, GL_BACK, GL_CW, 0, 1},
        {true, GL_FRONT, GL_CCW, 0, 1},        {true, GL_FRONT, GL_CW, 1, 0},
        {true, GL_FRONT_AND_BACK, GL_CCW, 0, 0},
    };
    for (auto& k : cases) {
        draw([&](const auto& g) {
            if (k.cull) g.enable(GL_CULL_FACE);
            g.cullFace(k.face);
            g.frontFace(k.front);
            g.color(1, 1, 0);
            g.begin(GL_TRIANGLES);
            // Counter-clockwise on the screen (the view flips y, so both
            // implementations see the same screen winding) ...
            g.vertex(20.5f, 20.5f, 0);
            g.vertex(40.5f, 200.5f, 0);
            g.vertex(140.5f, 100.5f, 0);
            // ... and clockwise.
            g.vertex(180.5f, 20.5f, 0);
            g.vertex(300.5f, 100.5f, 0);
            g.vertex(200.5f, 200.5f, 0);
            g.end();
        });
        Difference d = compare(frame, theirs(), 1);
        EXPECT_EQ(d.unexplained, 0) << k.face << " " << k.front << " " << d.where;
        EXPECT_EQ(frame[100 * W + 60] != 0, bool(k.litLeft)) << k.face << " " << k.front;
        EXPECT_EQ(frame[100 * W + 220] != 0, bool(k.litRight)) << k.face << " " << k.front;
        EXPECT_EQ(theirs()[100 * W + 60] != 0, bool(k.litLeft));
        EXPECT_EQ(theirs()[100 * W + 220] != 0, bool(k.litRight));
    }
}

TEST_F(RasterOracle, EveryPrimitiveModeDrawsTheSameShapes) {
    // Vertex lists that make well-formed shapes in each mode: a zigzag for
    // the strips, quads listed around their corners, a convex polygon.
    const std::vector<std::vector<float>> zigzag = {{30, 40},  {40, 180}, {100, 30}, {110, 200},
                                                    {170, 50}, {190, 190}, {250, 20}, {290, 210}};
    const std::vector<std::vector<float>> scattered = {{30, 30},  {120, 40}, {60, 110}, {150, 120},
                                                       {90, 190}, {200, 170}, {250, 60}, {290, 210}};
    const std::vector<std::vector<float>> quads = {{20, 20},  {130, 30},  {140, 110}, {30, 100},
                                                   {170, 120}, {300, 130}, {290, 220}, {160, 200}};
    const std::vector<std::vector<float>> convex = {{160, 20}, {260, 60}, {240, 180}, {110, 210}, {60, 100}};
    struct {
        int mode, polygonMode;
        const std::vector<std::vector<float>>* points;
        int count;
    } cases[] = {
        {GL_POINTS, GL_FILL, &scattered, 8},     {GL_LINES, GL_FILL, &scattered, 8},
        {GL_LINE_STRIP, GL_FILL, &scattered, 8}, {GL_LINE_LOOP, GL_FILL, &scattered, 8},
        {GL_TRIANGLES, GL_FILL, &scattered, 6},  {GL_TRIANGLE_STRIP, GL_FILL, &zigzag, 8},
        {GL_TRIANGLE_FAN, GL_FILL, &convex, 5},  {GL_QUADS, GL_FILL, &quads, 8},
        {GL_QUAD_STRIP, GL_FILL, &zigzag, 8},    {GL_POLYGON, GL_FILL, &convex, 5},
        {GL_QUADS, GL_LINE, &quads, 8},          {GL_POLYGON, GL_POINT, &convex, 5},
        {GL_TRIANGLES, GL_LINE, &scattered, 6},  {GL_QUADS, GL_POINT, &quads, 4},
    };
    for (auto& k : cases) {
        draw([&](const auto& g) {
            g.polygonMode(GL_FRONT_AND_BACK, k.polygonMode);
            g.color(0, 1, 1);
            g.begin(k.mode);
            for (int i = 0; i < k.count; ++i) g.vertex((*k.points)[i][0] + 0.5f, (*k.points)[i][1] + 0.5f, 0);
            g.end();
        });
        Difference d = compare(frame, theirs(), 1);
        EXPECT_GT(lit(frame), 0) << "mode " << k.mode;
        EXPECT_EQ(d.unexplained, 0) << "mode " << k.mode << " polygon mode " << k.polygonMode << ": " << d.where;
        if (k.mode == GL_POINTS || k.polygonMode == GL_POINT) {
            EXPECT_EQ(lit(frame), lit(theirs())) << k.mode;
        }
    }
}

TEST_F(RasterOracle, LinesAndTrianglesCrossingTheViewVolumeAreClippedAlike) {
    draw(
        [&](const auto& g) {
            g.begin(GL_TRIANGLES);
            g.color(1, 0, 0);  // through the near plane
            g.vertex(-0.5f, -0.4f, -0.5f);
            g.vertex(0.6f, -0.2f, -6.0f);
            g.vertex(-0.2f, 0.7f, -6.0f);
            g.color(0, 1, 0);  // beyond the left and bottom sides
            g.vertex(-9.0f, -2.0f, -8.0f);
            g.vertex(2.0f, -9.0f, -8.0f);
            g.vertex(1.0f, 1.0f, -8.0f);
            g.color(0, 0, 1);  // past the far plane
            g.vertex(1.0f, 0.2f, -10.0f);
            g.vertex(5.0f, 2.0f, -30.0f);
            g.vertex(2.0f, 3.0f, -12.0f);
            g.end();
            g.begin(GL_LINES);
            g.color(1, 1, 1);
            g.vertex(-5.0f, 0.0f, -3.0f);  // across the whole view
            g.vertex(5.0f, 0.3f, -3.0f);
            g.vertex(0.0f, -1.0f, -0.5f);  // from behind the near plane
            g.vertex(0.3f, 0.5f, -4.0f);
            g.end();
        },
        true);
    Difference d = compare(frame, theirs(), 2);
    EXPECT_GT(lit(frame), W * H / 5);
    EXPECT_LE(d.differing, W * H * 3 / 100);
    EXPECT_LE(d.unexplained, 10) << d.where;
}

TEST_F(RasterOracle, ClearColourIsTheFloorOfEachChannel) {
    draw([&](const auto& g) {
        g.clearColor(0.5f, 0.5f, 0.5f);
        g.clear(GL_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ(frame[0], 0x7BEF) << "15, 31, 15: the floor of 15.5 and 31.5";
    EXPECT_EQ(theirs()[0], 0x8410) << "Mesa rounds to 16, 32, 16";
    EXPECT_TRUE(closeColour(frame[0], theirs()[0]));
}

}  // namespace

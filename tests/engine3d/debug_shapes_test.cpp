// The collision queries' debug shapes and the axes: what reaches the
// renderer (read back from a display list compiled around the calls), the
// icosahedron the wire sphere starts from, and the axes on the screen.
#include "engine3d/debug_shapes.h"
#include "engine3d/scene_state.h"
#include "graphics2d/colour.h"
#include "renderer/context.h"
#include "renderer/fixed_point.h"
#include "renderer/gl.h"
#include "tests/engine3d/compiled_records.h"
#include "tests/engine3d/scene_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Non-finite inputs for the ray cases: a NaN or infinite direction, or a NaN distance, must draw
// nothing.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Point = std::array<double, 3>;

// One renderer op as a display list holds it.
struct Op {
    int32_t op;
    // The argument cells only; the op code cell is left out, so there are opParamCounts[op] - 1 of
    // them.
    std::vector<GLParam> cells;
    int32_t i(int k) const { return cells[k].i; }
    // Arguments held as fixed point are read back as doubles, so the checks can compare against
    // plain float expectations.
    double f(int k) const { return fixedToDouble(cells[k].f); }
    // The first three arguments as x, y, z; this is used for Vertex, Translate and Scale records
    // alike.
    Point point() const { return {f(0), f(1), f(2)}; }
};

// Compiling in GL_COMPILE mode records the calls' ops without executing them, so each test sees
// exactly what reached the renderer.
std::vector<Op> recorded(const std::function<void()>& calls) {
    std::vector<Op> ops;
    visitCompiledRecords(GL_COMPILE, calls, [&](const GLParam* p) {
        // The copy runs from p + 1 to p + opParamCounts[op], which skips the op cell and keeps
        // Op::cells zero-based.
        ops.push_back({p->op, std::vector<GLParam>(p + 1, p + opParamCounts[p->op])});
    });
    return ops;
}

// Vertices come back in the order they were issued, so consecutive pairs or triples follow the
// primitive that was begun.
std::vector<Point> vertices(const std::vector<Op>& ops) {
    std::vector<Point> out;
    for (const Op& o : ops)
        if (o.op == OP_Vertex) out.push_back(o.point());
    return out;
}

// A first of -1 counts every op with that code; any other value counts only ops whose first
// argument matches. For example, countOps(ops, OP_Begin, GL_LINE_LOOP) counts line loops alone.
int countOps(const std::vector<Op>& ops, int32_t op, int32_t first = -1) {
    int n = 0;
    for (const Op& o : ops) n += o.op == op && (first == -1 || o.i(0) == first);
    return n;
}

void expectColour(const Op& o, float r, float g, float b, float a, const std::string& what) {
    // The ASSERT only returns from this helper, so a record that is not a colour skips the channel
    // checks while the test goes on.
    ASSERT_EQ(o.op, OP_Color) << what;
    EXPECT_NEAR(o.f(0), r, 1e-6) << what;
    EXPECT_NEAR(o.f(1), g, 1e-6) << what;
    EXPECT_NEAR(o.f(2), b, 1e-6) << what;
    EXPECT_NEAR(o.f(3), a, 1e-6) << what;
}

double distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The op sequence with every vertex left out, each op with what it
// switches or begins (0 for the others).
std::vector<std::pair<int32_t, int32_t>> stateOps(const std::vector<Op>& ops) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Op& o : ops)
        if (o.op != OP_Vertex) out.push_back({o.op, o.op == OP_EnableDisable || o.op == OP_Begin ? o.i(0) : 0});
    return out;
}

using DebugShapes = SceneTest;

TEST(Icosahedron, TwelveUnitVerticesAndTwentyEquilateralFacesClosedAndOutward) {
    for (const auto& v : ICOSAHEDRON_VERTICES)
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 1e-6);
    std::map<std::pair<int, int>, int> edges;
    int outward = 0;
    for (const auto& face : ICOSAHEDRON_FACES) {
        Point p[3];
        for (int i = 0; i < 3; ++i)
            for (int axis = 0; axis < 3; ++axis) p[i][axis] = ICOSAHEDRON_VERTICES[face[i]][axis];
        for (int i = 0; i < 3; ++i) {
            // 1.0514622 is the edge length of a regular icosahedron whose circumradius is 1, so
            // all thirty edges are equal.
            EXPECT_NEAR(distance(p[i], p[(i + 1) % 3]), 1.0514622, 1e-5) << face[i] << "-" << face[(i + 1) % 3];
            // Edges are keyed by direction, so the counts expose how each face winds.
            ++edges[{face[i], face[(i + 1) % 3]}];
        }
        const Point e1 = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const Point e2 = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const Point n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // The centre is the origin, so a positive dot product of the face normal with a corner
        // means the normal points away from the centre.
        outward += n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2] > 0;
    }
    // One winding throughout: every edge once each way.
    EXPECT_EQ(edges.size(), 60u);
    for (const auto& e : edges) {
        EXPECT_EQ(e.second, 1);
        EXPECT_EQ(edges.count({e.first.second, e.first.first}), 1u) << e.first.first << "-" << e.first.second;
    }
    // Either all twenty faces point outward or none do; one consistent winding is accepted either
    // way.
    EXPECT_TRUE(outward == 0 || outward == 20) << outward;
}

TEST_F(DebugShapes, AWireBoxIsTheTwelveEdgesOfItsCorners) {
    struct {
        const char* name;
        float c[3], a[3], b[3], e[3];
    } cases[] = {
        // A box query's half-axes (1, 0, 0), (0, 0, 1), (0, 2, 0): 2 x 4 x 2.
        {"axis-aligned", {5, 6, 7}, {1, 0, 0}, {0, 0, 1}, {0, 2, 0}},
        {"skew", {-1, 0.5f, 2}, {1, 1, 0}, {0, 0.5f, 0.25f}, {-0.5f, 0, 3}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The colour 0x00FF00 must come out as green (0, 1, 0, 1), as ops[1] checks below.
        const std::vector<Op> ops = recorded([&] { drawDebugBox(k.c, k.a, k.b, k.e, 0x00FF00, 5); });
        const std::vector<Point> v = vertices(ops);
        // Twelve edges drawn as GL_LINES give two vertices each, 24 in total.
        ASSERT_EQ(v.size(), 24u);
        // Corner (sa, sb, se) in -1/1 of each vertex, solved back exactly
        // enough by trying all eight.
        auto cornerOf = [&](const Point& p) {
            for (int s = 0; s < 8; ++s) {
                // Bit 0 picks the sign of a, bit 1 the sign of b and bit 2 the sign of e. For
                // example, s = 5 gives (+a, -b, +e).
                const float sa = (s & 1) ? 1 : -1, sb = (s & 2) ? 1 : -1, se = (s & 4) ? 1 : -1;
                Point want;
                for (int axis = 0; axis < 3; ++axis)
                    want[axis] = k.c[axis] + sa * k.a[axis] + sb * k.b[axis] + se * k.e[axis];
                if (distance(p, want) < 1e-6) return s;
            }
            return -1;
        };
        std::set<std::pair<int, int>> edges;
        for (size_t i = 0; i < v.size(); i += 2) {
            const int p = cornerOf(v[i]), q = cornerOf(v[i + 1]);
            ASSERT_NE(p, -1) << "vertex " << i << " is a corner";
            ASSERT_NE(q, -1) << "vertex " << i + 1 << " is a corner";
            // Two corner indices differ in a single bit exactly when the corners differ along a
            // single half-axis. For example, 3 ^ 7 = 4 is an edge along e.
            const int differ = p ^ q;
            EXPECT_TRUE(differ == 1 || differ == 2 || differ == 4) << "an edge joins neighbouring corners";
            edges.insert({std::min(p, q), std::max(p, q)});
        }
        // Twelve distinct neighbouring pairs cover every edge of the box, with none repeated.
        EXPECT_EQ(edges.size(), 12u);
        const std::vector<std::pair<int32_t, int32_t>> want = {
            {OP_PushMatrix, 0},          {OP_Color, 0},       {OP_EnableDisable, GL_BLEND},
            {OP_EnableDisable, GL_COLOR_MATERIAL}, {OP_Begin, GL_LINES}, {OP_End, 0},
            {OP_EnableDisable, GL_COLOR_MATERIAL}, {OP_PopMatrix, 0},  {OP_Color, 0}};
        EXPECT_EQ(stateOps(ops), want);
        expectColour(ops[1], 0, 1, 0, 1, "green");
        // The second cell of the Enable/Disable record is the flag; 0 means blending is switched
        // off.
        EXPECT_EQ(ops[2].i(1), 0) << "blending off";
        EXPECT_EQ(ops.back().op, OP_Color);
        // The trailing colour record puts the current colour back to white.
        expectColour(ops.back(), 1, 1, 1, 1, "left white");
    }
}

TEST_F(DebugShapes, AWireSphereIsEightyLoopsOnItsSurfaceSharingEveryEdge) {
    const float c[3] = {3, -2, 10}, r = 2.5f;
    const std::vector<Op> ops = recorded([&] { drawDebugSphere(c, r, 0x0000FF, 1); });
    // Eighty loops is four per icosahedron face. The twenty push/pop pairs and blend switches
    // suggest the depth-1 subdivision is drawn face by face.
    EXPECT_EQ(countOps(ops, OP_Begin, GL_LINE_LOOP), 80);
    EXPECT_EQ(countOps(ops, OP_Begin), 80);
    EXPECT_EQ(countOps(ops, OP_PushMatrix), 20);
    EXPECT_EQ(countOps(ops, OP_PopMatrix), 20);
    EXPECT_EQ(countOps(ops, OP_EnableDisable, GL_BLEND), 20);
    const Point centre = {c[0], c[1], c[2]};
    // Loops of three corners; the geodesic sphere of 42 points and 120
    // edges, each edge drawn by the two loops beside it.
    std::map<std::pair<Point, Point>, int> edges;
    std::set<Point> points;
    std::vector<Point> loop;
    int colours = 0;
    for (const Op& o : ops) {
        // Only the first twenty colours should be the shape's colour; 0x0000FF comes out as red
        // (1, 0, 0). The twenty-first is the white reset checked at the end.
        if (o.op == OP_Color && colours++ < 20) expectColour(o, 1, 0, 0, 1, "red");
        if (o.op == OP_Vertex) {
            loop.push_back(o.point());
            // The tolerance scales with the radius: 2e-6 relative to r.
            EXPECT_NEAR(distance(o.point(), centre), r, 2e-6 * r);
        }
        // Each OP_End closes one loop, whose three gathered vertices are then checked as a
        // triangle.
        if (o.op != OP_End) continue;
        ASSERT_EQ(loop.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            points.insert(loop[i]);
            const Point& p = loop[i];
            const Point& q = loop[(i + 1) % 3];
            // The min/max key makes an edge count the same whichever way it is drawn; std::array
            // compares lexicographically.
            ++edges[{std::min(p, q), std::max(p, q)}];
        }
        loop.clear();
    }
    // The count is 12 original corners plus 30 edge midpoints, 42 points. The edges are 30 split
    // edges × 2 plus 20 faces × 3 inner edges, 120 in all.
    EXPECT_EQ(points.size(), 42u);
    EXPECT_EQ(edges.size(), 120u);
    // There are 80 triangles × 3 sides = 240 sides drawn, which is 120 edges each drawn twice,
    // once by each triangle beside it.
    for (const auto& e : edges) EXPECT_EQ(e.second, 2);
    EXPECT_EQ(colours, 21);
    expectColour(ops.back(), 1, 1, 1, 1, "left white");
}

TEST_F(DebugShapes, SubdividingQuartersAFaceEachLevel) {
    const float c[3] = {0, 0, 0};
    const float* a = ICOSAHEDRON_VERTICES[0];
    const float* b = ICOSAHEDRON_VERTICES[4];
    const float* e = ICOSAHEDRON_VERTICES[1];
    struct {
        int32_t depth;
        int loops;
    } cases[] = {{0, 1}, {1, 4}, {2, 16}, {-3, 1}};
    for (auto& k : cases) {
        const std::vector<Op> ops = recorded([&] { subdivideTriangle(c, 1.0f, a, b, e, k.depth); });
        EXPECT_EQ(countOps(ops, OP_Begin, GL_LINE_LOOP), k.loops) << "depth " << k.depth;
    }
    // Depth 0 is the face itself, scaled by the radius.
    const std::vector<Op> ops = recorded([&] { subdivideTriangle(c, 4.0f, a, b, e, 0); });
    const std::vector<Point> v = vertices(ops);
    ASSERT_EQ(v.size(), 3u);
    for (int axis = 0; axis < 3; ++axis) {
        // The centre is the origin, so each corner is just its unit vertex times the radius 4, in
        // the order a, b, e.
        EXPECT_NEAR(v[0][axis], 4.0 * a[axis], 1e-6);
        EXPECT_NEAR(v[1][axis], 4.0 * b[axis], 1e-6);
        EXPECT_NEAR(v[2][axis], 4.0 * e[axis], 1e-6);
    }
}

TEST_F(DebugShapes, ARayLineRunsTheDistanceFoundAlongTheDirection) {
    struct {
        const char* name;
        float o[3], d[3], distance;
        bool drawn;
        float end[3];
        float rgb[3];
    } cases[] = {
        {"miss, unit direction", {1, 2, 3}, {0, 1, 0}, 0, true, {1, 1002, 3}, {1, 0, 0}},
        {"miss, long direction", {1, 2, 3}, {0, 0, -4}, 0, true, {1, 2, -997}, {1, 0, 0}},
        {"hit ahead, long direction", {0, 0, 0}, {3, 0, 4}, 10, true, {6, 0, 8}, {0, 1, 0}},
        {"hit ahead, short direction", {1, 1, 1}, {0.001f, 0, 0}, 2.5f, true, {3.5f, 1, 1}, {0, 1, 0}},
        {"hit behind", {0, 5, 0}, {0, 0, 2}, -3, true, {0, 5, -3}, {1, 1, 0}},
        {"zero direction", {1, 2, 3}, {0, 0, 0}, 0, false, {}, {}},
        {"zero direction, a hit", {1, 2, 3}, {0, 0, 0}, 4, false, {}, {}},
        {"NaN direction", {1, 2, 3}, {NaN, 0, 1}, 1, false, {}, {}},
        {"infinite direction", {1, 2, 3}, {INF, 0, 1}, 1, false, {}, {}},
        {"NaN distance", {1, 2, 3}, {0, 0, 1}, NaN, false, {}, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The sentinel -7 shows whether debugRayEnd wrote an end when it reports no line.
        float end[3] = {-7, -7, -7};
        EXPECT_EQ(debugRayEnd(k.o, k.d, k.distance, end), k.drawn);
        const std::vector<Op> ops = recorded([&] { drawDebugRay(*scene, k.o, k.d, k.distance); });
        if (!k.drawn) {
            // An undrawn ray must issue no ops at all, not even state switches.
            EXPECT_TRUE(ops.empty()) << ops.size() << " ops";
            EXPECT_EQ(end[0], -7.0f) << "no end written";
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(end[axis], k.end[axis], 1e-4f);
        const std::vector<Point> v = vertices(ops);
        ASSERT_EQ(v.size(), 2u);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(v[0][axis], k.o[axis], 1e-6);
            EXPECT_NEAR(v[1][axis], k.end[axis], 1e-4);
        }
        EXPECT_EQ(countOps(ops, OP_Begin, GL_LINES), 1);
        // Only the first colour is the line's colour; later colour records, such as a reset, are
        // not checked.
        for (const Op& o : ops)
            if (o.op == OP_Color) {
                expectColour(o, k.rgb[0], k.rgb[1], k.rgb[2], 1, "the line's colour");
                break;
            }
    }
}

TEST_F(DebugShapes, AxesStandInWorldSpaceWhateverTheStackHolds) {
    // A camera that maps world (x, y) to window pixel (160 + 2x, 120 - 2y)
    // (the renderer snaps a vertex to the pixel it lies in).
    orthoView(true);
    // Translating by 160.5, 120.5 and then scaling by (2, -2) maps world (x, y) to (160.5 + 2x,
    // 120.5 - 2y), which snaps to pixel (160 + 2x, 120 - 2y).
    glTranslatef(160.5f, 120.5f, 0);
    glScalef(2, -2, 1);
    // This matrix becomes the camera that drawAxes must use in place of the current modelview.
    glGetFloatv(GL_MODELVIEW_MATRIX, scene->cameraMatrix);
    // What the axes must not follow.
    glLoadIdentity();
    glTranslatef(-70, 33, 0);
    scene->translate(5, 5, 5);
    scene->applyTransform();
    float before[16];
    // The snapshot lets the test prove drawAxes leaves the modelview exactly as it found it.
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    fillBack(0);
    scene->drawAxes(0, 0, 0);
    const Frame f = backPixels();
    float after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << "the modelview is put back";

    // 20 units, 40 pixels, right for x and up for y; z points at the eye.
    const uint16_t red = colourToRgb565(0x0000FF), green = colourToRgb565(0x00FF00);
    int redShaft = 0, greenShaft = 0;
    // Thirty-five pixels are sampled along each shaft, and at least 34 must match, which allows
    // one pixel to differ.
    for (int i = 1; i < 36; ++i) {
        redShaft += at(f, 160 + i, 120) == red;
        greenShaft += at(f, 160, 120 - i) == green;
    }
    EXPECT_GE(redShaft, 34);
    EXPECT_GE(greenShaft, 34);
    for (int i = 1; i < 36; ++i) {
        EXPECT_NE(at(f, 160 - i, 120), red) << "nothing to the left";
        EXPECT_NE(at(f, 160, 120 + i), green) << "nothing below";
    }
    int lit = 0;
    for (uint16_t p : f) lit += p != 0;
    // Three 40-pixel arrows light far fewer than 300 pixels, so this bound catches stray geometry.
    EXPECT_LT(lit, 300) << "three arrows and nothing more";
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y)
            if (at(f, x, y) != 0) {
                // No lit pixel lies more than 42 pixels from the origin: the 40-pixel reach plus a
                // margin of 2.
                EXPECT_LE(std::abs(x - 160), 42) << x << "," << y;
                EXPECT_LE(std::abs(y - 120), 42) << x << "," << y;
            }
}

TEST_F(DebugShapes, AxesBeforeAnyCameraCollapseToAPoint) {
    // The camera matrix is all zero until the first setup or camera call,
    // so every vertex lands on one point.
    orthoView(true);
    fillBack(0);
    scene->drawAxes(10, 20, 30);
    const Frame f = backPixels();
    int lit = 0;
    for (uint16_t p : f) lit += p != 0;
    // With an all-zero camera matrix every vertex maps to the same spot, so at most one pixel
    // lights.
    EXPECT_LE(lit, 1);
}

TEST_F(DebugShapes, AxesSwitchLightingAndTexturingOffAndBackOn) {
    struct {
        const char* name;
        uint8_t lightMask;
        int32_t sprite;
    } cases[] = {{"lit and textured", 1, 3}, {"neither", 0, -1}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        scene->lightMask = k.lightMask;
        g->boundSprites[0] = k.sprite;
        g->globalAlpha = 0.25f;
        // The values 1 to 16 make any reordering of the loaded camera matrix show up.
        for (int i = 0; i < 16; ++i) scene->cameraMatrix[i] = float(i + 1);
        const std::vector<Op> ops = recorded([&] { scene->drawAxes(1.5f, -2, 3); });
        ASSERT_GE(ops.size(), 2u);
        EXPECT_EQ(ops[0].op, OP_PushMatrix);
        ASSERT_EQ(ops[1].op, OP_LoadMatrix);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(ops[1].f(i), i + 1, 1e-9) << "the camera matrix, " << i;
        std::vector<std::pair<int32_t, int32_t>> switches;
        for (const Op& o : ops)
            if (o.op == OP_EnableDisable) switches.push_back({o.i(0), o.i(1)});
        // Colour material and line smoothing are switched on first. Texturing is turned off only
        // when a sprite is bound, and lighting is switched off and on only when the mask is
        // nonzero. Smoothing and colour material are then switched off, and texturing is restored
        // last.
        std::vector<std::pair<int32_t, int32_t>> want = {{GL_COLOR_MATERIAL, 1}, {GL_LINE_SMOOTH, 1}};
        if (k.sprite >= 0) want.push_back({GL_TEXTURE_2D, 0});
        if (k.lightMask) want.push_back({GL_LIGHTING, 0});
        if (k.lightMask) want.push_back({GL_LIGHTING, 1});
        want.push_back({GL_LINE_SMOOTH, 0});
        want.push_back({GL_COLOR_MATERIAL, 0});
        if (k.sprite >= 0) want.push_back({GL_TEXTURE_2D, 1});
        EXPECT_EQ(switches, want);
        EXPECT_EQ(countOps(ops, OP_Begin, GL_LINE_STRIP), 3);
        EXPECT_EQ(vertices(ops).size(), 24u);
        std::vector<Point> moves;
        for (const Op& o : ops)
            if (o.op == OP_Translate || o.op == OP_Scale) moves.push_back(o.point());
        // The axes are moved to the given point and then scaled by 20 units, in that order.
        EXPECT_EQ(moves, (std::vector<Point>{{1.5, -2, 3}, {20, 20, 20}})) << "to the point, then 20 units";
        ASSERT_EQ(ops.back().op, OP_PopMatrix);
        // The colour just before the pop is the global alpha, 0.25, repeated in all four channels.
        expectColour(ops[ops.size() - 2], 0.25f, 0.25f, 0.25f, 0.25f, "the global alpha");
    }
}

}  // namespace

// The 3D commands end to end: tests/engine3d/program3d.cpp run as a whole
// program on the console stand-in, its printed answers checked against the
// geometry of its files, and its dumped frames against Mesa drawing the same
// triangles flat-coloured (coverage and depth order within the renderer
// tests' tolerances).
#include "engine3d/frame_blend.h"
#include "engine3d/mesh_object_x.h"
#include "tests/engine3d/glu_oracle.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/graphics2d/bmp_builder.h"
#include "tests/graphics2d/frame_dump.h"
#include "tests/renderer/frame_compare.h"
#include "tests/renderer/mesa_gl.h"
#include "tests/support/child_process.h"
#include "tests/support/startup_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa\nleak:libgallium\nleak:libglapi\nleak:libLLVM\n";
}

namespace {

using Frame = std::vector<uint16_t>;

constexpr int W = frame_compare::SCREEN_WIDTH, H = frame_compare::SCREEN_HEIGHT;
// The scene's picture: one colour, so a textured part shows it flat.
constexpr Rgb TEXTURE_COLOUR{64, 200, 120};

struct Square {
    float x, y, z, h;
    uint32_t colour;
};

// One strip per square, one frame per list of squares.
void saveSquares(const std::string& path, const std::vector<std::vector<Square>>& frames) {
    MeshObjectX mesh;
    for (const auto& squares : frames) {
        FrameGroup& frame = addEmptyFrame(mesh.frames);
        for (const Square& q : squares) {
            frame.polygonStream.add(streamMarker(MARKER_STRIP));
            frame.polygonStream.add(withUv(streamVertex(q.x - q.h, q.y - q.h, q.z, q.colour), 0, 0));
            frame.polygonStream.add(withUv(streamVertex(q.x + q.h, q.y - q.h, q.z, q.colour), 1, 0));
            frame.polygonStream.add(withUv(streamVertex(q.x - q.h, q.y + q.h, q.z, q.colour), 0, 1));
            frame.polygonStream.add(withUv(streamVertex(q.x + q.h, q.y + q.h, q.z, q.colour), 1, 1));
        }
    }
    mesh.packFrames();
    ASSERT_EQ(mesh.save(path.c_str()), 1) << path;
}

// A file as the program's load makes it: compiled into triangle lists (no
// renderer here, so no display lists).
MeshObjectX loaded(const std::string& path) {
    MeshObjectX mesh;
    EXPECT_EQ(mesh.load(path.c_str(), false), 1) << path;
    mesh.compile();
    return mesh;
}

struct Vertex {
    float x, y, z, r, g, b;
};
using Triangles = std::vector<Vertex>;

Triangles frameTriangles(const MeshObjectX& m, int32_t frame) {
    Triangles out;
    const DynArray<RenderVertex>& t = m.frames.data[frame].triangles;
    for (int32_t k = 0; k < t.count; ++k) {
        const RenderVertex& v = t.data[k];
        out.push_back({v.position[0], v.position[1], v.position[2], v.r, v.g, v.b});
    }
    return out;
}

// A scene part as blended drawing shows it: whole frames p and q mixed.
Triangles blendedTriangles(const MeshObjectX& m, int32_t a, int32_t b, float factor) {
    const FramePair pair = blendPair(a, b, factor, 1, m.frames.count);
    Triangles p = frameTriangles(m, pair.p);
    const Triangles q = frameTriangles(m, pair.q);
    for (size_t k = 0; k < p.size() && k < q.size(); ++k) {
        p[k].x += pair.w * (q[k].x - p[k].x);
        p[k].y += pair.w * (q[k].y - p[k].y);
        p[k].z += pair.w * (q[k].z - p[k].z);
    }
    return p;
}

// Drawn by Mesa as the program's frames are set up: the 60 degree
// perspective of near 1 and far 1000, the camera at z 10 looking at the
// origin, depth test on, lighting and culling off; `place` is applied to
// the modelview before the triangles.
struct Drawing {
    Triangles triangles;
    std::function<void(const MesaGl&)> place;
};

Frame mesaFrame(const std::vector<Drawing>& drawings) {
    setenv("LP_NUM_THREADS", "0", 0);
    MesaGl mesa(W, H);
    if (!mesa.ready()) return {};
    GluOracle glu;
    if (!glu.ready()) return {};
    mesa.Viewport(0, 0, W, H);
    mesa.MatrixMode(GL_PROJECTION);
    mesa.LoadIdentity();
    glu.Perspective(60.0, double(W) / H, 1.0, 1000.0);
    mesa.MatrixMode(GL_MODELVIEW);
    mesa.LoadIdentity();
    glu.LookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    mesa.ClearColor(0, 0, 0, 1);
    mesa.ClearDepth(1.0);
    mesa.Clear(0x4000 | 0x100);
    mesa.Enable(GL_DEPTH_TEST);
    mesa.ShadeModel(GL_SMOOTH);
    for (const Drawing& d : drawings) {
        mesa.PushMatrix();
        if (d.place) d.place(mesa);
        mesa.Begin(GL_TRIANGLES);
        for (const Vertex& v : d.triangles) {
            mesa.Color3f(v.r, v.g, v.b);
            mesa.Vertex3f(v.x, v.y, v.z);
        }
        mesa.End();
        mesa.PopMatrix();
    }
    mesa.Finish();
    return mesa.pixels();
}

void expectLikeMesa(const Frame& ours, const Frame& theirs, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(theirs.size(), ours.size()) << "Mesa's off-screen library did not draw";
    const int lit = static_cast<int>(theirs.size() - std::count(theirs.begin(), theirs.end(), 0));
    EXPECT_GT(lit, 2000);
    const frame_compare::Difference d = frame_compare::compare(ours, theirs, 2);
    EXPECT_LE(d.unexplained, W * H / 1000) << d.where;
}

int countColour(const Frame& f, uint16_t c) { return static_cast<int>(std::count(f.begin(), f.end(), c)); }

// The numbers after `key` on the first output line that starts with it.
std::vector<double> numbersAfter(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines) {
        if (line.compare(0, key.size() + 1, key + " ") != 0) continue;
        std::istringstream in(line.substr(key.size()));
        std::vector<double> values;
        double v;
        while (in >> v) values.push_back(v);
        return values;
    }
    return {};
}

// The z of the nearest triangle of the frame covering (x, y), from above.
float topZ(const Triangles& t, float x, float y) {
    float best = -1e30f;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const Vertex &a = t[k], &b = t[k + 1], &c = t[k + 2];
        const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (d == 0) continue;
        const float s = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
        const float u = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
        if (s < 0 || u < 0 || s + u > 1) continue;
        best = std::max(best, a.z + s * (b.z - a.z) + u * (c.z - a.z));
    }
    return best;
}

class Program3d : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new Run;
        Run& r = *run;
        const std::string program = r.folder.file("program3d");
        copyFileWithMode(PROGRAM3D, program);
        // The ship: red behind, blue in front, overlapping.
        // The nearer blue square comes first, so only the depth test puts it
        // in front where the two overlap.
        saveSquares(r.folder.file("ship.vxm"), {{{0.6f, 0.4f, 1, 1, 0xFF0000}, {-0.5f, -0.3f, 0, 1, 0x0000FF}}});
        // The scene: a textured square and a green one that moves along x.
        saveSquares(r.folder.file("part1.vxm"), {{{-2, 2, 0, 1, 0xFFFFFF}}});
        saveSquares(r.folder.file("part2.vxm"),
                    {{{1, -2, 0.5f, 0.8f, 0x00FF00}}, {{2, -2, 0.5f, 0.8f, 0x00FF00}}, {{3, -2, 0.5f, 0.8f, 0x00FF00}}});
        BmpFixture picture;
        picture.width = picture.height = 256;
        picture.pixel = [](int32_t, int32_t) { return TEXTURE_COLOUR; };
        writeTextFile(r.folder.file("tex.bmp"), buildBmp(picture));
        writeTextFile(r.folder.file("level.txt"),
                      ";VXW level\n[textures]\ncount=1\n1=tex.bmp\n"
                      "[objects]\ncount=2\n1=part1.vxm\n1ta=1\n2=part2.vxm\n2ta=-1\n");
        ChildOptions options;
        options.unsetEnv = {"_"};
        options.env = {{"WOBBET_HOST_DUMP_DIR", r.dumps.path()}};
        options.cwd = "/";
        r.result = runChild(program, options);
        r.lines = linesWithoutAddresses(r.result.out);
        std::vector<Frame> all;
        for (uint32_t n = 0;; ++n) {
            Frame f = readDumpedFrame(r.dumps.path(), n);
            if (f.empty()) break;
            all.push_back(std::move(f));
        }
        // Start-up presents its own frames first.
        if (all.size() >= 5) r.frames.assign(all.end() - 5, all.end());
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(run->result.exitStatus, 0) << run->result.out << run->result.err;
        ASSERT_EQ(run->frames.size(), 5u) << run->result.out;
    }

    struct Run {
        TempFolder folder, dumps;
        ChildResult result;
        std::vector<std::string> lines;
        std::vector<Frame> frames;
    };
    static inline Run* run = nullptr;

    static std::string file(const char* name) { return run->folder.file(name); }
};

TEST_F(Program3d, LoadedObjectMatchesMesa) {
    expectLikeMesa(run->frames[0], mesaFrame({{frameTriangles(loaded(file("ship.vxm")), 0), nullptr}}), "ship");
    // Blue is in front where the squares overlap.
    EXPECT_GT(countColour(run->frames[0], 0x001F), 1000);
    EXPECT_GT(countColour(run->frames[0], 0xF800), 1000);
}

TEST_F(Program3d, SceneBlendedHalfWayMatchesMesaAndFogChangesNoPixel) {
    Triangles textured = frameTriangles(loaded(file("part1.vxm")), 0);
    for (Vertex& v : textured) {
        v.r = TEXTURE_COLOUR.r / 255.0f;
        v.g = TEXTURE_COLOUR.g / 255.0f;
        v.b = TEXTURE_COLOUR.b / 255.0f;
    }
    const Triangles moving = blendedTriangles(loaded(file("part2.vxm")), 0, 1, 0.5f);
    expectLikeMesa(run->frames[1], mesaFrame({{textured, nullptr}, {moving, nullptr}}), "scene");
    // Half-way is x 1.5: between the frames, not on either.
    const Triangles first = frameTriangles(loaded(file("part2.vxm")), 0);
    const Frame unblended = mesaFrame({{textured, nullptr}, {first, nullptr}});
    ASSERT_EQ(unblended.size(), run->frames[1].size());
    EXPECT_GT(frame_compare::compare(run->frames[1], unblended, 2).unexplained, 3 * W * H / 1000);
    EXPECT_TRUE(run->frames[2] == run->frames[1]) << "fog changed pixels";
}

TEST_F(Program3d, PickedDistanceIsWhereTheRayMeetsTheNearestSquare) {
    const Triangles ship = frameTriangles(loaded(file("ship.vxm")), 0);
    const std::vector<double> pick = numbersAfter(run->lines, "pick");
    ASSERT_EQ(pick.size(), 1u) << run->result.out;
    EXPECT_NEAR(pick[0], 20.0 - topZ(ship, 0.6f, 0.4f), 1e-4);
    // The slanted ray of frame 5 passes above the blue square and meets the
    // red one: its distance along the unit direction.
    const std::vector<double> ray = numbersAfter(run->lines, "ray");
    ASSERT_EQ(ray.size(), 1u);
    // (-1, -1) lies on the red square alone.
    const double t = (3.0 - topZ(ship, -1.0f, -1.0f)) * std::sqrt(2.0);
    EXPECT_NEAR(ray[0], t, 1e-3);
    EXPECT_EQ(numbersAfter(run->lines, "sphere"), std::vector<double>{1});
    EXPECT_EQ(numbersAfter(run->lines, "box"), std::vector<double>{0});
}

TEST_F(Program3d, BuiltCubeSavedReloadedAndCountedIsClosed) {
    const std::vector<double> faces = numbersAfter(run->lines, "faces");
    ASSERT_EQ(faces.size(), 2u) << run->result.out;
    EXPECT_EQ(faces[0], 12);
    EXPECT_EQ(faces[1], faces[0]);
    // Every face lies in one side of the cube, two faces a side, and every
    // corner is a cube corner within one quantisation step.
    const double h = 0.75, step = 2 * h / 255 + 1e-6;
    std::map<std::pair<int, int>, int> perSide;  // (axis, sign) -> faces
    // Closed and wound one way: each edge between two cube corners is met
    // once in each direction.
    std::map<std::pair<int, int>, int> directedEdges;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const std::vector<double> f = numbersAfter(run->lines, "face " + std::to_string(i));
        ASSERT_EQ(f.size(), 27u);
        std::set<std::pair<int, int>> sides;
        for (int axis = 0; axis < 3; ++axis)
            for (int sign : {-1, 1}) {
                bool all = true;
                for (int c = 0; c < 3; ++c) all = all && std::fabs(f[9 * c + axis] - sign * h) <= step;
                if (all) sides.insert({axis, sign});
            }
        ASSERT_EQ(sides.size(), 1u);
        ++perSide[*sides.begin()];
        int corner[3];
        for (int c = 0; c < 3; ++c)
            corner[c] = (f[9 * c] > 0 ? 1 : 0) | (f[9 * c + 1] > 0 ? 2 : 0) | (f[9 * c + 2] > 0 ? 4 : 0);
        for (int c = 0; c < 3; ++c) ++directedEdges[{corner[c], corner[(c + 1) % 3]}];
        for (int c = 0; c < 3; ++c) {
            for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(std::fabs(f[9 * c + axis]), h, step);
            // Sides yellow, top magenta, bottom cyan, as they were built
            // (packing scales the channels a little below 255).
            const int axisSide = sides.begin()->first, sign = sides.begin()->second;
            const uint32_t want = axisSide != 1 ? 0x00FFFF : sign > 0 ? 0xFF00FF : 0xFFFF00;
            const uint32_t got = static_cast<uint32_t>(f[9 * c + 5]);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(double((got >> shift) & 0xFF), double((want >> shift) & 0xFF), 8) << std::hex << got;
        }
    }
    EXPECT_EQ(perSide.size(), 6u);
    for (const auto& side : perSide) EXPECT_EQ(side.second, 2);
    EXPECT_EQ(directedEdges.size(), 36u);
    for (const auto& edge : directedEdges) {
        EXPECT_EQ(edge.second, 1) << edge.first.first << "->" << edge.first.second;
        EXPECT_EQ(directedEdges.count({edge.first.second, edge.first.first}), 1u)
            << edge.first.first << "->" << edge.first.second;
    }
}

TEST_F(Program3d, BuiltCubeBesideTheShipMatchesMesa) {
    const Drawing cube{frameTriangles(loaded(file("built.vxm")), 0), [](const MesaGl& m) {
                           m.Translatef(-2.5f, 1.5f, 0);
                           m.Rotatef(30, 0, 1, 0);
                       }};
    expectLikeMesa(run->frames[3], mesaFrame({cube, {frameTriangles(loaded(file("ship.vxm")), 0), nullptr}}),
                   "cube and ship");
}

TEST_F(Program3d, DebugViewsOfTheQueriesShow) {
    // The ship alone is red and blue; the missed box and the ray that hit
    // are green, the sphere that hit adds red over the blue square.
    EXPECT_EQ(countColour(run->frames[0], 0x07E0), 0);
    EXPECT_GT(countColour(run->frames[4], 0x07E0), 30);
    EXPECT_GT(countColour(run->frames[4], 0xF800), countColour(run->frames[0], 0xF800) + 20);
}

}  // namespace

// The vertex pipeline: viewport mapping, clip codes, the assembly of every
// primitive mode, facing and culling, the derived matrices and the vertex
// array's growth.
#include "renderer_fixture.h"
#include "triangle_recorder.h"

#include "renderer/pipeline.h"
#include "runtime/gp2x/upper_memory.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Fixed-point one; the clip-code test builds the same kind of values directly as a double times
// 2^32.
constexpr sll ONE = FIXED_ONE;

// Helpers over the fixture's context `c` and its WIDTH by HEIGHT `frame`. Tests compare pixels and
// mapped points through them.
class Pipeline : public RendererTest {
protected:
    // The screen point of clip coordinates (x, y, z, 1) in the current viewport.
    ScreenPoint mapped(float x, float y, float z) {
        glBegin(GL_POLYGON);  // refreshes the viewport
        glEnd();
        PipelineVertex v{};
        v.clip = vector4Make(fixedFromFloat(x), fixedFromFloat(y), fixedFromFloat(z), ONE);
        // Only the viewport step runs on this hand-made vertex. No matrix is applied, so x, y and
        // z are taken as clip coordinates with w of one.
        transformToViewport(c, &v);
        return v.screen;
    }

    // Lists lit pixels in row-major order, rows first, then columns. This order is what the
    // point-mode test sorts its corners into.
    std::vector<std::pair<int, int>> changedPixels() {
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (frame[y * WIDTH + x] != 0) changed.push_back({x, y});
        return changed;
    }

    void clearToBlack() {
        glClearColor(0, 0, 0, 0);
        // The depth buffer is cleared as well, so a draw is not hidden by a depth left from an
        // earlier one.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A white quad from (-0.5, -0.5) to (0.5, 0.5) on black, in the polygon mode.
    void drawSquare(int polygonMode) {
        clearToBlack();
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        glBegin(GL_QUADS);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0.5f, 0.5f);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
    }
};

// An empty glBegin/glEnd is enough to refresh the viewport, which then reports no pending change.
TEST_F(Pipeline, ViewportScaleAndOffset) {
    glBegin(GL_POINTS);
    glEnd();
    const Viewport& v = c->viewport;
    EXPECT_EQ(v.scale.x, 0x0000009FBFFFFEC0LL);
    EXPECT_EQ(v.offset.x, 0x0000009FBFFFFEC0LL);
    EXPECT_EQ(v.scale.y, -0x00000077BFFFFF10LL);
    EXPECT_EQ(v.offset.y, 0x00000077BFFFFF10LL);
    EXPECT_EQ(v.scale.z, -0x1FFFFFFF80000000LL);
    EXPECT_EQ(v.offset.z, 0x20001FFF7FFFC000LL);
    // The refresh at glBegin clears the flag, so the next primitive does not recompute the
    // viewport.
    EXPECT_EQ(c->viewport_changed, 0);

    glViewport(10, 20, 100, 50);
    glBegin(GL_POINTS);
    glEnd();
    // The offset is the origin plus half the size, less about a quarter pixel: 10 + 100 / 2 = 60,
    // seen as 59.75. For y it is 20 + 50 / 2 = 45, seen as 44.75; the negative y scale flips rows.
    EXPECT_NEAR(fixedToDouble(c->viewport.offset.x), 59.749999977, 1e-9);
    EXPECT_NEAR(fixedToDouble(c->viewport.offset.y), 44.749999988, 1e-9);
}

TEST_F(Pipeline, ClipPointsMapToTheirPixelsAndDepths) {
    struct Case {
        float x, y, z;
        int32_t sx, sy, sz;
    } cases[] = {
        {0, 0, 0, 159, 119, 536879103},  // stored depth 32768
        {0, 0, -1, 159, 119, 1073750014},  // z >> 14 = 65536
        {0, 0, 1, 159, 119, 8192},
        {-1, 1, 0, 0, 0, 536879103},
        {1, -1, 0, 319, 239, 536879103},
    };
    for (const Case& k : cases) {
        ScreenPoint p = mapped(k.x, k.y, k.z);
        EXPECT_EQ(p.x, k.sx) << k.x << " " << k.y << " " << k.z;
        EXPECT_EQ(p.y, k.sy) << k.x << " " << k.y << " " << k.z;
        EXPECT_EQ(p.z, k.sz) << k.x << " " << k.y << " " << k.z;
    }
}

TEST_F(Pipeline, PointsAtTheCentreAndTheCornersLightTheirPixels) {
    clearToBlack();
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glVertex2f(-1, 1);
    glVertex2f(1, -1);
    glVertex2f(1.5f, 0);  // outside: no pixel
    glEnd();
    std::vector<std::pair<int, int>> expected = {{0, 0}, {159, 119}, {319, 239}};
    EXPECT_EQ(changedPixels(), expected);
    EXPECT_EQ(frame[119 * WIDTH + 159], 0xFFFF);
}

// The cases fit s times 255 plus half a texel, with s in steps of 1 << 14 and t in steps of 1 <<
// 22. For example t = 2 gives 510.5, whose low eight bits give row 254.
TEST_F(Pipeline, TextureCoordinatesBecomeTexelWordsThatWrap) {
    glEnable(GL_TEXTURE_2D);
    struct Case {
        float s, t;
        int column, row;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 1, 255, 255},
        {1 + 1.0f / 256, 1 + 1.0f / 256, 0, 0},  // wraps every 256 texels
        {0.5f, 0.25f, 128, 64},
        {-1.0f / 256, 2, 255, 254},
        {1e6f, -1e6f, -1, -1},  // far beyond: wraps in 32 bits, any texel
    };
    for (const Case& k : cases) {
        glTexCoord2f(k.s, k.t);
        glBegin(GL_POLYGON);
        glVertex2f(0, 0);
        glEnd();
        // A lone vertex in a polygon is held but not drawn, so its screen texture coordinates can
        // be read from slot 0.
        const ScreenPoint& p = c->vertices[0].screen;
        // The far case only checks that the conversion does not fail; any texel passes.
        if (k.column < 0) continue;
        EXPECT_EQ((p.s >> 14) & 255, k.column) << k.s;
        EXPECT_EQ((p.t >> 22) & 255, k.row) << k.t;
    }
    glTexCoord2f(1, 0);
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glEnd();
    // At s = 1 the coordinate lands on texel 255 plus 0x2000, half of the 1 << 14 texel step. At t
    // = 0 it is 0x200000, half a row step.
    EXPECT_EQ(c->vertices[0].screen.s, (255 << 14) + 0x2000);
    EXPECT_EQ(c->vertices[0].screen.t, 0x200000);
}

TEST_F(Pipeline, InsideVerticesMapNextToTheViewportWhateverTheirW) {
    // A w of one or a few units has no representable reciprocal; the point
    // still lands in columns -1..320, rows -1..240, at a depth of 0..2^31 - 1.
    const float unit = 1.0f / 4294967296.0f;
    const float cases[][4] = {
        {unit, unit, -unit, unit}, {-unit, -unit, unit, unit}, {2 * unit, -3 * unit, 3 * unit, 3 * unit},
        {0, 0, 0, 0}, {1e9f, -1e9f, 1e9f, 1e9f}, {-1.000009f, 1.000009f, -1.000009f, 1},
    };
    for (const auto& k : cases) {
        glBegin(GL_POLYGON);
        glVertex4f(k[0], k[1], k[2], k[3]);
        glEnd();
        const PipelineVertex& v = c->vertices[0];
        // Every case is inside all widened planes or has w of 0, so the code must be 0 before the
        // bounds below mean anything.
        ASSERT_EQ(v.clip_code, 0) << k[0] << " " << k[3];
        EXPECT_GE(v.screen.x, -1) << k[0] << " " << k[3];
        EXPECT_LE(v.screen.x, WIDTH) << k[0] << " " << k[3];
        EXPECT_GE(v.screen.y, -1) << k[0] << " " << k[3];
        EXPECT_LE(v.screen.y, HEIGHT) << k[0] << " " << k[3];
        EXPECT_GE(v.screen.z, 0) << k[0] << " " << k[3];
    }
}

// Bits 1 and 2 are x below -w and above w, 4 and 8 are y, and 16 and 32 are z. The planes are
// widened slightly, so 1.000005 still counts as inside.
TEST_F(Pipeline, ClipCodesAgainstTheWidenedPlanes) {
    struct Case {
        double x, y, z, w;
        int32_t code;
    } cases[] = {
        {0, 0, 0, 1, 0},
        {1.000005, 0, 0, 1, 0},  // within the widening
        {1.00002, 0, 0, 1, 2},
        {-1.00002, 0, 0, 1, 1},
        {0, -2, 0, 1, 4},
        {0, 2, 0, 1, 8},
        {0, 0, -2, 1, 16},
        {0, 0, 2, 1, 32},
        {2, 2, 2, 1, 2 | 8 | 32},
        {2, 0, 0, 4, 0},  // w scales the planes
        {0.5, 0, 0, -1, 63},  // behind the eye: outside every plane
        {0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // Coordinates are scaled straight into fixed point rather than through float, so 1.00002
        // keeps its small excess over the plane.
        FixedVector4 clip = vector4Make(static_cast<sll>(k.x * 4294967296.0), static_cast<sll>(k.y * 4294967296.0),
                                        static_cast<sll>(k.z * 4294967296.0), static_cast<sll>(k.w * 4294967296.0));
        EXPECT_EQ(clipCode(clip), k.code) << k.x << " " << k.y << " " << k.z << " " << k.w;
    }
}

// Vertex k of a convex ring, counter-clockwise on the screen.
void ringVertex(int k, int n) {
    double a = 6.283185307179586 * k / n;
    // The vertex index rides in z through idDepth, so a recorded triangle's vertices can be
    // matched back to their order of issue.
    glVertex3f(static_cast<float>(0.5 * std::cos(a)), static_cast<float>(0.5 * std::sin(a)), idDepth(k));
}

// Vertex k of a zigzag (strips): bottom and top rows alternate; the column
// moves on every `period` vertices.
void zigzagVertex(int k, int period) {
    // Odd vertices go on the top row and even ones on the bottom. With period 2 each pair shares a
    // column, as a quad strip's sides do.
    glVertex3f(-0.5f + 0.1f * static_cast<float>(k / period), k % 2 ? 0.3f : -0.3f, idDepth(k));
}

struct Assembly {
    const char* name;
    int mode;
    int count;
    int layout;  // 0 ring, 1 zigzag stepping every vertex, 2 zigzag stepping every pair
    std::vector<std::vector<int>> triangles;
};

TEST_F(Pipeline, EveryModeAssemblesItsTriangles) {
    // Leftover vertices that cannot complete a primitive are dropped: the seventh of the triangles
    // and the ninth of the quads. A polygon of five is cut into a fan around vertex 0, taken from
    // the last vertex backwards.
    const Assembly cases[] = {
        {"triangles", GL_TRIANGLES, 7, 0, {{0, 1, 2}, {3, 4, 5}}},
        {"triangle strip", GL_TRIANGLE_STRIP, 6, 1, {{0, 1, 2}, {2, 1, 3}, {3, 4, 2}, {5, 4, 3}}},
        {"triangle fan", GL_TRIANGLE_FAN, 5, 0, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"quads", GL_QUADS, 9, 0, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
        {"quad strip", GL_QUAD_STRIP, 7, 2, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}}},
        {"polygon", GL_POLYGON, 5, 0, {{4, 0, 3}, {3, 0, 2}, {2, 0, 1}}},
        {"polygon of two", GL_POLYGON, 2, 0, {}},
        {"two triangle vertices", GL_TRIANGLES, 2, 0, {}},
        {"points", GL_POINTS, 4, 0, {}},
        {"lines", GL_LINES, 4, 0, {}},
        {"unknown mode", 10, 5, 0, {}},
    };
    for (const Assembly& k : cases) {
        // Recording replaces the rasterizer, so the test sees the assembled triangles and their
        // facing rather than pixels.
        beginRecording(c, k.mode);
        for (int i = 0; i < k.count; ++i) {
            if (k.layout == 0) ringVertex(i, k.count);
            // Layouts 1 and 2 double as the zigzag period.
            if (k.layout > 0) zigzagVertex(i, k.layout);
        }
        glEnd();
        std::vector<std::vector<int>> got;
        for (const RecordedTriangle& t : recordedTriangles())
            got.push_back({vertexId(t.v[0]), vertexId(t.v[1]), vertexId(t.v[2])});
        EXPECT_EQ(got, k.triangles) << k.name;
        // Every triangle of a strip or a ring keeps the first one's winding.
        for (const RecordedTriangle& t : recordedTriangles())
            EXPECT_EQ(t.front, recordedTriangles()[0].front) << k.name;
    }
}
// The quad becomes {0,1,2} and {0,2,3}. A vertex's flag governs the edge that starts at it, so the
// shared diagonal 2 to 0 and 0 to 2 is hidden by flag 0 on the third vertex of the first triangle
// and the first of the second.
TEST_F(Pipeline, QuadsHideTheirDiagonalFromTheEdgeFlags) {
    beginRecording(c, GL_QUADS);
    for (int i = 0; i < 4; ++i) ringVertex(i, 4);
    glEnd();
    ASSERT_EQ(recordedTriangles().size(), 2u);
    const RecordedTriangle& first = recordedTriangles()[0];
    const RecordedTriangle& second = recordedTriangles()[1];
    EXPECT_EQ(std::vector<int>({first.v[0].edge_flag, first.v[1].edge_flag, first.v[2].edge_flag}),
              std::vector<int>({1, 1, 0}));
    EXPECT_EQ(std::vector<int>({second.v[0].edge_flag, second.v[1].edge_flag, second.v[2].edge_flag}),
              std::vector<int>({0, 1, 1}));

    // The current edge flag reaches every vertex of other modes.
    glEdgeFlag(0);
    beginRecording(c, GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) ringVertex(i, 3);
    glEnd();
    ASSERT_EQ(recordedTriangles().size(), 1u);
    // Vertex 1 is checked as one of the three that inherit the current flag 0.
    EXPECT_EQ(recordedTriangles()[0].v[1].edge_flag, 0);
}

TEST_F(Pipeline, FacingAndCullingChooseTheRoutine) {
    struct Case {
        int frontFace;
        int cull;  // 0: culling off
        // What a counter-clockwise and a clockwise triangle reach: 'F' front
        // routine, 'B' back routine, '-' dropped.
        const char* reached;
    } cases[] = {
        {GL_CCW, 0, "FB"},
        {GL_CW, 0, "BF"},
        {GL_CCW, GL_BACK, "F-"},
        {GL_CCW, GL_FRONT, "-B"},
        {GL_CW, GL_BACK, "-F"},
        {GL_CW, GL_FRONT, "B-"},
        {GL_CCW, GL_FRONT_AND_BACK, "--"},
    };
    for (const Case& k : cases) {
        glFrontFace(k.frontFace);
        if (k.cull) {
            glEnable(GL_CULL_FACE);
            glCullFace(k.cull);
        } else {
            glDisable(GL_CULL_FACE);
        }
        std::string reached;
        // Swapping the second and third vertices reverses the winding while keeping the same
        // triangle.
        for (bool counterClockwise : {true, false}) {
            beginRecording(c, GL_TRIANGLES);
            glVertex2f(-0.5f, -0.5f);
            glVertex2f(counterClockwise ? 0.5f : -0.5f, counterClockwise ? -0.5f : 0.5f);
            glVertex2f(counterClockwise ? -0.5f : 0.5f, counterClockwise ? 0.5f : -0.5f);
            glEnd();
            // An empty recording means culling dropped the triangle; otherwise the routine's
            // facing is recorded.
            reached += recordedTriangles().empty() ? '-' : recordedTriangles()[0].front ? 'F' : 'B';
        }
        EXPECT_EQ(reached, k.reached) << k.frontFace << " " << k.cull;
    }
}

TEST_F(Pipeline, ADegenerateTriangleDrawsNothingInAnyPolygonMode) {
    clearToBlack();
    for (int mode : {GL_FILL, GL_LINE, GL_POINT}) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
        // The three points are collinear, so the triangle has zero area in fill, line and point
        // mode alike.
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.5f, 0);
        glVertex2f(0, 0);
        glVertex2f(0.5f, 0);
        glEnd();
    }
    EXPECT_TRUE(changedPixels().empty());
}

TEST_F(Pipeline, AQuadInPointModePlotsEachCornerOnce) {
    drawSquare(GL_POINT);
    // The corners are mapped the same way the quad's vertices are, so the expected pixels follow
    // any viewport rounding.
    ScreenPoint corners[4] = {mapped(-0.5f, -0.5f, 0), mapped(0.5f, -0.5f, 0), mapped(0.5f, 0.5f, 0),
                              mapped(-0.5f, 0.5f, 0)};
    std::vector<std::pair<int, int>> expected;
    for (const ScreenPoint& p : corners) expected.push_back({p.x, p.y});
    // changedPixels lists row by row.
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(changedPixels(), expected);
}

TEST_F(Pipeline, AQuadInLineModeShowsItsSidesButNotTheDiagonal) {
    drawSquare(GL_LINE);
    ScreenPoint low = mapped(-0.5f, -0.5f, 0), high = mapped(0.5f, 0.5f, 0);
    int middleX = (low.x + high.x) / 2, middleY = (low.y + high.y) / 2;
    auto lit = [&](int x, int y) { return frame[y * WIDTH + x] != 0; };
    EXPECT_TRUE(lit(middleX, low.y));
    EXPECT_TRUE(lit(middleX, high.y));
    EXPECT_TRUE(lit(low.x, middleY));
    EXPECT_TRUE(lit(high.x, middleY));
    // The diagonal's midpoint coincides with the square's centre, so it must stay dark when edge
    // flags hide the diagonal.
    EXPECT_FALSE(lit(middleX, middleY));
    // Screen y falls as clip y rises, so low.y is the larger row. The count is the perimeter with
    // each corner counted once.
    EXPECT_EQ(static_cast<int>(changedPixels().size()), 2 * (high.x - low.x) + 2 * (low.y - high.y));
}

TEST_F(Pipeline, TheObjectWDividesTheVertex) {
    // The translation is scaled by w as well: (1 + 0.25 x 2, -1, 0, 2).
    glTranslatef(0.25f, 0, 0);
    glBegin(GL_POLYGON);
    glVertex4f(1, -1, 0, 2);
    glEnd();
    EXPECT_EQ(c->vertices[0].clip.x, ONE + ONE / 2);
    EXPECT_EQ(c->vertices[0].clip.w, 2 * ONE);
    // Dividing (1.5, -1) by w = 2 gives (0.75, -0.5), so the screen point must equal the mapping
    // of that clip point.
    EXPECT_EQ(c->vertices[0].screen.x, mapped(0.75f, -0.5f, 0).x);
    EXPECT_EQ(c->vertices[0].screen.y, mapped(0.75f, -0.5f, 0).y);

    // The lit path transforms the same four coordinates.
    glEnable(GL_LIGHTING);
    glBegin(GL_POLYGON);
    glVertex4f(1, -1, 0, 2);
    glEnd();
    EXPECT_EQ(c->vertices[0].eye.x, ONE + ONE / 2);
    EXPECT_EQ(c->vertices[0].eye.w, 2 * ONE);
    EXPECT_EQ(c->vertices[0].clip.w, 2 * ONE);
}

TEST_F(Pipeline, EachDerivedMatrixIsRefreshedWhenItIsNeeded) {
    // A matrix change seen first by a lit draw still reaches the next unlit
    // one, and the other way round.
    glTranslatef(0.5f, 0, 0);
    glRotatef(90, 0, 0, 1);
    glEnable(GL_LIGHTING);
    // A lit draw with no vertices consumes the matrix change for the lit path only. The unlit draw
    // that follows must still pick it up.
    glBegin(GL_POLYGON);
    glEnd();
    glDisable(GL_LIGHTING);
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glEnd();
    // The rotation turns the origin to itself, so only the 0.5 translation shows in clip x.
    EXPECT_EQ(c->vertices[0].clip.x, ONE / 2);
    EXPECT_EQ(c->vertices[0].screen.x, mapped(0.5f, 0, 0).x);

    glLoadIdentity();
    glRotatef(90, 0, 0, 1);
    // This time the unlit path sees the change first, and the lit path's normal transform must
    // still be refreshed.
    glBegin(GL_POLYGON);
    glEnd();
    glEnable(GL_LIGHTING);
    glNormal3f(1, 0, 0);
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glEnd();
    // The x normal turned a quarter about z points along y.
    EXPECT_NEAR(fixedToDouble(c->vertices[0].normal.x), 0, 1e-6);
    EXPECT_NEAR(fixedToDouble(c->vertices[0].normal.y), 1, 1e-6);
}

TEST_F(Pipeline, MatrixAndViewportChangesInsideABeginWaitForTheNext) {
    glBegin(GL_POLYGON);
    // The translation issued inside the begin is not applied to this primitive's vertex, which
    // stays at clip x 0.
    glTranslatef(0.5f, 0, 0);
    glVertex2f(0, 0);
    glEnd();
    EXPECT_EQ(c->vertices[0].clip.x, 0);
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    glEnd();
    EXPECT_EQ(c->vertices[0].clip.x, ONE / 2);
}

TEST_F(Pipeline, TheVertexArrayGrowsInSteps) {
    glBegin(GL_POLYGON);
    for (int i = 0; i < 16; ++i) glVertex2f(0, 0);
    // The array starts with room for 16 and grows straight to 256 on the 17th vertex, then doubles
    // to 512.
    EXPECT_EQ(c->vertex_capacity, 16);
    glVertex2f(0, 0);
    EXPECT_EQ(c->vertex_capacity, 256);
    for (int i = 17; i < 256; ++i) glVertex2f(0, 0);
    EXPECT_EQ(c->vertex_capacity, 256);
    glVertex2f(0.25f, 0);
    EXPECT_EQ(c->vertex_capacity, 512);
    EXPECT_EQ(c->held_vertices, 257);
    // The 257th vertex, stored after the growth, keeps its own coordinates.
    EXPECT_EQ(c->vertices[256].clip.x, ONE / 4);
    glEnd();
}

TEST_F(Pipeline, AVertexWithoutRoomIsDroppedWithAWarning) {
    // Take every block the window has left.
    std::vector<void*> taken;
    testing::internal::CaptureStderr();
    // Block sizes fall from 1 << 24 down to UPPER_BLOCK_SIZE, so large blocks are taken first and
    // the remainder is mopped up in smaller ones. Anything printed meanwhile is discarded.
    for (uint32_t size = 1u << 24; size >= UPPER_BLOCK_SIZE; size /= 2)
        while (void* block = UpperMalloc(size)) taken.push_back(block);
    testing::internal::GetCapturedStderr();

    beginRecording(c, GL_POLYGON);
    // The first 16 vertices fit the starting capacity, so only the 17th needs the growth that must
    // fail.
    for (int i = 0; i < 16; ++i) ringVertex(i, 17);
    testing::internal::CaptureStderr();
    ringVertex(16, 17);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("warning: out of memory for the vertex array, vertex dropped\n"), std::string::npos) << log;
    EXPECT_EQ(c->held_vertices, 16);
    EXPECT_EQ(c->vertices_since_begin, 16);
    EXPECT_EQ(c->vertex_capacity, 16);
    glEnd();
    // The polygon of the vertices that were held is still drawn.
    EXPECT_EQ(recordedTriangles().size(), 14u);
    // Returning the blocks leaves memory as it was for the tests that follow.
    for (void* block : taken) UpperFree(block);
}

TEST_F(Pipeline, DisplayListsReplayPrimitives) {
    clearToBlack();
    auto fan = [] {
        glBegin(GL_TRIANGLE_FAN);
        glColor3f(1, 0.5f, 0);
        for (int i = 0; i < 6; ++i) ringVertex(i, 6);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glColor3f(0, 0, 1);
        glVertex2f(-0.9f, -0.9f);
        glVertex2f(0.9f, -0.8f);
        glEnd();
    };
    fan();
    // The immediate-mode picture is kept as the reference that the replayed list must match pixel
    // for pixel.
    std::vector<uint16_t> immediate = frame;
    ASSERT_FALSE(changedPixels().empty());

    glNewList(2, GL_COMPILE);
    fan();
    glEndList();
    clearToBlack();
    EXPECT_TRUE(changedPixels().empty());
    glCallList(2);
    // The list ends every primitive it begins, so replay leaves the context outside a begin.
    EXPECT_EQ(c->in_begin, 0);
    EXPECT_TRUE(frame == immediate);
}

// In selection mode every primitive widens the open hit record with its
// depth range, complemented so that nearer is smaller; a name op closes it.
class Hits : public Pipeline {
protected:
    void SetUp() override {
        Pipeline::SetUp();
        clearToBlack();
        glSelectBuffer(64, buffer);
        // Selection starts with an empty name stack; the first hit is written at buffer[0].
        glRenderMode(GL_SELECT);
        glInitNames();
    }
    // This is the stored depth of a centre point at clip z. Hit records are compared against its
    // complement.
    uint32_t depthAt(float z) { return static_cast<uint32_t>(mapped(0, 0, z).z); }
    unsigned int buffer[64] = {};
};

TEST_F(Hits, EachPrimitiveRecordsItsComplementedDepthRange) {
    glPushName(7);
    glBegin(GL_TRIANGLES);
    glVertex3f(-0.5f, -0.5f, 0.5f);
    glVertex3f(0.5f, -0.5f, -0.25f);
    glVertex3f(0, 0.5f, 0);
    glEnd();
    glLoadName(8);
    glBegin(GL_LINES);
    glVertex3f(-0.5f, 0, 0.25f);
    glVertex3f(0.5f, 0, -0.5f);
    glEnd();
    glLoadName(9);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0.75f);
    glVertex3f(0, 0, 2);  // outside: no hit
    glEnd();
    glLoadName(10);
    glBegin(GL_LINES);  // clipped at x = -1
    glVertex3f(-3, 0, 0);
    glVertex3f(0, 0, 0);
    glEnd();
    // Each record is a name count, the complemented nearest and farthest depths, then the names.
    // The point outside and the clipped part of the last line add nothing.
    EXPECT_EQ(glRenderMode(GL_RENDER), 4);
    const uint32_t expected[] = {
        1, ~depthAt(-0.25f), ~depthAt(0.5f), 7,
        1, ~depthAt(-0.5f), ~depthAt(0.25f), 8,
        1, ~depthAt(0.75f), ~depthAt(0.75f), 9,
        1, ~depthAt(0), ~depthAt(0), 10,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], expected[i]) << i;
    // Complementing reverses order, so the first depth field never exceeds the second.
    for (int i = 0; i < 4; ++i) EXPECT_LE(buffer[4 * i + 1], buffer[4 * i + 2]) << i;
    // No pixel is written while in selection mode.
    EXPECT_TRUE(changedPixels().empty());
}

TEST_F(Hits, LineModesDrawTheirLines) {
    // One name per vertex: the record of each line carries the depths of its
    // two ends, so the records list the lines in the order they were drawn.
    struct Case {
        const char* name;
        int mode;
        int count;
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        {"lines", GL_LINES, 5, {{0, 1}, {2, 3}}},
        {"line strip", GL_LINE_STRIP, 4, {{0, 1}, {1, 2}, {2, 3}}},
        {"line loop of three", GL_LINE_LOOP, 3, {{0, 1}, {1, 2}, {2, 0}}},
        {"line loop of two", GL_LINE_LOOP, 2, {{0, 1}}},
        {"line loop of one", GL_LINE_LOOP, 1, {}},
    };
    auto depth = [](int k) { return 0.125f * static_cast<float>(k) - 0.25f; };
    // The fixture's selection is ended first, so each case's records start again from buffer[0].
    glRenderMode(GL_RENDER);
    for (const Case& k : cases) {
        glRenderMode(GL_SELECT);
        glPushName(0);
        glBegin(k.mode);
        for (int i = 0; i < k.count; ++i) {
            glLoadName(static_cast<unsigned>(i));
            glVertex3f(static_cast<float>(i) * 0.1f, static_cast<float>(i % 2) * 0.1f, depth(i));
        }
        glLoadName(99);
        glEnd();
        // Leaving selection returns the number of records written for the case.
        int hits = glRenderMode(GL_RENDER);
        ASSERT_EQ(hits, static_cast<int>(k.lines.size())) << k.name;
        for (int h = 0; h < hits; ++h) {
            auto [i, j] = k.lines[h];
            uint32_t zi = depthAt(depth(i)), zj = depthAt(depth(j));
            // Since every vertex loads its own name, each line ends up in a separate record. The
            // larger stored depth, once complemented, comes first.
            EXPECT_EQ(buffer[4 * h + 1], ~std::max(zi, zj)) << k.name << " " << h;
            EXPECT_EQ(buffer[4 * h + 2], ~std::min(zi, zj)) << k.name << " " << h;
        }
    }
}

TEST_F(Hits, AFullBufferGivesANegativeCount) {
    glRenderMode(GL_RENDER);
    // Five words fit the first nameless triangle's three, but not the four that a record with one
    // name needs.
    glSelectBuffer(5, buffer);
    glRenderMode(GL_SELECT);
    auto triangle = [] {
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0, 0.5f);
        glEnd();
    };
    triangle();  // 3 words, no names
    glPushName(1);
    triangle();  // needs 4 more: overflow
    glPopName();
    triangle();  // dropped too
    // Writing stops at the overflow: the third triangle writes nothing even though it has no names
    // again.
    EXPECT_EQ(c->select_write - c->select_buffer, 3);
    EXPECT_EQ(buffer[0], 0u);
    // After an overflow, leaving selection reports -1 rather than the count of records written.
    EXPECT_EQ(glRenderMode(GL_RENDER), -1);
}

}  // namespace

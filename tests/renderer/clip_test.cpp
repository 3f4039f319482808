// Clipping: the edge handlers' cuts, the pieces and edge flags of clipped
// triangles, the colours of the vertices clipping makes, and clipped lines.
#include "renderer_fixture.h"
#include "triangle_recorder.h"

#include "renderer/clip.h"

#include <cmath>

namespace {

constexpr sll ONE = FIXED_ONE;

FixedVector4 clipVector(double x, double y, double z, double w) {
    auto s = [](double v) { return static_cast<sll>(std::llround(v * 4294967296.0)); };
    return vector4Make(s(x), s(y), s(z), s(w));
}

double real(sll v) { return fixedToDouble(v); }

class Clipping : public RendererTest {
protected:
    void clearToBlack() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    int changedPixelCount() {
        int n = 0;
        for (uint16_t p : frame) n += p != 0;
        return n;
    }
    uint16_t& pixel(int x, int y) { return frame[y * WIDTH + x]; }
};

TEST_F(Clipping, EdgeHandlersCutOnThePlane) {
    struct Case {
        const char* name;
        int bit;
        FixedVector4 a, b;
        double t;
        FixedVector4 out;
    } cases[] = {
        {"x min", 0, clipVector(-2, 0.5, 0.25, 1), clipVector(1, -0.5, 0.75, 1), 1.0 / 3,
         clipVector(-1, 1.0 / 6, 5.0 / 12, 1)},
        {"z min", 4, clipVector(0.1, 0.2, -4, 1), clipVector(0.3, 0.4, 3, 1), 3.0 / 7,
         clipVector(0.1 + 0.2 * 3 / 7, 0.2 + 0.2 * 3 / 7, -1, 1)},
        {"y max", 3, clipVector(0, 3, 0, 1), clipVector(0, -1, 0, 1), 0.5, clipVector(0, 1, 0, 1)},
        // Parallel to the plane: t = 0, a with its axis moved onto the plane.
        {"no denominator", 1, clipVector(2, 0.5, 0.5, 1), clipVector(3, 0.25, 0, 2), 0, clipVector(1, 0.5, 0.5, 1)},
    };
    for (const Case& k : cases) {
        FixedVector4 out{};
        sll t = clipPlaneHandlers[k.bit](&out, &k.a, &k.b);
        EXPECT_NEAR(real(t), k.t, 1e-8) << k.name;
        EXPECT_NEAR(real(out.x), real(k.out.x), 1e-8) << k.name;
        EXPECT_NEAR(real(out.y), real(k.out.y), 1e-8) << k.name;
        EXPECT_NEAR(real(out.z), real(k.out.z), 1e-8) << k.name;
        EXPECT_NEAR(real(out.w), real(k.out.w), 1e-8) << k.name;
    }
    // The cut coordinate is exactly on the plane.
    FixedVector4 a = clipVector(-2, 0.5, 0.25, 1), b = clipVector(1, -0.5, 0.75, 1.5), out{};
    clipEdgeXMin(&out, &a, &b);
    EXPECT_EQ(out.x, -out.w);
}

void greyVertex(float grey, float x, float y) {
    glColor3f(grey, grey, grey);
    glTexCoord2f(grey, 0);
    glVertex2f(x, y);
}

// A triangle whose vertex (2, 0) lies beyond x = w, greys 0, 1 and 0.5.
void recordCutTriangle(GLContext* c) {
    beginRecording(c, GL_TRIANGLES);
    greyVertex(0, 0, 0);
    greyVertex(1, 2, 0);
    greyVertex(0.5f, 0, 1);
    glEnd();
}

TEST_F(Clipping, ATriangleCutOnceBecomesTwoWithTheDiagonalHidden) {
    glEnable(GL_TEXTURE_2D);
    recordCutTriangle(c);
    struct Corner {
        double x, y, colour;
        int flag;
    };
    const Corner expected[2][3] = {
        {{1, 0.5, 0.75, 1}, {0, 1, 0.5, 1}, {0, 0, 0, 0}},
        {{1, 0, 0.5, 1}, {1, 0.5, 0.75, 0}, {0, 0, 0, 1}},
    };
    ASSERT_EQ(recordedTriangles().size(), 2u);
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) {
            const PipelineVertex& v = recordedTriangles()[t].v[k];
            const Corner& e = expected[t][k];
            EXPECT_NEAR(real(v.clip.x), e.x, 1e-8) << t << " " << k;
            EXPECT_NEAR(real(v.clip.y), e.y, 1e-8) << t << " " << k;
            EXPECT_NEAR(real(v.color.x), e.colour, 1e-8) << t << " " << k;
            EXPECT_NEAR(real(v.texcoord.x), e.colour, 1e-8) << t << " " << k;
            EXPECT_EQ(v.edge_flag, e.flag) << t << " " << k;
            EXPECT_EQ(v.clip_code, 0) << t << " " << k;
            // Every vertex's screen colour is its own colour, also for the
            // vertices the cut made (not the last current colour, 0.5).
            EXPECT_NEAR(v.screen.r, e.colour * 63488 + 1024, 1.5) << t << " " << k;
        }
    }
    // The caller's vertices keep the edge flags they came with.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c->vertices[k].edge_flag, 1) << k;
}

TEST_F(Clipping, InLineModeTheCutShowsButTheDiagonalDoesNot) {
    clearToBlack();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(2, 0);
    glVertex2f(0, 1);
    glEnd();
    // Screen (159, 119) is clip (0, 0); x = 1 is column 319 and y = 0.5 row 59.
    EXPECT_NE(pixel(239, 119), 0);  // along y = 0
    EXPECT_NE(pixel(159, 60), 0);   // along x = 0
    for (int y = 60; y < 119; ++y) EXPECT_NE(pixel(319, y), 0) << y;  // the cut along x = w
    EXPECT_NE(pixel(239, 29), 0);   // what is left of the edge from (2, 0) to (0, 1)
    // The diagonal from (0, 0) to (1, 0.5) between the two pieces is hidden.
    EXPECT_EQ(pixel(239, 89), 0);
    EXPECT_EQ(pixel(279, 104), 0);
}

TEST_F(Clipping, FlatShadingGivesMadeVerticesTheInsideColour) {
    glShadeModel(GL_FLAT);
    recordCutTriangle(c);
    ASSERT_EQ(recordedTriangles().size(), 2u);
    // The made vertices take the colour of the outside vertex they were cut from.
    EXPECT_EQ(recordedTriangles()[0].v[0].color.x, ONE);
    EXPECT_EQ(recordedTriangles()[1].v[0].color.x, ONE);
}

TEST_F(Clipping, TwoOutsideLeaveOnePieceAndFarTrianglesNone) {
    beginRecording(c, GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(3, 0);
    glVertex2f(0, 3);
    // Wholly beyond one plane: dropped without a cut.
    glVertex2f(2, 0);
    glVertex2f(3, 0);
    glVertex2f(2, 3);
    glEnd();
    // Cut by x = w, then the piece by y = w: three pieces in all, all inside.
    ASSERT_FALSE(recordedTriangles().empty());
    for (const RecordedTriangle& t : recordedTriangles())
        for (const PipelineVertex& v : t.v) {
            EXPECT_EQ(v.clip_code, 0);
            EXPECT_LE(v.clip.x, ONE);
            EXPECT_LE(v.clip.y, ONE);
        }
    EXPECT_EQ(recordedTriangles().size(), 3u);
}

TEST_F(Clipping, ClippedTrianglesAreCulledByTheSameRule) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (bool counterClockwise : {true, false}) {
        beginRecording(c, GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(counterClockwise ? 3.0f : 0.0f, counterClockwise ? 0.0f : 3.0f);
        glVertex2f(counterClockwise ? 0.0f : 3.0f, counterClockwise ? 3.0f : 0.0f);
        glEnd();
        if (counterClockwise) {
            EXPECT_EQ(recordedTriangles().size(), 3u);
        } else {
            EXPECT_TRUE(recordedTriangles().empty());
        }
    }
}

TEST_F(Clipping, ATriangleAroundTheViewVolumeCoversEveryPixel) {
    clearToBlack();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-10, -10);
    glVertex2f(10, -10);
    glVertex2f(0, 10);
    glEnd();
    EXPECT_EQ(changedPixelCount(), WIDTH * HEIGHT);
}

TEST_F(Clipping, AClippedLineCoversItsInsidePart) {
    clearToBlack();
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(-2, 0);
    glColor3f(0, 0, 1);
    glVertex2f(0.5f, 0);
    glEnd();
    for (int x = 0; x < WIDTH; ++x) EXPECT_EQ(pixel(x, 119) != 0, x <= 239) << x;
    EXPECT_EQ(changedPixelCount(), 240);
    // The cut end takes the colour 0.4 of the way from red to blue; the
    // inside end keeps its own.
    EXPECT_EQ(pixel(0, 119), 0x980C);
    EXPECT_EQ(pixel(239, 119), 0x001F);
}

TEST_F(Clipping, LinesOutsideOrAlongAPlaneOutsideAreDropped) {
    clearToBlack();
    glBegin(GL_LINES);
    glVertex2f(-3, 2);  // both beyond y = w: no cut
    glVertex2f(3, 2);
    glVertex2f(-2, 0.5f);  // crosses x = -w ...
    glVertex2f(0.5f, 3);   // ... and leaves through y = w before reaching x = -w
    glVertex3f(0, 0, 2);   // parallel to z = w, outside it
    glVertex3f(0.5f, 0.5f, 2);
    glEnd();
    EXPECT_EQ(changedPixelCount(), 0);
}

}  // namespace

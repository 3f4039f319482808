// Object slots drawn through the scene state on the console stand-in: which
// frame a single object shows, blended scene parts (frames of unequal size
// too), the texture offset, frustum culling, the shading modes, colours,
// texture numbers out of range, copies made when a slot's parts grow, a
// mesh against Mesa given the same triangles, 2D and 3D in one frame, and
// display lists over many frames of drawing and recompiling.
#include "engine3d/mesh_display_lists.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "runtime/lifecycle.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/glu_oracle.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/renderer/mesa_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// A square of side 2 h centred on (x, y, z), as a strip of two triangles.
struct Square {
    float x, y, z;
    uint32_t colour = 0x00FFFFFFu;
    float h = 1.0f;
    bool textured = true;  // texture coordinates 0..1 across, else all 0
};

void addSquares(FrameGroup& frame, const std::vector<Square>& squares) {
    for (const Square& q : squares) {
        const float t = q.textured ? 1.0f : 0.0f;
        frame.polygonStream.add(streamMarker(MARKER_STRIP));
        frame.polygonStream.add(withUv(streamVertex(q.x - q.h, q.y - q.h, q.z, q.colour), 0, 0));
        frame.polygonStream.add(withUv(streamVertex(q.x + q.h, q.y - q.h, q.z, q.colour), t, 0));
        frame.polygonStream.add(withUv(streamVertex(q.x - q.h, q.y + q.h, q.z, q.colour), 0, t));
        frame.polygonStream.add(withUv(streamVertex(q.x + q.h, q.y + q.h, q.z, q.colour), t, t));
    }
}

// As loading leaves a mesh: packed, compiled and bounded.
void buildMesh(MeshObjectX& mesh, const std::vector<std::vector<Square>>& frames) {
    for (const std::vector<Square>& squares : frames) addSquares(addEmptyFrame(mesh.frames), squares);
    mesh.packFrames();
    mesh.compile();
    mesh.computeBounds();
}

MeshObjectX& addPart(ObjectSlot& s, const std::vector<std::vector<Square>>& frames) {
    s.meshes.add(MeshObjectX());
    MeshObjectX& mesh = s.meshes.data[s.meshes.count - 1];
    buildMesh(mesh, frames);
    return mesh;
}

// Frames of one square each at these x positions.
std::vector<std::vector<Square>> squaresAlongX(std::initializer_list<float> xs) {
    std::vector<std::vector<Square>> frames;
    for (float x : xs) frames.push_back({Square{x, 0, 0}});
    return frames;
}

int litCount(const Frame& f) { return static_cast<int>(f.size() - std::count(f.begin(), f.end(), 0)); }

// The mean column of the lit pixels; -1 when none is lit.
double litCentreX(const Frame& f) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (f[y * 320 + x] != 0) sum += x, ++n;
    return n == 0 ? -1 : sum / n;
}

class ObjectDrawingTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // What setup3d leaves: the identity entry, and planes that cull
        // nothing until a test sets its own.
        scene->transformDepth = 0;
        scene->transforms[0].makeIdentity();
        for (FrustumPlane& p : scene->frustum) p = {0, 0, 0, 1};
        flatView();
    }

    // Object x in -4..4 spans the 320 columns (40 to a unit), y in -3..3
    // the 240 rows, depth in -10..10.
    static void flatView() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static double columnOf(float x) { return (x + 4.0) * 40.0; }

    ObjectSlot& single(int32_t n, const std::vector<std::vector<Square>>& frames) {
        ObjectSlot& s = *scene->slot(n);
        addPart(s, frames);
        s.exists = 1;
        return s;
    }

    ObjectSlot& sceneSlot(int32_t n) {
        ObjectSlot& s = *scene->slot(n);
        s.exists = 1;
        s.isScene = 1;
        return s;
    }
};

TEST_F(ObjectDrawingTest, OnlySlotsThatExistAreDrawn) {
    ObjectSlot& s = single(4095, {{Square{0, 0, 0}}});
    for (int32_t n : {-1, 4096, INT32_MIN, INT32_MAX, 0}) scene->drawObject(n, 0, 0, 0, 0);
    EXPECT_EQ(litCount(presented()), 0) << "slot 0 is empty, the others are no slots";
    s.exists = 0;  // meshes left behind by a failed load
    scene->drawObject(4095, 0, 0, 0, 0);
    s.isScene = 1;
    scene->drawObject(4095, 0, 0, 0, 1);
    EXPECT_EQ(litCount(presented()), 0);
    s.isScene = 0;
    s.exists = 1;
    scene->drawObject(4095, 0, 0, 0, 0);
    EXPECT_NEAR(litCount(presented()), 80 * 80, 2 * 80 + 1);
    // A copy names no display list until it is compiled again: as a
    // single object it draws nothing rather than a list it does not have.
    MeshObjectX copy;
    copy.assign(s.meshes.data[0]);
    ASSERT_EQ(copy.displayLists.count, 0);
    scene->drawFrameList(copy, 0, 0, 0, nullptr);
    EXPECT_EQ(litCount(presented()), 0);
}

TEST_F(ObjectDrawingTest, SingleObjectShowsTheTruncatedFrame) {
    single(1, squaresAlongX({-3, -1.5f, 0, 1.5f, 3}));
    struct Case {
        int32_t a, b;
        float factor;
        int frame;
    };
    const Case cases[] = {
        {0, 4, 0.5f, 2}, {0, 4, 0.99f, 3}, {0, 99, 1.0f, 4}, {4, 0, 0.3f, 3}, {-5, 0, 0.0f, 0},
        {0, 4, std::numeric_limits<float>::quiet_NaN(), 0}, {INT32_MIN, INT32_MAX, 1.0f, 4},
    };
    const float xs[] = {-3, -1.5f, 0, 1.5f, 3};
    for (const Case& c : cases) {
        scene->drawObject(1, c.a, c.b, c.factor, 1);  // the blend flag is not used
        EXPECT_NEAR(litCentreX(presented()), columnOf(xs[c.frame]), 1.0)
            << c.a << " to " << c.b << " at " << c.factor;
    }
}

TEST_F(ObjectDrawingTest, ScenePartsBlendBetweenWholeFrames) {
    MeshObjectX& part = addPart(sceneSlot(2), squaresAlongX({-2, 0, 2}));
    struct Case {
        int32_t a, b;
        float factor;
        uint8_t blend;
        float x;
    };
    const Case cases[] = {
        {0, 2, 0.25f, 1, -1.0f},   // pos 0.5: the midpoint of frames 0 and 1
        {0, 2, 1.25f, 1, -1.0f},   // wrapped
        {0, 2, -1.75f, 1, 1.0f},   // wrapped to 0.75: between 1 and 2
        {2, 0, 0.25f, 1, 1.0f},    // counting down: pos 1.5
        {1, 2, 0.5f, 0, 1.0f},     // unblended: half the way
        {0, 1, 2.0f, 0, 2.0f},     // twice the step
        {2, 2, 0.9f, 1, 2.0f},
    };
    for (const Case& c : cases) {
        scene->drawObject(2, c.a, c.b, c.factor, c.blend);
        const std::string what = std::to_string(c.a) + " to " + std::to_string(c.b) + " at " +
                                 std::to_string(c.factor) + " blend " + std::to_string(c.blend);
        EXPECT_NEAR(litCentreX(presented()), columnOf(c.x), 1.0) << what;
        // The drawn vertices when the list was rebuilt, else frame P's own.
        if (part.workTriangles.count == 6 && c.a != c.b) {
            float sum = 0;
            for (int k = 0; k < 6; ++k) sum += part.workTriangles.data[k].position[0];
            EXPECT_NEAR(sum / 6, c.x, 0.02f) << what;
        }
    }
}

TEST_F(ObjectDrawingTest, FramesOfUnequalSizeBlendOverWhatBothHave) {
    // Frame 0 holds more triangles than the working list first had room
    // for (a block of 512 entries), frame 1 a single square.
    std::vector<Square> many;
    for (int i = 0; i < 100; ++i) many.push_back(Square{-3.0f + 0.06f * float(i), 0, 0, 0x00FFFFFFu, 0.2f});
    ObjectSlot& s = sceneSlot(3);
    MeshObjectX& big = addPart(s, {many, {Square{0, 0, 0}}});
    MeshObjectX& small = addPart(s, {{Square{0, 0, 0}}, many});
    ASSERT_EQ(big.frames.data[0].triangles.count, 600);
    ASSERT_EQ(small.workTriangles.count, 6);
    struct Case {
        int32_t a, b;
        float factor;
        uint8_t blend;
        int32_t bigCount, smallCount;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 0, 6, 6},      // blended: the smaller frame's triangles
        {1, 0, 0.5f, 0, 6, 6},
        {1, 1, 0.0f, 1, 6, 600},    // one frame, rebuilt for the offset: all of it
        {0, 0, 0.0f, 1, 600, 6},
    };
    scene->setTextureOffset(0.25f, 0);
    for (const Case& c : cases) {
        scene->drawObject(3, c.a, c.b, c.factor, c.blend);
        EXPECT_EQ(big.workTriangles.count, c.bigCount) << c.a << " to " << c.b;
        EXPECT_EQ(small.workTriangles.count, c.smallCount) << c.a << " to " << c.b;
    }
    EXPECT_GT(litCount(presented()), 0);
}

TEST_F(ObjectDrawingTest, TextureOffsetIsAddedOncePerDraw) {
    MeshObjectX& part = addPart(sceneSlot(4), {{Square{0, 0, 0}}});
    const DynArray<RenderVertex>& own = part.frames.data[0].triangles;
    scene->setTextureOffset(0.5f, -0.25f);
    for (int draw = 0; draw < 20; ++draw) scene->drawObject(4, 0, 0, 0, 0);
    ASSERT_EQ(part.workTriangles.count, own.count);
    for (int32_t k = 0; k < own.count; ++k) {
        EXPECT_FLOAT_EQ(part.workTriangles.data[k].u, own.data[k].u + 0.5f) << k;
        EXPECT_FLOAT_EQ(part.workTriangles.data[k].v, own.data[k].v - 0.25f) << k;
    }
}

TEST_F(ObjectDrawingTest, PartsOutsideAFrustumPlaneAreNotDrawn) {
    // Bounds of exact numbers: centre (1, 0, 0), radius 2.
    MeshObjectX& part = addPart(sceneSlot(5), {{Square{1, 0, 0}}});
    FrameGroup& bounded = part.frames.data[0];
    bounded.centre[0] = 1, bounded.centre[1] = 0, bounded.centre[2] = 0;
    bounded.radius = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string what;
        FrustumPlane plane;
        float scale[3];
        bool drawn;
    };
    const Case cases[] = {
        {"inside", {1, 0, 0, 0}, {1, 1, 1}, true},
        {"touching from outside", {1, 0, 0, -3}, {1, 1, 1}, false},  // distance exactly -r
        {"just inside the touch", {1, 0, 0, -2.99f}, {1, 1, 1}, true},
        {"far outside", {-1, 0, 0, -5}, {1, 1, 1}, false},
        {"NaN distance", {nan, 0, 0, 0}, {1, 1, 1}, true},
        // Stretched to x 2, y 0.5: the centre moves to 2 and the sphere
        // reaches 4 along x, so a plane at 3.5 cuts it (and the square,
        // which now spans 0..4); the shortest column would give radius 1.
        {"stretched across the plane", {1, 0, 0, -3.5f}, {2, 0.5f, 1}, true},
        {"stretched, still outside", {1, 0, 0, -6}, {2, 0.5f, 1}, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) scene->frustum[i] = i == 3 ? c.plane : FrustumPlane{0, 0, 0, 1};
        float* m = scene->transforms[0].current;
        m[0] = c.scale[0];
        m[5] = c.scale[1];
        m[10] = c.scale[2];
        scene->drawObject(5, 0, 0, 0, 0);
        EXPECT_EQ(litCount(presented()) > 0, c.drawn) << c.what;
    }
    // Single objects are never culled.
    for (FrustumPlane& p : scene->frustum) p = {1, 0, 0, -100};
    single(6, {{Square{0, 0, 0}}});
    scene->drawObject(6, 0, 0, 0, 0);
    EXPECT_GT(litCount(presented()), 0);
}

TEST_F(ObjectDrawingTest, ShadingModeThreeHidesScenePartsOnly) {
    MeshObjectX& part = addPart(sceneSlot(7), {{Square{-2, 0, 0}}});
    single(8, {{Square{2, 0, 0}}});
    struct Case {
        uint8_t on, mode;
        bool partDrawn;
    };
    const Case cases[] = {{0, 3, true}, {1, 1, true}, {1, 2, true}, {1, 3, false}};
    for (const Case& c : cases) {
        scene->shadingOn = c.on;
        scene->shadingMode = c.mode;
        scene->drawObject(7, 0, 0, 0, 0);
        scene->drawObject(8, 0, 0, 0, 0);
        const Frame f = presented();
        EXPECT_EQ(at(f, static_cast<int32_t>(columnOf(-2)), 120) != 0, c.partDrawn) << int(c.on) << " " << int(c.mode);
        EXPECT_NE(at(f, static_cast<int32_t>(columnOf(2)), 120), 0) << "the single object";
    }
    EXPECT_EQ(part.normalsValid, 1) << "the shading modes recomputed the normals";
}

TEST_F(ObjectDrawingTest, ShadingRecompilesOnceNotEveryDraw) {
    // Untextured faces: their tangents land on table row 0.
    Square a{0, 0, 0}, b{1, 0, 0};
    a.textured = b.textured = false;
    MeshObjectX& part = addPart(sceneSlot(9), {{a}, {b}});
    scene->shadingOn = 1;
    for (uint8_t mode : {1, 2}) {
        part.normalsValid = 0;
        part.tangentsValid = 0;
        scene->shadingMode = mode;
        scene->drawObject(9, 0, 1, 0.5f, 0);
        const std::vector<int32_t> lists(part.displayLists.data, part.displayLists.data + part.displayLists.count);
        const int32_t inUse = displayListsInUse();
        for (int draw = 0; draw < 30; ++draw) scene->drawObject(9, 0, 1, 0.5f, 0);
        EXPECT_EQ(std::vector<int32_t>(part.displayLists.data, part.displayLists.data + part.displayLists.count),
                  lists)
            << "mode " << int(mode);
        EXPECT_EQ(displayListsInUse(), inUse);
    }
    EXPECT_GT(litCount(presented()), 0);
}

TEST_F(ObjectDrawingTest, ColourArrayOnlyForRealColours) {
    struct Case {
        uint32_t colour;
        int32_t hasReal;
        uint16_t pixel;
    };
    const Case cases[] = {
        {0x000000FFu, 1, 0xF800},          // red, packed with 253: still the top step
        {0x00FFFFFFu, 0, 0xFFFF},          // white: the current colour, the global alpha
    };
    int32_t n = 10;
    for (const Case& c : cases) {
        for (bool isScene : {false, true}) {
            ObjectSlot& s = *scene->slot(n);
            addPart(s, {{Square{0, 0, 0, c.colour}}});
            s.exists = 1;
            s.isScene = isScene ? 1 : 0;
            EXPECT_EQ(s.meshes.data[0].hasRealColours, c.hasReal);
            // A part starts from the global alpha, not from this colour; a
            // single object from the colour the last draw left.
            if (isScene) glColor4f(0, 0, 1, 1);
            scene->drawObject(n, 0, 0, 0, 0);
            EXPECT_EQ(at(presented(), 160, 120), c.pixel) << std::hex << c.colour << (isScene ? " part" : " single");
            scene->clearSlot(n++);
        }
    }
}

TEST_F(ObjectDrawingTest, TexturedBySpriteOrBySlotTable) {
    // Pictures as large as their textures, so that u and v of 0..1 cover
    // the picture: blocks for sprite 5, one colour for sprite 6.
    loadBlocks(5, 256, 256);
    const uint16_t solid = 0x39E7;
    const std::string path = writePicture("solid.bmp", 256, 256, [&](int32_t, int32_t) { return solid; });
    ASSERT_EQ(g->loadSprite(6, path.c_str(), DEFAULT_COLOUR_KEY), 1);
    g->bindSpriteTexture(6, -1, 0);
    const int32_t name6 = static_cast<int32_t>(g->getSpriteTextureId(6));
    ASSERT_NE(name6, 0);

    single(22, {{Square{-2, 0, 0}}});
    ObjectSlot& s = sceneSlot(23);
    MeshObjectX& part = addPart(s, {{Square{2, 0, 0}}});
    part.ta = 1;
    s.textureIds.add(0);
    s.textureIds.add(name6);
    g->bindSpriteTexture(5, -1, 0);
    scene->drawObject(22, 0, 0, 0, 0);  // sprite 5, bound by the caller
    scene->drawObject(23, 0, 0, 0, 0);  // entry 1 of the slot's table
    const Frame f = presented();
    std::vector<uint16_t> blocks;
    for (int i = 0; i < 280; ++i) blocks.push_back(blockColour(i));  // 8 x 8 blocks, 32 a row
    int textured = 0, other = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 50; x < 110; ++x) {
            const bool isBlock = std::find(blocks.begin(), blocks.end(), at(f, x, y)) != blocks.end();
            (isBlock ? textured : other) += 1;
        }
    EXPECT_EQ(other, 0) << "the single object shows sprite 5's blocks";
    std::set<uint16_t> seen;
    for (int x = 50; x < 110; ++x) seen.insert(at(f, x, 120));
    EXPECT_GE(seen.size(), 4u) << "several blocks across";
    for (int y = 90; y < 150; y += 7)
        for (int x = 210; x < 270; x += 7) ASSERT_EQ(at(f, x, y), solid) << x << "," << y;
    s.textureIds.resetCount();  // sprite 6 owns that texture
}

TEST_F(ObjectDrawingTest, TextureNumbersOutsideTheirTablesDrawUntextured) {
    // A scene whose part names texture 5 of a table of 2, then a bind
    // through a table long enough to leave a sprite number past the
    // sprites behind for the next single object.
    ObjectSlot& s = sceneSlot(20);
    MeshObjectX& part = addPart(s, {{Square{-2, 0, 0}}});
    part.ta = 5;
    part.tb = 1 << 30;
    s.textureIds.add(0);
    s.textureIds.add(0);
    scene->drawObject(20, 0, 0, 0, 0);
    EXPECT_EQ(g->boundSprites[0], -1);
    EXPECT_EQ(g->boundSprites[1], -1);

    DynArray<int32_t> long_table;
    for (int32_t i = 0; i <= SPRITE_COUNT + 5000; ++i) long_table.add(0);
    g->bindSpriteTexture(SPRITE_COUNT + 5000, -1, 0, &long_table);
    ASSERT_EQ(g->boundSprites[0], SPRITE_COUNT + 5000);
    single(21, {{Square{2, 0, 0}}});
    scene->drawObject(21, 0, 0, 0, 0);
    // And a part drawn straight with a table shorter than the bound number.
    scene->drawMesh(part, 0, 0, 0, 0, &s.textureIds);
    const Frame f = presented();
    EXPECT_NE(at(f, static_cast<int32_t>(columnOf(2)), 120), 0);
    EXPECT_NE(at(f, static_cast<int32_t>(columnOf(-2)), 120), 0);
}

TEST_F(ObjectDrawingTest, GrowingASlotsPartsKeepsThemDrawable) {
    ObjectSlot& s = sceneSlot(30);
    for (int i = 0; i < 3; ++i) addPart(s, {{Square{-2.0f + 2.0f * float(i), 0, 0}}});
    const int32_t inUse = displayListsInUse();
    std::vector<float> bounds;
    for (int i = 0; i < 3; ++i) {
        const FrameGroup& f = s.meshes.data[i].frames.data[0];
        bounds.insert(bounds.end(), {f.radius, f.centre[0], f.centre[1], f.centre[2]});
    }
    ASSERT_GT(bounds[8], 1.0f);
    Vantrel3D::resizeObjectMeshes(s.meshes, 600);
    EXPECT_GT(s.meshes.capacity, 600);
    EXPECT_EQ(s.meshes.count, 3);
    EXPECT_EQ(displayListsInUse(), inUse - 3) << "the old block's lists are gone, the copies name none";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.meshes.data[i].compiled, 0);
        const FrameGroup& f = s.meshes.data[i].frames.data[0];
        EXPECT_EQ(std::vector<float>({f.radius, f.centre[0], f.centre[1], f.centre[2]}),
                  std::vector<float>(bounds.begin() + 4 * i, bounds.begin() + 4 * i + 4))
            << i;
    }
    // A plane through the middle of the right part: its centre lies just
    // outside, but its square reaches well across.
    for (int i = 0; i < 6; ++i) scene->frustum[i] = i == 0 ? FrustumPlane{-1, 0, 0, 1.9f} : FrustumPlane{0, 0, 0, 1};
    scene->drawObject(30, 0, 0, 0, 0);
    const Frame f = presented();
    for (int i = 0; i < 3; ++i) EXPECT_NE(at(f, static_cast<int32_t>(columnOf(-2.0f + 2.0f * float(i))), 120), 0) << i;
    EXPECT_EQ(displayListsInUse(), inUse) << "compiled again on their first draw";
    Vantrel3D::resizeObjectMeshes(s.meshes, 100);
    EXPECT_EQ(displayListsInUse(), inUse) << "room enough: nothing copied";
}

// The full-table line says objects draw without a list: a single object
// compiled while the renderer had none to give must still show, then and
// once lists are free again.
TEST_F(ObjectDrawingTest, SingleObjectCompiledWhileTheListTableIsFullStillDraws) {
    std::vector<int32_t> fillers;
    for (int32_t id = glGenLists(1); id != 0; id = glGenLists(1)) {
        glNewList(static_cast<unsigned int>(id), GL_COMPILE);
        glEndList();
        fillers.push_back(id);
    }
    ASSERT_EQ(displayListsInUse(), MAX_DISPLAY_LISTS - 1);
    testing::internal::CaptureStderr();
    ObjectSlot& s = single(42, {{Square{0, 0, 0}}});
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(said.find("draw without one"), std::string::npos) << said;
    ASSERT_EQ(s.meshes.data[0].displayLists.data[0], 0);
    scene->drawObject(42, 0, 0, 0, 0);
    EXPECT_NEAR(litCount(presented()), 80 * 80, 2 * 80 + 1) << "while the table is full";
    for (int32_t id : fillers) glDeleteLists(id, 1);
    scene->drawObject(42, 0, 0, 0, 0);
    EXPECT_NEAR(litCount(presented()), 80 * 80, 2 * 80 + 1) << "with lists free again";
}

// The same triangles, at distinct depths and in distinct colours, given to
// Mesa under the same view: the scene state's setup, camera and transform
// stack on one side, the utility library's perspective and look-at and
// Mesa's own rotation on the other.
TEST_F(ObjectDrawingTest, MeshMatchesMesaInCoverageAndDepthOrder) {
    ObjectSlot& s = single(40, {{Square{-0.5f, 0.3f, -1.0f, 0x000000FFu, 1.2f},
                                 Square{0.4f, -0.2f, 0.5f, 0x0000FF00u, 0.9f},
                                 Square{0.0f, 0.0f, -0.2f, 0x00FF0000u, 0.7f}}});
    const MeshObjectX& m = s.meshes.data[0];
    const float eye[3] = {1.0f, 0.8f, 4.5f}, target[3] = {0.1f, 0.0f, -0.3f};
    const float turn = 17.0f;
    scene->setup3d(1.0f, 20.0f, 60.0f);
    scene->setCamera(eye[0], eye[1], eye[2], target[0], target[1], target[2]);
    scene->rotate(turn, 0, 1, 0);
    scene->clearDepth();
    scene->drawObject(40, 0, 0, 0, 0);
    const Frame ours = presented();

    setenv("LP_NUM_THREADS", "0", 0);
    MesaGl mesa(320, 240);
    ASSERT_TRUE(mesa.ready());
    GluOracle glu;
    ASSERT_TRUE(glu.ready());
    mesa.Viewport(0, 0, 320, 240);
    mesa.MatrixMode(GL_PROJECTION);
    mesa.LoadIdentity();
    glu.Perspective(60.0, 320.0 / 240.0, 1.0, 20.0);
    mesa.MatrixMode(GL_MODELVIEW);
    mesa.LoadIdentity();
    glu.LookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
    mesa.Rotatef(turn, 0, 1, 0);
    mesa.ClearColor(0, 0, 0, 1);
    mesa.ClearDepth(1.0);
    mesa.Clear(0x4000 | 0x100);
    mesa.Enable(GL_DEPTH_TEST);
    mesa.Enable(GL_CULL_FACE);
    mesa.ShadeModel(GL_SMOOTH);
    mesa.Begin(GL_TRIANGLES);
    const DynArray<RenderVertex>& tri = m.frames.data[0].triangles;
    for (int32_t k = 0; k < tri.count; ++k) {
        const RenderVertex& v = tri.data[k];
        mesa.Color3f(v.r, v.g, v.b);
        mesa.Vertex3f(v.position[0], v.position[1], v.position[2]);
    }
    mesa.End();
    mesa.Finish();
    const Frame theirs = mesa.pixels();

    const FrameDifference d = compareFrames(ours, theirs, 2);
    EXPECT_GT(d.lit, 8000);
    EXPECT_LE(d.unexplained, d.lit / 100) << d.first;
    // Each colour shows where Mesa shows it: the nearer squares cover the
    // far one, not the other way round.
    for (uint16_t colour : {uint16_t(0xF800), uint16_t(0x07E0), uint16_t(0x001F)}) {
        const int mine = static_cast<int>(std::count(ours.begin(), ours.end(), colour));
        const int peer = static_cast<int>(std::count(theirs.begin(), theirs.end(), colour));
        EXPECT_GT(peer, 500) << std::hex << colour;
        EXPECT_NEAR(mine, peer, peer / 10 + 60) << std::hex << colour;
    }
}

TEST_F(ObjectDrawingTest, SpriteAndMeshLandInOneFrame) {
    loadBlocks(3, 16, 16);
    single(41, {{Square{1, 0, 0, 0x0000FF00u}}});
    g->drawSprite(3, 8, 8);
    scene->drawObject(41, 0, 0, 0, 0);
    const Frame f = presented();
    EXPECT_EQ(at(f, 8, 8), blockColour(0)) << "the blitted sprite";
    EXPECT_EQ(at(f, 8 + 15, 8 + 15), blockColour(9));
    EXPECT_EQ(at(f, static_cast<int32_t>(columnOf(1)), 120), 0x07E0) << "the mesh";
    EXPECT_EQ(at(f, 100, 200), 0);
}

// Display lists made through the installed table, counted.
struct CountedLists {
    CountedLists() : inner(meshDisplayListOps()) {
        instance = this;
        setMeshDisplayListOps(&ops);
    }
    ~CountedLists() {
        setMeshDisplayListOps(inner);
        instance = nullptr;
    }
    static int32_t compileFrame(const DynArray<RenderVertex>& triangles) {
        const int32_t id = instance->inner->compileFrame(triangles);
        if (id != 0) ++instance->created;
        return id;
    }
    static void deleteList(int32_t id) {
        if (id != 0) ++instance->deleted;
        instance->inner->deleteList(id);
    }

    static inline CountedLists* instance = nullptr;
    const MeshDisplayListOps* inner;
    MeshDisplayListOps ops{&CountedLists::compileFrame, &CountedLists::deleteList};
    int64_t created = 0, deleted = 0;
};

TEST_F(ObjectDrawingTest, AThousandFramesOfDrawingAndRecompilingLeakNoList) {
    ASSERT_NE(meshDisplayListOps(), nullptr);
    const int32_t before = displayListsInUse();
    g->setFrameRate(1000);
    {
        CountedLists counted;
        single(50, {{Square{-2, 1, 0}}, {Square{-2, -1, 0}}});
        ObjectSlot& s = sceneSlot(51);
        addPart(s, {{Square{1, 1, 0}}, {Square{2, -1, 0}}});
        addPart(s, {{Square{1, -1, 0, 0x00FF0000u}}});
        scene->shadingOn = 1;
        for (int frame = 0; frame < 1000; ++frame) {
            MeshObjectX& part = s.meshes.data[0];
            scene->shadingMode = static_cast<uint8_t>(1 + frame % 2);
            if (frame % 7 == 0) part.normalsValid = 0;  // recomputed and compiled on the next draw
            if (frame % 11 == 0) s.meshes.data[1].compile();
            if (frame % 13 == 0) {  // rebuilt as mesh building does
                part.clear(false);
                buildMesh(part, {{Square{1, 1, 0}}, {Square{2, -1, 0}}});
            }
            if (frame == 500) Vantrel3D::resizeObjectMeshes(s.meshes, 700);
            scene->drawObject(50, 0, 1, float(frame % 10) / 10.0f, 0);
            scene->drawObject(51, 0, 1, float(frame % 10) / 10.0f, 1);
            if (frame % 100 == 0) EXPECT_GT(litCount(presented()), 0) << frame;
            else presentFrame();
        }
        EXPECT_EQ(displayListsInUse(), before + 2 + 2 + 1) << "one list per frame of each mesh";
        scene->clearSlot(50);
        scene->clearSlot(51);
        EXPECT_GT(counted.created, 1000 / 7);
        EXPECT_EQ(counted.created, counted.deleted);
    }
    EXPECT_EQ(displayListsInUse(), before);
}

}  // namespace

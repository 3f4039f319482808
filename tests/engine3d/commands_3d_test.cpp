// The 3D commands on the console stand-in: slot numbers outside the table
// for every command that takes one, the conversions the commands make
// themselves, each command's arguments reaching its operation in order, the
// face queries over the meshes of a slot, the byte buffer and the debug
// text.
#include "engine3d/commands_3d.h"

#include "engine3d/texture_selection_3d.h"
#include "files/archive.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
#include "renderer/context.h"
#include "renderer/fixed_point.h"
#include "renderer/gl.h"
#include "runtime/errors.h"
#include "runtime/settings.h"
#include "tests/engine3d/compiled_records.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/support/forked_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Squares of side 2 in the z = 0 plane along x, each a strip of two
// triangles: 2 faces a square.
void addSquares(MeshObjectX& mesh, int squares) {
    FrameGroup& frame = addEmptyFrame(mesh.frames);
    for (int i = 0; i < squares; ++i) {
        const float x = static_cast<float>(i) * 3.0f;
        frame.polygonStream.add(streamMarker(MARKER_STRIP));
        frame.polygonStream.add(withUv(streamVertex(x - 1, -1, 0, 0x00204080u), 0, 0));
        frame.polygonStream.add(withUv(streamVertex(x + 1, -1, 0, 0x00204080u), 1, 0));
        frame.polygonStream.add(withUv(streamVertex(x - 1, 1, 0, 0x00204080u), 0, 1));
        frame.polygonStream.add(withUv(streamVertex(x + 1, 1, 0, 0x00204080u), 1, 1));
    }
    mesh.packFrames();
    mesh.compile();
    mesh.computeBounds();
}

struct SlotSnapshot {
    uint8_t exists, isScene;
    int32_t meshes, textures;
    const void* meshData;
    int32_t frame0Triangles;
    bool operator==(const SlotSnapshot& o) const {
        return exists == o.exists && isScene == o.isScene && meshes == o.meshes && textures == o.textures &&
               meshData == o.meshData && frame0Triangles == o.frame0Triangles;
    }
};

class Commands3dTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        debugSetting = 0;
        scene->transformDepth = 0;
        scene->transforms[0].makeIdentity();
        for (FrustumPlane& p : scene->frustum) p = {0, 0, 0, 1};
        // Object x in -4..4 spans the 320 columns, y in -3..3 the rows.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        debugSetting = 0;
        SceneTest::TearDown();
    }

    // A single object of `squares` squares.
    void singleObject(int32_t n, int squares) {
        ObjectSlot& s = *scene->slot(n);
        s.meshes.add(MeshObjectX());
        addSquares(s.meshes.data[0], squares);
        s.exists = 1;
    }
    // A scene of parts of the given square counts.
    void sceneObject(int32_t n, std::initializer_list<int> parts) {
        ObjectSlot& s = *scene->slot(n);
        for (int squares : parts) {
            s.meshes.add(MeshObjectX());
            addSquares(s.meshes.data[s.meshes.count - 1], squares);
        }
        s.exists = 1;
        s.isScene = 1;
    }

    std::vector<SlotSnapshot> snapshot() const {
        std::vector<SlotSnapshot> all;
        for (const ObjectSlot& s : scene->slots) {
            const int32_t t = s.meshes.count > 0 && s.meshes.data[0].frames.count > 0
                                  ? s.meshes.data[0].frames.data[0].triangles.count
                                  : -1;
            all.push_back({s.exists, s.isScene, s.meshes.count, s.textureIds.count, s.meshes.data, t});
        }
        return all;
    }
};

TEST_F(Commands3dTest, SlotNumbersOutsideTheTableDoNothing) {
    singleObject(0, 2);
    sceneObject(4095, {2, 3});
    // The object file a load would read and a file in the archive's place:
    // any lookup deletes the file the previous lookup unpacked.
    writeTextFile(folder.file("cube.vxm"), "not read");
    const std::string unpacked = folder.file("unpacked"), saved = folder.file("saved.vxm");
    primaryArchive = createArchiveSlot();
    const RtText loadName(folder.file("cube.vxm").c_str()), saveName(saved.c_str());
    NumArray faceArray;
    faceArray.dimension(2);
    *faceArray.element(0) = 7;
    *faceArray.element(1) = 8;

    struct Command {
        const char* name;
        double (*run)(double n, const RtText& load, const RtText& save, NumArray& faces);
    };
    const Command commands[] = {
        {"load", [](double n, const RtText& l, const RtText&, NumArray&) { return cmdLoadObject(l.get(), n), 0.0; }},
        {"save", [](double n, const RtText&, const RtText& s, NumArray&) { return cmdSaveObject(s.get(), n), 0.0; }},
        {"draw", [](double n, const RtText&, const RtText&, NumArray&) { return cmdDrawObject(n, 0), 0.0; }},
        {"drawBlend",
         [](double n, const RtText&, const RtText&, NumArray&) { return cmdDrawObjectBlend(n, 0, 0, 0.5, 1), 0.0; }},
        {"meshBegin", [](double n, const RtText&, const RtText&, NumArray&) { return cmdMeshBegin(n), 0.0; }},
        {"collideSphere",
         [](double n, const RtText&, const RtText&, NumArray&) { return cmdCollideSphere(n, 0, 5, 0, 0, 0); }},
        {"collideBox",
         [](double n, const RtText&, const RtText&, NumArray&) { return cmdCollideBox(n, 0, 0, 0, 0, 4, 4); }},
        {"collideRay",
         [](double n, const RtText&, const RtText&, NumArray&) { return cmdCollideRay(n, 0, 0, 0, 5, 0, 0, -1); }},
        {"countFaces", [](double n, const RtText&, const RtText&, NumArray&) { return cmdCountFaces(n); }},
        {"getFace",
         [](double n, const RtText&, const RtText&, NumArray& f) { return cmdGetFace(n, 0, 0, f), 0.0; }},
    };
    const double outside[] = {-1, 4096, 1e10, -1e10, -2147483648.0};

    const std::vector<SlotSnapshot> before = snapshot();
    const int32_t building = buildIndex;
    debugSetting = 1;
    for (const Command& c : commands)
        for (double n : outside) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
            writeTextFile(unpacked, "unpacked");
            std::snprintf(primaryArchive->temporaryPath, sizeof primaryArchive->temporaryPath, "%s",
                          unpacked.c_str());
            double result = -1;
            const Records records =
                compiledRecords(GL_COMPILE, [&] { result = c.run(n, loadName, saveName, faceArray); });
            EXPECT_EQ(result, 0.0);
            EXPECT_TRUE(records.empty()) << records.size() << " renderer ops, the first " << records[0][0];
            EXPECT_TRUE(snapshot() == before);
            EXPECT_EQ(buildIndex, building);
            EXPECT_TRUE(fileExists(unpacked)) << "a name was resolved";
            EXPECT_FALSE(fileExists(saved));
            EXPECT_EQ(faceArray.dimensionSize(0), 2);
            EXPECT_EQ(*faceArray.element(0), 7);
            EXPECT_EQ(*faceArray.element(1), 8);
        }
    primaryArchive->temporaryPath[0] = 0;
    releaseArchiveSlot(primaryArchive);
}

TEST_F(Commands3dTest, SlotNumbersTruncateTowardZeroAndNaNIsSlotZero) {
    singleObject(0, 2);
    sceneObject(4095, {2, 3});
    struct {
        double n;
        double faces;
    } rows[] = {{-0.9, 4}, {NaN, 4}, {0.99, 4}, {4095.9, 10}, {4094.9, 0}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(cmdCountFaces(r.n), r.faces);
        NumArray face;
        cmdGetFace(r.n, 0, 0, face);
        EXPECT_EQ(face.dimensionSize(0), 3);
        EXPECT_EQ(face.dimensionSize(1), 9);
        // Slot 4094 is empty: a face it lacks reads as zeros.
        EXPECT_EQ(*face.element(1, 1) != 0.0, r.faces != 0);
        const Records drawn = compiledRecords(GL_COMPILE, [&] { cmdDrawObject(r.n, 0); });
        EXPECT_FALSE(drawn.empty());
    }
}

TEST_F(Commands3dTest, GetFaceNumbersFacesOverTheMeshesInOrder) {
    sceneObject(7, {2, 3});  // 4 and 6 faces
    const MeshObjectX& second = scene->slot(7)->meshes.data[1];
    const RenderVertex* secondFaces = second.frames.data[0].triangles.data;
    struct {
        double face;
        int mesh, local;  // -1: no such face
    } rows[] = {{0, 0, 0}, {3, 0, 3}, {5, 1, 1}, {4.5, 1, 0}, {9.99, 1, 5},
                {10, -1, 0}, {-0.5, -1, 0}, {NaN, -1, 0}, {1e300, -1, 0}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.face);
        NumArray out;
        cmdGetFace(7, 0, r.face, out);
        ASSERT_EQ(out.dimensionSize(0), 3);
        ASSERT_EQ(out.dimensionSize(1), 9);
        const RenderVertex* faces = scene->slot(7)->meshes.data[r.mesh < 0 ? 0 : r.mesh].frames.data[0].triangles.data;
        for (int c = 0; c < 3; ++c) {
            const RenderVertex& v = faces[3 * r.local + c];
            const double want[9] = {v.position[0], v.position[1], v.position[2], v.u, v.v, double(v.colour),
                                    v.normal[0], v.normal[1], v.normal[2]};
            for (int j = 0; j < 9; ++j) EXPECT_EQ(*out.element(c, j), r.mesh < 0 ? 0.0 : want[j]) << c << "," << j;
        }
    }
    // Face 5 is the second mesh's second triangle, in its own coordinates.
    NumArray out;
    cmdGetFace(7, 0, 5, out);
    EXPECT_EQ(*out.element(0, 0), secondFaces[3].position[0]);
    EXPECT_NEAR(std::fabs(*out.element(0, 1)), 1.0, 0.02);
    EXPECT_EQ(*out.element(0, 5), double(secondFaces[3].colour));
    // A frame no mesh has, or a negative one, holds no faces.
    for (double frame : {1.0, -1.0, 1e10}) {
        NumArray none;
        cmdGetFace(7, frame, 0, none);
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 9; ++j) EXPECT_EQ(*none.element(c, j), 0.0);
    }
    EXPECT_EQ(cmdCountFaces(7), 10);
}

// Lit pixels' column range, row range and mean column; all -1 when none.
struct LitBounds {
    int left = -1, right = -1, top = -1, bottom = -1;
    double centreX = -1;
};
LitBounds litBounds(const Frame& f, uint16_t only = 0) {
    LitBounds b;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint16_t c = f[y * 320 + x];
            if (c == 0 || (only != 0 && c != only)) continue;
            if (n++ == 0) b.left = b.right = x, b.top = b.bottom = y;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            sum += x;
        }
    if (n > 0) b.centreX = sum / n;
    return b;
}

TEST_F(Commands3dTest, DrawCommandsTruncateTheFrameAndTakeAnyNonZeroBlendAsBlending) {
    // A single object of five frames, frame f one square at x = f - 3.
    ObjectSlot& single = *scene->slot(1);
    single.meshes.add(MeshObjectX());
    for (int f = 0; f < 5; ++f) {
        FrameGroup& frame = addEmptyFrame(single.meshes.data[0].frames);
        const float x = float(f - 3);
        frame.polygonStream.add(streamMarker(MARKER_STRIP));
        for (float dy : {-0.5f, 0.5f})
            for (float dx : {-0.5f, 0.5f}) frame.polygonStream.add(streamVertex(x + dx, dy, 0));
    }
    MeshObjectX& m = single.meshes.data[0];
    m.packFrames();
    m.compile();
    m.computeBounds();
    single.exists = 1;
    // Object x maps to column (x + 4) x 40.
    cmdDrawObject(1, 3.9);
    EXPECT_NEAR(litBounds(presented()).centreX, 160, 2);

    // The same mesh as the one part of a scene: a scene blends only with
    // the flag, and then wraps the factor (1.5 is half-way from 0 to 1);
    // without it 1.5 reaches past frame 1.
    ObjectSlot& part = *scene->slot(2);
    part.meshes.add(MeshObjectX());
    part.meshes.data[0].assign(m);
    part.meshes.data[0].compile();
    part.meshes.data[0].computeBounds();
    part.exists = 1;
    part.isScene = 1;
    struct {
        double blend;
        double column;
    } rows[] = {{0.0001, 60}, {-2, 60}, {NaN, 60}, {0, 100}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.blend);
        cmdDrawObjectBlend(2, 0, 1, 1.5, r.blend);
        EXPECT_NEAR(litBounds(presented()).centreX, r.column, 2);
    }
}

TEST_F(Commands3dTest, BoxCommandTakesWidthAcrossAndDeepAndHeightUp) {
    singleObject(3, 1);  // a square of side 2 about the origin in z = 0
    struct {
        double x, y, z;
        double hit;
    } rows[] = {{1.9, 0, 0, 1}, {2.1, 0, 0, 0}, {0, 2.9, 0, 1}, {0, 3.1, 0, 0},
                {0, 0, 0.9, 1}, {0, 0, 1.1, 0}, {-1.9, -2.9, 0.9, 1}};
    for (auto& r : rows) EXPECT_EQ(cmdCollideBox(3, 0, r.x, r.y, r.z, 2, 4), r.hit) << r.x << " " << r.y << " " << r.z;

    // The debug view of a miss: a green box 2 wide and 4 high, one pixel per
    // 1/40 of a unit, about (-2.5, 0, 0).
    debugSetting = 1;
    EXPECT_EQ(cmdCollideBox(3, 0, -2.5, 0, 0, 2, 4), 0);
    const LitBounds green = litBounds(presented(), 0x07E0);
    EXPECT_NEAR(green.left, 20, 1);
    EXPECT_NEAR(green.right, 100, 1);
    EXPECT_NEAR(green.top, 40, 1);
    EXPECT_NEAR(green.bottom, 200, 1);
    // A hit is red.
    EXPECT_EQ(cmdCollideBox(3, 0, -1.5, 0, 0, 2, 4), 1);
    EXPECT_GT(litBounds(presented(), 0xF800).left, -1);
}

TEST_F(Commands3dTest, RayCommandReturnsTheDistanceAndDrawsItsLine) {
    singleObject(3, 1);
    debugSetting = 1;
    // From z 5 toward the square: 5 along a unit direction, 5 as well along
    // a long one (the distance is along the direction made unit).
    EXPECT_NEAR(cmdCollideRay(3, 0, 0.5, 0.5, 5, 0, 0, -1), 5, 1e-5);
    presented();
    EXPECT_NEAR(cmdCollideRay(3, 0, 0.5, 0.5, 5, 0, 0, -8), 5, 1e-5);
    presented();
    // A miss across the screen: a red line from x -3.5 to the right edge.
    EXPECT_EQ(cmdCollideRay(3, 0, -3.5, 2, 0, 1, 0, 0), 0);
    const LitBounds red = litBounds(presented(), 0xF800);
    EXPECT_NEAR(red.left, 20, 1);
    EXPECT_EQ(red.right, 319);
    EXPECT_NEAR(red.top, 40, 1);
    EXPECT_EQ(red.bottom, red.top);
    // A zero direction finds nothing and draws nothing.
    EXPECT_EQ(cmdCollideRay(3, 0, 0, 0, 5, 0, 0, 0), 0);
    EXPECT_EQ(litBounds(presented()).left, -1);
}

TEST_F(Commands3dTest, NumberConversionsOfTheCommands) {
    struct {
        double width;
        float passed;
    } widths[] = {{0.5, 1}, {-3, 1}, {1, 1}, {3, 3}, {4, 4}, {4.01, 512}, {10, 512}, {1e300, 512}};
    for (auto& w : widths) EXPECT_EQ(debugLineWidth(w.width), w.passed) << w.width;
    EXPECT_TRUE(std::isnan(debugLineWidth(NaN)));

    struct {
        double n;
        int32_t sprite;
    } sprites[] = {{65537, 1}, {40000, -25536}, {32767, 32767}, {32768, -32768}, {-1, -1}, {NaN, 0},
                   {1e10, -1}, {-1e10, 0}, {5.9, 5}};
    for (auto& s : sprites) EXPECT_EQ(spriteNumber16(s.n), s.sprite) << s.n;

    struct {
        double v;
        int byte;
    } bytes[] = {{1.0, 255}, {0.5, 127}, {2.0, 254}, {NaN, 0}, {1e10, 255}, {-1, 0}, {0, 0}};
    for (auto& b : bytes) EXPECT_EQ(arrayByte(b.v), b.byte) << b.v;

    struct {
        double v;
        int32_t mode;
    } normals[] = {{4, 1}, {-1, -1}, {5, 2}, {-4, -1}, {3, 0}, {2.9, 2}, {NaN, 0}};
    for (auto& m : normals) {
        cmdNormalsMode(m.v);
        EXPECT_EQ(scene->normalsMode, m.mode) << m.v;
    }

    struct {
        double v;
        int32_t mode;
    } culls[] = {{0, 0}, {-0.5, -1}, {0.25, 1}, {NaN, -1}, {-0.0, 0}};
    for (auto& c : culls) {
        cmdCullMode(c.v);
        EXPECT_EQ(rememberedCullMode, c.mode) << c.v;
        EXPECT_EQ(scene->cullMode, c.mode) << c.v;
    }
}

TEST_F(Commands3dTest, SpriteDrawsUnderCullingMinusOneAndTheRememberedModeComesBack) {
    loadBlocks(1, 16, 16);
    cmdCullMode(1);
    // The front-face record holds 1 for clockwise.
    for (double n : {65537.0, 40000.0}) {
        SCOPED_TRACE(n);
        const Records r = compiledRecords(GL_COMPILE, [&] { cmdDrawSprite3d(n, 0, 0, 0, 1); });
        ASSERT_GE(r.size(), 4u);
        // Culling -1 first, the remembered 1 last; the quad only for sprite 1.
        EXPECT_EQ(r[0], (std::vector<int32_t>{OP_EnableDisable, GL_CULL_FACE, 1}));
        EXPECT_EQ(r[1], (std::vector<int32_t>{OP_FrontFace, 0}));
        EXPECT_EQ(r[r.size() - 2], (std::vector<int32_t>{OP_FrontFace, 1}));
        EXPECT_EQ(r[r.size() - 1], (std::vector<int32_t>{OP_EnableDisable, GL_CULL_FACE, 1}));
        int vertices = 0;
        for (const auto& record : r) vertices += record[0] == OP_ArrayElement;
        EXPECT_EQ(vertices, n == 65537.0 ? 4 : 0);
        EXPECT_EQ(scene->cullMode, 1);
    }
}

TEST_F(Commands3dTest, WindowConversionsCountRowsFromTheTopAndLeaveOutputsWhenWIsZero) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    double x = -7, y = -7, z = -7;
    cmdWorldToScreen(0, 0, 0, x, y, z);
    EXPECT_FLOAT_EQ(x, 160);
    EXPECT_FLOAT_EQ(y, 120);
    EXPECT_FLOAT_EQ(z, 0.5);
    // Row 0 from the top is window row 239 from the bottom.
    cmdScreenToWorld(160, 0, 0.5, x, y, z);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 2.0 * 239 / 240 - 1, 1e-5);
    EXPECT_NEAR(z, 0, 1e-6);

    const float zero[16] = {};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(zero);
    glMatrixMode(GL_MODELVIEW);
    x = y = z = -7;
    cmdWorldToScreen(1, 2, 3, x, y, z);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    EXPECT_EQ(z, -7);
}

TEST_F(Commands3dTest, MultMatrixTakesOnlyAOneDimensionalArrayOfSixteen) {
    NumArray flat, square, short15;
    flat.dimension(16);
    for (int i = 0; i < 16; ++i) *flat.element(i) = i + 1;
    square.dimension(4, 4);
    short15.dimension(15);
    cmdMultMatrix(square);
    cmdMultMatrix(short15);
    EXPECT_EQ(scene->transforms[0].pendingCount, 0);
    cmdMultMatrix(flat);
    ASSERT_EQ(scene->transforms[0].pendingCount, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scene->transforms[0].pending[0][i], float(i + 1));
}

TEST_F(Commands3dTest, LightAndFogCommandsAndWhatSetupResets) {
    cmdSetup3d(1, 1000, 60);
    cmdLight(9, 0xFFFFFF, 0, 0, 5, 0, 0, -1, 180);  // 9 is light 1
    EXPECT_EQ(scene->lightMask, 2);
    cmdSetTextures3d(3, 4);
    cmdCullMode(1);
    cmdSetup3d(1, 1000, 60);
    EXPECT_EQ(scene->lightMask, 0);
    EXPECT_EQ(scene->shadingOn, 0);
    EXPECT_EQ(rememberedCullMode, 0);
    EXPECT_EQ(scene->cullMode, 0);
    EXPECT_EQ(textureSelection3d.base, -1);
    EXPECT_EQ(textureSelection3d.second, -1);
    EXPECT_NE(getCurrentContext()->light_sources[1].enabled, 0);
    EXPECT_EQ(getCurrentContext()->lighting_on, 0);
    // The debug setting is the light's debug argument: a spot's mark is a
    // point and a line.
    auto begins = [](const Records& r) {
        std::vector<int32_t> modes;
        for (const auto& record : r)
            if (record[0] == OP_Begin) modes.push_back(record[1]);
        return modes;
    };
    const Records quiet = compiledRecords(GL_COMPILE, [] { cmdLight(2, 0xFFFFFF, 0, 0, 5, 0, 0, -1, 45); });
    debugSetting = 1;
    const Records marked = compiledRecords(GL_COMPILE, [] { cmdLight(2, 0xFFFFFF, 0, 0, 5, 0, 0, -1, 45); });
    debugSetting = 0;
    EXPECT_TRUE(begins(quiet).empty());
    EXPECT_EQ(begins(marked), (std::vector<int32_t>{GL_POINTS, GL_LINES}));
    // Fog: a negative colour is black fog on, 2^32 - 1 is off.
    const Records on = compiledRecords(GL_COMPILE, [] { cmdFog(-1, 0, 0, 0); });
    const Records off = compiledRecords(GL_COMPILE, [] { cmdFog(4294967295.0, 0, 0, 0); });
    EXPECT_EQ(on, (Records{{OP_EnableDisable, GL_FOG, 1}}));
    EXPECT_EQ(off, (Records{{OP_EnableDisable, GL_FOG, 0}}));
}

// A renderer op as a command's row expects it: its code and its cells, the
// integer ones first (see integerCells), padding zeros included.
struct ExpectedOp {
    int32_t op;
    std::vector<double> cells;
};

// How many of an op's cells, from the first, are integers: capabilities,
// lights, parameter names, masks, modes and array indices.
int integerCells(int32_t op) {
    switch (op) {
        case OP_EnableDisable:
        case OP_Light:
            return 2;
        case OP_Begin:
        case OP_Clear:
        case OP_ArrayElement:
            return 1;
        default:
            return 0;
    }
}

// The cells that say what an op does: a colour's four reals, not the
// channel bytes derived from them.
int meaningfulCells(int32_t op) { return op == OP_Color ? 4 : opParamCounts[op] - 1; }

std::string cellText(double v, bool integer) {
    char text[32];
    if (integer)
        std::snprintf(text, sizeof text, " %d", static_cast<int>(v));
    else
        std::snprintf(text, sizeof text, " %.5f", v);
    return text;
}

// The op's name as the renderer prints it.
std::string opName(int32_t op) {
    const std::string format = opPrintFormats[op];
    return format.substr(0, format.find(' '));
}

std::string opText(const ExpectedOp& o) {
    std::string text = opName(o.op);
    for (size_t k = 0; k < o.cells.size(); ++k) text += cellText(o.cells[k], int(k) < integerCells(o.op));
    return text;
}

std::string opText(const GLParam* p) {
    std::string text = opName(p->op);
    for (int k = 0; k < meaningfulCells(p->op); ++k) {
        const bool integer = k < integerCells(p->op);
        text += cellText(integer ? p[k + 1].i : fixedToDouble(p[k + 1].f), integer);
    }
    return text;
}

std::vector<std::string> numbersText(const std::vector<double>& values) {
    std::vector<std::string> text;
    for (double v : values) text.push_back(cellText(v, false));
    return text;
}

TEST_F(Commands3dTest, CommandsReachTheirOperationsWithTheirArgumentsInOrder) {
    // The text's font: font 2 takes its glyphs from sprite 65506, 128 x 64
    // pixels for 128 glyphs of 8 x 8, its texture made before anything is
    // recorded.
    loadBlocks(FONT_TEXTURE_SPRITE_BASE + 2, 128, 64);
    g->bindSpriteTexture(FONT_TEXTURE_SPRITE_BASE + 2, -1, 0);
    g->bindSpriteTexture(-1, -1, 0);
    const int32_t font = currentFont;
    currentFont = 2;
    const RtText hi("Hi");

    const auto up = [this] { return std::vector<double>{scene->up[0], scene->up[1], scene->up[2]}; };
    const auto offset = [this] { return std::vector<double>{scene->textureOffset[0], scene->textureOffset[1]}; };
    const auto normals = [this] { return std::vector<double>{double(scene->useNormals)}; };
    const auto lights = [this] { return std::vector<double>{double(scene->lightMask)}; };
    const auto viewport = [this] {
        return std::vector<double>{double(g->viewportX), double(g->viewportY), double(g->viewportW),
                                   double(g->viewportH)};
    };
    const auto scaled = [this] {
        const float* m = scene->currentMatrix();
        return std::vector<double>{m[0], m[5], m[10], m[15]};
    };
    // Every corner's x, y, z, then each glyph's first texture coordinates.
    const auto quads = [this] {
        std::vector<double> v;
        for (int32_t i = 0; i < g->quadVertices.count; ++i) {
            const QuadVertex& q = g->quadVertices.data[i];
            v.insert(v.end(), {q.x, q.y, q.z});
        }
        for (int32_t i = 0; i < g->quadVertices.count; i += 4)
            v.insert(v.end(), {g->quadVertices.data[i].s, g->quadVertices.data[i].t});
        return v;
    };
    const auto none = [] { return std::vector<double>{}; };
    // The colour number 0x00336699 as the renderer gets it.
    const double r = 0x99 / 255.0, gr = 0x66 / 255.0, b = 0x33 / 255.0;
    // Drawing leaves the colour at the global alpha, full after start-up.
    const ExpectedOp restored = {OP_Color, {1, 1, 1, 1}};
    const double lightTwo = GL_LIGHT0 + 2;

    struct Row {
        const char* name;
        std::function<void()> call;
        // The recorded ops of the kinds named here, in order; a row that
        // names none expects no renderer op at all.
        std::vector<ExpectedOp> ops;
        std::function<std::vector<double>()> state;
        std::vector<double> wantState;
    };
    const Row rows[] = {
        {"camera up", [] { cmdCameraUp(0.25, -1.5, 3); }, {}, up, {0.25, -1.5, 3}},
        {"clear depth", [] { cmdClearDepth(); }, {{OP_Clear, {GL_DEPTH_BUFFER_BIT}}}, none, {}},
        {"full viewport",
         [this] {
             g->setViewport(10, 20, 100, 50);
             cmdFullViewport();
         },
         {}, viewport, {0, 0, 320, 240}},
        // Light 10.9 is light 2; the colour drops its fraction. A light at
        // the camera shines from the eye's side of the origin.
        {"light at camera",
         [this] {
             scene->eye[0] = 0, scene->eye[1] = 3, scene->eye[2] = -4;
             cmdLightAtCamera(10.9, 0x336699 + 0.75);
         },
         {{OP_EnableDisable, {GL_LIGHTING, 1}},
          {OP_EnableDisable, {lightTwo, 1}},
          {OP_EnableDisable, {GL_COLOR_MATERIAL, 1}},
          {OP_Light, {lightTwo, GL_SPOT_CUTOFF, 180, 0, 0, 0}},
          {OP_Light, {lightTwo, GL_POSITION, 0, 0.6, -0.8, 0}},
          {OP_Light, {lightTwo, GL_DIFFUSE, r, gr, b, 1}},
          {OP_Light, {lightTwo, GL_SPECULAR, 0, 0, 0, 1}}},
         lights, {4}},
        {"scale", [] { cmdScale(2, -0.5, 3.25); }, {}, scaled, {2, -0.5, 3.25, 1}},
        {"texture offset", [] { cmdSetTextureOffset3d(0.375, -2.5); }, {}, offset, {0.375, -2.5}},
        {"use normals, a fraction", [] { cmdUseNormals3d(0.25); }, {}, normals, {1}},
        {"use normals, zero", [] { cmdUseNormals3d(0); }, {}, normals, {0}},
        {"use normals, NaN", [] { cmdUseNormals3d(NaN); }, {}, normals, {1}},
        // Width 2.5 goes to the renderer's line width, which it ignores: the
        // colour shows whether width and colour kept their places.
        {"line", [] { cmdLine3d(1, 2, 3, -4, 5.5, -6, 2.5, 0x336699 + 0.75); },
         {{OP_Color, {r, gr, b, 1}},
          {OP_Begin, {GL_LINES}},
          {OP_Vertex, {1, 2, 3, 1}},
          {OP_Vertex, {-4, 5.5, -6, 1}},
          restored},
         none, {}},
        {"point", [] { cmdPoint3d(-1.5, 2, -3.25, 3, 0x336699); },
         {{OP_Color, {r, gr, b, 1}}, {OP_Begin, {GL_POINTS}}, {OP_Vertex, {-1.5, 2, -3.25, 1}}, restored},
         none, {}},
        // A negative colour number is 0, black.
        {"point, negative colour", [] { cmdPoint3d(4, -5, 6, 2, -2); },
         {{OP_Color, {0, 0, 0, 1}}, {OP_Vertex, {4, -5, 6, 1}}, restored}, none, {}},
        {"axes", [] { cmdDrawAxes3d(1.5, -2, 3); },
         {{OP_Translate, {1.5, -2, 3}}, {OP_Scale, {20, 20, 20}}}, none, {}},
        // Size 0.75 of the font's 8-unit glyph cell: glyphs 6 wide and 6
        // high, the line centred on (-1.25, 2, -3) and standing on it; 'H'
        // is glyph column 8 of row 4, 'i' column 9 of row 6, the texture
        // stored bottom row first.
        {"text", [&hi] { cmdPrint3d(hi.get(), -1.25, 2, -3, 0.75); },
         {{OP_ArrayElement, {0}}, {OP_ArrayElement, {1}}, {OP_ArrayElement, {2}}, {OP_ArrayElement, {3}},
          {OP_ArrayElement, {4}}, {OP_ArrayElement, {5}}, {OP_ArrayElement, {6}}, {OP_ArrayElement, {7}}},
         quads,
         {-7.25, 2, -3, -1.25, 2, -3, -1.25, 8, -3, -7.25, 8, -3,  //
          -1.25, 2, -3, 4.75, 2, -3,  4.75,  8, -3, -1.25, 8, -3,  //
          0.5, 0.375, 0.5625, 0.125}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::set<int32_t> kinds;
        std::vector<std::string> want, got;
        for (const ExpectedOp& o : row.ops) {
            kinds.insert(o.op);
            want.push_back(opText(o));
        }
        visitCompiledRecords(GL_COMPILE, row.call, [&](const GLParam* p) {
            if (kinds.empty() || kinds.count(p->op) != 0) got.push_back(opText(p));
        });
        EXPECT_EQ(got, want);
        EXPECT_EQ(numbersText(row.state()), numbersText(row.wantState));
    }
    currentFont = font;
}

TEST_F(Commands3dTest, ArrayToBytesWithoutElementsEndsTheProgram) {
    const ForkedResult r = runForked([] {
        setFatalErrorHandler([](double code) {
            std::printf("fatal %g\n", code);
            std::fflush(stdout);
            _exit(3);
        });
        NumArray empty;
        cmdArrayToBytes(empty);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("fatal 9\n"), std::string::npos) << r.out;
    // With elements it returns, whatever they hold.
    const ForkedResult fine = runForked([] {
        NumArray values;
        values.dimension(3, 2);
        *values.element(0, 1) = NaN;
        *values.element(2, 0) = 1e10;
        cmdArrayToBytes(values);
    });
    EXPECT_EQ(fine.status, FORKED_BODY_RETURNED);
}

TEST_F(Commands3dTest, DebugPrintWritesTheTextAsDataWithANewline) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        const ForkedResult r = runForked([debug] {
            debugSetting = debug;
            RtText text("%s_%n%d");
            text.get().setCharAt(2, 0);
            cmdDebugPrint(text.get());
            cmdDebugPrint(RtText().get());
        });
        EXPECT_EQ(r.status, FORKED_BODY_RETURNED);
        EXPECT_EQ(r.out, std::string("%s\0%n%d\n\n", 9));
    }
}

}  // namespace

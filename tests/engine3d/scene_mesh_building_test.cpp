// Objects built in the scene's slots: begin, vertices and groups, end, the
// cube maker, and a build whose slot is emptied or loaded before it ends.
#include "engine3d/mesh_building.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/engine3d/slot_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

class SceneMeshBuilding : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Set to -1 (no build) on both sides, so a build a test leaves open can't carry into the
        // next test.
        buildIndex = -1;
    }
    void TearDown() override {
        buildIndex = -1;
        SceneTest::TearDown();
    }

    // Slot n as a loaded scene leaves it: parts with display lists and
    // textures, the first part textured and coloured.
    void fillScene(int32_t n, int parts, int textures) {
        ObjectSlot& s = scene->slots[n];
        Vantrel3D::resizeObjectMeshes(s.meshes, parts);
        s.meshes.count = parts;
        for (int i = 0; i < parts; ++i) buildCube(s.meshes.data[i], 1.0f + float(i), 2);
        // The first part's texture pair and colour flag are set to non-default values, so a later
        // begin can be seen resetting them to -1, -1 and 0.
        s.meshes.data[0].ta = 1;
        s.meshes.data[0].tb = 0;
        s.meshes.data[0].hasRealColours = 1;
        addSlotTextures(s, textures);
        s.exists = 1;
        s.isScene = 1;
    }

    MeshObjectX& mesh0(int32_t n) { return scene->slots[n].meshes.data[0]; }
};

TEST_F(SceneMeshBuilding, EndingPacksCompilesAndBoundsTheObject) {
    struct {
        int vertices;
        int frames, packed, triangles;
    } cases[] = {{3, 1, 4, 1}, {1, 0, 0, 0}, {5, 1, 6, 3}, {2, 1, 3, 0}};
    const int32_t lists = displayListsInUse();
    for (auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.vertices) + " vertices");
        scene->meshBegin(12, 1);
        EXPECT_EQ(buildIndex, 12);
        EXPECT_EQ(scene->slots[12].exists, 0) << "not drawn while it is built";
        // x alternates 0, 1 while y rises, so consecutive strip triangles are not degenerate.
        for (int i = 0; i < k.vertices; ++i) scene->meshAddVertex(float(i % 2), float(i), 0, 0, 0, 0x00FFFFFFu);
        scene->meshEnd();
        EXPECT_EQ(buildIndex, -1);
        const ObjectSlot& s = scene->slots[12];
        EXPECT_EQ(s.exists, 1);
        EXPECT_EQ(s.isScene, 0);
        ASSERT_EQ(s.meshes.count, 1);
        const MeshObjectX& m = s.meshes.data[0];
        ASSERT_EQ(m.frames.count, k.frames);
        EXPECT_EQ(m.displayLists.count, k.frames);
        // Built again in the same slot, the former object's list is gone.
        EXPECT_EQ(displayListsInUse(), lists + k.frames);
        if (k.frames == 0) continue;
        EXPECT_EQ(m.frames.data[0].packed.count, k.packed);
        EXPECT_EQ(m.frames.data[0].triangles.count, 3 * k.triangles);
        // The first colour entry is the strip marker, since begin's second argument 1 chose a
        // strip.
        EXPECT_EQ(m.colours.data[0], MARKER_STRIP);
        EXPECT_EQ(m.normalsValid, 1);
        // Bounds come only from triangles: the two-vertex case has a frame but no positive radius.
        EXPECT_EQ(m.frames.data[0].radius > 0.0f, k.triangles > 0);
    }
}

TEST_F(SceneMeshBuilding, GroupsAndVerticesOnlyWhileBuilding) {
    // With no build open, vertex, group and end calls leave every slot without meshes.
    scene->meshAddVertex(1, 2, 3, 0, 0, 0);
    scene->meshNewGroup(0);
    scene->meshEnd();
    for (int32_t n = 0; n < SCENE_SLOT_COUNT; ++n) ASSERT_EQ(scene->slots[n].meshes.count, 0) << n;
    EXPECT_EQ(buildIndex, -1);

    scene->meshBegin(3, 1);
    scene->meshNewGroup(0);
    for (int i = 0; i < 6; ++i) scene->meshAddVertex(float(i), float(i * i), 0, 0, 0, 0x000000FFu);
    scene->meshNewGroup(2);
    for (int i = 0; i < 4; ++i) scene->meshAddVertex(0, float(i), float(i * i), 0, 0, 0x0000FF00u);
    scene->meshEnd();
    const FrameGroup& f = mesh0(3).frames.data[0];
    // The empty strip, two separate list triangles and a fan of two.
    EXPECT_EQ(f.packed.count, 1 + 1 + 6 + 1 + 4);
    // Six list vertices make 2 triangles and the four-vertex fan makes 2, so there are 4 triangles
    // of 3 entries.
    EXPECT_EQ(f.triangles.count, 3 * 4);

    // After the end the build is closed: these calls add nothing, and the end has already emptied
    // the polygon stream.
    scene->meshAddVertex(9, 9, 9, 0, 0, 0);
    scene->meshNewGroup(1);
    scene->meshEnd();
    EXPECT_EQ(mesh0(3).frames.data[0].packed.count, 13) << "nothing added after the end";
    EXPECT_EQ(mesh0(3).frames.data[0].polygonStream.count, 0);
}

TEST_F(SceneMeshBuilding, BeginningEmptiesALoadedSceneButKeepsItsMeshStorage) {
    const GLContext* c = getCurrentContext();
    const int texturesBefore = textureObjectCount(c);
    fillScene(40, 3, 2);
    const int32_t lists = displayListsInUse();
    EXPECT_EQ(textureObjectCount(c), texturesBefore + 2);
    // The mesh array's address is kept to show that begin reuses the storage instead of
    // reallocating.
    const MeshObjectX* storage = scene->slots[40].meshes.data;

    // A list build begun over the loaded scene deletes its 2 textures and all 3 parts' lists, then
    // trims to one part whose stream holds only the list marker.
    scene->meshBegin(40, 0);
    const ObjectSlot& s = scene->slots[40];
    EXPECT_EQ(s.exists, 0);
    EXPECT_EQ(s.isScene, 0);
    EXPECT_EQ(s.textureIds.count, 0);
    EXPECT_EQ(textureObjectCount(c), texturesBefore) << "the scene's textures are deleted";
    EXPECT_EQ(displayListsInUse(), lists - 3) << "every part's lists are deleted";
    ASSERT_EQ(s.meshes.count, 1);
    EXPECT_EQ(s.meshes.data, storage);
    // The former first part carries nothing of the scene into the object.
    const MeshObjectX& m = s.meshes.data[0];
    EXPECT_EQ(m.ta, -1);
    EXPECT_EQ(m.tb, -1);
    EXPECT_EQ(m.hasRealColours, 0);
    EXPECT_EQ(m.colours.count, 0);
    ASSERT_EQ(m.frames.count, 1);
    ASSERT_EQ(m.frames.data[0].polygonStream.count, 1);
    EXPECT_EQ(m.frames.data[0].polygonStream.data[0].colour, MARKER_LIST);

    scene->meshAddVertex(0, 0, 0, 0, 0, 0x00FFFFFFu);
    scene->meshAddVertex(1, 0, 0, 0, 0, 0x00FFFFFFu);
    scene->meshAddVertex(0, 1, 0, 0, 0, 0x00FFFFFFu);
    scene->meshEnd();
    EXPECT_EQ(s.meshes.count, 1);
    EXPECT_EQ(m.frames.data[0].triangles.count, 3);
    // Three lists went at the begin and the new object compiled one, giving lists − 3 + 1.
    EXPECT_EQ(displayListsInUse(), lists - 2);
}

TEST_F(SceneMeshBuilding, ASecondBeginLeavesTheFirstSlotUnfinished) {
    scene->meshBegin(5, 1);
    scene->meshAddVertex(0, 0, 0, 0, 0, 0);
    scene->meshAddVertex(1, 0, 0, 0, 0, 0);
    // A second begin moves the build to slot 6, leaving slot 5 with its marker and two vertices
    // unpacked and never shown.
    scene->meshBegin(6, 1);
    scene->meshAddVertex(0, 0, 0, 0, 0, 0);
    scene->meshEnd();
    const MeshObjectX& first = mesh0(5);
    EXPECT_EQ(scene->slots[5].exists, 0);
    EXPECT_EQ(first.frames.data[0].polygonStream.count, 3);
    EXPECT_EQ(first.frames.data[0].packed.count, 0);
    EXPECT_EQ(scene->slots[6].exists, 1);
    // One vertex alone yields no frame, as in the first test's single-vertex case.
    EXPECT_EQ(mesh0(6).frames.count, 0);
    EXPECT_EQ(buildIndex, -1);
}

// The slot under construction emptied or loaded before the build ends: the
// build has nothing left to add to, and the end only ends it.
TEST_F(SceneMeshBuilding, ABuildWhoseSlotWasEmptiedOrLoadedAddsNothing) {
    struct {
        const char* name;
        bool load;
    } cases[] = {{"emptied", false}, {"loaded", true}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        scene->meshBegin(9, 1);
        scene->meshAddVertex(0, 0, 0, 0, 0, 0);
        // The slot is emptied mid-build; in the loaded case it is then refilled as a two-part
        // scene.
        scene->clearSlot(9);
        if (k.load) fillScene(9, 2, 1);
        const int32_t lists = displayListsInUse();
        scene->meshNewGroup(0);
        for (int i = 0; i < 3; ++i) scene->meshAddVertex(float(i), float(i * i), 5, 0, 0, 0x00FFFFFFu);
        scene->meshEnd();
        EXPECT_EQ(buildIndex, -1);
        const ObjectSlot& s = scene->slots[9];
        // The end compiled no list, so the count is where the fill left it.
        EXPECT_EQ(displayListsInUse(), lists);
        if (!k.load) {
            EXPECT_EQ(s.exists, 0);
            EXPECT_EQ(s.meshes.count, 0);
            continue;
        }
        EXPECT_EQ(s.exists, 1);
        EXPECT_EQ(s.isScene, 1);
        ASSERT_EQ(s.meshes.count, 2);
        EXPECT_EQ(s.meshes.data[0].frames.data[0].packed.count, 15) << "the loaded part is not repacked";
        EXPECT_EQ(s.meshes.data[0].frames.data[0].polygonStream.count, 0);
        EXPECT_EQ(s.meshes.data[0].ta, 1);
        // Emptied so that the next case, which begins in slot 9 again, starts from an empty slot.
        scene->clearSlot(9);
    }
}

TEST_F(SceneMeshBuilding, MakeCubeBuildsAWhiteCubeOfTheEdge) {
    // With normals mode 0, the cube is built without valid normals.
    scene->normalsMode = 0;
    scene->makeCube(100, 2.0f);
    EXPECT_EQ(buildIndex, -1);
    const ObjectSlot& s = scene->slots[100];
    EXPECT_EQ(s.exists, 1);
    ASSERT_EQ(s.meshes.count, 1);
    const MeshObjectX& m = s.meshes.data[0];
    EXPECT_EQ(m.normalsValid, 0) << "the scene's normals mode";
    const DynArray<RenderVertex>& t = m.frames.data[0].triangles;
    // There are 12 triangles of 3 entries; with edge 2, every corner coordinate is ±1, half the
    // edge.
    ASSERT_EQ(t.count, 36);
    for (int k = 0; k < t.count; ++k) {
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(std::fabs(t.data[k].position[axis]), 1.0f, 1e-6f) << k;
        // Each channel is 253/255, the 0xFD byte that also appears in colours entry 1 below.
        EXPECT_EQ(t.data[k].r, 253 / 255.0f);
        EXPECT_EQ(t.data[k].g, t.data[k].r);
        EXPECT_EQ(t.data[k].b, t.data[k].r);
    }
    // Centred at the origin, the farthest corner (1, 1, 1) sets the radius to √3 ≈ 1.732.
    EXPECT_NEAR(m.frames.data[0].radius, std::sqrt(3.0f), 1e-5f);
    for (float c : m.frames.data[0].centre) EXPECT_NEAR(c, 0.0f, 1e-6f);
    ASSERT_EQ(m.colours.count, 2);
    EXPECT_EQ(m.colours.data[1], 0x00FDFDFDu);
}

TEST_F(SceneMeshBuilding, AnyEdgeGivesAnObject) {
    // Zero, negative, huge, infinite and NaN edges each still give a 36-entry cube; n++ gives each
    // its own slot, 200 to 204.
    const float edges[] = {0.0f, -2.0f, 1e30f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    int32_t n = 200;
    for (float edge : edges) {
        SCOPED_TRACE(edge);
        scene->makeCube(n, edge);
        const ObjectSlot& s = scene->slots[n++];
        EXPECT_EQ(s.exists, 1);
        ASSERT_EQ(s.meshes.count, 1);
        EXPECT_EQ(s.meshes.data[0].frames.data[0].triangles.count, 36);
    }
}

TEST_F(SceneMeshBuilding, MakeCubeOutsideTheSlotsLeavesABuildAlone) {
    scene->meshBegin(7, 1);
    scene->meshAddVertex(0, 0, 0, 0, 0, 0);
    // makeCube ignores slot numbers outside 0 to SCENE_SLOT_COUNT − 1, so the open build on slot 7
    // keeps its marker plus one vertex.
    for (int32_t n : {-1, SCENE_SLOT_COUNT, INT32_MIN}) scene->makeCube(n, 2.0f);
    EXPECT_EQ(buildIndex, 7);
    EXPECT_EQ(mesh0(7).frames.data[0].polygonStream.count, 2);
    EXPECT_EQ(scene->slots[7].exists, 0);
    // An out-of-range begin is ignored too, leaving slot 7 as the build.
    for (int32_t n : {-1, SCENE_SLOT_COUNT}) scene->meshBegin(n, 1);
    EXPECT_EQ(buildIndex, 7);
}

TEST_F(SceneMeshBuilding, AFullStreamSaysSoOncePerBuild) {
    // Running two slots in turn shows the message comes once per build, not once per run.
    for (int32_t n : {20, 21}) {
        SCOPED_TRACE(n);
        scene->meshBegin(n, 1);
        // One block for the whole stream: grown 128 entries at a time it
        // would be copied some 2,000 times on the way.
        mesh0(n).frames.data[0].polygonStream.reserve(BUILD_MAX_STREAM_ENTRIES);
        // The begin's marker is entry 0, so vertices 1 to BUILD_MAX_STREAM_ENTRIES − 1 fill the
        // stream exactly.
        for (int32_t i = 1; i < BUILD_MAX_STREAM_ENTRIES; ++i) scene->meshAddVertex(float(i), 0, 0, 0, 0, 0);
        testing::internal::CaptureStdout();
        // Past the limit, the vertex, the group and the second vertex are all dropped, and the
        // message appears once for the three.
        scene->meshAddVertex(1, 1, 1, 0, 0, 0);
        scene->meshNewGroup(0);
        scene->meshAddVertex(2, 2, 2, 0, 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "mesh build: 262144 entries, the most an object holds; further vertices ignored\n");
        const DynArray<RenderVertex>& stream = mesh0(n).frames.data[0].polygonStream;
        ASSERT_EQ(stream.count, BUILD_MAX_STREAM_ENTRIES);
        // The last kept entry is the loop's final vertex, with x = BUILD_MAX_STREAM_ENTRIES − 1.
        EXPECT_EQ(stream.data[stream.count - 1].position[0], float(BUILD_MAX_STREAM_ENTRIES - 1));
    }
}

}  // namespace

// The scene state's slots and their emptying, the frame flag, the depth
// clear, and the display-list table meshes use while it draws.
#include "engine3d/mesh_display_lists.h"
#include "engine3d/scene_display_lists.h"
#include "engine3d/scene_unit.h"
#include "engine3d/texture_selection_3d.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/screen_context.h"
#include "runtime/lifecycle.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/engine3d/slot_textures.h"

#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// `frames` frames holding one triangle each added to the mesh, packed and
// compiled through whatever display-list table is installed.
void addTriangleFrames(MeshObjectX& mesh, int frames) {
    for (int f = 0; f < frames; ++f) {
        FrameGroup& frame = addEmptyFrame(mesh.frames);
        const RenderVertex entries[] = {streamMarker(MARKER_LIST), streamVertex(-1, -1, 0), streamVertex(1, -1, 0),
                                        streamVertex(0, 1, float(f) * 0.01f)};
        for (const RenderVertex& e : entries) frame.polygonStream.add(e);
    }
    mesh.packFrames();
    // compile gives each frame one list from the installed table, so f frames add f lists.
    mesh.compile();
}

MeshObjectX triangleMesh(int frames) {
    MeshObjectX mesh;
    addTriangleFrames(mesh, frames);
    return mesh;
}

// Fills slot n as loading does: its meshes compiled, its textures made.
void fillSlot(Vantrel3D& scene, int32_t n, int meshes, int textures) {
    ObjectSlot& s = *scene.slot(n);
    for (int i = 0; i < meshes; ++i) {
        s.meshes.add(MeshObjectX());
        addTriangleFrames(s.meshes.data[s.meshes.count - 1], 1);
    }
    addSlotTextures(s, textures);
    s.exists = 1;
    // A slot counts as a scene when it has more than one mesh or any texture, for example 3
    // meshes, or 1 mesh with 2 textures.
    s.isScene = meshes > 1 || textures > 0 ? 1 : 0;
}

bool slotEmpty(const ObjectSlot& s) {
    // Null data pointers are required too, so emptying must free the arrays, not just zero the
    // counts.
    return s.exists == 0 && s.isScene == 0 && s.meshes.count == 0 && s.meshes.data == nullptr &&
           s.textureIds.count == 0 && s.textureIds.data == nullptr;
}

using SceneStateTest = SceneTest;

TEST_F(SceneStateTest, StartsWithEveryFieldAsConstructionLeavesIt) {
    // Every one of the 4096 slots must pass slotEmpty's full test at the start.
    for (int32_t n = 0; n < SCENE_SLOT_COUNT; ++n) ASSERT_TRUE(slotEmpty(scene->slots[n])) << n;
    // The arrays keep the growth settings the constructor gives them.
    EXPECT_EQ(scene->slots[0].meshes.growBy, 128);
    EXPECT_EQ(scene->slots[0].textureIds.firstCapacity, 512);
    EXPECT_EQ(scene->context, g);
    EXPECT_EQ(scene->normalsMode, 2);
    EXPECT_EQ(scene->frameFlag, 0);
    EXPECT_EQ(scene->transformDepth, 0);
    EXPECT_EQ(scene->lightMask, 0);
    // Until setup3d the stack's first entry and the camera are all zero.
    const TransformEntry& e = scene->transforms[0];
    EXPECT_EQ(e.clean, 0);
    EXPECT_EQ(e.scale[0], 0.0f);
    EXPECT_EQ(e.current[0], 0.0f);
    EXPECT_EQ(scene->frustum[5].d, 0.0f);
    EXPECT_EQ(scene->up[1], 0.0f);
}

TEST_F(SceneStateTest, IdentityEntry) {
    TransformEntry e;
    // Every byte is first set to 0x7F, so each field checked below must have been written by
    // makeIdentity.
    std::memset(&e, 0x7F, sizeof e);
    e.makeIdentity();
    EXPECT_EQ(e.pendingCount, 0);
    EXPECT_EQ(e.rotationCount, 0);
    EXPECT_EQ(e.clean, 1);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(e.scale[axis], 1.0f);
        EXPECT_EQ(e.translation[axis], 0.0f);
    }
    // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4 × 4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e.current[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(SceneStateTest, SlotNumbersRunFromZeroTo4095) {
    struct Case {
        int32_t n;
        bool inside;
    };
    // The cases cover both ends of 0 to 4095, one past each end, and the int extremes.
    const Case cases[] = {{0, true}, {4095, true}, {4096, false}, {-1, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Vantrel3D::isSlot(c.n), c.inside) << c.n;
        EXPECT_EQ(scene->slot(c.n) != nullptr, c.inside) << c.n;
        if (c.inside) {
            EXPECT_EQ(scene->slot(c.n), &scene->slots[c.n]);
        }
    }
    const int texturesBefore = textureObjectCount(getCurrentContext());
    fillSlot(*scene, 4095, 1, 1);
    // One mesh with one frame compiles one list in the fresh context.
    EXPECT_EQ(displayListsInUse(), 1);
    // Outside the range nothing is touched: slot 4095 and slot 0 keep what they hold.
    fillSlot(*scene, 0, 1, 0);
    scene->clearSlot(4096);
    scene->clearSlot(-1);
    EXPECT_EQ(scene->slots[4095].exists, 1);
    EXPECT_EQ(scene->slots[0].exists, 1);
    EXPECT_EQ(displayListsInUse(), 2);
    EXPECT_EQ(textureObjectCount(getCurrentContext()), texturesBefore + 1);
    scene->clearSlot(4095);
    EXPECT_TRUE(slotEmpty(scene->slots[4095]));
    EXPECT_EQ(displayListsInUse(), 1);
}

TEST_F(SceneStateTest, EmptyingASceneDeletesExactlyItsTexturesAndLists) {
    const GLContext* c = getCurrentContext();
    unsigned int kept = 0;
    // A texture made outside the scene must survive the emptying below.
    glGenTextures(1, &kept);
    glBindTexture(GL_TEXTURE_2D, kept);
    const int texturesBefore = textureObjectCount(c);
    const int32_t listsBefore = displayListsInUse();

    fillSlot(*scene, 7, 3, 4);
    fillSlot(*scene, 8, 1, 2);
    // Slot 7 holds 3 meshes and 4 textures and slot 8 holds one mesh and 2, so there are 6
    // textures and 4 lists in all.
    EXPECT_EQ(textureObjectCount(c), texturesBefore + 6);
    EXPECT_EQ(displayListsInUse(), listsBefore + 4);

    scene->clearSlot(7);
    EXPECT_TRUE(slotEmpty(scene->slots[7]));
    // Only slot 7's 4 textures and 3 lists go; slot 8's 2 textures and 1 list remain.
    EXPECT_EQ(textureObjectCount(c), texturesBefore + 2);
    EXPECT_EQ(displayListsInUse(), listsBefore + 1);
    EXPECT_NE(findTextureObject(getCurrentContext(), static_cast<int32_t>(kept)), nullptr);
    for (int32_t i = 0; i < scene->slots[8].textureIds.count; ++i)
        EXPECT_NE(findTextureObject(getCurrentContext(), scene->slots[8].textureIds.data[i]), nullptr);

    // Emptying again, or emptying a slot never used, changes nothing.
    scene->clearSlot(7);
    scene->clearSlot(9);
    EXPECT_EQ(textureObjectCount(c), texturesBefore + 2);
    EXPECT_EQ(displayListsInUse(), listsBefore + 1);
    EXPECT_EQ(scene->slots[8].exists, 1);
}

TEST_F(SceneStateTest, DestroyingTheStateEmptiesEverySlot) {
    const GLContext* c = getCurrentContext();
    const int texturesBefore = textureObjectCount(c);
    {
        // A second state on the stack; leaving the block runs its destructor.
        Vantrel3D other(g);
        fillSlot(other, 0, 2, 1);
        fillSlot(other, 4095, 1, 3);
        // 2 + 1 meshes give 3 lists, and 1 + 3 textures give 4.
        EXPECT_EQ(displayListsInUse(), 3);
        EXPECT_EQ(textureObjectCount(c), texturesBefore + 4);
    }
    EXPECT_EQ(displayListsInUse(), 0);
    EXPECT_EQ(textureObjectCount(c), texturesBefore);
}

TEST_F(SceneStateTest, FrameFlagAndByteBuffer) {
    // Setting the same value twice leaves it at 3.
    scene->setFrameFlag(3);
    EXPECT_EQ(scene->frameFlag, 3);
    scene->setFrameFlag(3);
    EXPECT_EQ(scene->frameFlag, 3);
    ByteArray bytes;
    bytes.dimension(4);
    scene->useByteBuffer(bytes);
    // The frame step clears it.
    presentFrame();
    EXPECT_EQ(scene->frameFlag, 0);
}

// A far square hidden by a near one shows once the depth buffer is cleared;
// the colours already drawn stay.
TEST_F(SceneStateTest, ClearDepthLetsFartherDrawingThrough) {
    orthoView(true);
    glEnable(GL_DEPTH_TEST);
    const auto square = [](float z, float r, float gr, float b) {
        glColor3f(r, gr, b);
        glBegin(GL_QUADS);
        glVertex3f(100, 100, z);
        glVertex3f(200, 100, z);
        glVertex3f(200, 200, z);
        glVertex3f(100, 200, z);
        glEnd();
    };
    // The orthographic view looks down -z: z 0.5 is nearer than z -0.5.
    square(0.5f, 1, 0, 0);
    square(-0.5f, 0, 1, 0);
    const uint16_t red = back(150, 150);
    // Pixels read back as 16-bit 5-6-5 colour, so full red is 0xF800 and full green is 0x07E0.
    EXPECT_EQ(red, 0xF800);
    scene->clearDepth();
    // Clearing depth leaves the colour buffer alone.
    EXPECT_EQ(back(150, 150), red);
    // Drawn again, the far green square now passes the depth test over the red.
    square(-0.5f, 0, 1, 0);
    EXPECT_EQ(back(150, 150), 0x07E0);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(SceneStateTest, TheStaticSetUpInstallsTheSceneListTable) {
    // The fixture's static set-up has already made the scene's table the one meshes use.
    EXPECT_EQ(meshDisplayListOps(), sceneDisplayListOps());
}

// A compiled frame's list draws its triangles with their colours where the
// arrays say, however the arrays were set before.
TEST_F(SceneStateTest, AFramesListDrawsItsTriangles) {
    orthoView(true);
    MeshObjectX mesh;
    FrameGroup& frame = addEmptyFrame(mesh.frames);
    frame.triangles.add(streamVertex(50, 50, 0));
    frame.triangles.add(streamVertex(150, 50, 0));
    frame.triangles.add(streamVertex(50, 150, 0));
    for (int32_t i = 0; i < 3; ++i) {
        frame.triangles.data[i].r = 0.0f;
        frame.triangles.data[i].g = 0.0f;
        frame.triangles.data[i].b = 1.0f;
    }
    // The list is compiled straight through the scene's table, one list for the three vertices.
    const int32_t id = sceneDisplayListOps()->compileFrame(frame.triangles);
    ASSERT_GT(id, 0);
    EXPECT_EQ(displayListsInUse(), 1);
    // Nothing is drawn while the list is recorded.
    EXPECT_EQ(back(70, 70), 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glCallList(id);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Blue reads as 0x001F. (70, 70) lies inside the triangle since x + y = 140 < 200, while (140,
    // 140), with 280, lies outside.
    EXPECT_EQ(back(70, 70), 0x001F);
    EXPECT_EQ(back(140, 140), 0);
    // Deleting through the same table frees the table entry again.
    sceneDisplayListOps()->deleteList(id);
    EXPECT_EQ(displayListsInUse(), 0);
}

TEST_F(SceneStateTest, AFullListTableGivesZeroAndSaysSoOnce) {
    std::vector<int32_t> ids;
    // List ids are made from 1 up to MAX_DISPLAY_LISTS − 1, each compiled empty, leaving no entry
    // for the mesh.
    for (int i = 1; i < MAX_DISPLAY_LISTS; ++i) ids.push_back(glGenLists(1)), glNewList(ids.back(), GL_COMPILE), glEndList();
    EXPECT_EQ(displayListsInUse(), MAX_DISPLAY_LISTS - 1);
    testing::internal::CaptureStderr();
    MeshObjectX mesh = triangleMesh(3);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(mesh.displayLists.count, 3);
    // All 3 frames get id 0, while only one line reaches stderr.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mesh.displayLists.data[i], 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("display list"), std::string::npos) << said;
    // Lists named 0 are never deleted: the renderer's lists stay.
    mesh.clear(true);
    EXPECT_EQ(displayListsInUse(), MAX_DISPLAY_LISTS - 1);
    // Freeing one renderer list lets the next compile get a real id.
    glDeleteLists(ids.front(), 1);
    MeshObjectX again = triangleMesh(1);
    EXPECT_GT(again.displayLists.data[0], 0);
    for (int32_t id : ids) glDeleteLists(id, 1);
}

// Meshes outlive the renderer when END closes it while the scene state
// lives on: the table then makes and deletes nothing.
TEST_F(SceneStateTest, MeshesOutsideARendererMakeNoCall) {
    // Held in an optional so it can be destroyed at a chosen point, after the context is gone.
    std::optional<MeshObjectX> mesh;
    mesh.emplace();
    mesh->frames.assign(triangleMesh(2).frames);
    mesh->compile();
    // Two compiled frames put 2 lists in the table.
    EXPECT_EQ(displayListsInUse(), 2);
    // As a screen that opens again releases it.
    releaseScreenContext();
    ASSERT_EQ(getCurrentContext(), nullptr);
    // Destroying the mesh with no context current must not touch the released table.
    mesh.reset();
    MeshObjectX late = triangleMesh(1);
    ASSERT_EQ(late.displayLists.count, 1);
    // A compile with no renderer gives id 0.
    EXPECT_EQ(late.displayLists.data[0], 0);
}

TEST(TextureSelection3d, StartsUntexturedAndTakesTheParameterAsAnInt) {
    EXPECT_EQ(textureSelection3d.base, -1);
    EXPECT_EQ(textureSelection3d.second, -1);
    EXPECT_EQ(textureSelection3d.parameter, 0);
    textureSelection3d.base = 5;
    textureSelection3d.second = 9;
    struct Case {
        double p;
        int32_t expected;
    };
    // Conversion truncates toward zero, clamps to the int32 range and maps NaN to 0; for example,
    // -2.7 gives -2 and 1e20 gives INT32_MAX.
    const Case cases[] = {{3.0, 3}, {-2.7, -2}, {2.9, 2}, {1e20, INT32_MAX}, {-1e20, INT32_MIN}, {NAN, 0}};
    for (const Case& c : cases) {
        cmdSetTextureParam3d(c.p);
        EXPECT_EQ(textureSelection3d.parameter, c.expected) << c.p;
    }
    // Only the parameter changes; the base and second selections stay.
    EXPECT_EQ(textureSelection3d.base, 5);
    EXPECT_EQ(textureSelection3d.second, 9);
    // The selection is global, so this plain TEST restores its start-up values for later tests.
    textureSelection3d = {-1, -1, 0};
}

TEST(Scene3dUnit, TheExitHandlerRemovesTheListTable) {
    ASSERT_EQ(meshDisplayListOps(), sceneDisplayListOps());
    releaseScene3dUnitAtExit();
    EXPECT_EQ(meshDisplayListOps(), nullptr);
    // The exit handler cleared the global table; it is put back so later tests still compile
    // lists.
    setMeshDisplayListOps(sceneDisplayListOps());
}

}  // namespace

// A mesh built at run time from groups of vertices.
#include "engine3d/mesh_building.h"
#include "tests/engine3d/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MeshBuilding, ThreeVerticesMakeOnePackedTriangle) {
    RecordedLists lists;
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0x00FFFFFFu);
    addBuildVertex(mesh, 1, 0, 0, 0, 0, 0x000000FFu);
    addBuildVertex(mesh, 0, 1, 0, 0, 0, 0x00FFFFFFu);
    endMeshBuild(mesh, 2);
    ASSERT_EQ(mesh.frames.count, 1);
    EXPECT_EQ(mesh.frames.data[0].packed.count, 4);
    ASSERT_EQ(mesh.colours.count, 3);
    EXPECT_EQ(mesh.colours.data[0], MARKER_STRIP);
    EXPECT_EQ(mesh.colours.data[1], 0x00FDFDFDu);
    EXPECT_EQ(mesh.colours.data[2], 0x000000FDu);
    EXPECT_EQ(mesh.displayLists.count, 1);
    EXPECT_EQ(mesh.normalsValid, 1);
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 3);
    EXPECT_GT(mesh.frames.data[0].radius, 0.0f);
}

TEST(MeshBuilding, ShortStreamsEndEmptyOrWithoutTriangles) {
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0);
    endMeshBuild(mesh, 2);
    EXPECT_EQ(mesh.frames.count, 0);

    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0);
    addBuildVertex(mesh, 1, 0, 0, 0, 0, 0);
    endMeshBuild(mesh, 2);
    ASSERT_EQ(mesh.frames.count, 1);
    EXPECT_EQ(mesh.frames.data[0].packed.count, 3);
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 0);
}

TEST(MeshBuilding, GroupModesGiveListsStripsAndFans) {
    struct Case {
        int mode, vertices, triangles;
    };
    const Case cases[] = {{0, 6, 2}, {2, 4, 2}, {1, 5, 3}, {7, 5, 3}};
    for (const Case& c : cases) {
        MeshObjectX mesh;
        beginMeshBuild(mesh, 1);
        addBuildGroup(mesh, c.mode);
        for (int i = 0; i < c.vertices; ++i) addBuildVertex(mesh, float(i), float(i * i), 0, 0, 0, 0x00FFFFFFu);
        endMeshBuild(mesh, 0);
        EXPECT_EQ(mesh.frames.data[0].triangles.count, 3 * c.triangles) << "mode " << c.mode;
        const PackedVertex& marker = mesh.frames.data[0].packed.data[1];
        EXPECT_EQ(mesh.colours.data[marker.colourIndex], groupMarkerForMode(c.mode));
    }
    EXPECT_EQ(groupMarkerForMode(0), MARKER_LIST);
    EXPECT_EQ(groupMarkerForMode(2), MARKER_FAN);
    EXPECT_EQ(groupMarkerForMode(-1), MARKER_STRIP);
}

TEST(MeshBuilding, VertexColoursAndMarkerValues) {
    MeshObjectX mesh;
    beginMeshBuild(mesh, 0);
    addBuildVertex(mesh, 0, 0, 0, 0.5f, 0.25f, 0x00FFFFFFu);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, MARKER_FAN);  // kept, so it starts a fan
    const DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.data[0].colour, MARKER_LIST);
    EXPECT_EQ(s.data[0].r, 1.0f);
    EXPECT_EQ(s.data[1].colour, 0x00FDFDFDu);
    EXPECT_EQ(s.data[1].r, 1.0f);
    EXPECT_EQ(s.data[1].u, 0.5f);
    EXPECT_EQ(s.data[1].v, 0.25f);
    EXPECT_EQ(s.data[2].colour, MARKER_FAN);
}

TEST(MeshBuilding, NoGroupsOrVerticesBeforeBegin) {
    MeshObjectX mesh;
    addBuildGroup(mesh, 0);
    addBuildVertex(mesh, 1, 2, 3, 0, 0, 0);
    endMeshBuild(mesh, 2);
    EXPECT_EQ(mesh.frames.count, 0);
    EXPECT_EQ(mesh.colours.count, 0);
}

TEST(MeshBuilding, NormalsModeZeroKeepsRowZero) {
    MeshObjectX mesh;
    buildCube(mesh, 2.0f, 0);
    const FrameGroup& f = mesh.frames.data[0];
    for (int k = 0; k < f.packed.count; ++k) EXPECT_EQ(f.packed.data[k].normalIndex, 0) << k;
    EXPECT_EQ(mesh.normalsValid, 0);
}

TEST(MeshBuilding, CubeCornersAtHalfTheEdge) {
    MeshObjectX mesh;
    buildCube(mesh, 2.0f, 2);
    const FrameGroup& f = mesh.frames.data[0];
    ASSERT_EQ(f.packed.count, 17);
    ASSERT_EQ(f.triangles.count, 14 * 3);
    for (int k = 0; k < f.triangles.count; ++k) {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(std::fabs(f.triangles.data[k].position[axis]), 1.0f, 1e-6f) << k;
        EXPECT_EQ(f.triangles.data[k].r, 253 / 255.0f);
    }
    EXPECT_EQ(mesh.colours.data[1], 0x00FDFDFDu);
}

}  // namespace

// A mesh built at run time from groups of vertices.
#include "engine3d/mesh_building.h"
#include "tests/engine3d/mesh_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Three vertices of two colours built with normals mode 2 yield one triangle in one frame, one
// display list and normals marked valid.
TEST(MeshBuilding, ThreeVerticesMakeOnePackedTriangle) {
    RecordedLists lists;
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0x00FFFFFFu);
    addBuildVertex(mesh, 1, 0, 0, 0, 0, 0x000000FFu);
    addBuildVertex(mesh, 0, 1, 0, 0, 0, 0x00FFFFFFu);
    endMeshBuild(mesh, 2);
    // The two white vertices share one colour entry, so the strip marker and two distinct colours
    // make three entries, and each full 0xFF channel is stored as 0xFD.
    ASSERT_EQ(mesh.frames.count, 1);
    EXPECT_EQ(mesh.frames.data[0].packed.count, 4);
    ASSERT_EQ(mesh.colours.count, 3);
    EXPECT_EQ(mesh.colours.data[0], MARKER_STRIP);
    EXPECT_EQ(mesh.colours.data[1], 0x00FDFDFDu);
    EXPECT_EQ(mesh.colours.data[2], 0x000000FDu);
    EXPECT_EQ(mesh.displayLists.count, 1);
    EXPECT_EQ(mesh.normalsValid, 1);
    // The triangle list holds three entries per triangle, so 3 is the single triangle.
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 3);
    EXPECT_GT(mesh.frames.data[0].radius, 0.0f);
}

TEST(MeshBuilding, ShortStreamsEndEmptyOrWithoutTriangles) {
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0);
    endMeshBuild(mesh, 2);
    // A single vertex leaves no frame at all.
    EXPECT_EQ(mesh.frames.count, 0);

    beginMeshBuild(mesh, 1);
    addBuildVertex(mesh, 0, 0, 0, 0, 0, 0);
    addBuildVertex(mesh, 1, 0, 0, 0, 0, 0);
    endMeshBuild(mesh, 2);
    ASSERT_EQ(mesh.frames.count, 1);
    // Two vertices keep a frame of the marker plus two entries, yet make no triangle.
    EXPECT_EQ(mesh.frames.data[0].packed.count, 3);
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 0);
}

TEST(MeshBuilding, GroupModesGiveListsStripsAndFans) {
    struct Case {
        int mode, vertices, triangles;
    };
    // Each case is {mode, vertices, triangles}: a list uses three vertices per triangle, so 6 give
    // 2, while the other modes give n - 2, so 4 give 2 and 5 give 3.
    const Case cases[] = {{0, 6, 2}, {2, 4, 2}, {1, 5, 3}, {7, 5, 3}};
    for (const Case& c : cases) {
        MeshObjectX mesh;
        beginMeshBuild(mesh, 1);
        addBuildGroup(mesh, c.mode);
        // The points lie on the parabola y = x squared, so no three are collinear and every
        // triangle has an area.
        for (int i = 0; i < c.vertices; ++i) addBuildVertex(mesh, float(i), float(i * i), 0, 0, 0, 0x00FFFFFFu);
        endMeshBuild(mesh, 0);
        EXPECT_EQ(mesh.frames.data[0].triangles.count, 3 * c.triangles) << "mode " << c.mode;
        // Entry 0 is the marker that begin adds, so entry 1 is the marker of the group added
        // before any vertex.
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
    // Without an end call the stream is read mid-build; begin's argument 0 makes its first marker
    // a list, where 1 made a strip above.
    const DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.data[0].colour, MARKER_LIST);
    // The stream keeps the float colour from before the 0xFD step: white has r 1.0 here, while
    // compiled cube triangles carry 253 / 255.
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

// Normals mode 0 computes nothing: every packed entry points at normal row 0, and the mesh is not
// marked as having valid normals.
TEST(MeshBuilding, NormalsModeZeroKeepsRowZero) {
    MeshObjectX mesh;
    buildCube(mesh, 2.0f, 0);
    const FrameGroup& f = mesh.frames.data[0];
    for (int k = 0; k < f.packed.count; ++k) EXPECT_EQ(f.packed.data[k].normalIndex, 0) << k;
    EXPECT_EQ(mesh.normalsValid, 0);
}

// An edge of 2 puts every corner at plus or minus 1 on each axis, and every vertex colour is white
// stored as 0xFD, so r is 253 / 255.
TEST(MeshBuilding, CubeCornersAtHalfTheEdge) {
    MeshObjectX mesh;
    buildCube(mesh, 2.0f, 2);
    const FrameGroup& f = mesh.frames.data[0];
    ASSERT_EQ(f.packed.count, 15);
    ASSERT_EQ(f.triangles.count, 12 * 3);
    for (int k = 0; k < f.triangles.count; ++k) {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(std::fabs(f.triangles.data[k].position[axis]), 1.0f, 1e-6f) << k;
        EXPECT_EQ(f.triangles.data[k].r, 253 / 255.0f);
    }
    EXPECT_EQ(mesh.colours.data[1], 0x00FDFDFDu);
}

// Corners as signs: -1 or 1 per axis.
using Corner = std::array<int, 3>;

// The cube has no zero coordinate, so the sign test alone names the corner.
Corner cornerOf(const RenderVertex& v) {
    Corner c;
    for (int axis = 0; axis < 3; ++axis) c[axis] = v.position[axis] > 0 ? 1 : -1;
    return c;
}

TEST(MeshBuilding, CubeIsClosedAndEveryTriangleFacesOutward) {
    for (int normalsMode : {0, 1, 2}) {
        SCOPED_TRACE(normalsMode);
        MeshObjectX mesh;
        buildCube(mesh, 3.0f, normalsMode);
        const DynArray<RenderVertex>& t = mesh.frames.data[0].triangles;
        ASSERT_EQ(t.count, 36);
        // Closed with one winding: each directed edge once, and its reverse
        // in another triangle.
        std::map<std::pair<Corner, Corner>, int> edges;
        std::map<std::array<int, 2>, int> perFace;  // {axis, sign}
        for (int k = 0; k < t.count; k += 3) {
            const float* p[3] = {t.data[k].position, t.data[k + 1].position, t.data[k + 2].position};
            float e1[3], e2[3], n[3], mid[3];
            for (int axis = 0; axis < 3; ++axis) {
                e1[axis] = p[1][axis] - p[0][axis];
                e2[axis] = p[2][axis] - p[0][axis];
                mid[axis] = (p[0][axis] + p[1][axis] + p[2][axis]) / 3;
            }
            // n is e1 x e2, perpendicular to the triangle; on a cube face only the component along
            // that face's axis is nonzero.
            n[0] = e1[1] * e2[2] - e1[2] * e2[1];
            n[1] = e1[2] * e2[0] - e1[0] * e2[2];
            n[2] = e1[0] * e2[1] - e1[1] * e2[0];
            // On a face of the cube, clockwise from outside: the mesh
            // model's front.
            int faceAxis = -1;
            for (int axis = 0; axis < 3; ++axis)
                if (n[axis] != 0) {
                    EXPECT_EQ(faceAxis, -1) << "triangle " << k / 3 << " lies on one face";
                    faceAxis = axis;
                }
            ASSERT_NE(faceAxis, -1) << "triangle " << k / 3 << " has an area";
            EXPECT_LT(n[faceAxis] * mid[faceAxis], 0.0f) << "triangle " << k / 3 << " faces outward";
            // An edge of 3 puts each face at 1.5 from the centre.
            EXPECT_NEAR(std::fabs(mid[faceAxis]), 1.5f, 1e-6f) << "triangle " << k / 3 << " is on the surface";
            // Six faces of two triangles each are expected.
            ++perFace[{faceAxis, mid[faceAxis] > 0 ? 1 : -1}];
            // Directed edges are keyed by corner signs and follow each triangle's winding.
            for (int i = 0; i < 3; ++i) ++edges[{cornerOf(t.data[k + i]), cornerOf(t.data[k + (i + 1) % 3])}];
        }
        EXPECT_EQ(perFace.size(), 6u);
        for (const auto& face : perFace) EXPECT_EQ(face.second, 2);
        // Twelve triangles give 36 directed edges: the 12 cube edges in each direction plus each
        // face's diagonal in each direction, none repeated.
        EXPECT_EQ(edges.size(), 36u);
        for (const auto& edge : edges) {
            EXPECT_EQ(edge.second, 1);
            EXPECT_EQ(edges.count({edge.first.second, edge.first.first}), 1u) << "every edge is shared";
        }
        // Computed normals point out of the cube, as the faces do.
        if (normalsMode == 0) continue;
        // The cube is centred on the origin, so a positive dot product with the position means the
        // normal points outward.
        for (int k = 0; k < t.count; ++k) {
            const RenderVertex& v = t.data[k];
            float dot = 0;
            for (int axis = 0; axis < 3; ++axis) dot += v.normal[axis] * v.position[axis];
            EXPECT_GT(dot, 0.0f) << "entry " << k;
        }
    }
}

TEST(MeshBuilding, TheStreamStopsAtItsCap) {
    MeshObjectX mesh;
    beginMeshBuild(mesh, 1);
    // Grown 128 entries at a time the stream would be copied some 2,000
    // times on the way; one block keeps the test quick.
    mesh.frames.data[0].polygonStream.reserve(BUILD_MAX_STREAM_ENTRIES);
    // Begin's marker and cap - 2 vertices fill all but one slot; the list group takes the last,
    // after which both vertices and groups are refused.
    for (int32_t i = 1; i < BUILD_MAX_STREAM_ENTRIES - 1; ++i)
        ASSERT_TRUE(addBuildVertex(mesh, float(i), 0, 0, 0, 0, 0));
    EXPECT_TRUE(addBuildGroup(mesh, 0));
    EXPECT_FALSE(addBuildVertex(mesh, 1, 2, 3, 0, 0, 0));
    EXPECT_FALSE(addBuildGroup(mesh, 2));
    const DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    ASSERT_EQ(s.count, BUILD_MAX_STREAM_ENTRIES);
    EXPECT_EQ(s.data[s.count - 1].colour, MARKER_LIST);
    EXPECT_EQ(s.data[s.count - 2].position[0], float(BUILD_MAX_STREAM_ENTRIES - 2));
}

}  // namespace

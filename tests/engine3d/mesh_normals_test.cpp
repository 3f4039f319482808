// Normals and tangents recomputed from the faces of packed frames.
#include "engine3d/mesh_building.h"
#include "engine3d/normal_table.h"
#include "tests/engine3d/mesh_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace {

// The axis rows of the table: +x -x +y -y +z -z.
constexpr int AXIS_ROW[3][2] = {{52, 143}, {32, 104}, {5, 84}};

// A cube of edge 2 made of six fans, each wound so that its faces' normals
// point out of the cube: for axis a and the next two axes b, c the corners
// (-,-) (-,+) (+,+) (+,-) give +a; the far side takes them in reverse.
MeshObjectX fanCube() {
    MeshObjectX mesh;
    mesh.frames.add(FrameGroup());
    DynArray<RenderVertex>& s = mesh.frames.data[0].polygonStream;
    const int order[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int a = 0; a < 3; ++a)
        for (int side : {1, -1}) {
            s.add(streamMarker(MARKER_FAN));
            for (int i = 0; i < 4; ++i) {
                const int* bc = order[side > 0 ? i : 3 - i];
                float p[3];
                p[a] = float(side);
                p[(a + 1) % 3] = float(bc[0]);
                p[(a + 2) % 3] = float(bc[1]);
                s.add(streamVertex(p[0], p[1], p[2]));
            }
        }
    mesh.packFrames();
    return mesh;
}

using Position = std::tuple<int, int, int>;

Position positionOf(const PackedVertex& p) { return {p.x, p.y, p.z}; }

// Normal indices of the vertex entries, by packed position.
std::map<Position, std::set<int>> normalsByPosition(const MeshObject& mesh, int frame = 0) {
    std::map<Position, std::set<int>> found;
    const FrameGroup& f = mesh.frames.data[frame];
    for (int k = 0; k < f.packed.count; ++k)
        if (isStreamVertex(mesh.colours.data[f.packed.data[k].colourIndex]))
            found[positionOf(f.packed.data[k])].insert(f.packed.data[k].normalIndex);
    return found;
}

TEST(ComputeNormals, UnweldedFanCubeFacesKeepTheirOwnNormal) {
    MeshObjectX mesh = fanCube();
    mesh.computeNormals(true, false, false);
    EXPECT_EQ(mesh.normalsValid, 1);
    const FrameGroup& f = mesh.frames.data[0];
    int face = 0;
    for (int k = 0; k < f.packed.count; ++k) {
        if (k % 5 == 0) {
            face = k / 5;
            continue;
        }
        EXPECT_EQ(f.packed.data[k].normalIndex, AXIS_ROW[face / 2][face % 2]) << "entry " << k;
    }
    EXPECT_EQ(mesh.frames.data[0].triangles.count, 36) << "compiled again";
}

TEST(ComputeNormals, WeldedFanCubeCornersShareOneOutwardNormal) {
    MeshObjectX mesh = fanCube();
    mesh.computeNormals(true, true, false);
    std::map<Position, std::set<int>> byPosition = normalsByPosition(mesh);
    ASSERT_EQ(byPosition.size(), 8u);
    for (const auto& [position, indices] : byPosition) {
        ASSERT_EQ(indices.size(), 1u);
        const float* n = NORMAL_TABLE[*indices.begin()];
        const int bytes[3] = {std::get<0>(position), std::get<1>(position), std::get<2>(position)};
        for (int axis = 0; axis < 3; ++axis) {
            float outward = bytes[axis] == 255 ? 1.0f : -1.0f;
            EXPECT_GT(n[axis] * outward, 0.0f) << "corner " << bytes[0] << " " << bytes[1] << " " << bytes[2];
        }
    }
}

TEST(ComputeNormals, StripCubeWeldsOnlyInModeTwo) {
    MeshObjectX welded, apart;
    buildCube(welded, 2.0f, 2);
    buildCube(apart, 2.0f, 1);
    std::map<Position, std::set<int>> w = normalsByPosition(welded), a = normalsByPosition(apart);
    ASSERT_EQ(w.size(), 8u);
    size_t shared = 0, split = 0;
    for (const auto& entry : w) shared += entry.second.size();
    for (const auto& entry : a) split += entry.second.size();
    EXPECT_EQ(shared, 8u) << "one normal per corner position";
    EXPECT_GT(split, 8u) << "entries of one position keep the faces of their own triangles";
    EXPECT_EQ(welded.normalsValid, 1);
}

MeshObjectX twoFrameTriangle() {
    MeshObjectX mesh;
    for (int i = 0; i < 2; ++i) {
        mesh.frames.add(FrameGroup());
        DynArray<RenderVertex>& s = mesh.frames.data[i].polygonStream;
        s.add(streamMarker(MARKER_LIST));
        s.add(streamVertex(0, 0, 0));
        s.add(streamVertex(1, 0, 0));
        s.add(i == 0 ? streamVertex(0, 1, 0) : streamVertex(0, 0, 1));
    }
    mesh.packFrames();
    return mesh;
}

TEST(ComputeNormals, EachFrameFromItsOwnFacesAndOnlyOnce) {
    MeshObjectX mesh = twoFrameTriangle();
    mesh.computeNormals(true, false, false);
    // (c2 - c1) x (c1 - c0): the xy triangle faces -z, the xz one +y; the
    // marker takes the first vertex's normal.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.frames.data[0].packed.data[k].normalIndex, 84) << k;
        EXPECT_EQ(mesh.frames.data[1].packed.data[k].normalIndex, 32) << k;
    }
    mesh.frames.data[0].packed.data[1].normalIndex = 7;
    mesh.computeNormals(true, false, false);
    EXPECT_EQ(mesh.frames.data[0].packed.data[1].normalIndex, 7) << "normals are trusted now";
    mesh.normalsValid = 0;
    mesh.computeNormals(true, false, false);
    EXPECT_EQ(mesh.frames.data[0].packed.data[1].normalIndex, 84);
}

MeshObjectX streamOf(std::initializer_list<RenderVertex> entries) {
    MeshObjectX mesh = streamMesh(entries);
    mesh.packFrames();
    return mesh;
}

TEST(ComputeNormals, EverySecondStripTriangleIsReversed) {
    // A flat strip of two triangles: the second is wound the other way, and
    // only its reversal gives it the first one's normal (-z here).
    MeshObjectX mesh = streamOf({streamMarker(MARKER_STRIP), streamVertex(0, 0, 0), streamVertex(1, 0, 0),
                                 streamVertex(0, 1, 0), streamVertex(1, 1, 0)});
    mesh.computeNormals(true, false, false);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(mesh.frames.data[0].packed.data[k].normalIndex, 84) << k;
}

TEST(ComputeNormals, AFanKeepsItsFirstCorner) {
    // A four-sided pyramid as one fan around its apex: the apex is in every
    // triangle, so its sides' normals add up to the axis.
    MeshObjectX mesh = streamOf({streamMarker(MARKER_FAN), streamVertex(0, 0, 1), streamVertex(-1, -1, 0),
                                 streamVertex(-1, 1, 0), streamVertex(1, 1, 0), streamVertex(1, -1, 0),
                                 streamVertex(-1, -1, 0)});
    mesh.computeNormals(true, false, false);
    EXPECT_EQ(mesh.frames.data[0].packed.data[1].normalIndex, 5) << "the apex";
    EXPECT_NE(mesh.frames.data[0].packed.data[2].normalIndex, 5) << "a base corner leans outward";
}

TEST(ComputeNormals, NothingWithoutPackedEntries) {
    MeshObjectX mesh;
    mesh.computeNormals(true, true, true);
    EXPECT_EQ(mesh.normalsValid, 0);
    mesh.frames.add(FrameGroup());
    mesh.computeNormals(true, true, true);
    EXPECT_EQ(mesh.normalsValid, 0);
}

TEST(ComputeNormals, TangentsFollowTextureU) {
    MeshObjectX mesh = streamOf({streamMarker(MARKER_FAN), withUv(streamVertex(0, 0, 0), 0, 0),
                                 withUv(streamVertex(1, 0, 0), 1, 0), withUv(streamVertex(1, 1, 0), 1, 1),
                                 withUv(streamVertex(0, 1, 0), 0, 1)});
    mesh.normalsValid = 1;  // tangents alone
    mesh.computeNormals(false, false, true);
    const FrameGroup& f = mesh.frames.data[0];
    for (int k = 0; k < f.packed.count; ++k) {
        EXPECT_EQ(f.packed.data[k].tangentIndex, 52) << k;     // +x, along u
        EXPECT_EQ(f.packed.data[k].bitangentIndex, 104) << k;  // -y: v is flipped on expansion
        EXPECT_EQ(f.packed.data[k].normalIndex, 0) << "normals were not asked for";
    }
}

// Untextured faces give zero tangents, which land on table row 0: the very
// value that used to mean "not computed yet", so every draw asking for
// tangents recomputed and compiled the mesh again.
TEST(ComputeNormals, TangentsOnRowZeroAreComputedOnce) {
    RecordedLists lists;
    MeshObjectX mesh = fanCube();
    mesh.computeNormals(true, true, true);
    ASSERT_EQ(mesh.frames.data[0].packed.data[0].tangentIndex, 0);
    ASSERT_EQ(mesh.frames.data[0].packed.data[0].bitangentIndex, 0);
    EXPECT_EQ(mesh.tangentsValid, 1);
    const int32_t made = lists.lastId;
    EXPECT_EQ(made, 1);
    for (int draw = 0; draw < 5; ++draw) mesh.computeNormals(true, true, true);
    EXPECT_EQ(lists.lastId, made) << "no compile after the first";
    EXPECT_TRUE(lists.deleted.empty());

    // New packed data is computed again, once.
    mesh.frames.data[0].polygonStream.add(streamVertex(0, 0, 0));
    mesh.packFrames();
    EXPECT_EQ(mesh.tangentsValid, 0);
    EXPECT_EQ(mesh.compiled, 0);
    mesh.computeNormals(false, false, true);
    mesh.computeNormals(false, false, true);
    EXPECT_EQ(lists.lastId, made + 1);
}

// Tangents read from a file are kept: they are not on row 0.
TEST(ComputeNormals, StoredTangentsAreKept) {
    MeshObjectX mesh = fanCube();
    for (int32_t k = 0; k < mesh.frames.data[0].packed.count; ++k) mesh.frames.data[0].packed.data[k].tangentIndex = 7;
    mesh.normalsValid = 1;
    mesh.computeNormals(true, true, true);
    EXPECT_EQ(mesh.tangentsValid, 0);
    EXPECT_EQ(mesh.compiled, 0) << "nothing to recompute";
    EXPECT_EQ(mesh.frames.data[0].packed.data[3].tangentIndex, 7);
}

}  // namespace

// Meshes of 8k triangles packed, compiled and given normals while the
// program's operator new is watched: the bytes the mesh's arrays ask for
// as they fill stay within a small multiple of the storage they hold at
// the end, whichever way the groups are laid out.
#include "tests/engine3d/mesh_test_support.h"
#include "tests/support/allocation_probe.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Enough that a triangle list grown in fixed steps asks for ten times what
// it keeps; no more, since the 32-bit build's tests run under emulation
// with soft floats, where 64k triangles took close to two minutes.
constexpr int32_t TRIANGLES = 1 << 13;

template <typename T>
size_t held(const DynArray<T>& array) {
    return size_t(array.capacity) * sizeof(T);
}

// Every byte of array storage the mesh holds.
size_t heldBytes(const MeshObject& mesh) {
    size_t bytes = held(mesh.frames) + held(mesh.workTriangles) + held(mesh.texU) + held(mesh.texV) +
                   held(mesh.colours) + held(mesh.displayLists);
    for (int32_t i = 0; i < mesh.frames.count; ++i) {
        const FrameGroup& f = mesh.frames.data[i];
        bytes += held(f.polygonStream) + held(f.triangles) + held(f.packed);
    }
    return bytes;
}

// One frame whose stream is one group of the kind giving `triangles`
// triangles, its storage taken before anything is watched.
MeshObjectX oneGroupMesh(uint32_t marker, int32_t triangles) {
    const int32_t vertices = marker == MARKER_LIST ? 3 * triangles : triangles + 2;
    MeshObjectX mesh;
    mesh.frames.add(FrameGroup());
    DynArray<RenderVertex>& stream = mesh.frames.data[0].polygonStream;
    stream.reserve(vertices + 1);
    stream.add(streamMarker(marker));
    for (int32_t k = 0; k < vertices; ++k)
        stream.add(withUv(streamVertex(float(k % 256), float((k / 256) % 256), float(k % 7)), float(k % 3), 0.5f));
    return mesh;
}

struct Step {
    const char* name;
    bool packedFirst;
    std::function<void(MeshObjectX&)> run;
};

const Step STEPS[] = {
    {"packing the stream", false, [](MeshObjectX& m) { m.packFrames(); }},
    {"compiling the triangle lists", true, [](MeshObjectX& m) { m.compile(); }},
    {"computing normals and tangents, then compiling", true,
     [](MeshObjectX& m) { m.computeNormals(true, false, true); }},
    {"computing welded normals, then compiling", true, [](MeshObjectX& m) { m.computeNormals(true, true, false); }},
};

struct Group {
    const char* name;
    uint32_t marker;
};

const Group GROUPS[] = {{"list", MARKER_LIST}, {"strip", MARKER_STRIP}, {"fan", MARKER_FAN}};

TEST(MeshGrowth, BytesAskedStayWithinAFewTimesTheStorageKept) {
    for (const Group& group : GROUPS) {
        for (const Step& step : STEPS) {
            SCOPED_TRACE(std::string(group.name) + ", " + step.name);
            MeshObjectX mesh = oneGroupMesh(group.marker, TRIANGLES);
            if (step.packedFirst) mesh.packFrames();
            const size_t before = heldBytes(mesh);
            allocation_probe::reset();
            step.run(mesh);
            const size_t asked = allocation_probe::bytesRequested();
            const size_t kept = heldBytes(mesh) - before;
            if (step.packedFirst) {
                ASSERT_EQ(mesh.frames.data[0].triangles.count, 3 * TRIANGLES);
                ASSERT_EQ(mesh.workTriangles.count, 3 * TRIANGLES);
            } else {
                ASSERT_EQ(mesh.frames.data[0].packed.count, mesh.texU.count);
            }
            ASSERT_GT(kept, 0u);
            EXPECT_LE(asked, 4 * kept) << asked << " bytes asked for " << kept << " bytes kept";
        }
    }
}

}  // namespace

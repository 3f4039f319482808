// How much a large 3D object file asks of operator new while it loads:
// every array the readers fill takes its known size or grows geometrically,
// so the bytes requested stay near the size of the mesh itself. In a test
// program of its own, since the allocation probe replaces operator new.
#include "engine3d/mesh_object.h"
#include "tests/engine3d/separate_triangles.h"
#include "tests/files/scratch_folder.h"
#include "tests/support/allocation_probe.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t FACES = 1 << 16;

TEST(MeshFileGrowth, LargeTextFileAsksForAFewTimesItsMesh) {
    ScratchFolder folder;
    writeFile("big.vxm", separateTrianglesText(FACES));
    MeshObject mesh;
    allocation_probe::reset();
    ASSERT_EQ(mesh.load("big.vxm", false), 1);
    const size_t requested = allocation_probe::bytesRequested();
    ASSERT_EQ(mesh.frames.count, 1);
    const int32_t entries = mesh.frames.data[0].packed.count;
    ASSERT_EQ(entries, FACES * 4) << "a marker and three corners per face";
    // The mesh at its largest: the frame's float entries, which a text load
    // builds before packing, and the packed entries with their texture pairs.
    const size_t meshBytes = size_t(entries) * (sizeof(RenderVertex) + sizeof(PackedVertex) + 2 * sizeof(float));
    EXPECT_LT(requested, 3 * meshBytes) << requested << " bytes requested for a mesh of " << meshBytes;
}

}  // namespace

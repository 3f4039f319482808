// The mesh commands' side of building: one object at a time, in the slot
// buildIndex names, over the mesh building of mesh_building.h.
#include "engine3d/mesh_building.h"
#include "engine3d/scene_state.h"

#include <cstdio>

int32_t buildIndex = -1;

namespace {

// Whether this build has said that its stream is full.
bool streamFullReported = false;

// The mesh being built: mesh 0 of slot buildIndex while that slot is still
// as meshBegin left it. Once the slot has been emptied or loaded since, the
// build has nothing to add to (an emptied slot has no mesh; a loaded one
// exists and must not be repacked).
MeshObjectX* meshUnderConstruction(Vantrel3D& scene) {
    ObjectSlot* s = scene.slot(buildIndex);
    if (s == nullptr || s->exists != 0 || s->meshes.count < 1) return nullptr;
    MeshObjectX& mesh = s->meshes.data[0];
    return mesh.frames.count >= 1 ? &mesh : nullptr;
}

void noteRefused(bool added) {
    if (added || streamFullReported) return;
    std::printf("mesh build: %d entries, the most an object holds; further vertices ignored\n",
                BUILD_MAX_STREAM_ENTRIES);
    streamFullReported = true;
}

}  // namespace

void Vantrel3D::meshBegin(int32_t n, int32_t mode) {
    ObjectSlot* s = slot(n);
    if (s == nullptr) return;
    // Emptied as clearSlot empties it, but the meshes keep their storage.
    s->empty(true);

    resizeObjectMeshes(s->meshes, 1);
    s->meshes.count = 1;
    // The first mesh may have been a scene part, textured and coloured.
    MeshObjectX& mesh = s->meshes.data[0];
    mesh.ta = -1;
    mesh.tb = -1;
    mesh.hasRealColours = 0;
    buildIndex = n;
    streamFullReported = false;
    beginMeshBuild(mesh, mode);
}

void Vantrel3D::meshNewGroup(int32_t mode) {
    MeshObjectX* mesh = meshUnderConstruction(*this);
    if (mesh != nullptr) noteRefused(addBuildGroup(*mesh, mode));
}

void Vantrel3D::meshAddVertex(float x, float y, float z, float u, float v, uint32_t c) {
    MeshObjectX* mesh = meshUnderConstruction(*this);
    if (mesh != nullptr) noteRefused(addBuildVertex(*mesh, x, y, z, u, v, c));
}

void Vantrel3D::meshEnd() {
    MeshObjectX* mesh = meshUnderConstruction(*this);
    if (mesh != nullptr) {
        ObjectSlot& s = slots[buildIndex];
        s.exists = 1;
        s.isScene = 0;
        endMeshBuild(*mesh, normalsMode);
    }
    buildIndex = -1;
}

void Vantrel3D::makeCube(int32_t n, float edge) {
    // Outside the slots meshBegin does nothing, and the corners would go to
    // whatever object is being built.
    if (!isSlot(n)) return;
    meshBegin(n, 1);
    addCubeStrip(slots[n].meshes.data[0], edge);
    meshEnd();
}

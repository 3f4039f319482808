/*
 * Answers box, sphere, ray and cone queries against the meshes of one object slot at one frame.
 * Each query hands askMeshes a lambda that runs the mesh test and stores the result in a local.
 * The lambda's return value decides whether the walk stops. Box, sphere and cone stop at the first
 * mesh that hits, while the ray asks every mesh and keeps one distance.
 */
#include "engine3d/collision.h"
#include "engine3d/scene_state.h"

namespace {

// Calls ask(mesh, placement) for each mesh of slot n that has the frame, in
// index order, until it returns true. The slot's transform is folded and
// placed once, at the first such mesh.
template <class Ask>
void askMeshes(Vantrel3D& scene, int32_t n, int32_t frame, Ask ask) {
    ObjectSlot* slot = scene.slot(n);
    if (slot == nullptr) return;
    const uint32_t f = uint32_t(frame);
    QueryPlacement q;
    bool placed = false;
    for (int32_t i = 0; i < slot->meshes.count; ++i) {
        const MeshObjectX& mesh = slot->meshes.data[i];
        if (!meshHasQueryFrame(mesh, f)) continue;
        if (!placed) {
            // When the placement cannot be made, no mesh is asked and the caller's starting result
            // of 0 stands.
            if (!makeQueryPlacement(scene.currentMatrix(), q)) return;
            placed = true;
        }
        if (ask(mesh, f, q)) return;
    }
}

}  // namespace

int Vantrel3D::collideBox(int32_t n, int32_t frame, const Point3& c, const Point3& a0, const Point3& a1,
                          const Point3& a2) {
    int hit = 0;
    askMeshes(*this, n, frame, [&](const MeshObjectX& m, uint32_t f, const QueryPlacement& q) {
        return (hit = meshIntersectsBox(m, f, q, c, a0, a1, a2)) != 0;
    });
    return hit;
}

int Vantrel3D::collideSphere(int32_t n, int32_t frame, float r, float x, float y, float z) {
    int hit = 0;
    askMeshes(*this, n, frame, [&](const MeshObjectX& m, uint32_t f, const QueryPlacement& q) {
        return (hit = meshIntersectsSphere(m, f, q, r, {x, y, z})) != 0;
    });
    return hit;
}

float Vantrel3D::collideRay(int32_t n, int32_t frame, float ox, float oy, float oz, float dx, float dy, float dz) {
    // kept starts at 0, and each mesh's distance is folded into it through nearerRayHit. The
    // lambda returns false so that every mesh with the frame is asked.
    float kept = 0.0f;
    askMeshes(*this, n, frame, [&](const MeshObjectX& m, uint32_t f, const QueryPlacement& q) {
        kept = nearerRayHit(kept, meshRayHitDistance(m, f, q, {ox, oy, oz}, {dx, dy, dz}));
        return false;
    });
    return kept;
}

float Vantrel3D::collideCone(int32_t n, int32_t frame, float ox, float oy, float oz, float ax, float ay, float az,
                             float degrees) {
    int hit = 0;
    askMeshes(*this, n, frame, [&](const MeshObjectX& m, uint32_t f, const QueryPlacement& q) {
        return (hit = meshConeHits(m, f, q, {ox, oy, oz}, {ax, ay, az}, degrees)) != 0;
    });
    // A cone hit is returned as 1.0 or 0.0 to fit the float result.
    return hit ? 1.0f : 0.0f;
}

// Test help for the collision queries: meshes whose frames hold triangle
// lists given corner by corner (as compile would leave them, without the
// quantisation of packing), with their bounds computed, and slots of a
// scene state filled with such meshes.
#pragma once

#include "engine3d/collision_geometry.h"
#include "engine3d/mesh_object_x.h"
#include "engine3d/scene_state.h"

#include <cstring>
#include <vector>

struct Triangle {
    Point3 v[3];
};

// Appends a frame holding the triangles, then recomputes every frame's
// bounds.
inline void addTriangleFrame(MeshObjectX& mesh, const std::vector<Triangle>& triangles) {
    FrameGroup& frame = addEmptyFrame(mesh.frames);
    for (const Triangle& t : triangles) {
        for (const Point3& p : t.v) {
            RenderVertex e;
            std::memset(&e, 0, sizeof e);
            e.position[0] = p.x;
            e.position[1] = p.y;
            e.position[2] = p.z;
            e.colour = 0x00FFFFFFu;
            frame.triangles.add(e);
        }
    }
    mesh.computeBounds();
}

// A new mesh at the end of slot n, of one frame holding the triangles;
// the slot exists.
inline MeshObjectX& addTriangleMesh(Vantrel3D& scene, int32_t n, const std::vector<Triangle>& triangles) {
    ObjectSlot& slot = *scene.slot(n);
    slot.exists = 1;
    slot.meshes.add(MeshObjectX());
    MeshObjectX& mesh = slot.meshes.data[slot.meshes.count - 1];
    addTriangleFrame(mesh, triangles);
    return mesh;
}

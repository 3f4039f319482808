// Collision and picking on the scene's meshes: where a query shape stands in
// a mesh's own space under the slot's current transform, and the per-mesh
// box, sphere, ray and cone queries that the scene state's collide calls
// ask of every mesh of a slot. The queries read the frame's triangle list
// as compile left it and change nothing.
#pragma once

#include "engine3d/collision_geometry.h"
#include "engine3d/mesh_object_x.h"

#include <cstdint>

// The transform a query is placed by: m (column order) and the inverse that
// takes world points into the mesh's space. orthonormal: the upper-left
// 3 x 3 is a rotation (its columns unit and orthogonal within 1e-5), and the
// inverse is the transpose; otherwise the general inverse. invertible false
// (a zero determinant, or an inverse that is not finite) makes every query
// answer no hit. largestScale bounds how far m stretches any vector: the
// root of the upper-left 3 x 3's squared entries (a skew matrix stretches
// some vector more than its longest column).
struct QueryPlacement {
    float m[16];
    float inverse[16];
    bool orthonormal;
    bool invertible;
    float largestScale;
};

// Fills q from m; returns q.invertible.
bool makeQueryPlacement(const float m[16], QueryPlacement& q);

// In place: the transpose of the rotation part and the translation taken
// back through it, m3 = m7 = m11 = 0, m15 = 1. Exact only for rigid m.
void invertRigidMatrix(float m[16]);
// p := m x (p, 1), the w row dropped.
void transformPointByMatrix(const float m[16], Point3& p);

// The frame (compared unsigned) is inside the mesh and its triangle list
// holds at least one triangle.
bool meshHasQueryFrame(const MeshObjectX& mesh, uint32_t frame);

// The per-mesh queries: 0 (or distance 0) when the frame (compared unsigned)
// is outside the mesh, its triangle list holds 2 entries or fewer, or the
// placement is not invertible. Shapes are in world coordinates.
int meshIntersectsBox(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& c,
                      const Point3& a0, const Point3& a1, const Point3& a2);
int meshIntersectsSphere(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, float r,
                         const Point3& c);
// The signed distance along the normalised direction to the nearest hit in
// front of o, else the one behind it nearest o, else 0.
float meshRayHitDistance(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& o,
                         Point3 d);
int meshConeHits(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& o, Point3 d,
                 float degrees);

// The ray answer kept after also seeing t: the smallest positive, else the
// negative nearest zero. 0 and NaN are no hit and leave kept as it is.
float nearerRayHit(float kept, float t);

#include "engine3d/collision.h"

#include "engine3d/matrix4f.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// How far M^T M may stray from the identity for the transpose to serve as the
// inverse's rotation part.
constexpr float ORTHONORMAL_TOLERANCE = 1e-5f;

bool isOrthonormal(const float m[16]) {
    if (!(m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f)) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float* a = m + 4 * i;
            const float* b = m + 4 * j;
            float product = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            float expected = i == j ? 1.0f : 0.0f;
            if (!(std::fabs(product - expected) <= ORTHONORMAL_TOLERANCE)) return false;
        }
    }
    return true;
}

bool allFinite(const float m[16]) {
    for (int k = 0; k < 16; ++k)
        if (!std::isfinite(m[k])) return false;
    return true;
}

const FrameGroup* queryFrame(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q) {
    if (!q.invertible || !meshHasQueryFrame(mesh, frame)) return nullptr;
    return &mesh.frames.data[frame];
}

Point3 placed(const float m[16], Point3 p) {
    transformPointByMatrix(m, p);
    return p;
}

Point3 position(const RenderVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// The three corners of triangle k, in the mesh's space, or in the world when
// toWorld is given.
void triangleCorners(const FrameGroup& frame, int32_t k, const float* toWorld, Point3 out[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = position(frame.triangles.data[3 * k + i]);
        if (toWorld != nullptr) transformPointByMatrix(toWorld, out[i]);
    }
}

int32_t triangleCount(const FrameGroup& frame) { return frame.triangles.count / 3; }

// The frame's bounding sphere in the space the query runs in: as computed
// for the mesh's space, or carried to the world and grown by the longest
// column when the query runs there.
struct Bound {
    Point3 centre;
    float radius;
};

Bound frameBound(const FrameGroup& frame, const QueryPlacement& q, bool inWorld) {
    Point3 centre = {frame.centre[0], frame.centre[1], frame.centre[2]};
    if (!inWorld) return {centre, frame.radius};
    return {placed(q.m, centre), frame.radius * q.largestScale};
}

float length(const Point3& v) { return std::sqrt(dot(v, v)); }

}  // namespace

bool makeQueryPlacement(const float m[16], QueryPlacement& q) {
    std::memcpy(q.m, m, sizeof q.m);
    float squares = 0.0f;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) squares += m[4 * column + row] * m[4 * column + row];
    q.largestScale = std::sqrt(squares);
    q.orthonormal = isOrthonormal(m);
    if (q.orthonormal) {
        std::memcpy(q.inverse, m, sizeof q.inverse);
        invertRigidMatrix(q.inverse);
        q.invertible = true;
    } else {
        q.invertible = invert4f(m, q.inverse);
    }
    // A determinant so small that the inverse overflows places nothing
    // either, and neither does a NaN or infinite translation.
    q.invertible = q.invertible && allFinite(q.inverse);
    return q.invertible;
}

void invertRigidMatrix(float m[16]) {
    float r[16];
    r[0] = m[0], r[1] = m[4], r[2] = m[8];
    r[4] = m[1], r[5] = m[5], r[6] = m[9];
    r[8] = m[2], r[9] = m[6], r[10] = m[10];
    r[12] = -m[0] * m[12] - m[1] * m[13] - m[2] * m[14];
    r[13] = -m[4] * m[12] - m[5] * m[13] - m[6] * m[14];
    r[14] = -m[8] * m[12] - m[9] * m[13] - m[10] * m[14];
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    std::memcpy(m, r, sizeof r);
}

void transformPointByMatrix(const float m[16], Point3& p) {
    Point3 r;
    r.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    r.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    r.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    p = r;
}

bool meshHasQueryFrame(const MeshObjectX& mesh, uint32_t frame) {
    return frame < uint32_t(mesh.frames.count) && mesh.frames.data[frame].triangles.count > 2;
}

int meshIntersectsBox(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& c,
                      const Point3& a0, const Point3& a1, const Point3& a2) {
    const FrameGroup* f = queryFrame(mesh, frame, q);
    if (f == nullptr) return 0;
    // An affine map takes the box to a parallelepiped with these half-axes.
    Point3 centre = placed(q.inverse, c);
    Point3 b0 = placed(q.inverse, c + a0) - centre;
    Point3 b1 = placed(q.inverse, c + a1) - centre;
    Point3 b2 = placed(q.inverse, c + a2) - centre;
    // The farthest corner of a skew box from its centre.
    float reach = 0.0f;
    for (float s1 : {1.0f, -1.0f})
        for (float s2 : {1.0f, -1.0f}) reach = std::fmax(reach, length(b0 + s1 * b1 + s2 * b2));
    Bound bound = frameBound(*f, q, false);
    Point3 apart = centre - bound.centre;
    float limit = reach + bound.radius;
    if (!(dot(apart, apart) <= limit * limit)) return 0;
    Point3 v[3];
    for (int32_t k = 0; k < triangleCount(*f); ++k) {
        triangleCorners(*f, k, nullptr, v);
        if (boxIntersectsTriangle(centre, b0, b1, b2, v[0], v[1], v[2])) return 1;
    }
    return 0;
}

int meshIntersectsSphere(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, float r,
                         const Point3& c) {
    const FrameGroup* f = queryFrame(mesh, frame, q);
    if (f == nullptr) return 0;
    // Under a scale a world sphere is no sphere in the mesh's space, so the
    // test then runs on the triangles carried to the world.
    const bool inWorld = !q.orthonormal;
    const float* toWorld = inWorld ? q.m : nullptr;
    Point3 centre = inWorld ? c : placed(q.inverse, c);
    Bound bound = frameBound(*f, q, inWorld);
    Point3 apart = centre - bound.centre;
    float limit = r + bound.radius;
    if (!(limit * limit >= dot(apart, apart))) return 0;
    Point3 v[3];
    triangleCorners(*f, 0, toWorld, v);
    Point3 toFirst = centre - v[0];
    if (r * r >= dot(toFirst, toFirst)) return 1;
    for (int32_t k = 0; k < triangleCount(*f); ++k) {
        triangleCorners(*f, k, toWorld, v);
        if (spherePolygonHit(v, centre, 3, r)) return 1;
    }
    return 0;
}

float meshRayHitDistance(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& o,
                         Point3 d) {
    const FrameGroup* f = queryFrame(mesh, frame, q);
    if (f == nullptr) return 0.0f;
    normaliseVector(d);
    // An affine map keeps ratios along a line, so t on the placed segment is
    // still a distance along the world ray.
    Point3 start = placed(q.inverse, o);
    Point3 end = placed(q.inverse, o + d);
    float kept = 0.0f;
    Point3 v[3];
    for (int32_t k = 0; k < triangleCount(*f); ++k) {
        triangleCorners(*f, k, nullptr, v);
        kept = nearerRayHit(kept, segmentTriangleHit(v[0], v[1], v[2], start, end));
    }
    return kept;
}

int meshConeHits(const MeshObjectX& mesh, uint32_t frame, const QueryPlacement& q, const Point3& o, Point3 d,
                 float degrees) {
    const FrameGroup* f = queryFrame(mesh, frame, q);
    if (f == nullptr) return 0;
    normaliseVector(d);
    // As for the sphere, a scale bends the cone: run in the world then.
    const bool inWorld = !q.orthonormal;
    const float* toWorld = inWorld ? q.m : nullptr;
    Point3 apex = o, axis = d;
    if (!inWorld) {
        apex = placed(q.inverse, o);
        axis = placed(q.inverse, o + d) - apex;
    }
    Bound bound = frameBound(*f, q, inWorld);
    if (!sphereTouchesCone(apex, axis, degrees, bound.centre, bound.radius)) return 0;
    const float cosine = std::cos(coneHalfAngle(degrees));
    Point3 v[3];
    for (int32_t k = 0; k < triangleCount(*f); ++k) {
        triangleCorners(*f, k, toWorld, v);
        if (coneTriangleHit(axis, apex, cosine, v[0], v[1], v[2])) return 1;
    }
    return 0;
}

float nearerRayHit(float kept, float t) {
    if (!(t > 0.0f || t < 0.0f)) return kept;
    if (t > 0.0f) return (kept > 0.0f && kept <= t) ? kept : t;
    // t < 0: only wins while no hit in front was kept.
    if (kept > 0.0f) return kept;
    return (kept < 0.0f && kept >= t) ? kept : t;
}

// The geometry the collision and picking queries are made of: small vector
// helpers on Point3 and pure tests of boxes, segments, spheres and cones
// against triangles and polygons. Single floats throughout; every test that
// decides a hit is written so that a NaN anywhere in its input gives no hit.
#pragma once

#include <cstdint>

struct Point3 {
    float x, y, z;
};

inline Point3 operator+(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(float s, const Point3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline float dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Divides v by its length when the squared length (float, compared as a
// double) is greater than 1e-7 and the root is not 0; otherwise v stays.
void normaliseVector(Point3& v);

// Separating axes of the box (centre c, half-axes a0, a1, a2, which may be
// skew) against the triangle: the box's three face normals a1 x a2, a2 x a0,
// a0 x a1, the triangle's normal and the nine axis-edge cross products. An
// axis separates unless the two intervals overlap (touching counts as
// overlap); a zero axis never separates. 1 when no axis separates.
int boxIntersectsTriangle(const Point3& c, const Point3& a0, const Point3& a1, const Point3& a2,
                          const Point3& v0, const Point3& v1, const Point3& v2);

// The parameter t of the point P0 + t (P1 - P0) where the whole line meets
// the triangle, or 0: no hit for a zero-area triangle, a parallel line, a
// meeting point outside, a non-finite t, s or q, and a hit exactly at P0.
float segmentTriangleHit(const Point3& v0, const Point3& v1, const Point3& v2, const Point3& p0, const Point3& p1);

// 1 when the sphere reaches the polygon's plane (|S| < r) and either the
// centre projects inside (pointInPolygon) or an edge passes nearer than r.
// The corners' plane is that of the first three.
int spherePolygonHit(const Point3* corners, const Point3& centre, int32_t count, float r);

// The cone with apex o, unit axis a and half-angle cosine cosHalfAngle
// against the triangle: corners, then edges, then the face.
int coneTriangleHit(const Point3& axis, const Point3& apex, float cosHalfAngle, const Point3& v0, const Point3& v1,
                    const Point3& v2);

// 1 when the angles that the corners subtend at p add up to at least
// 0.99 x 2 pi; each acos argument is held to [-1, 1]; n <= 0 gives 0.
int pointInPolygon(const Point3& p, const Point3* corners, int32_t n);

// The point of segment a..b nearest p; a when the segment is shorter than
// 1e-8.
Point3 closestPointOnSegment(const Point3& a, const Point3& b, const Point3& p);

// distance := n . p - n . onPlane; 1 when |distance| < tolerance, 2 when it
// is greater than tolerance, else 0.
int classifyPointPlane(const Point3& p, const Point3& normal, const Point3& onPlane, float tolerance, float& distance);

// 1 when the segment's two ends lie strictly on opposite sides of the
// polygon's plane and the crossing point is inside the polygon.
int segmentPolygonHit(const Point3* corners, const Point3 segment[2], int32_t count);

// Where the line through segment[0] along the normalised direction to
// segment[1] meets the plane n . X + d = 0; segment[0] when parallel.
Point3 linePlaneIntersection(const Point3& normal, const Point3 segment[2], float d);

// 1 when some edge of the polygon passes nearer than r to the centre.
int sphereTouchesPolygonEdge(const Point3& centre, const Point3* corners, int32_t count, float r);

// The half-angle in radians of a cone given in degrees: held to [0, 90],
// NaN counting as 0 (past 90 the squared tests would describe the mirror
// cone).
float coneHalfAngle(float degrees);

// 1 when the sphere (centre c, radius r) reaches the cone with apex o, unit
// axis a and half-angle degrees (coneHalfAngle): the exact distance to the
// cone's surface, or to its apex behind it, is at most r.
int sphereTouchesCone(const Point3& apex, const Point3& axis, float degrees, const Point3& c, float r);

#include "engine3d/collision_geometry.h"

#include <cmath>

namespace {

// 0.99 x 2 pi as a float: the angle sum that counts as inside.
constexpr float INSIDE_ANGLE_SUM = 6.2203536f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;

float squaredLength(const Point3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The length, or 0 when the squared length is 1e-7 or less (NaN included).
float guardedLength(const Point3& v) {
    float squared = squaredLength(v);
    return double(squared) > 1e-7 ? std::sqrt(squared) : 0.0f;
}

bool isZero(const Point3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The unit normal of the plane of the first three corners, normalised
// whatever its size: left short, a point would be projected off the plane
// of a small triangle and miss its face. A polygon without area keeps its
// zero normal.
Point3 unitPlaneNormal(const Point3* corners) {
    Point3 n = cross(corners[2] - corners[0], corners[1] - corners[0]);
    float length = std::sqrt(squaredLength(n));
    if (length > 0.0f && std::isfinite(length)) n = {n.x / length, n.y / length, n.z / length};
    return n;
}

// False also when either bound or either end is NaN, so a NaN separates.
bool separates(const Point3& axis, const Point3& c, const Point3& a0, const Point3& a1, const Point3& a2,
               const Point3& v0, const Point3& v1, const Point3& v2) {
    float centre = dot(axis, c);
    float r = std::fabs(dot(axis, a0)) + std::fabs(dot(axis, a1)) + std::fabs(dot(axis, a2));
    float p0 = dot(axis, v0), p1 = dot(axis, v1), p2 = dot(axis, v2);
    float lo = std::fmin(p0, std::fmin(p1, p2));
    float hi = std::fmax(p0, std::fmax(p1, p2));
    // fmin/fmax drop a single NaN; any NaN projection still separates.
    if (std::isnan(p0) || std::isnan(p1) || std::isnan(p2)) return true;
    return !(hi >= centre - r && lo <= centre + r);
}

}  // namespace

void normaliseVector(Point3& v) {
    float squared = squaredLength(v);
    if (!(double(squared) > 1e-7)) return;
    float length = std::sqrt(squared);
    if (length == 0.0f) return;
    v = {v.x / length, v.y / length, v.z / length};
}

int boxIntersectsTriangle(const Point3& c, const Point3& a0, const Point3& a1, const Point3& a2,
                          const Point3& v0, const Point3& v1, const Point3& v2) {
    const Point3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    const Point3 halfAxes[3] = {a0, a1, a2};
    // The faces of a skew box are spanned by two half-axes each.
    const Point3 normal = cross(edges[0], v2 - v0);
    Point3 axes[19] = {cross(a1, a2), cross(a2, a0), cross(a0, a1), normal};
    int k = 4;
    for (const Point3& a : halfAxes)
        for (const Point3& e : edges) axes[k++] = cross(a, e);
    // A box of width or height 0 is flat (or a segment, or a point), and its
    // face normals and edge products vanish or stand across the triangle's
    // plane; the directions in that plane across each edge separate it then.
    for (const Point3& e : edges) axes[k++] = cross(normal, e);
    for (const Point3& a : halfAxes) axes[k++] = cross(normal, a);
    for (const Point3& axis : axes)
        if (separates(axis, c, a0, a1, a2, v0, v1, v2)) return 0;
    return 1;
}

float segmentTriangleHit(const Point3& v0, const Point3& v1, const Point3& v2, const Point3& p0, const Point3& p1) {
    Point3 u = v1 - v0, v = v2 - v0;
    Point3 n = cross(u, v);
    if (isZero(n)) return 0.0f;
    Point3 d = p1 - p0;
    float b = dot(n, d);
    if (b == 0.0f) return 0.0f;
    float t = -dot(n, p0 - v0) / b;
    Point3 w = (p0 + t * d) - v0;
    float uu = dot(u, u), uv = dot(u, v), vv = dot(v, v), wu = dot(w, u), wv = dot(w, v);
    float den = uv * uv - uu * vv;
    float s = (uv * wv - vv * wu) / den;
    float q = (uv * wu - uu * wv) / den;
    // A sliver's den can underflow to 0 with n non-zero: s and q are then
    // infinite or NaN, which the finite checks turn away.
    if (!(std::isfinite(s) && std::isfinite(q) && std::isfinite(t))) return 0.0f;
    if (!(s >= 0.0f && q >= 0.0f && s + q <= 1.0f)) return 0.0f;
    return t;
}

int spherePolygonHit(const Point3* corners, const Point3& centre, int32_t count, float r) {
    if (count < 3) return 0;
    // A polygon without area is met by its edges alone.
    const Point3 n = unitPlaneNormal(corners);
    float s = dot(n, centre) - dot(n, corners[0]);
    if (!(std::fabs(s) < r)) return 0;
    if (pointInPolygon(centre - s * n, corners, count)) return 1;
    return sphereTouchesPolygonEdge(centre, corners, count, r);
}

int coneTriangleHit(const Point3& axis, const Point3& apex, float cosHalfAngle, const Point3& v0, const Point3& v1,
                    const Point3& v2) {
    const float k = cosHalfAngle * cosHalfAngle;
    const Point3 v[3] = {v0, v1, v2};
    Point3 d[3];
    float adD[3], phi[3];
    bool flagged[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = v[i] - apex;
        adD[i] = dot(axis, d[i]);
        phi[i] = adD[i] * adD[i] - k * dot(d[i], d[i]);
        flagged[i] = adD[i] >= 0.0f;
        if (flagged[i] && phi[i] >= 0.0f) return 1;
    }
    // On an edge S + s E the cone's quadratic is concave when c2 < 0; its
    // top lies at s = -c1 / c2 and must be inside the edge and in front.
    static const int EDGES[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& edge : EDGES) {
        int s = edge[0], t = edge[1];
        if (!flagged[s] && !flagged[t]) continue;
        Point3 e = v[t] - v[s];
        float adE = dot(axis, e);
        float c2 = adE * adE - k * dot(e, e);
        if (!(c2 < 0.0f)) continue;
        float c1 = adE * adD[s] - k * dot(e, d[s]);
        if (!(c1 * c1 >= phi[s] * c2)) continue;
        bool front = adD[s] * c2 <= adE * c1;
        bool hit;
        if (flagged[s] && flagged[t])
            hit = c1 >= 0.0f && c1 <= -c2;
        else if (flagged[s])
            hit = c1 >= 0.0f && front;
        else
            hit = c1 <= -c2 && front;
        if (hit) return 1;
    }
    // The face: the axis ray meets the triangle's plane inside it. The ray,
    // not the whole line: a crossing behind the apex touches nothing.
    Point3 e0 = v1 - v0, e1 = v2 - v0;
    Point3 n = cross(e0, e1);
    float ndA = dot(n, axis), ndD = dot(n, d[0]);
    Point3 u = ndD * axis - ndA * d[0];
    Point3 w = cross(n, u);
    float s0 = dot(w, e0), s1 = dot(w, e1);
    float nn = dot(n, n);
    if (ndA > 0.0f) return ndD >= 0.0f && s0 <= 0.0f && s1 >= 0.0f && s1 - s0 <= ndA * nn;
    if (ndA < 0.0f) return ndD <= 0.0f && s0 >= 0.0f && s1 <= 0.0f && s1 - s0 >= ndA * nn;
    return 0;
}

int pointInPolygon(const Point3& p, const Point3* corners, int32_t n) {
    if (n <= 0) return 0;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        Point3 a = corners[i] - p;
        Point3 b = corners[(i + 1) % n] - p;
        float x = guardedLength(a) * guardedLength(b);
        if (!(double(x) > 1e-8)) continue;
        float cosine = dot(a, b) / x;
        // Rounding can carry the cosine just past 1; a NaN stays NaN.
        if (cosine > 1.0f) cosine = 1.0f;
        if (cosine < -1.0f) cosine = -1.0f;
        sum += std::acos(cosine);
    }
    return sum >= INSIDE_ANGLE_SUM ? 1 : 0;
}

Point3 closestPointOnSegment(const Point3& a, const Point3& b, const Point3& p) {
    Point3 e = b - a;
    float squared = squaredLength(e);
    if (!(std::sqrt(squared) >= 1e-8f)) return a;
    float s = dot(p - a, e) / squared;
    if (s <= 0.0f) return a;
    if (s >= 1.0f) return b;
    return a + s * e;
}

int classifyPointPlane(const Point3& p, const Point3& normal, const Point3& onPlane, float tolerance, float& distance) {
    distance = dot(normal, p) - dot(normal, onPlane);
    if (std::fabs(distance) < tolerance) return 1;
    if (distance > tolerance) return 2;
    return 0;
}

int segmentPolygonHit(const Point3* corners, const Point3 segment[2], int32_t count) {
    if (count < 3) return 0;
    const Point3 n = unitPlaneNormal(corners);
    float s0 = dot(n, segment[0]) - dot(n, corners[0]);
    float s1 = dot(n, segment[1]) - dot(n, corners[0]);
    if (!((s0 > 0.0f && s1 < 0.0f) || (s0 < 0.0f && s1 > 0.0f))) return 0;
    return pointInPolygon(linePlaneIntersection(n, segment, -dot(n, corners[0])), corners, count);
}

Point3 linePlaneIntersection(const Point3& normal, const Point3 segment[2], float d) {
    Point3 direction = segment[1] - segment[0];
    normaliseVector(direction);
    float along = dot(normal, direction);
    if (along == 0.0f) return segment[0];
    float t = -(dot(normal, segment[0]) + d) / along;
    return segment[0] + t * direction;
}

int sphereTouchesPolygonEdge(const Point3& centre, const Point3* corners, int32_t count, float r) {
    for (int32_t i = 0; i < count; ++i) {
        Point3 x = closestPointOnSegment(corners[i], corners[(i + 1) % count], centre);
        if (r > std::sqrt(squaredLength(centre - x))) return 1;
    }
    return 0;
}

float coneHalfAngle(float degrees) {
    float held = degrees > 90.0f ? 90.0f : degrees;
    if (!(held >= 0.0f)) held = 0.0f;
    return held / DEGREES_PER_RADIAN;
}

int sphereTouchesCone(const Point3& apex, const Point3& axis, float degrees, const Point3& c, float r) {
    float theta = coneHalfAngle(degrees);
    float cosTheta = std::cos(theta), sinTheta = std::sin(theta);
    Point3 w = c - apex;
    float along = dot(w, axis);
    float across = std::sqrt(squaredLength(w - along * axis));
    // In the plane of the axis and the centre the cone is the ray at theta
    // from the axis: behind its apex the apex is nearest, else the ray.
    float distance = along * cosTheta + across * sinTheta < 0.0f ? std::sqrt(squaredLength(w))
                                                                  : across * cosTheta - along * sinTheta;
    return distance <= r ? 1 : 0;
}

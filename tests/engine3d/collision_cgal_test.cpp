// The per-mesh collision queries on random small cases against an exact
// geometry kernel: box against triangle, line against triangle and point
// against triangle, each through three slot transforms (none, rigid, and
// rotated with a non-uniform scale). Cases too close to a boundary for
// single floats to decide are skipped; so is the band just outside an edge
// where the sphere test's angle sum accepts the centre by design. The cone,
// which the kernel has no predicate for, is checked against a brute force
// in doubles.
#include "engine3d/collision.h"
#include "engine3d/matrix4f.h"
#include "tests/engine3d/collision_support.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using FT = K::FT;
using EPoint = K::Point_3;
using EVector = K::Vector_3;

constexpr int CASES = 2000;

struct Placement {
    const char* name;
    bool rigid;  // the queries then run in the mesh's space
    float m[16];
};

// Rotation about the axis (x, y, z), which need not be unit, in floats.
void rotationMatrix(float degrees, float x, float y, float z, float out[16]) {
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    const float a = degrees * float(M_PI / 180), c = std::cos(a), s = std::sin(a), t = 1 - c;
    const float r[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                         t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                         t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                         0,                 0,                 0,                 1};
    std::copy(r, r + 16, out);
}

std::array<Placement, 3> placements() {
    std::array<Placement, 3> p = {{{"no transform", true, {}}, {"rigid", true, {}}, {"rotated and scaled", false, {}}}};
    identity4f(p[0].m);
    rotationMatrix(37, 1, 2, -1, p[1].m);
    p[1].m[12] = 0.75f, p[1].m[13] = -1.25f, p[1].m[14] = 0.5f;
    float rotation[16], scale[16];
    rotationMatrix(-52, -2, 1, 3, rotation);
    identity4f(scale);
    scale[0] = 1.5f, scale[5] = 0.625f, scale[10] = 2.25f;
    multiply4f(rotation, scale, p[2].m);
    p[2].m[12] = -0.5f, p[2].m[13] = 1.0f, p[2].m[14] = 0.25f;
    return p;
}

// m x p exactly: the world triangle the kernel is given.
EPoint exactWorld(const float m[16], const Point3& p) {
    FT c[3];
    for (int row = 0; row < 3; ++row)
        c[row] = FT(double(m[row])) * double(p.x) + FT(double(m[4 + row])) * double(p.y) +
                 FT(double(m[8 + row])) * double(p.z) + FT(double(m[12 + row]));
    return EPoint(c[0], c[1], c[2]);
}

K::Triangle_3 exactWorld(const float m[16], const Triangle& t) {
    return K::Triangle_3(exactWorld(m, t.v[0]), exactWorld(m, t.v[1]), exactWorld(m, t.v[2]));
}

// m x p in doubles, for the cone's brute force.
std::array<double, 3> worldDouble(const float m[16], const Point3& p) {
    std::array<double, 3> out;
    for (int row = 0; row < 3; ++row)
        out[row] = double(m[row]) * p.x + double(m[4 + row]) * p.y + double(m[8 + row]) * p.z + double(m[12 + row]);
    return out;
}

// Where the triangle's centroid lands in the world, so that each query
// shape can be placed around it.
Point3 worldCentroid(const float m[16], const Triangle& t) {
    Point3 sum = {0, 0, 0};
    for (const Point3& v : t.v) sum = sum + v;
    Point3 c = (1.0f / 3) * sum;
    transformPointByMatrix(m, c);
    return c;
}

class Random {
public:
    explicit Random(uint32_t seed) : engine(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    Point3 point(float lo, float hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }
    // A triangle with corners around the centre, in the mesh's space.
    Triangle triangle(const Point3& centre, float spread) {
        return {{centre + point(-spread, spread), centre + point(-spread, spread), centre + point(-spread, spread)}};
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }

private:
    std::mt19937 engine;
};

struct Tally {
    int kept = 0, hits = 0;
    // Enough decided cases, with both answers well represented, for the
    // comparison to mean something.
    void expectUseful(const std::string& what) const {
        EXPECT_GE(kept, CASES / 2) << what;
        EXPECT_GE(hits, kept / 10) << what;
        EXPECT_GE(kept - hits, kept / 10) << what;
        std::printf("%s: %d of %d kept, %d hits\n", what.c_str(), kept, CASES, hits);
    }
};

MeshObjectX oneTriangleMesh(const Triangle& t) {
    MeshObjectX mesh;
    addTriangleFrame(mesh, {t});
    return mesh;
}

// Runs CASES random cases from the seed under each placement. oneCase
// checks the query on one case and says what the reference answered: -1
// undecided (skipped), 0 no hit, 1 hit. Stops at the first mismatch.
template <class Case>
void runCases(const std::string& what, uint32_t seed, Case oneCase) {
    for (const Placement& place : placements()) {
        QueryPlacement q;
        ASSERT_TRUE(makeQueryPlacement(place.m, q));
        ASSERT_EQ(q.orthonormal, place.rigid) << place.name;
        Random random(seed);
        Tally tally;
        for (int k = 0; k < CASES && !::testing::Test::HasFailure(); ++k) {
            SCOPED_TRACE(what + ", " + place.name + ", case " + std::to_string(k));
            const int outcome = oneCase(place, q, random);
            if (outcome < 0) continue;
            ++tally.kept;
            tally.hits += outcome;
        }
        if (::testing::Test::HasFailure()) return;
        tally.expectUseful(what + ", " + place.name);
    }
}

// Rotations whose entries are rational (from the triples 3-4-5 and
// 5-12-13), so the box's own frame is exact in the kernel.
struct RationalRotation {
    FT r[3][3];  // r[column][row]: the box's axes
};

std::array<RationalRotation, 3> rationalRotations() {
    const FT c1 = FT(3) / 5, s1 = FT(4) / 5, c2 = FT(5) / 13, s2 = FT(12) / 13;
    // About z; about z then x; about y.
    RationalRotation z = {{{c1, s1, 0}, {-s1, c1, 0}, {0, 0, 1}}};
    RationalRotation zx = {{{c1, s1 * c2, s1 * s2}, {-s1, c1 * c2, c1 * s2}, {0, -s2, c2}}};
    RationalRotation y = {{{c2, 0, -s2}, {0, 1, 0}, {s2, 0, c2}}};
    return {z, zx, y};
}

TEST(CollisionAgainstExactKernel, BoxAgainstTriangle) {
    const auto rotations = rationalRotations();
    runCases("box", 1234, [&](const Placement& place, const QueryPlacement& q, Random& random) {
        const RationalRotation& rot = rotations[random.below(3)];
        const Triangle t = random.triangle(random.point(-1.5f, 1.5f), 1.0f);
        const Point3 centre = worldCentroid(place.m, t) + random.point(-1.5f, 1.5f);
        const float h[3] = {random.uniform(0.1f, 1), random.uniform(0.1f, 1), random.uniform(0.1f, 1)};
        Point3 axes[3];
        for (int i = 0; i < 3; ++i)
            axes[i] = {float(h[i] * CGAL::to_double(rot.r[i][0])), float(h[i] * CGAL::to_double(rot.r[i][1])),
                       float(h[i] * CGAL::to_double(rot.r[i][2]))};
        // The world triangle in the box's frame, exactly.
        const K::Triangle_3 world = exactWorld(place.m, t);
        const EPoint c(double(centre.x), double(centre.y), double(centre.z));
        EPoint local[3];
        for (int j = 0; j < 3; ++j) {
            const EVector d = world.vertex(j) - c;
            FT x[3];
            for (int i = 0; i < 3; ++i) x[i] = rot.r[i][0] * d.x() + rot.r[i][1] * d.y() + rot.r[i][2] * d.z();
            local[j] = EPoint(x[0], x[1], x[2]);
        }
        const K::Triangle_3 inBox(local[0], local[1], local[2]);
        bool answers[3];
        const double scales[3] = {1 - 1e-3, 1, 1 + 1e-3};
        for (int s = 0; s < 3; ++s) {
            const FT a = scales[s] * double(h[0]), b = scales[s] * double(h[1]), e = scales[s] * double(h[2]);
            answers[s] = CGAL::do_intersect(inBox, K::Iso_cuboid_3(EPoint(-a, -b, -e), EPoint(a, b, e)));
        }
        if (answers[0] != answers[2]) return -1;
        const MeshObjectX mesh = oneTriangleMesh(t);
        EXPECT_EQ(meshIntersectsBox(mesh, 0, q, centre, axes[0], axes[1], axes[2]), int(answers[1]));
        return int(answers[1]);
    });
}

double length(const EVector& v) { return std::sqrt(CGAL::to_double(v.squared_length())); }

TEST(CollisionAgainstExactKernel, LineAgainstTriangle) {
    runCases("line", 777, [&](const Placement& place, const QueryPlacement& q, Random& random) {
        const Triangle t = random.triangle({0, 0, 0}, 1.0f);
        const Point3 middle = worldCentroid(place.m, t);
        const Point3 o = middle + random.point(-3, 3);
        // Aimed near the triangle, so that about half the lines meet it.
        const Point3 aim = middle + random.point(-0.8f, 0.8f);
        Point3 d = aim - o;
        d = random.uniform(0.2f, 3) * d;
        const K::Triangle_3 world = exactWorld(place.m, t);
        const EPoint eo(double(o.x), double(o.y), double(o.z));
        const EVector ed(double(d.x), double(d.y), double(d.z));
        const K::Line_3 line(eo, ed);
        // Nearly coplanar lines leave t to rounding.
        const EVector n = CGAL::cross_product(world.vertex(1) - world.vertex(0), world.vertex(2) - world.vertex(0));
        if (std::fabs(CGAL::to_double(n * ed)) < 1e-2 * length(n) * length(ed)) return -1;
        const auto meet = CGAL::intersection(line, world);
        float expected = 0;
        if (meet) {
            const EPoint* x = boost::get<EPoint>(&*meet);
            if (x == nullptr) return -1;  // the line lies in the triangle's plane
            // Lines that pass within 1e-3 of an edge are left undecided.
            bool nearEdge = false;
            for (int j = 0; j < 3; ++j) {
                const K::Line_3 edge(world.vertex(j), world.vertex((j + 1) % 3));
                if (std::sqrt(CGAL::to_double(CGAL::squared_distance(*x, edge))) < 1e-3) nearEdge = true;
            }
            if (nearEdge) return -1;
            expected = float(CGAL::to_double((*x - eo) * ed) / length(ed));
        } else {
            bool nearEdge = false;
            for (int j = 0; j < 3; ++j) {
                const K::Segment_3 edge(world.vertex(j), world.vertex((j + 1) % 3));
                if (std::sqrt(CGAL::to_double(CGAL::squared_distance(line, edge))) < 1e-3) nearEdge = true;
            }
            if (nearEdge) return -1;
        }
        const MeshObjectX mesh = oneTriangleMesh(t);
        const float got = meshRayHitDistance(mesh, 0, q, o, d);
        if (expected == 0) {
            EXPECT_EQ(got, 0.0f);
        } else {
            EXPECT_NEAR(got, expected, 1e-4 * std::fmax(1.0f, std::fabs(expected)));
        }
        return int(expected != 0);
    });
}

// The angles that the corners subtend at p, summed in doubles.
double angleSum(const EPoint& p, const K::Triangle_3& t) {
    double sum = 0;
    for (int j = 0; j < 3; ++j) {
        const EVector a = t.vertex(j) - p, b = t.vertex((j + 1) % 3) - p;
        const double x = length(a) * length(b);
        if (x > 0) sum += std::acos(std::fmax(-1.0, std::fmin(1.0, CGAL::to_double(a * b) / x)));
    }
    return sum;
}

TEST(CollisionAgainstExactKernel, PointAgainstTriangle) {
    int band = 0;
    runCases("sphere", 4321, [&](const Placement& place, const QueryPlacement& q, Random& random) {
        const Triangle t = random.triangle({0, 0, 0}, 1.0f);
        const Point3 centre = worldCentroid(place.m, t) + random.point(-1.5f, 1.5f);
        const float r = random.uniform(0.05f, 1.2f);
        const K::Triangle_3 world = exactWorld(place.m, t);
        const EPoint c(double(centre.x), double(centre.y), double(centre.z));
        const double d2 = CGAL::to_double(CGAL::squared_distance(c, world));
        const double r2 = double(r) * r;
        if (std::fabs(d2 - r2) < 1e-3 * r2) return -1;
        if (world.is_degenerate()) return -1;
        // The centre projected on the plane, outside the triangle, where
        // the angle sum still reaches the test's 0.99 x 2 pi.
        const K::Plane_3 plane = world.supporting_plane();
        const EPoint foot = plane.projection(c);
        if (!world.has_on(foot) && angleSum(foot, world) >= 0.98 * 2 * M_PI &&
            CGAL::to_double(CGAL::squared_distance(c, plane)) < r2) {
            ++band;
            return -1;
        }
        const bool expected = d2 < r2;
        const MeshObjectX mesh = oneTriangleMesh(t);
        EXPECT_EQ(meshIntersectsSphere(mesh, 0, q, r, centre), int(expected));
        return int(expected);
    });
    // The band is narrow: it must not swallow the comparison.
    EXPECT_LT(band, 3 * CASES / 20);
}

// The cone's brute force: the smallest angle between the axis and X - apex
// over the triangle, in doubles. The axis ray piercing the face gives 0;
// otherwise the least is on the boundary, found on each edge by dense
// samples refined by a ternary search around the best one.
using D3 = std::array<double, 3>;

double dotD(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 minusD(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 crossD(const D3& a, const D3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double angleTo(const D3& axis, const D3& apex, const D3& x) {
    const D3 w = minusD(x, apex);
    const double n = std::sqrt(dotD(w, w));
    if (n == 0) return 0;
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dotD(axis, w) / n)));
}

double smallestAngle(const D3& axis, const D3& apex, const D3 v[3]) {
    // The axis ray against the face, by barycentric coordinates.
    const D3 e0 = minusD(v[1], v[0]), e1 = minusD(v[2], v[0]);
    const D3 n = crossD(e0, e1);
    const double along = dotD(n, axis);
    if (along != 0) {
        const double s = dotD(n, minusD(v[0], apex)) / along;
        if (s >= 0) {
            const D3 x = {apex[0] + s * axis[0], apex[1] + s * axis[1], apex[2] + s * axis[2]};
            const D3 w = minusD(x, v[0]);
            const double uu = dotD(e0, e0), uv = dotD(e0, e1), vv = dotD(e1, e1), wu = dotD(w, e0), wv = dotD(w, e1);
            const double den = uv * uv - uu * vv;
            const double a = (uv * wv - vv * wu) / den, b = (uv * wu - uu * wv) / den;
            if (a >= 0 && b >= 0 && a + b <= 1) return 0;
        }
    }
    double best = M_PI;
    for (int j = 0; j < 3; ++j) {
        const D3 p = v[j], e = minusD(v[(j + 1) % 3], v[j]);
        auto at = [&](double s) { return angleTo(axis, apex, {p[0] + s * e[0], p[1] + s * e[1], p[2] + s * e[2]}); };
        constexpr int SAMPLES = 400;
        int bestSample = 0;
        for (int i = 0; i <= SAMPLES; ++i)
            if (at(double(i) / SAMPLES) < at(double(bestSample) / SAMPLES)) bestSample = i;
        double lo = std::fmax(0.0, double(bestSample - 1) / SAMPLES), hi = std::fmin(1.0, double(bestSample + 1) / SAMPLES);
        for (int i = 0; i < 60; ++i) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (at(m1) < at(m2))
                hi = m2;
            else
                lo = m1;
        }
        best = std::fmin(best, std::fmin(at(lo), std::fmin(at(0), at(1))));
    }
    return best;
}

TEST(CollisionAgainstBruteForce, ConeAgainstTriangle) {
    runCases("cone", 99, [&](const Placement& place, const QueryPlacement& q, Random& random) {
        const Triangle t = random.triangle({0, 0, 0}, 1.0f);
        const Point3 middle = worldCentroid(place.m, t);
        const Point3 apex = middle + random.point(-3, 3);
        Point3 axis = middle + random.point(-2.5f, 2.5f) - apex;
        const float degrees = random.uniform(2, 45);
        D3 world[3];
        for (int j = 0; j < 3; ++j) world[j] = worldDouble(place.m, t.v[j]);
        Point3 unit = axis;
        normaliseVector(unit);
        const D3 a = {unit.x, unit.y, unit.z}, o = {apex.x, apex.y, apex.z};
        const double theta = double(coneHalfAngle(degrees));
        const double least = smallestAngle(a, o, world);
        if (std::fabs(least - theta) < 1e-3) return -1;
        const bool expected = least <= theta;
        const MeshObjectX mesh = oneTriangleMesh(t);
        EXPECT_EQ(meshConeHits(mesh, 0, q, apex, axis, degrees), int(expected))
            << "least " << least << ", theta " << theta;
        return int(expected);
    });
}

}  // namespace

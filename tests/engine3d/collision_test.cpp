// The collision and picking queries on small meshes: the geometry's exact
// cases, the placement of a query under the slot's transform, the bounding
// tests, NaN input and the scene state's answers over several meshes.
#include "engine3d/collision.h"
#include "engine3d/matrix4f.h"
#include "tests/engine3d/collision_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Large, in the plane z = 0 around the origin.
const Triangle FLOOR = {{{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}}};

Triangle floorAt(float z) { return {{{-10, -10, z}, {10, -10, z}, {0, 10, z}}}; }

struct BoxCase {
    const char* name;
    Point3 c, a0, a1, a2;
    Triangle t;
    int expected;
};

TEST(CollisionGeometry, BoxAgainstTriangle) {
    const Point3 X = {0.5f, 0, 0}, Y = {0, 0.5f, 0}, Z = {0, 0, 0.5f};
    const Triangle tilted = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
    const BoxCase cases[] = {
        {"centred on a corner", {1, 0, 0}, X, Y, Z, {{{1, 0, 0}, {3, 0, 0}, {1, 2, 0}}}, 1},
        // Every box axis and edge product overlaps; x + y + z = 2 lies
        // beyond the corner's 1.5.
        {"beside a tilted triangle, only its normal separates", {0, 0, 0}, X, Y, Z, tilted, 0},
        {"moved until the corner crosses the tilted plane", {0.2f, 0.2f, 0.2f}, X, Y, Z, tilted, 1},
        {"projection touching at one end is no separation", {0, 0, 0}, X, Y, Z,
         {{{0.5f, -1, -1}, {0.5f, 2, -1}, {0.5f, -1, 2}}}, 1},
        {"one float past touching", {0, 0, 0}, X, Y, Z,
         {{{0.50000006f, -1, -1}, {0.50000006f, 2, -1}, {0.50000006f, -1, 2}}}, 0},
        // A skew box: outside only across the faces spanned by A1 and A2,
        // whose normal is none of the half-axes.
        {"skew box, separated by a face normal", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1},
         {{{1.5f, 0, 0}, {1.75f, 0, 0}, {1.5f, 0.125f, 0}}}, 0},
        {"skew box, triangle inside its slanted face", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1},
         {{{1.5f, 0.75f, 0}, {1.75f, 0.75f, 0}, {1.5f, 0.875f, 0}}}, 1},
        {"degenerate box (a point) on the triangle", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, FLOOR, 1},
        {"NaN centre", {NaN, 0, 0}, X, Y, Z, FLOOR, 0},
        {"NaN half-axis", {0, 0, 0}, {NaN, 0, 0}, Y, Z, FLOOR, 0},
        {"NaN corner", {0, 0, 0}, X, Y, Z, {{{-10, -10, 0}, {10, -10, 0}, {0, NaN, 0}}}, 0},
    };
    for (const BoxCase& k : cases)
        EXPECT_EQ(boxIntersectsTriangle(k.c, k.a0, k.a1, k.a2, k.t.v[0], k.t.v[1], k.t.v[2]), k.expected) << k.name;
}

// Boxes that the box command makes with a height or a width of 0: a flat
// square, a segment, a point. Against a triangle in the same plane only
// axes lying in that plane can separate them: the box's sides, and the
// triangle's edge normals within the plane.
TEST(CollisionGeometry, DegenerateBoxAgainstTrianglesInItsPlane) {
    const Point3 O = {0, 0, 0}, W = {0.5f, 0, 0}, D = {0, 0, 0.5f}, H = {0, 0.5f, 0};
    const BoxCase cases[] = {
        // Height 0: the square |x|, |z| <= 0.5 in the plane y = 0.
        {"square, triangle beside it along x", O, W, D, O, {{{5, 0, 0}, {6, 0, 0}, {5, 0, 1}}}, 0},
        {"square, triangle beside it along z", O, W, D, O, {{{0, 0, 5}, {1, 0, 5}, {0, 0, 6}}}, 0},
        // x + z = 2 lies beyond the square's corner at 1; x and z overlap.
        {"square, only a triangle edge's normal separates", O, W, D, O, {{{0, 0, 2}, {2, 0, 0}, {2, 0, 2}}}, 0},
        {"square, triangle overlapping it", O, W, D, O, {{{0.25f, 0, 0}, {6, 0, 0}, {0.25f, 0, 1}}}, 1},
        {"square, triangle crossing the plane inside it", O, W, D, O, {{{0, -1, 0}, {0.2f, 1, 0}, {0, 1, 0.2f}}}, 1},
        // Width 0: the segment |y| <= 0.5 on the y axis, and a triangle
        // in the plane z = 0 beside it.
        {"segment, triangle beside it", O, O, O, H, {{{2, -1, 0}, {3, -1, 0}, {2, 1, 0}}}, 0},
        {"segment, triangle across it", O, O, O, H, {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}}, 1},
        // Width and height 0: a point in the triangle's plane, outside it.
        {"point beside the triangle", {30, 0, 0}, O, O, O, FLOOR, 0},
    };
    for (const BoxCase& k : cases)
        EXPECT_EQ(boxIntersectsTriangle(k.c, k.a0, k.a1, k.a2, k.t.v[0], k.t.v[1], k.t.v[2]), k.expected) << k.name;
}

struct SegmentCase {
    const char* name;
    Triangle t;
    Point3 p0, p1;
    float expected;
};

TEST(CollisionGeometry, LineAgainstTriangle) {
    // A sliver whose corners lie 1e-20 apart: its normal is a subnormal,
    // not zero, while the denominator underflows to 0.
    const Triangle sliver = {{{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}}};
    const SegmentCase cases[] = {
        {"through the middle", FLOOR, {0, 0, -5}, {0, 0, -4}, 5.0f},
        {"behind the start", FLOOR, {0, 0, 5}, {0, 0, 6}, -5.0f},
        {"the whole line, not the segment", FLOOR, {1, 1, -10}, {1, 1, -9.5f}, 20.0f},
        {"outside the triangle", FLOOR, {20, 0, -5}, {20, 0, -4}, 0.0f},
        {"parallel", FLOOR, {0, 0, 1}, {1, 0, 1}, 0.0f},
        {"zero area", {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}, {0, 0, -1}, {0, 0, 1}, 0.0f},
        {"a hit at P0 reads as none", FLOOR, {0, 0, 0}, {0, 0, 1}, 0.0f},
        {"sliver with an underflowing denominator", sliver, {1, 1, -1}, {1, 1, 1}, 0.0f},
        {"NaN start", FLOOR, {NaN, 0, -5}, {0, 0, -4}, 0.0f},
        {"NaN corner", {{{-10, -10, 0}, {10, -10, NaN}, {0, 10, 0}}}, {0, 0, -5}, {0, 0, -4}, 0.0f},
    };
    for (const SegmentCase& k : cases)
        EXPECT_EQ(segmentTriangleHit(k.t.v[0], k.t.v[1], k.t.v[2], k.p0, k.p1), k.expected) << k.name;
}

struct SphereCase {
    const char* name;
    Point3 centre;
    float r;
    int expected;
};

TEST(CollisionGeometry, SphereAgainstTriangle) {
    const SphereCase cases[] = {
        {"0.5 above the middle, radius 0.6", {0, 0, 0.5f}, 0.6f, 1},
        {"0.5 above the middle, radius 0.4", {0, 0, 0.5f}, 0.4f, 0},
        {"below, radius 0.6", {0, 0, -0.5f}, 0.6f, 1},
        {"past an edge, within reach of its middle", {0, -10.3f, 0.1f}, 0.5f, 1},
        {"reaches the plane far from every edge", {0, -20, 0.1f}, 0.5f, 0},
        {"NaN radius", {0, 0, 0.5f}, NaN, 0},
        {"NaN centre", {0, NaN, 0.5f}, 0.6f, 0},
    };
    for (const SphereCase& k : cases) EXPECT_EQ(spherePolygonHit(FLOOR.v, k.centre, 3, k.r), k.expected) << k.name;
}

TEST(CollisionGeometry, PointInPolygonHoldsTheArcCosineArgument) {
    // On the edge a..b: the two arms point apart, and in floats their
    // cosine comes out as -1.00000012, whose arc cosine is NaN.
    const Point3 a = {-1.88243878f, -0.672535419f, -0.926635742f};
    const Point3 b = {1.01847649f, -0.619395256f, 2.61323452f};
    const Point3 p = {-0.431981146f, -0.645965338f, 0.843299389f};
    const Point3 armA = a - p, armB = b - p;
    float x = std::sqrt(dot(armA, armA)) * std::sqrt(dot(armB, armB));
    ASSERT_LT(dot(armA, armB) / x, -1.0f) << "the fixture no longer rounds past -1";
    const Point3 corners[3] = {a, b, {3, 3, 3}};
    EXPECT_EQ(pointInPolygon(p, corners, 3), 1);
    EXPECT_EQ(pointInPolygon({40, 0, 0}, corners, 3), 0);
    EXPECT_EQ(pointInPolygon(p, corners, 0), 0);
    EXPECT_EQ(pointInPolygon({NaN, 0, 0}, corners, 3), 0);
}

TEST(CollisionGeometry, ClosestPointOnSegmentAndEdges) {
    const Point3 a = {0, 0, 0}, b = {2, 0, 0};
    auto expectPoint = [](Point3 got, Point3 want, const char* name) {
        EXPECT_EQ(got.x, want.x) << name;
        EXPECT_EQ(got.y, want.y) << name;
        EXPECT_EQ(got.z, want.z) << name;
    };
    expectPoint(closestPointOnSegment(a, b, {1, 5, 0}), {1, 0, 0}, "inside");
    expectPoint(closestPointOnSegment(a, b, {-3, 1, 0}), a, "before A");
    expectPoint(closestPointOnSegment(a, b, {9, 1, 0}), b, "past B");
    expectPoint(closestPointOnSegment(a, {1e-9f, 0, 0}, {9, 1, 0}), a, "shorter than 1e-8");
    EXPECT_EQ(sphereTouchesPolygonEdge({0, -10.3f, 0.1f}, FLOOR.v, 3, 0.5f), 1);
    EXPECT_EQ(sphereTouchesPolygonEdge({0, 0, 0.1f}, FLOOR.v, 3, 0.5f), 0);
}

TEST(CollisionGeometry, PlaneHelpers) {
    float s = 0;
    const Point3 up = {0, 0, 1}, origin = {0, 0, 0};
    EXPECT_EQ(classifyPointPlane({1, 1, 2}, up, origin, 0.01f, s), 2);
    EXPECT_EQ(s, 2.0f);
    EXPECT_EQ(classifyPointPlane({1, 1, -2}, up, origin, 0.01f, s), 0);
    EXPECT_EQ(classifyPointPlane({1, 1, 0.001f}, up, origin, 0.01f, s), 1);

    const Point3 through[2] = {{1, 2, -4}, {1, 2, 4}};
    EXPECT_EQ(segmentPolygonHit(FLOOR.v, through, 3), 1);
    const Point3 beside[2] = {{30, 2, -4}, {30, 2, 4}};
    EXPECT_EQ(segmentPolygonHit(FLOOR.v, beside, 3), 0);
    const Point3 above[2] = {{1, 2, 1}, {1, 2, 4}};
    EXPECT_EQ(segmentPolygonHit(FLOOR.v, above, 3), 0);

    Point3 met = linePlaneIntersection(up, through, -1.0f);  // the plane z = 1
    EXPECT_EQ(met.x, 1.0f);
    EXPECT_EQ(met.y, 2.0f);
    EXPECT_EQ(met.z, 1.0f);
    const Point3 level[2] = {{1, 2, 3}, {5, 2, 3}};
    EXPECT_EQ(linePlaneIntersection(up, level, -1.0f).x, 1.0f);
}

struct ConeCase {
    const char* name;
    Point3 apex, axis;
    float degrees;
    Triangle t;
    int expected;
};

TEST(CollisionGeometry, ConeAgainstTriangle) {
    const Point3 O = {0, 0, 0}, Z = {0, 0, 1};
    const ConeCase cases[] = {
        {"a corner inside", O, Z, 30, {{{0, 0, 5}, {9, 0, 5}, {9, 9, 5}}}, 1},
        // Both corners outside, the edge passing through.
        {"an edge crossing", O, Z, 10, {{{-5, 0.1f, 5}, {5, 0.1f, 5}, {0, 20, 5}}}, 1},
        {"the face pierced by the axis", O, Z, 10, {{{-5, -5, 5}, {5, -5, 5}, {0, 5, 5}}}, 1},
        {"the face off to the side", O, Z, 10, {{{10, -5, 5}, {20, -5, 5}, {15, 5, 5}}}, 0},
        {"behind the apex", O, Z, 60, {{{-5, -5, -1}, {5, -5, -1}, {0, 5, -1}}}, 0},
        // The axis line crosses the face behind the apex while one corner
        // is just in front, far outside: the ray, not the line, counts.
        {"face crossed by the axis line behind the apex", O, Z, 10,
         {{{100, 0, 0.001f}, {-1, 1, -1.1f}, {-1, -1, -1.1f}}}, 0},
        {"half-space at 90 degrees", O, Z, 90, {{{50, 0, 0.01f}, {60, 0, 0.01f}, {55, 5, 0.01f}}}, 1},
        {"NaN axis", O, {0, NaN, 1}, 30, {{{0, 0, 5}, {9, 0, 5}, {9, 9, 5}}}, 0},
    };
    for (const ConeCase& k : cases) {
        float c = std::cos(coneHalfAngle(k.degrees));
        EXPECT_EQ(coneTriangleHit(k.axis, k.apex, c, k.t.v[0], k.t.v[1], k.t.v[2]), k.expected) << k.name;
    }
}

TEST(CollisionGeometry, SphereTouchesConeExactly) {
    const Point3 O = {0, 0, 0}, X = {1, 0, 0};
    // 45 degrees, centre 5 along and rho across: the surface is
    // (rho - 5) cos 45 away.
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {5, 6.3f, 0}, 1.0f), 1);   // 0.919 away
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {5, 6.5f, 0}, 1.0f), 0);   // 1.06 away
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {5, 0, 0}, 0.0f), 1);      // inside
    // Behind the apex the apex is nearest.
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {-3, -3, 0}, 4.3f), 1);
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {-3, -3, 0}, 4.2f), 0);
    // Slightly behind the apex plane but wide: at 80 degrees (-0.1, 10)
    // is 1.835 from the surface.
    EXPECT_EQ(sphereTouchesCone(O, X, 80, {-0.1f, 10, 0}, 2.0f), 1);
    EXPECT_EQ(sphereTouchesCone(O, X, 80, {-0.1f, 10, 0}, 1.8f), 0);
    // Degrees held to [0, 90]: 120 is the half-space x >= 0; NaN the axis.
    EXPECT_EQ(sphereTouchesCone(O, X, 120, {-0.5f, 7, 0}, 0.4f), 0);
    EXPECT_EQ(sphereTouchesCone(O, X, 120, {-0.5f, 7, 0}, 0.6f), 1);
    EXPECT_EQ(sphereTouchesCone(O, X, NaN, {5, 0.5f, 0}, 0.4f), 0);
    EXPECT_EQ(sphereTouchesCone(O, X, NaN, {5, 0.5f, 0}, 0.6f), 1);
    EXPECT_EQ(sphereTouchesCone(O, X, 45, {5, 0, NaN}, 1.0f), 0);
}

TEST(CollisionGeometry, NearerRayHitKeepsTheNearestInFrontElseBehind) {
    struct Case {
        std::vector<float> hits;
        float expected;
    };
    const Case cases[] = {
        {{3, 7}, 3}, {{7, 3}, 3}, {{-2, -6}, -2}, {{-6, -2}, -2}, {{-2, 4}, 4}, {{4, -2}, 4},
        {{0, 0}, 0}, {{NaN, 5}, 5}, {{-1, NaN, 0}, -1}, {{}, 0},
    };
    for (const Case& k : cases) {
        float kept = 0;
        for (float t : k.hits) kept = nearerRayHit(kept, t);
        EXPECT_EQ(kept, k.expected) << ::testing::PrintToString(k.hits);
    }
}

// A rotation about (1, 2, 2) / 3 and a translation.
void rigidMatrix(float m[16]) {
    const float c = std::cos(0.7f), s = std::sin(0.7f), t = 1 - c;
    const float x = 1.0f / 3, y = 2.0f / 3, z = 2.0f / 3;
    const float r[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                         t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                         t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                         3,                 -4,                5,                 1};
    for (int k = 0; k < 16; ++k) m[k] = r[k];
}

TEST(CollisionPlacement, TransposeForRigidGeneralInverseOtherwise) {
    float m[16];
    rigidMatrix(m);
    QueryPlacement q;
    ASSERT_TRUE(makeQueryPlacement(m, q));
    EXPECT_TRUE(q.orthonormal);
    float general[16];
    ASSERT_TRUE(invert4f(m, general));
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(q.inverse[k], general[k], 1e-6) << k;

    float rigid[16];
    std::copy(m, m + 16, rigid);
    invertRigidMatrix(rigid);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(rigid[k], q.inverse[k]) << k;

    // A scale: the inverse divides by it (the transpose would multiply).
    float scaled[16];
    identity4f(scaled);
    scaled[0] = 2, scaled[5] = 4, scaled[10] = 0.5f, scaled[12] = 6;
    ASSERT_TRUE(makeQueryPlacement(scaled, q));
    EXPECT_FALSE(q.orthonormal);
    Point3 p = {8, 4, 1};
    transformPointByMatrix(q.inverse, p);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_FLOAT_EQ(q.largestScale, std::sqrt(4.0f + 16.0f + 0.25f));

    float zero[16] = {};
    EXPECT_FALSE(makeQueryPlacement(zero, q));
    float flat[16];
    identity4f(flat);
    flat[10] = 0;  // a scale of 0 along z
    EXPECT_FALSE(makeQueryPlacement(flat, q));
    float broken[16];
    identity4f(broken);
    broken[13] = NaN;
    EXPECT_FALSE(makeQueryPlacement(broken, q));
}

// A scene state with no renderer context behind it: no query needs one.
class CollisionScene : public ::testing::Test {
protected:
    void SetUp() override {
        scene.reset(new Vantrel3D(nullptr));
        scene->resetTransforms();
    }
    // Slot 7, one mesh of one frame: the floor at z.
    void floorSlot(float z) { addTriangleMesh(*scene, 7, {floorAt(z)}); }

    std::unique_ptr<Vantrel3D> scene;
};

TEST_F(CollisionScene, RayAnswersAcrossMeshes) {
    struct Case {
        std::vector<float> floors;
        float expected;
    };
    // The ray starts at the origin and looks along +z.
    const Case cases[] = {{{3, 7}, 3}, {{7, 3}, 3}, {{-2, -6}, -2}, {{-2, 4}, 4}, {{}, 0}};
    for (const Case& k : cases) {
        scene->clearSlot(7);
        for (float z : k.floors) floorSlot(z);
        EXPECT_EQ(scene->collideRay(7, 0, 0, 0, 0, 0, 0, 1), k.expected) << ::testing::PrintToString(k.floors);
    }
    scene->clearSlot(7);
    floorSlot(0);
    // The direction is normalised: the answer is a distance.
    EXPECT_EQ(scene->collideRay(7, 0, 0, 0, -5, 0, 0, 2), 5.0f);
    EXPECT_EQ(scene->collideRay(7, 0, 0, 0, 5, 0, 0, 2), -5.0f);
}

TEST_F(CollisionScene, FramesOutsideTheMeshAndBadSlotsAnswerNothing) {
    MeshObjectX& mesh = addTriangleMesh(*scene, 7, {floorAt(0)});
    addTriangleFrame(mesh, {floorAt(1)});
    const Point3 c = {0, 0, 1}, h = {0.1f, 0, 0}, v = {0, 0.1f, 0}, d = {0, 0, 0.1f};
    auto answers = [&](int32_t n, int32_t frame) {
        return std::vector<float>{float(scene->collideBox(n, frame, c, h, v, d)),
                                  float(scene->collideSphere(n, frame, 0.1f, 0, 0, 1)),
                                  scene->collideRay(n, frame, 0, 0, -1, 0, 0, 1),
                                  scene->collideCone(n, frame, 0, 0, -1, 0, 0, 1, 20)};
    };
    EXPECT_EQ(answers(7, 1), (std::vector<float>{1, 1, 2, 1}));
    EXPECT_EQ(answers(7, 0), (std::vector<float>{0, 0, 1, 1}));
    const std::vector<float> none = {0, 0, 0, 0};
    for (int32_t frame : {2, -1, std::numeric_limits<int32_t>::min()}) EXPECT_EQ(answers(7, frame), none) << frame;
    for (int32_t n : {-1, SCENE_SLOT_COUNT, 8}) EXPECT_EQ(answers(n, 1), none) << n;
    // A frame of two entries holds no triangle.
    mesh.frames.data[1].triangles.count = 2;
    EXPECT_EQ(answers(7, 1), none);
}

TEST_F(CollisionScene, ZeroOrSingularTransformAnswersNothing) {
    floorSlot(0);
    auto anyHit = [&] {
        return scene->collideBox(7, 0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}) +
               scene->collideSphere(7, 0, 1, 0, 0, 0) + (scene->collideRay(7, 0, 0, 0, -1, 0, 0, 1) != 0) +
               (scene->collideCone(7, 0, 0, 0, -1, 0, 0, 1, 30) != 0);
    };
    ASSERT_EQ(anyHit(), 4);
    // Before setup the stack is all zeros.
    std::unique_ptr<Vantrel3D> fresh(new Vantrel3D(nullptr));
    addTriangleMesh(*fresh, 7, {floorAt(0)});
    EXPECT_EQ(fresh->collideBox(7, 0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
    EXPECT_EQ(fresh->collideRay(7, 0, 0, 0, -1, 0, 0, 1), 0.0f);
    scene->scale(1, 1, 0);
    EXPECT_EQ(anyHit(), 0);
}

TEST_F(CollisionScene, ScaledTransformDividesTheQueryByTheScale) {
    floorSlot(1);  // at z = 2 in the world once scaled
    scene->scale(2, 2, 2);
    EXPECT_EQ(scene->collideRay(7, 0, 0, 0, 0, 0, 0, 1), 2.0f);
    EXPECT_EQ(scene->collideSphere(7, 0, 0.1f, 0, 0, 2.05f), 1);
    EXPECT_EQ(scene->collideSphere(7, 0, 0.1f, 0, 0, 1.0f), 0);
    EXPECT_EQ(scene->collideBox(7, 0, {0, 0, 2.05f}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}), 1);
    EXPECT_EQ(scene->collideBox(7, 0, {0, 0, 1.0f}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}), 0);
    // Across y = 0 the floor spans x in [-10, 10] now: a narrow cone from
    // below at x = 8 reaches it only at this scale.
    EXPECT_EQ(scene->collideCone(7, 0, 8, 0, 0, 0, 0, 1, 1), 1.0f);
    EXPECT_EQ(scene->collideCone(7, 0, 12, 0, 0, 0, 0, 1, 1), 0.0f);
    // Stretched along z only: the sphere sees the floor at z = 3.
    scene->scale(1, 1, 3);
    EXPECT_EQ(scene->collideSphere(7, 0, 0.1f, 0, 0, 3.05f), 1);
    EXPECT_EQ(scene->collideSphere(7, 0, 0.1f, 0, 0, 1.05f), 0);
    EXPECT_FLOAT_EQ(scene->collideRay(7, 0, 0, 0, 0, 0, 0, -1), -3.0f);
}

TEST_F(CollisionScene, NaNInAnyInputIsNoHit) {
    floorSlot(0);
    struct Box {
        Point3 c, a0, a1, a2;
    };
    const Box box = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_EQ(scene->collideBox(7, 0, box.c, box.a0, box.a1, box.a2), 1);
    for (int k = 0; k < 12; ++k) {
        Box b = box;
        (&b.c.x)[k] = NaN;
        EXPECT_EQ(scene->collideBox(7, 0, b.c, b.a0, b.a1, b.a2), 0) << "box input " << k;
    }
    const float sphere[4] = {1, 0, 0, 0.5f};
    const float ray[6] = {1, 1, -2, 0, 0, 1};
    const float cone[7] = {0, 0, -2, 0, 0, 1, 30};
    ASSERT_EQ(scene->collideSphere(7, 0, sphere[0], sphere[1], sphere[2], sphere[3]), 1);
    ASSERT_EQ(scene->collideRay(7, 0, ray[0], ray[1], ray[2], ray[3], ray[4], ray[5]), 2.0f);
    ASSERT_EQ(scene->collideCone(7, 0, cone[0], cone[1], cone[2], cone[3], cone[4], cone[5], cone[6]), 1.0f);
    for (int k = 0; k < 4; ++k) {
        float s[4];
        std::copy(sphere, sphere + 4, s);
        s[k] = NaN;
        EXPECT_EQ(scene->collideSphere(7, 0, s[0], s[1], s[2], s[3]), 0) << "sphere input " << k;
    }
    for (int k = 0; k < 6; ++k) {
        float r[6];
        std::copy(ray, ray + 6, r);
        r[k] = NaN;
        EXPECT_EQ(scene->collideRay(7, 0, r[0], r[1], r[2], r[3], r[4], r[5]), 0.0f) << "ray input " << k;
    }
    // The half-angle is the exception: NaN degrees is a cone of 0 degrees,
    // here along an axis that still pierces the floor.
    for (int k = 0; k < 6; ++k) {
        float c[7];
        std::copy(cone, cone + 7, c);
        c[k] = NaN;
        EXPECT_EQ(scene->collideCone(7, 0, c[0], c[1], c[2], c[3], c[4], c[5], c[6]), 0.0f) << "cone input " << k;
    }
    // A NaN in the mesh's transform.
    scene->translate(NaN, 0, 0);
    EXPECT_EQ(scene->collideSphere(7, 0, sphere[0], sphere[1], sphere[2], sphere[3]), 0);
}

TEST_F(CollisionScene, BoxTouchingTheMeshAtACornerPassesTheBound) {
    // A thin triangle running away from the box's corner (0.5, 0.5, 0.5)
    // along the diagonal, its tip just inside the box: the bound must
    // allow |A0 + A1 + A2| + R between the centres, not only the root of
    // the squares' sum.
    const Point3 tip = {0.49f, 0.49f, 0.49f};
    addTriangleMesh(*scene, 7, {{{tip, {1.5f, 1.5f, 1.49f}, {1.49f, 1.5f, 1.5f}}}});
    const FrameGroup& f = scene->slot(7)->meshes.data[0].frames.data[0];
    const float apart2 = f.centre[0] * f.centre[0] + f.centre[1] * f.centre[1] + f.centre[2] * f.centre[2];
    ASSERT_GT(apart2, 0.75f + f.radius * f.radius) << "the squares' bound would reject this box";
    const Point3 half[3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
    EXPECT_EQ(scene->collideBox(7, 0, {0, 0, 0}, half[0], half[1], half[2]), 1);
    EXPECT_EQ(scene->collideBox(7, 0, {-0.03f, -0.03f, -0.03f}, half[0], half[1], half[2]), 0);
}

TEST_F(CollisionScene, ConeBoundKeepsSpheresThatTouch) {
    // Apex at the origin, axis +x. Each mesh is one triangle whose first
    // corner lies inside the cone, placed so that its bounding sphere only
    // just reaches the cone's surface.
    // 45 degrees: centre (5, 6.3), radius 0.99, which (tan 45 x 5 + R)^2
    // would reject.
    addTriangleMesh(*scene, 1, {{{{5.7f, 5.6f, 0}, {4.65f, 6.65f, 0.5f}, {4.65f, 6.65f, -0.5f}}}});
    EXPECT_EQ(scene->collideCone(1, 0, 0, 0, 0, 1, 0, 0, 45), 1.0f);
    EXPECT_EQ(scene->collideCone(1, 0, 0, 0, 0, 1, 0, 0, 40), 0.0f);
    // 80 degrees: the centre (-0.1, 10) lies behind the apex's plane, and
    // R^2 < |w|^2 would reject it.
    addTriangleMesh(*scene, 2, {{{{1.9f, 10, 0}, {-1.1f, 10, 1}, {-1.1f, 10, -1}}}});
    const FrameGroup& f = scene->slot(2)->meshes.data[0].frames.data[0];
    ASSERT_LT(f.centre[0], 0.0f);
    EXPECT_EQ(scene->collideCone(2, 0, 0, 0, 0, 1, 0, 0, 80), 1.0f);
    EXPECT_EQ(scene->collideCone(2, 0, 0, 0, 0, 1, 0, 0, 75), 0.0f);
}

TEST_F(CollisionScene, FlatBoxBesideACoplanarFloorMisses) {
    // A floor in the plane y = 0 (corners (-10, -10), (10, -10), (0, 10) in
    // x, z). A box of height 0 on that plane, well outside the floor but
    // inside its bounding sphere, touches nothing.
    addTriangleMesh(*scene, 7, {{{{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}}}});
    const Point3 w = {0.5f, 0, 0}, d = {0, 0, 0.5f}, h = {0, 0, 0};
    EXPECT_EQ(scene->collideBox(7, 0, {0, 0, 0}, w, d, h), 1);
    EXPECT_EQ(scene->collideBox(7, 0, {8, 0, 8}, w, d, h), 0);
    EXPECT_EQ(scene->collideBox(7, 0, {-8, 0, 8}, w, d, h), 0);
    // The same boxes with a height of 0.1 miss already.
    const Point3 tall = {0, 0.05f, 0};
    EXPECT_EQ(scene->collideBox(7, 0, {8, 0, 8}, w, d, tall), 0);
}

TEST_F(CollisionScene, SphereOverTheFaceOfASmallTriangleHits) {
    // The floor shrunk 2000 times (corners 0.005 from the origin), either
    // in the mesh itself or by the slot's scale. A sphere of radius 0.0015
    // whose centre is 0.001 above the origin reaches the face; every edge
    // is more than 0.0024 away and no corner lies inside it.
    const float k = 0.0005f;
    const Triangle small = {{k * FLOOR.v[0], k * FLOOR.v[1], k * FLOOR.v[2]}};
    addTriangleMesh(*scene, 1, {small});
    addTriangleMesh(*scene, 2, {FLOOR});
    EXPECT_EQ(scene->collideSphere(1, 0, 0.0015f, 0, 0, 0.001f), 1) << "small in the mesh";
    scene->scale(k, k, k);
    EXPECT_EQ(scene->collideSphere(2, 0, 0.0015f, 0, 0, 0.001f), 1) << "small by the slot's scale";
    // Lower than its height above the face, it misses in both.
    EXPECT_EQ(scene->collideSphere(2, 0, 0.0009f, 0, 0, 0.001f), 0);
    scene->resetTransforms();
    EXPECT_EQ(scene->collideSphere(1, 0, 0.0009f, 0, 0, 0.001f), 0);
}

TEST_F(CollisionScene, ConeFromTheSceneRunsThroughARotatedSlot) {
    // The floor turned to face +x and moved to x = 4: a cone along +x from
    // the origin meets it, one along -x does not.
    floorSlot(0);
    scene->translate(4, 0, 0);
    scene->rotate(90, 0, 1, 0);
    EXPECT_EQ(scene->collideCone(7, 0, 0, 0, 0, 1, 0, 0, 5), 1.0f);
    EXPECT_EQ(scene->collideCone(7, 0, 0, 0, 0, -1, 0, 0, 5), 0.0f);
    EXPECT_FLOAT_EQ(scene->collideRay(7, 0, 0, 0, 0, 1, 0, 0), 4.0f);
}

}  // namespace

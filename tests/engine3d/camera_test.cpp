// The 3D setup, the look-at camera, the point projections and the frustum
// against Mesa and its utility library, with the culling state read from the
// renderer.
#include "engine3d/projection.h"
#include "graphics2d/graphics_context.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "tests/engine3d/glu_oracle.h"
#include "tests/engine3d/matrix_expect.h"
#include "tests/engine3d/scene_fixture.h"
#include "tests/renderer/mesa_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

std::vector<int> rendererViewport() {
    std::vector<int> v(4);
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// The renderer's viewport with its y counted from the bottom of a 240-high
// screen.
std::vector<int> viewportFromTheBottom() {
    std::vector<int> v = rendererViewport();
    v[1] = 240 - v[3] - v[1];
    return v;
}

std::vector<double> widened(const Matrix& m) { return {m.begin(), m.end()}; }

class CameraTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        mesa = std::make_unique<MesaGl>(4, 4);
        ASSERT_TRUE(mesa->ready()) << "the off-screen library could not be loaded and set up";
        glu = std::make_unique<GluOracle>();
        ASSERT_TRUE(glu->ready()) << "the GL utility library could not be loaded";
    }

    // Mesa's matrix after the calls, from the identity.
    Matrix mesaMatrix(int mode, const std::function<void()>& calls) {
        mesa->MatrixMode(unsigned(mode));
        mesa->LoadIdentity();
        calls();
        Matrix out(16);
        mesa->GetFloatv(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, out.data());
        return out;
    }

    Matrix lookAt(const float e[3], const float t[3], const float u[3]) {
        return mesaMatrix(GL_MODELVIEW, [&] { glu->LookAt(e[0], e[1], e[2], t[0], t[1], t[2], u[0], u[1], u[2]); });
    }

    std::unique_ptr<MesaGl> mesa;
    std::unique_ptr<GluOracle> glu;
};

TEST_F(CameraTest, PerspectiveSetupsMatchTheUtilityLibrary) {
    struct Case {
        float nearPlane, farPlane, fov;
        int32_t vx, vy, vw, vh;
    };
    for (const Case& k : {Case{1, 1000, 90, 0, 0, 320, 240}, Case{0.5f, 100, 60, 0, 0, 320, 240},
                          Case{2, 50, 30, 10, 20, 100, 50}, Case{1, 10, 80, 40, 0, 200, 240}}) {
        SCOPED_TRACE("fov " + std::to_string(k.fov) + ", viewport width " + std::to_string(k.vw));
        g->setViewport(k.vx, k.vy, k.vw, k.vh);
        scene->setup3d(k.nearPlane, k.farPlane, k.fov);
        const Matrix theirs = mesaMatrix(GL_PROJECTION, [&] {
            glu->Perspective(k.fov, double(k.vw) / k.vh, k.nearPlane, k.farPlane);
        });
        ASSERT_NE(theirs, identityMatrix()) << "the utility library's calls did not reach Mesa";
        EXPECT_TRUE(matricesNear(rendererMatrix(GL_PROJECTION_MATRIX), theirs, 2e-4f));
        EXPECT_EQ(rendererMatrix(GL_MODELVIEW_MATRIX), identityMatrix());
        EXPECT_EQ(Matrix(scene->cameraMatrix, scene->cameraMatrix + 16), identityMatrix());
    }
}

TEST_F(CameraTest, NegativeFovIsAnOrthographicBox) {
    scene->setup3d(1, 500, -60);
    const double c = 100 * std::tan(30 * PI / 180), aspect = 320.0 / 240;
    const Matrix theirs = mesaMatrix(GL_PROJECTION, [&] { mesa->Ortho(-c * aspect, c * aspect, -c, c, 1, 500); });
    EXPECT_TRUE(matricesNear(rendererMatrix(GL_PROJECTION_MATRIX), theirs, 2e-4f));
}

// The renderer counts viewport rows from the top, as the program does.
TEST_F(CameraTest, ViewportIsTheProgramsViewport) {
    g->setViewport(10, 20, 100, 50);
    scene->setup3d(1, 100, 45);
    EXPECT_EQ(rendererViewport(), (std::vector<int>{10, 20, 100, 50}));
}

TEST_F(CameraTest, DegenerateSetupsKeepTheIdentityProjection) {
    struct Case {
        const char* name;
        float nearPlane, farPlane, fov;
        bool zeroViewportHeight;
    };
    const Case cases[] = {
        {"fov 0", 1, 100, 0, false},
        {"near 0", 0, 100, 60, false},
        {"near negative", -1, 100, 60, false},
        {"near negative, orthographic", -1, 100, -60, false},
        {"near equal to far", 5, 5, 60, false},
        {"viewport height 0", 1, 100, 60, true},
        {"NaN near", NAN, 100, 60, false},
        {"NaN far", 1, NAN, 60, false},
        {"NaN fov", 1, 100, NAN, false},
        {"infinite far", 1, INFINITY, 60, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g->setViewport(0, 0, 320, 240);
        // A projection left from before must not survive either.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 10);
        if (k.zeroViewportHeight) g->viewportH = 0;
        scene->setup3d(k.nearPlane, k.farPlane, k.fov);
        EXPECT_EQ(rendererMatrix(GL_PROJECTION_MATRIX), identityMatrix());
    }
}

TEST_F(CameraTest, SetupLeavesTheFrameState) {
    GLContext* c = getCurrentContext();
    scene->setCulling(1);
    scene->frameFlag = 1;
    scene->textureOffset[0] = 0.5f;
    scene->shadingOn = 1;
    scene->useNormals = 1;
    scene->setUpVector(1, 0, 0);
    scene->pushTransform();
    scene->translate(1, 2, 3);
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    g->bindSpriteTexture(-1, 7, 0);

    scene->setup3d(2, 300, 70);
    EXPECT_EQ(scene->frameFlag, 0);
    EXPECT_EQ(scene->fogStart, 2.0f);
    EXPECT_EQ(scene->fogEnd, 300.0f);
    EXPECT_EQ(std::vector<float>(scene->up, scene->up + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(scene->cullMode, 0);
    EXPECT_EQ(c->cull_face_on, 0);
    EXPECT_EQ(c->front_face_cw, 0);
    EXPECT_NE(c->depth_test_on, 0);
    EXPECT_EQ(c->lighting_on, 0);
    EXPECT_NE(c->color_material_on, 0);
    EXPECT_EQ(c->texture_2d_on, 0);
    EXPECT_EQ(g->boundSprites[0], -1);
    EXPECT_EQ(g->boundSprites[1], -1);
    EXPECT_EQ(scene->textureOffset[0], 0.0f);
    EXPECT_EQ(scene->shadingOn, 0);
    EXPECT_EQ(scene->useNormals, 0);
    EXPECT_EQ(scene->transformDepth, 0);
    EXPECT_EQ(scene->transforms[0].translation[0], 0.0f);
    EXPECT_EQ(scene->transforms[0].clean, 1);
}

TEST_F(CameraTest, LookAtMatchesTheUtilityLibrary) {
    struct Case {
        float eye[3], target[3], up[3];
    };
    const Case cases[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
        {{3, 4, 5}, {-1, 0.5f, 2}, {0, 1, 0}},
        {{-20, 7, -3}, {1, 1, 1}, {0.3f, 2, -0.5f}},
        {{0, 50, 0.01f}, {0, 0, 0}, {0, 0, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("eye " + std::to_string(k.eye[0]) + " " + std::to_string(k.eye[1]) + " " +
                     std::to_string(k.eye[2]));
        scene->setup3d(1, 100, 60);
        scene->setUpVector(k.up[0], k.up[1], k.up[2]);
        scene->setCamera(k.eye[0], k.eye[1], k.eye[2], k.target[0], k.target[1], k.target[2]);
        const Matrix theirs = lookAt(k.eye, k.target, k.up);
        ASSERT_NE(theirs, identityMatrix()) << "the utility library's calls did not reach Mesa";
        const Matrix ours = rendererMatrix(GL_MODELVIEW_MATRIX);
        EXPECT_TRUE(matricesNear(ours, theirs, 1e-4f));
        EXPECT_EQ(Matrix(scene->cameraMatrix, scene->cameraMatrix + 16), ours);
        EXPECT_EQ(scene->eye[2], k.eye[2]);
        EXPECT_EQ(scene->target[0], k.target[0]);
    }
}

// Projections are compared with the utility library given the renderer's
// own matrices, so only the mapping is under test. The library counts window
// rows from the bottom: it gets the viewport where such a window has it.
struct ProjectionCase {
    const char* name;
    int32_t vx, vy, vw, vh;
};
const ProjectionCase PROJECTION_CASES[] = {
    {"full screen", 0, 0, 320, 240},
    {"partial viewport", 10, 20, 100, 50},
    {"viewport at the bottom right", 200, 160, 120, 80},
};

TEST_F(CameraTest, ProjectPointMeasuresYFromTheTopOfTheScreen) {
    const float points[][3] = {{0, 0, 0}, {1, 2, -3}, {-4, 0.5f, 2}, {10, -10, -40}};
    for (const ProjectionCase& k : PROJECTION_CASES) {
        SCOPED_TRACE(k.name);
        g->setViewport(k.vx, k.vy, k.vw, k.vh);
        scene->setup3d(1, 100, 60);
        scene->setCamera(2, 3, 10, 0, 0, 0);
        const auto p = widened(rendererMatrix(GL_PROJECTION_MATRIX));
        const auto m = widened(rendererMatrix(GL_MODELVIEW_MATRIX));
        const std::vector<int> v = viewportFromTheBottom();
        for (const auto& q : points) {
            double gx = 0, gy = 0, gz = 0;
            ASSERT_EQ(glu->Project(q[0], q[1], q[2], m.data(), p.data(), v.data(), &gx, &gy, &gz), 1);
            float wx = -1, wy = -1, depth = -1;
            ASSERT_EQ(projectPoint(q[0], q[1], q[2], wx, wy, depth), 1);
            EXPECT_NEAR(wx, gx, 1e-3);
            EXPECT_NEAR(wy, 240 - gy, 1e-3);
            EXPECT_NEAR(depth, gz, 1e-5);
        }
        // The camera's target lands in the middle of the viewport, counted
        // from the top left of the screen.
        float wx = 0, wy = 0, depth = 0;
        ASSERT_EQ(projectPoint(0, 0, 0, wx, wy, depth), 1);
        EXPECT_NEAR(wx, k.vx + k.vw / 2.0f, 1e-3);
        EXPECT_NEAR(wy, k.vy + k.vh / 2.0f, 1e-3);
    }
}

TEST_F(CameraTest, UnprojectPointMatchesTheUtilityLibrary) {
    const float windows[][3] = {{160, 120, 0.5f}, {0, 0, 0}, {319, 239, 1}, {37.5f, 200.25f, 0.9f}};
    for (const ProjectionCase& k : PROJECTION_CASES) {
        SCOPED_TRACE(k.name);
        g->setViewport(k.vx, k.vy, k.vw, k.vh);
        scene->setup3d(1, 100, 60);
        scene->setCamera(-3, 1, 8, 1, 0, 0);
        const auto p = widened(rendererMatrix(GL_PROJECTION_MATRIX));
        const auto m = widened(rendererMatrix(GL_MODELVIEW_MATRIX));
        const std::vector<int> v = viewportFromTheBottom();
        for (const auto& w : windows) {
            double gx = 0, gy = 0, gz = 0;
            ASSERT_EQ(glu->UnProject(w[0], w[1], w[2], m.data(), p.data(), v.data(), &gx, &gy, &gz), 1);
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(unprojectPoint(w[0], w[1], w[2], 240, x, y, z), 1);
            const double tolerance = 1e-3 * std::fmax(1.0, std::fabs(gz) + std::fabs(gx) + std::fabs(gy));
            EXPECT_NEAR(x, gx, tolerance);
            EXPECT_NEAR(y, gy, tolerance);
            EXPECT_NEAR(z, gz, tolerance);
        }
    }
}

TEST_F(CameraTest, ProjectionFailuresWriteNothing) {
    scene->setup3d(1, 100, 60);
    scene->setCamera(0, 0, 10, 0, 0, 0);
    float a = 7, b = 8, d = 9;
    // A point in the eye's plane has clip w 0.
    EXPECT_EQ(projectPoint(3, 2, 10, a, b, d), 0);
    EXPECT_EQ(std::vector<float>({a, b, d}), (std::vector<float>{7, 8, 9}));

    // A singular matrix is taken as the identity: the device point comes back.
    glMatrixMode(GL_PROJECTION);
    const float zero[16] = {};
    glLoadMatrixf(zero);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(unprojectPoint(240, 60, 0.75f, 240, a, b, d), 1);
    EXPECT_FLOAT_EQ(a, 2 * 240 / 320.0f - 1);
    EXPECT_FLOAT_EQ(b, 2 * 60 / 240.0f - 1);
    EXPECT_FLOAT_EQ(d, 0.5f);

    // A viewport of no size maps nothing back.
    a = 7, b = 8, d = 9;
    glViewport(0, 0, 0, 240);
    EXPECT_EQ(unprojectPoint(1, 1, 0.5f, 240, a, b, d), 0);
    glViewport(0, 0, 320, 0);
    EXPECT_EQ(unprojectPoint(1, 1, 0.5f, 240, a, b, d), 0);
    EXPECT_EQ(std::vector<float>({a, b, d}), (std::vector<float>{7, 8, 9}));
}

// Planes from Mesa's matrices, the product and the normalisation in double.
std::vector<FrustumPlane> doublePlanes(const Matrix& projection, const Matrix& modelview) {
    double c[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(projection[4 * k + row]) * modelview[4 * col + k];
            c[4 * col + row] = sum;
        }
    std::vector<FrustumPlane> out;
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const double signs[6] = {-1, 1, 1, -1, -1, 1};
    for (int i = 0; i < 6; ++i) {
        double q[4];
        for (int k = 0; k < 4; ++k) q[k] = c[4 * k + 3] + signs[i] * c[4 * k + rows[i]];
        const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        out.push_back(FrustumPlane{float(q[0] / l), float(q[1] / l), float(q[2] / l), float(q[3] / l)});
    }
    return out;
}

TEST_F(CameraTest, FrustumPlanesMatchMesasMatrices) {
    struct Case {
        float fov, eye[3], target[3], up[3];
    };
    const Case cases[] = {
        {90, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
        {45, {5, -3, 2}, {0, 1, -4}, {0, 1, 0}},
        {70, {-8, 2, -8}, {3, 3, 3}, {0.2f, 1, 0.1f}},
    };
    const char* names[6] = {"right", "left", "bottom", "top", "far", "near"};
    for (const Case& k : cases) {
        SCOPED_TRACE("fov " + std::to_string(k.fov));
        scene->setup3d(1, 1000, k.fov);
        scene->setUpVector(k.up[0], k.up[1], k.up[2]);
        scene->setCamera(k.eye[0], k.eye[1], k.eye[2], k.target[0], k.target[1], k.target[2]);
        const Matrix p = mesaMatrix(GL_PROJECTION, [&] { glu->Perspective(k.fov, 320.0 / 240, 1, 1000); });
        const std::vector<FrustumPlane> theirs = doublePlanes(p, lookAt(k.eye, k.target, k.up));
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(names[i]);
            const FrustumPlane& o = scene->frustum[i];
            EXPECT_NEAR(o.a, theirs[i].a, 1e-4);
            EXPECT_NEAR(o.b, theirs[i].b, 1e-4);
            EXPECT_NEAR(o.c, theirs[i].c, 1e-4);
            EXPECT_NEAR(o.d, theirs[i].d, 1e-3 * std::fmax(1.0f, std::fabs(theirs[i].d)));
        }
    }
    // Eye (0, 0, 10) looking at the origin: the near plane is z = 9 facing
    // -z, the far plane z = -990 facing +z.
    scene->setup3d(1, 1000, 90);
    scene->setCamera(0, 0, 10, 0, 0, 0);
    const FrustumPlane& nearPlane = scene->frustum[5];
    const FrustumPlane& farPlane = scene->frustum[4];
    EXPECT_NEAR(nearPlane.c, -1, 1e-5);
    EXPECT_NEAR(nearPlane.d, 9, 1e-3);
    EXPECT_NEAR(farPlane.c, 1, 1e-5);
    EXPECT_NEAR(farPlane.d, 990, 0.5);
    // A vertical fov of 90 degrees: the top plane leans at 45 degrees.
    EXPECT_NEAR(scene->frustum[3].b, -std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(scene->frustum[3].c, -std::sqrt(0.5f), 1e-4);
}

TEST_F(CameraTest, SingularViewLeavesPlanesUndivided) {
    scene->setup3d(1, 100, 60);
    // Eye equal to target: every row of the view is zero but the translation.
    scene->setCamera(1, 1, 1, 1, 1, 1);
    for (const FrustumPlane& p : scene->frustum) {
        EXPECT_TRUE(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d));
    }
}

TEST_F(CameraTest, SphereVisibility) {
    // The box |x|, |y|, |z| < 1, planes in storage order.
    const FrustumPlane box[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    std::copy(box, box + 6, scene->frustum);
    struct Case {
        const char* name;
        float x, y, z, r;
        int visible;
    };
    const Case cases[] = {
        {"centre", 0, 0, 0, 0, 1},
        {"inside near a face", 0.9f, 0, 0, 0, 1},
        {"outside, radius 0", 1.5f, 0, 0, 0, 0},
        {"outside but reaching in", 1.5f, 0, 0, 0.75f, 1},
        {"touching from outside: exactly -r", 3, 0, 0, 2, 0},
        {"outside behind the near face", 0, 0, 5, 1, 0},
        {"outside below", 0, -4, 0, 2.5f, 0},
        // A NaN distance passes: only a sphere known to be outside is culled.
        {"NaN centre", NAN, 0, 0, 1, 1},
        {"NaN radius", 5, 0, 0, NAN, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(scene->sphereVisible(k.x, k.y, k.z, k.r), k.visible);
    }
}

TEST_F(CameraTest, CullingModes) {
    GLContext* c = getCurrentContext();
    struct Case {
        int8_t mode;
        bool cullOn, clockwiseFront;
    };
    scene->setup3d(1, 100, 60);
    // Each case starts from the state the one before left.
    for (const Case& k : {Case{1, true, true}, Case{0, false, true}, Case{-1, true, false}, Case{5, true, false},
                          Case{0, false, false}, Case{5, false, false}}) {
        SCOPED_TRACE("mode " + std::to_string(k.mode));
        scene->setCulling(k.mode);
        EXPECT_EQ(scene->cullMode, k.mode);
        EXPECT_EQ(c->cull_face_on != 0, k.cullOn);
        EXPECT_EQ(c->front_face_cw != 0, k.clockwiseFront);
    }
}

// What each mode hides on the screen: the renderer culls back faces, so 1
// hides triangles wound counter-clockwise as seen and -1 clockwise ones.
TEST_F(CameraTest, CullingModesHideTheFacesTheyName) {
    struct Case {
        int8_t mode;
        bool counterClockwiseShown, clockwiseShown;
    };
    scene->setup3d(1, 100, 60);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    for (const Case& k : {Case{0, true, true}, Case{1, false, true}, Case{-1, true, false}, Case{5, true, false}}) {
        SCOPED_TRACE("mode " + std::to_string(k.mode));
        scene->setCulling(k.mode);
        fillBack(0);
        scene->clearDepth();
        glBegin(GL_TRIANGLES);
        // Left half: counter-clockwise with y up; right half: clockwise.
        glVertex3f(-0.9f, -0.5f, 0);
        glVertex3f(-0.1f, -0.5f, 0);
        glVertex3f(-0.5f, 0.5f, 0);
        glVertex3f(0.1f, -0.5f, 0);
        glVertex3f(0.5f, 0.5f, 0);
        glVertex3f(0.9f, -0.5f, 0);
        glEnd();
        int left = 0, right = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (gp2xScreen.backBuffer[y * 320 + x] != 0) ++(x < 160 ? left : right);
        EXPECT_EQ(left > 1000, k.counterClockwiseShown) << left;
        EXPECT_EQ(right > 1000, k.clockwiseShown) << right;
        EXPECT_TRUE(left == 0 || left > 1000) << left;
        EXPECT_TRUE(right == 0 || right > 1000) << right;
    }
}

// The lit pixels of the back buffer: their bounding box and centroid.
struct LitArea {
    int count = 0, left = 320, top = 240, right = -1, bottom = -1;
    double cx = 0, cy = 0;
};

LitArea litArea() {
    LitArea a;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (gp2xScreen.backBuffer[y * 320 + x] == 0) continue;
            ++a.count;
            a.left = std::min(a.left, x), a.right = std::max(a.right, x);
            a.top = std::min(a.top, y), a.bottom = std::max(a.bottom, y);
            a.cx += x, a.cy += y;
        }
    if (a.count > 0) a.cx /= a.count, a.cy /= a.count;
    return a;
}

// The whole device square at depth 0, under the current matrices.
void fillDeviceSquare() {
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
}

// A 3D view set up in a viewport draws inside that viewport, counted from
// the top left of the screen as the 2D drawing and its clipping count it,
// and projectPoint names the pixel where a point is drawn.
TEST_F(CameraTest, TheViewDrawsInTheProgramsViewportWhereProjectPointSays) {
    const ProjectionCase cases[] = {
        {"full screen", 0, 0, 320, 240},
        {"partial viewport", 10, 20, 100, 50},
        {"top half", 0, 0, 320, 120},
        {"viewport at the bottom right", 200, 160, 120, 80},
    };
    for (const ProjectionCase& k : cases) {
        SCOPED_TRACE(k.name);
        g->setViewport(k.vx, k.vy, k.vw, k.vh);
        scene->setup3d(1, 100, 60);
        glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);

        // The whole of the device square fills the viewport.
        fillBack(0);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        fillDeviceSquare();
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        const LitArea box = litArea();
        EXPECT_NEAR(box.left, k.vx, 1);
        EXPECT_NEAR(box.right, k.vx + k.vw - 1, 1);
        EXPECT_NEAR(box.top, k.vy, 1) << "rows " << box.top << ".." << box.bottom;
        EXPECT_NEAR(box.bottom, k.vy + k.vh - 1, 1);

        // A small triangle round a world point lands where projectPoint
        // puts the point.
        scene->setCamera(1, 2, 8, 0, 0, 0);
        fillBack(0);
        scene->clearDepth();
        const float p[3] = {0.8f, -0.4f, 0.5f};
        float wx = 0, wy = 0, depth = 0;
        ASSERT_EQ(projectPoint(p[0], p[1], p[2], wx, wy, depth), 1);
        glBegin(GL_TRIANGLES);
        glVertex3f(p[0] - 0.2f, p[1] - 0.2f, p[2]);
        glVertex3f(p[0] + 0.2f, p[1] - 0.2f, p[2]);
        glVertex3f(p[0], p[1] + 0.2f, p[2]);
        glEnd();
        const LitArea spot = litArea();
        ASSERT_GT(spot.count, 0);
        EXPECT_NEAR(spot.cx, wx, 3);
        EXPECT_NEAR(spot.cy, wy, 3) << "projected " << wx << " " << wy;
    }
}

// A render target draws into the screen's corner and takes the corner as
// its picture: a 3D view set up while it is selected must land there.
TEST_F(CameraTest, A3dViewInARenderTargetLandsInItsPicture) {
    g->createRenderTarget(0, 9, 64, 48);
    g->beginRenderTarget(0);
    scene->setup3d(1, 100, 60);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    fillDeviceSquare();
    glMatrixMode(GL_MODELVIEW);
    g->endRenderTarget();
    const Surface& picture = g->sprites[9];
    ASSERT_GE(picture.height, 48);
    int white = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) white += picture.pixelAt(x, y) == 0xFFFF;
    EXPECT_EQ(white, 64 * 48);
}

}  // namespace

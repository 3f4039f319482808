// The scene state's 3D setup (viewport, projection and the renderer state a
// 3D frame starts from), the look-at camera, the frustum planes that cull
// scene parts, and face culling.
#include "engine3d/matrix4f.h"
#include "engine3d/scene_state.h"
#include "graphics2d/graphics_context.h"
#include "renderer/gl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Capabilities the renderer does not name but a 3D frame switches off.
constexpr int CAP_POLYGON_SMOOTH = 0x0B41;
constexpr int CAP_STENCIL_TEST = 0x0B90;
constexpr int CAP_AUTO_NORMAL = 0x0D80;

constexpr float PI_FLOAT = 3.14159274f;

// tan(h) by the fixed odd polynomial, innermost bracket first.
float polynomialTangent(float h) {
    const float h2 = h * h;
    float p = 0.00951680914f;
    p = 0.002900525f + h2 * p;
    p = 0.0245650895f + h2 * p;
    p = 0.0533740595f + h2 * p;
    p = 0.133392394f + h2 * p;
    p = 0.333331406f + h2 * p;
    return h * (1.0f + h2 * p);
}

// A setup whose box would have no size or no sense keeps the identity
// projection: glFrustum divides by these differences.
bool projectionUsable(float nearPlane, float farPlane, float fov, int32_t viewportH) {
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane) || !std::isfinite(fov)) return false;
    return nearPlane > 0 && fov != 0 && farPlane != nearPlane && viewportH > 0;
}

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void divideByLength(float v[3]) {
    const float l = length3(v);
    if (l == 0) return;
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void Vantrel3D::setup3d(float nearPlane, float farPlane, float fov) {
    frameFlag = 0;
    fogStart = nearPlane;
    fogEnd = farPlane;
    up[0] = 0;
    up[1] = 1;
    up[2] = 0;

    const int32_t vx = context->viewportX, vy = context->viewportY;
    const int32_t vw = context->viewportW, vh = context->viewportH;
    // The renderer counts viewport rows from the top of the buffer, as the
    // 2D drawing and its clipping do, so the view goes where the program's
    // viewport is.
    glViewport(vx, vy, vw, vh);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (projectionUsable(nearPlane, farPlane, fov, vh)) {
        const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
        const float h = fov > 0 ? fov * PI_FLOAT / 360.0f : fov * -PI_FLOAT / 360.0f;
        const float t = polynomialTangent(h);
        if (fov > 0) {
            const float c = nearPlane * t;
            glFrustum(-c * aspect, c * aspect, -c, c, nearPlane, farPlane);
        } else {
            const float c = nearPlane * t * 100.0f;
            glOrtho(-c * aspect, c * aspect, -c, c, nearPlane, farPlane);
        }
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    resetTransforms();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    const float a = context->globalAlpha;
    glColor4f(a, a, a, a);
    glClearColor(0, 0, 0, 1);
    for (int cap : {GL_FOG, GL_LINE_SMOOTH, GL_POINT_SMOOTH, CAP_POLYGON_SMOOTH, CAP_STENCIL_TEST,
                    GL_POLYGON_OFFSET_POINT, CAP_AUTO_NORMAL, GL_NORMALIZE, GL_LIGHTING})
        glDisable(cap);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);

    glGetFloatv(GL_MODELVIEW_MATRIX, cameraMatrix);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    cullMode = 0;
    glDisable(GL_CULL_FACE);

    textureOffset[0] = 0;
    textureOffset[1] = 0;
    shadingOn = 0;
    useNormals = 0;
    resetTransforms();

    context->bindSpriteTexture(-1, -1, 0, nullptr);
}

void Vantrel3D::setUpVector(float x, float y, float z) {
    up[0] = x;
    up[1] = y;
    up[2] = z;
}

void Vantrel3D::setCamera(float ex, float ey, float ez, float tx, float ty, float tz) {
    eye[0] = ex;
    eye[1] = ey;
    eye[2] = ez;
    target[0] = tx;
    target[1] = ty;
    target[2] = tz;
    glLoadIdentity();
    loadLookAt(ex, ey, ez, tx, ty, tz, up[0], up[1], up[2]);
    glGetFloatv(GL_MODELVIEW_MATRIX, cameraMatrix);
    resetTransforms();
    extractFrustum();
}

void Vantrel3D::loadLookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy,
                           float uz) {
    float f[3] = {ex - tx, ey - ty, ez - tz};
    divideByLength(f);
    const float u[3] = {ux, uy, uz};
    float s[3], v[3];
    cross(u, f, s);
    cross(f, s, v);
    divideByLength(s);
    divideByLength(v);
    float m[16] = {};
    for (int k = 0; k < 3; ++k) {
        m[4 * k + 0] = s[k];
        m[4 * k + 1] = v[k];
        m[4 * k + 2] = f[k];
    }
    m[15] = 1;
    glMultMatrixf(m);
    glTranslatef(-ex, -ey, -ez);
}

void Vantrel3D::extractFrustum() {
    float p[16], m[16], c[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    multiply4f(p, m, c);
    // Row i of C is elements i, 4 + i, 8 + i, 12 + i.
    auto row = [&c](int i, int k) { return c[4 * k + i]; };
    // Right, left, bottom, top, far, near: row 3 minus or plus row 0, 1, 2.
    static const int ROW[6] = {0, 0, 1, 1, 2, 2};
    static const float SIGN[6] = {-1, 1, 1, -1, -1, 1};
    for (int i = 0; i < 6; ++i) {
        float q[4];
        for (int k = 0; k < 4; ++k) q[k] = row(3, k) + SIGN[i] * row(ROW[i], k);
        const float l = length3(q);
        // A plane of no direction (a singular view) is kept undivided.
        if (l != 0)
            for (float& e : q) e /= l;
        frustum[i] = FrustumPlane{q[0], q[1], q[2], q[3]};
    }
}

int Vantrel3D::sphereVisible(float x, float y, float z, float r) const {
    for (const FrustumPlane& p : frustum)
        if (p.a * x + p.b * y + p.c * z + p.d <= -r) return 0;
    return 1;
}

void Vantrel3D::setCulling(int8_t mode) {
    cullMode = mode;
    if (mode == 0) {
        glDisable(GL_CULL_FACE);
    } else if (mode == 1) {
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
    } else if (mode == -1) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }
}

/*
 * Maps points between world space and window positions. Each call first rereads the renderer's
 * viewport, projection and modelview through readRendererState, so the result follows whatever
 * matrices are current at that moment. projectPoint carries a point forward through modelview,
 * then projection, and divides by w. unprojectPoint multiplies the two matrices, inverts the
 * product and carries a window position back.
 */
#include "engine3d/projection.h"

#include "engine3d/matrix4f.h"
#include "renderer/gl.h"

namespace {

// Static scratch, as the queries that place points keep theirs.
float projection[16], modelview[16], combined[16], inverse[16];
int viewport[4];

void readRendererState() {
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
}

}  // namespace

int projectPoint(float x, float y, float z, float& wx, float& wy, float& depth) {
    readRendererState();
    const float point[4] = {x, y, z, 1.0f};
    float e[4], c[4];
    transformVector4f(modelview, point, e);
    transformVector4f(projection, e, c);
    if (c[3] == 0) return 0;
    const float nx = c[0] / c[3], ny = c[1] / c[3], nz = c[2] / c[3];
    const float vx = static_cast<float>(viewport[0]), vy = static_cast<float>(viewport[1]);
    const float vw = static_cast<float>(viewport[2]), vh = static_cast<float>(viewport[3]);
    wx = vx + (nx + 1.0f) * vw * 0.5f;
    // 1 - ny puts ny = 1 at the viewport's top row (wy = vy) and ny = -1 at its bottom (wy = vy +
    // vh).
    wy = vy + (1.0f - ny) * vh * 0.5f;
    depth = (nz + 1.0f) * 0.5f;
    return 1;
}

int unprojectPoint(float wx, float wy, float wz, int32_t screenHeight, float& x, float& y, float& z) {
    readRendererState();
    // A viewport of no size has no window positions to map back.
    if (viewport[2] == 0 || viewport[3] == 0) return 0;
    multiply4f(projection, modelview, combined);
    invert4f(combined, inverse);
    const float vx = static_cast<float>(viewport[0]);
    const float vw = static_cast<float>(viewport[2]), vh = static_cast<float>(viewport[3]);
    // Where the viewport starts, counted from the bottom of the screen.
    const float vy = static_cast<float>(int64_t{screenHeight} - viewport[3] - viewport[1]);
    const float n[4] = {2.0f * (wx - vx) / vw - 1.0f, 2.0f * (wy - vy) / vh - 1.0f, 2.0f * wz - 1.0f, 1.0f};
    float o[4];
    transformVector4f(inverse, n, o);
    if (o[3] == 0) return 0;
    x = o[0] / o[3];
    y = o[1] / o[3];
    z = o[2] / o[3];
    return 1;
}

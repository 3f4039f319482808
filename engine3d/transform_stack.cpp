// The scene state's local transform stack: each entry collects pending
// matrices, a translation, rotations and a scale and folds them lazily onto
// its parent's matrix.
#include "engine3d/matrix4f.h"
#include "engine3d/scene_state.h"
#include "renderer/gl.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Column-order matrix from three rows of three (the last row and column
// those of the identity).
void fromRows(const float r0[3], const float r1[3], const float r2[3], float out[16]) {
    identity4f(out);
    for (int col = 0; col < 3; ++col) {
        out[4 * col + 0] = r0[col];
        out[4 * col + 1] = r1[col];
        out[4 * col + 2] = r2[col];
    }
}

// The matrix of one rotation; false when the rotation is skipped (an axis
// of no length). Principal axes take only the sign of their component.
bool rotationMatrix(const TransformRotation& r, float out[16]) {
    const float a = r.angle * DEGREES_TO_RADIANS;
    const float s = std::sin(a), c = std::cos(a);
    float x = r.x, y = r.y, z = r.z;
    if (x != 0 && y == 0 && z == 0) {
        const float sx = x > 0 ? s : -s;
        const float r0[3] = {1, 0, 0}, r1[3] = {0, c, -sx}, r2[3] = {0, sx, c};
        fromRows(r0, r1, r2, out);
        return true;
    }
    if (x == 0 && y != 0 && z == 0) {
        const float sy = y > 0 ? s : -s;
        const float r0[3] = {c, 0, sy}, r1[3] = {0, 1, 0}, r2[3] = {-sy, 0, c};
        fromRows(r0, r1, r2, out);
        return true;
    }
    if (x == 0 && y == 0 && z != 0) {
        const float sz = z > 0 ? s : -s;
        const float r0[3] = {c, -sz, 0}, r1[3] = {sz, c, 0}, r2[3] = {0, 0, 1};
        fromRows(r0, r1, r2, out);
        return true;
    }
    const float length = std::sqrt(x * x + y * y + z * z);
    // Not greater also skips a NaN length.
    if (!(static_cast<double>(length) > 0.0001)) return false;
    x /= length;
    y /= length;
    z /= length;
    const float k = 1.0f - c;
    const float r0[3] = {c + x * x * k, x * y * k - z * s, x * z * k + y * s};
    const float r1[3] = {x * y * k + z * s, c + y * y * k, y * z * k - x * s};
    const float r2[3] = {x * z * k - y * s, y * z * k + x * s, c + z * z * k};
    fromRows(r0, r1, r2, out);
    return true;
}

// The matrix the current entry folds onto: its parent's, or the identity at
// depth 0.
void parentMatrix(const Vantrel3D& scene, float out[16]) {
    if (scene.transformDepth > 0)
        std::memcpy(out, scene.transforms[scene.transformDepth - 1].current, 16 * sizeof(float));
    else
        identity4f(out);
}

void multiplyOnto(float m[16], const float b[16]) { multiply4f(m, b, m); }

// m := m x the identity with v at elements i, j and k: a translation
// (12, 13, 14) or a scale (0, 5, 10).
void multiplyPlaced(float m[16], const float v[3], int i, int j, int k) {
    float b[16];
    identity4f(b);
    b[i] = v[0];
    b[j] = v[1];
    b[k] = v[2];
    multiplyOnto(m, b);
}

}  // namespace

void Vantrel3D::flattenTransform() {
    TransformEntry& e = transforms[transformDepth];
    if (e.clean != 0) return;
    // From the parent's matrix, not from current: after a fold current
    // already holds this entry's products, which a second fold would apply
    // again.
    float m[16];
    parentMatrix(*this, m);
    for (int32_t i = 0; i < e.pendingCount; ++i) multiplyOnto(m, e.pending[i]);
    if (e.translation[0] != 0 || e.translation[1] != 0 || e.translation[2] != 0)
        multiplyPlaced(m, e.translation, 12, 13, 14);
    for (int32_t i = e.rotationCount - 1; i >= 0; --i) {
        float r[16];
        if (rotationMatrix(e.rotations[i], r)) multiplyOnto(m, r);
    }
    if (e.scale[0] != 1 || e.scale[1] != 1 || e.scale[2] != 1) multiplyPlaced(m, e.scale, 0, 5, 10);
    std::memcpy(e.current, m, sizeof m);
    e.clean = 1;
}

void Vantrel3D::applyTransform() {
    flattenTransform();
    glMultMatrixf(transforms[transformDepth].current);
}

const float* Vantrel3D::currentMatrix() {
    flattenTransform();
    return transforms[transformDepth].current;
}

namespace {

// Translate and scale restart the entry from its parent and set one of the
// two vectors; the other keeps its value.
void restartEntry(Vantrel3D& scene, float (TransformEntry::*const vector)[3], float x, float y, float z) {
    TransformEntry& e = scene.transforms[scene.transformDepth];
    parentMatrix(scene, e.current);
    e.clean = 0;
    e.rotationCount = 0;
    e.pendingCount = 0;
    float* v = e.*vector;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

}  // namespace

void Vantrel3D::translate(float x, float y, float z) { restartEntry(*this, &TransformEntry::translation, x, y, z); }

void Vantrel3D::scale(float x, float y, float z) { restartEntry(*this, &TransformEntry::scale, x, y, z); }

void Vantrel3D::rotate(float angle, float x, float y, float z) {
    TransformEntry& e = transforms[transformDepth];
    e.clean = 0;
    if (e.rotationCount >= TRANSFORM_ROTATIONS) return;
    e.rotations[e.rotationCount++] = TransformRotation{angle, x, y, z};
}

void Vantrel3D::multMatrix(const float m[16]) {
    TransformEntry& e = transforms[transformDepth];
    e.clean = 0;
    if (e.pendingCount >= TRANSFORM_MATRICES) return;
    std::memcpy(e.pending[e.pendingCount++], m, sizeof e.pending[0]);
}

void Vantrel3D::pushTransform() {
    flattenTransform();
    if (transformDepth >= TRANSFORM_DEPTH - 1) return;
    const TransformEntry& parent = transforms[transformDepth];
    TransformEntry& child = transforms[++transformDepth];
    child.makeIdentity();
    std::memcpy(child.current, parent.current, sizeof child.current);
}

void Vantrel3D::popTransform() {
    if (transformDepth > 0) {
        --transformDepth;
        return;
    }
    transforms[0].makeIdentity();
}

void Vantrel3D::resetTransforms() {
    transformDepth = 0;
    transforms[0].makeIdentity();
}

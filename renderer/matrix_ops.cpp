// The matrix op handlers: each changes the top of the current stack.
#include "renderer/gl_assert.h"
#include "renderer/gl_constants.h"
#include "renderer/op_handlers.h"

namespace {

// matrix_index is 0, 1 or 2 as set by glopMatrixMode, and matrix_stack_ptr holds the current top
// of each stack.
FixedMatrix4* top(GLContext* c) { return c->matrix_stack_ptr[c->matrix_index]; }

// The 16 values of a load or multiply record arrive in column order.
void matrixFromColumns(FixedMatrix4* m, const GLParam* values) {
    // values[i] goes to row i % 4, column i / 4, so values 12 to 14 become m[0..2][3], the
    // translation column.
    for (int i = 0; i < 16; ++i) m->m[i % 4][i / 4] = values[i].f;
}

void multiplyTop(GLContext* c, const FixedMatrix4* m) {
    // The new top is top x m, so m applies to vertices before the existing transform.
    matrixMultiplyInPlace(top(c), m);
    c->matrices_changed = 1;
}

// Rotation about an axis of two or three non-zero components, normalised
// first; false when the axis has no length.
bool rotationAboutAxis(FixedMatrix4* r, sll t, sll x, sll y, sll z) {
    // This is the squared length; the square root is taken only after the zero check.
    sll length = fixedAdd(fixedAdd(fixedMul(x, x), fixedMul(y, y)), fixedMul(z, z));
    if (length == 0) return false;
    sll k = fixedReciprocal(fixedSqrt(length));
    x = fixedMul(x, k);
    y = fixedMul(y, k);
    z = fixedMul(z, k);
    sll c = fixedCos(t);
    sll s = fixedSin(t);
    sll d = fixedSub(FIXED_ONE, c);
    // Each diagonal entry is u^2 + cos t x (1 - u^2), and each off-diagonal entry is u v (1 - cos
    // t) plus or minus the third component times sin t, as in the axis-angle rotation formula.
    auto diagonal = [c](sll u) {
        sll uu = fixedMul(u, u);
        return fixedAdd(uu, fixedMul(c, fixedSub(FIXED_ONE, uu)));
    };
    auto product = [d](sll u, sll v) { return fixedMul(fixedMul(u, v), d); };
    matrixIdentity(r);
    r->m[0][0] = diagonal(x);
    r->m[1][1] = diagonal(y);
    r->m[2][2] = diagonal(z);
    r->m[0][1] = fixedSub(product(x, y), fixedMul(z, s));
    r->m[1][0] = fixedAdd(product(x, y), fixedMul(z, s));
    r->m[0][2] = fixedAdd(product(z, x), fixedMul(y, s));
    r->m[2][0] = fixedSub(product(z, x), fixedMul(y, s));
    r->m[1][2] = fixedSub(product(y, z), fixedMul(x, s));
    r->m[2][1] = fixedAdd(product(y, z), fixedMul(x, s));
    return true;
}

}  // namespace

void glopMatrixMode(GLContext* c, GLParam* p) {
    switch (p[1].i) {
        case GL_MODELVIEW: c->matrix_index = 0; break;
        case GL_PROJECTION: c->matrix_index = 1; break;
        case GL_TEXTURE: c->matrix_index = 2; break;
        default: GL_CHECK(false, "0", "void glopMatrixMode(GLContext*, GLParam*)");
    }
}

// The top is replaced, not multiplied.
void glopLoadMatrix(GLContext* c, GLParam* p) {
    matrixFromColumns(top(c), p + 1);
    c->matrices_changed = 1;
}

void glopLoadIdentity(GLContext* c, GLParam*) {
    matrixIdentity(top(c));
    c->matrices_changed = 1;
}

void glopMultMatrix(GLContext* c, GLParam* p) {
    FixedMatrix4 m;
    matrixFromColumns(&m, p + 1);
    multiplyTop(c, &m);
}

void glopPushMatrix(GLContext* c, GLParam*) {
    int n = c->matrix_index;
    // The check compares the depth after the push with the stack's maximum. The new top starts as
    // a copy of the old one.
    GL_CHECK((c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1) < c->matrix_stack_depth_max[n],
             "(c->matrix_stack_ptr[n] - c->matrix_stack[n] + 1 ) < c->matrix_stack_depth_max[n]",
             "void glopPushMatrix(GLContext*, GLParam*)");
    FixedMatrix4* previous = c->matrix_stack_ptr[n]++;
    matrixCopy(c->matrix_stack_ptr[n], previous);
    c->matrices_changed = 1;
}

void glopPopMatrix(GLContext* c, GLParam*) {
    int n = c->matrix_index;
    GL_CHECK(c->matrix_stack_ptr[n] > c->matrix_stack[n], "c->matrix_stack_ptr[n] > c->matrix_stack[n]",
             "void glopPopMatrix(GLContext*, GLParam*)");
    // The bottom entry cannot be popped; the popped matrix is only left behind, not cleared.
    --c->matrix_stack_ptr[n];
    c->matrices_changed = 1;
}

void glopRotate(GLContext* c, GLParam* p) {
    sll t = fixedDegToRad(p[1].f);
    sll x = p[2].f, y = p[3].f, z = p[4].f;
    // The bits record which components are non-zero: x gives 4, y gives 2 and z gives 1.
    int code = (x != 0 ? 4 : 0) | (y != 0 ? 2 : 0) | (z != 0 ? 1 : 0);
    FixedMatrix4 r;
    switch (code) {
        case 0: matrixIdentity(&r); break;
        // A single non-zero component only needs its sign, so the angle is negated when it is
        // negative. For example, axis (0, -2, 0) at 30 degrees rotates by -30 degrees about y.
        case 4: matrixRotateAxis(&r, x < 0 ? fixedNeg(t) : t, 0); break;
        case 2: matrixRotateAxis(&r, y < 0 ? fixedNeg(t) : t, 1); break;
        case 1: matrixRotateAxis(&r, z < 0 ? fixedNeg(t) : t, 2); break;
        default:
            // If the squared length floors to 0, the top is left unchanged and matrices_changed is
            // not set; an all-zero axis, in contrast, multiplies by the identity and does set it.
            if (!rotationAboutAxis(&r, t, x, y, z)) return;
    }
    multiplyTop(c, &r);
}

void glopTranslate(GLContext* c, GLParam* p) {
    FixedMatrix4* m = top(c);
    sll x = p[1].f, y = p[2].f, z = p[3].f;
    // This computes top x T without a full product: only column 3 changes, gaining m[i][0] x +
    // m[i][1] y + m[i][2] z.
    for (int i = 0; i < 4; ++i) {
        m->m[i][3] = fixedAdd(fixedAdd(fixedAdd(fixedMul(m->m[i][0], x), fixedMul(m->m[i][1], y)),
                                       fixedMul(m->m[i][2], z)),
                              m->m[i][3]);
    }
    c->matrices_changed = 1;
}

void glopScale(GLContext* c, GLParam* p) {
    FixedMatrix4* m = top(c);
    // top x S scales the first three columns only; column 3, the translation, stays.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m->m[i][j] = fixedMul(m->m[i][j], p[1 + j].f);
    c->matrices_changed = 1;
}

void glopFrustum(GLContext* c, GLParam* p) {
    sll l = p[1].f, r = p[2].f, b = p[3].f, t = p[4].f, n = p[5].f, f = p[6].f;
    sll width = fixedReciprocal(fixedSub(r, l));
    sll height = fixedReciprocal(fixedSub(t, b));
    sll depth = fixedReciprocal(fixedSub(f, n));
    FixedMatrix4 m = {};
    m.m[0][0] = fixedMul(fixedShl(n, 1), width);
    m.m[0][2] = fixedMul(fixedAdd(r, l), width);
    m.m[1][1] = fixedMul(fixedShl(n, 1), height);
    m.m[1][2] = fixedMul(fixedAdd(t, b), height);
    m.m[2][2] = fixedMul(fixedNeg(fixedAdd(f, n)), depth);
    m.m[2][3] = fixedMul(fixedNeg(fixedMul(fixedShl(f, 1), n)), depth);
    // The -1 makes clip w the negated eye z. For example, with l = -1, r = 1, b = -1, t = 1, n = 1
    // and f = 3, the diagonal gives 1, 1 and -2, and m[2][3] is -3.
    m.m[3][2] = -FIXED_ONE;
    multiplyTop(c, &m);
}

void glopOrtho(GLContext* c, GLParam* p) {
    sll l = p[1].f, r = p[2].f, b = p[3].f, t = p[4].f, n = p[5].f, f = p[6].f;
    // A zero extent on any axis leaves the top unchanged instead of taking the reciprocal of zero.
    if (r == l || t == b || f == n) return;
    sll ir = fixedReciprocal(fixedSub(r, l));
    sll it = fixedReciprocal(fixedSub(t, b));
    sll inf = fixedReciprocal(fixedSub(f, n));
    FixedMatrix4 m = {};
    // For example, with l = 0 and r = 2, ir = 0.5, so m[0][0] = 1 and m[0][3] = -1, mapping x = 0
    // to -1 and x = 2 to 1.
    m.m[0][0] = fixedShl(ir, 1);
    m.m[0][3] = fixedNeg(fixedMul(fixedAdd(r, l), ir));
    m.m[1][1] = fixedShl(it, 1);
    m.m[1][3] = fixedNeg(fixedMul(fixedAdd(t, b), it));
    m.m[2][2] = fixedNeg(fixedShl(inf, 1));
    m.m[2][3] = fixedNeg(fixedMul(fixedAdd(f, n), inf));
    m.m[3][3] = FIXED_ONE;
    multiplyTop(c, &m);
}

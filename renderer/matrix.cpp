/*
 * Builds every operation from the fixed-point add, multiply and reciprocal primitives. Rotations
 * are assembled in place, and vectors are applied as columns. Where an input would be overwritten,
 * a copy is taken first: matrixMultiplyInPlace multiplies from a copy of a, and matrixInvert hands
 * a scratch copy to the Gauss-Jordan routine because that routine reduces its input to the
 * identity. The inverses differ in their preconditions: Gauss-Jordan reports an exactly zero
 * pivot, matrixInvertRigid assumes an orthonormal upper 3 x 3, and matrix3Invert divides by the
 * cofactor determinant.
 */
#include "renderer/matrix.h"

#include <cstdio>
#include <utility>

namespace {

sll absolute(sll v) { return v < 0 ? fixedNeg(v) : v; }

sll dot3(sll a0, sll a1, sll a2, sll b0, sll b1, sll b2) {
    return fixedAdd(fixedAdd(fixedMul(a0, b0), fixedMul(a1, b1)), fixedMul(a2, b2));
}

}  // namespace

void matrixIdentity(FixedMatrix4* a) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a->m[i][j] = i == j ? FIXED_ONE : 0;
}

// The comparison is exact, so a matrix that differs from the identity by one rounding unit is not
// treated as the identity.
int matrixIsIdentity(const FixedMatrix4* a) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a->m[i][j] != (i == j ? FIXED_ONE : 0)) return 0;
    return 1;
}

void matrixCopy(FixedMatrix4* destination, const FixedMatrix4* source) {
    std::memcpy(destination, source, sizeof *destination);
}

// destination may not be source: the lower triangle would be read after the upper one has already
// been overwritten.
void matrixTranspose(FixedMatrix4* destination, const FixedMatrix4* source) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) destination->m[i][j] = source->m[j][i];
}

void matrixMultiply(FixedMatrix4* destination, const FixedMatrix4* a, const FixedMatrix4* b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            sll sum = 0;
            for (int k = 0; k < 4; ++k) sum = fixedAdd(sum, fixedMul(a->m[i][k], b->m[k][j]));
            destination->m[i][j] = sum;
        }
    }
}

void matrixMultiplyInPlace(FixedMatrix4* a, const FixedMatrix4* b) {
    // The copy is needed because matrixMultiply reads a while it writes destination.
    FixedMatrix4 copy;
    matrixCopy(&copy, a);
    matrixMultiply(a, &copy, b);
}

void matrixTimesVector(FixedVector4* result, const FixedMatrix4* m, const FixedVector4* v) {
    // The inputs are copied before anything is written, so result may be the same object as v.
    const sll in[4] = {v->x, v->y, v->z, v->w};
    sll out[4];
    for (int i = 0; i < 4; ++i) {
        sll sum = 0;
        for (int j = 0; j < 4; ++j) sum = fixedAdd(sum, fixedMul(m->m[i][j], in[j]));
        out[i] = sum;
    }
    *result = vector4Make(out[0], out[1], out[2], out[3]);
}

void matrixTimesPoint(FixedVector3* result, const FixedMatrix4* m, const FixedVector3* v) {
    sll out[3];
    // The translation column is added as if w were 1; row 3 is ignored, so there is no projective
    // divide.
    for (int i = 0; i < 3; ++i)
        out[i] = fixedAdd(dot3(m->m[i][0], m->m[i][1], m->m[i][2], v->x, v->y, v->z), m->m[i][3]);
    *result = vector3Make(out[0], out[1], out[2]);
}

void matrixTimesDirection(FixedVector3* result, const FixedMatrix4* m, const FixedVector3* v) {
    sll out[3];
    for (int i = 0; i < 3; ++i) out[i] = dot3(m->m[i][0], m->m[i][1], m->m[i][2], v->x, v->y, v->z);
    *result = vector3Make(out[0], out[1], out[2]);
}

int matrixInvert(FixedMatrix4* result, const FixedMatrix4* m) {
    FixedMatrix4 work;
    matrixCopy(&work, m);
    return matrixInvertGaussJordan(&result->m[0][0], &work.m[0][0], 4);
}

// r starts as the identity and receives every row operation applied to m, so by the time m has
// been reduced to the identity, r holds the inverse.
int matrixInvertGaussJordan(sll* r, sll* m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) r[i * n + j] = i == j ? FIXED_ONE : 0;

    // For column j, the row at or below the diagonal with the largest magnitude becomes the pivot
    // row (partial pivoting).
    for (int j = 0; j < n; ++j) {
        sll max = m[j * n + j];
        int k = j;
        for (int i = j + 1; i < n; ++i) {
            if (absolute(m[i * n + j]) > absolute(max)) {
                k = i;
                max = m[i * n + j];
            }
        }
        // Only an exactly zero pivot counts as singular; r is then left partly reduced.
        if (max == 0) return 1;

        if (k != j) {
            for (int i = 0; i < n; ++i) {
                std::swap(m[j * n + i], m[k * n + i]);
                std::swap(r[j * n + i], r[k * n + i]);
            }
        }

        sll q = fixedReciprocal(max);
        for (int i = 0; i < n; ++i) {
            m[j * n + i] = fixedMul(m[j * n + i], q);
            r[j * n + i] = fixedMul(r[j * n + i], q);
        }

        // Column j is cleared from every other row, above as well as below the diagonal, so no
        // back substitution is needed.
        for (int l = 0; l < n; ++l) {
            if (l == j) continue;
            sll t = m[l * n + j];
            for (int i = 0; i < n; ++i) {
                m[l * n + i] = fixedSub(m[l * n + i], fixedMul(m[j * n + i], t));
                r[l * n + i] = fixedSub(r[l * n + i], fixedMul(r[j * n + i], t));
            }
        }
    }
    return 0;
}

// The transpose of the upper 3 x 3 serves as its inverse, and the translation becomes -R^T t. For
// example, a pure translation (1, 2, 3) inverts to (-1, -2, -3). The bottom row is set to 0 0 0 1
// whatever the input holds.
void matrixInvertRigid(FixedMatrix4* result, const FixedMatrix4* m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) result->m[i][j] = m->m[j][i];
    for (int j = 0; j < 3; ++j) result->m[3][j] = 0;
    result->m[3][3] = FIXED_ONE;
    // Entry i is the dot product of column i of R with the translation column t.
    for (int i = 0; i < 3; ++i)
        result->m[i][3] = fixedNeg(dot3(m->m[0][i], m->m[1][i], m->m[2][i], m->m[0][3], m->m[1][3], m->m[2][3]));
}

void matrix3Invert(sll r[9], const sll m[9]) {
    auto at = [m](int i, int j) { return m[3 * i + j]; };
    auto minor = [&](int i0, int i1, int j0, int j1) {
        return fixedSub(fixedMul(at(i0, j0), at(i1, j1)), fixedMul(at(i0, j1), at(i1, j0)));
    };
    // Cofactor (i, j) with the sign folded into the cyclic index order.
    sll cofactor[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cofactor[i][j] = minor((i + 1) % 3, (i + 2) % 3, (j + 1) % 3, (j + 2) % 3);
    // The determinant is expanded along row 0.
    sll determinant = dot3(at(0, 0), at(0, 1), at(0, 2), cofactor[0][0], cofactor[0][1], cofactor[0][2]);
    sll inverse = fixedReciprocal(determinant);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = fixedMul(cofactor[j][i], inverse);
}

void matrixRotateAxis(FixedMatrix4* r, sll t, int axis) {
    matrixIdentity(r);
    // v and w are the other two axes in cyclic order (0 gives 1, 2; 1 gives 2, 0; 2 gives 0, 1),
    // which puts the sine's sign right for each axis. For example, axis 2 at 90 degrees gives
    // m[0][1] = -1 and m[1][0] = 1, so x maps to y.
    int v = (axis + 1) % 3;
    int w = (axis + 2) % 3;
    sll c = fixedCos(t);
    sll s = fixedSin(t);
    r->m[v][v] = c;
    r->m[v][w] = fixedNeg(s);
    r->m[w][v] = s;
    r->m[w][w] = c;
}

int vectorNormalize(FixedVector3* v) {
    // For example, (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    sll length = fixedSqrt(dot3(v->x, v->y, v->z, v->x, v->y, v->z));
    if (length == 0) return 1;
    v->x = fixedDiv(v->x, length);
    v->y = fixedDiv(v->y, length);
    v->z = fixedDiv(v->z, length);
    return 0;
}

FixedVector3 vector3Make(sll x, sll y, sll z) { return FixedVector3{x, y, z}; }

FixedVector4 vector4Make(sll x, sll y, sll z, sll w) { return FixedVector4{x, y, z, w}; }

void vector3Copy(FixedVector3* destination, const FixedVector3* source) { *destination = *source; }

void printMatrix(const FixedMatrix4* m) {
    for (int j = 0; j < 4; ++j)
        std::printf("%f %f %f %f\n", fixedToDouble(m->m[0][j]), fixedToDouble(m->m[1][j]),
                    fixedToDouble(m->m[2][j]), fixedToDouble(m->m[3][j]));
}

// Fixed-point 4 x 4 matrices and vectors: products, inverses, rotations and
// normalisation, every product floored separately as `fixedMul` does.
//
// Matrices are row-major, element (i, j) is m[i][j]; vectors are columns, so
// M applied to v is M.v and in A x B the matrix B applies first.
#pragma once

#include "renderer/fixed_point.h"

struct FixedMatrix4 {
    sll m[4][4];
};

struct FixedVector3 {
    sll x, y, z;
};

struct FixedVector4 {
    sll x, y, z, w;
};

static_assert(sizeof(FixedMatrix4) == 128, "a matrix is 16 sll");
static_assert(sizeof(FixedVector3) == 24 && sizeof(FixedVector4) == 32, "vectors are packed sll");

void matrixIdentity(FixedMatrix4* a);
int matrixIsIdentity(const FixedMatrix4* a);
void matrixCopy(FixedMatrix4* destination, const FixedMatrix4* source);
void matrixTranspose(FixedMatrix4* destination, const FixedMatrix4* source);
// destination := a x b; destination may not be a or b.
void matrixMultiply(FixedMatrix4* destination, const FixedMatrix4* a, const FixedMatrix4* b);
// a := a x b.
void matrixMultiplyInPlace(FixedMatrix4* a, const FixedMatrix4* b);

void matrixTimesVector(FixedVector4* result, const FixedMatrix4* m, const FixedVector4* v);
// Rows 0..2 of m applied to (x, y, z, 1).
void matrixTimesPoint(FixedVector3* result, const FixedMatrix4* m, const FixedVector3* v);
// The upper 3 x 3 of m applied to v.
void matrixTimesDirection(FixedVector3* result, const FixedMatrix4* m, const FixedVector3* v);

// 0 on success, 1 when m is singular (result then holds a partial result).
int matrixInvert(FixedMatrix4* result, const FixedMatrix4* m);
// n x n Gauss-Jordan inverse with pivot search over matrices stored row
// after row; `work` is destroyed.
int matrixInvertGaussJordan(sll* result, sll* work, int n);
// Inverse of a rotation plus translation.
void matrixInvertRigid(FixedMatrix4* result, const FixedMatrix4* m);
// 3 x 3 inverse by cofactors over the determinant; result[i][j] is entry 3i + j.
void matrix3Invert(sll result[9], const sll m[9]);
// Rotation by `radians` about axis 0 (x), 1 (y) or 2 (z).
void matrixRotateAxis(FixedMatrix4* result, sll radians, int axis);

// Scales v to length 1; returns 1 (v unchanged) when its length is 0.
int vectorNormalize(FixedVector3* v);
FixedVector3 vector3Make(sll x, sll y, sll z);
FixedVector4 vector4Make(sll x, sll y, sll z, sll w);
void vector3Copy(FixedVector3* destination, const FixedVector3* source);

// Column by column, one column a line, "%f %f %f %f\n" on standard output.
void printMatrix(const FixedMatrix4* m);

// Single-float helpers on 4 x 4 matrices of 16 floats in column order
// (element 4 * column + row, as glMultMatrixf reads them), for the transform
// stack, the camera and the queries that place points in the world.
#pragma once

void identity4f(float out[16]);
// out := a x b (b applied to a vertex first). out may alias a or b.
void multiply4f(const float a[16], const float b[16], float out[16]);
// out := m x (in, 1), the w row dropped (affine use). out may alias in.
void transformPoint4f(const float m[16], const float in[3], float out[3]);
// out := m x in, all four rows. out may alias in.
void transformVector4f(const float m[16], const float in[4], float out[4]);
// General inverse by cofactors and the determinant. Returns false and makes
// out the identity when the determinant is exactly 0. out may alias m.
bool invert4f(const float m[16], float out[16]);

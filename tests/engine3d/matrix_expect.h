// Test help for 4 x 4 column-order matrices: the identity, the renderer's
// matrices read back, and a comparison with a peer's within a relative
// tolerance.
#pragma once

#include "engine3d/matrix4f.h"
#include "renderer/gl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Matrix = std::vector<float>;

inline Matrix identityMatrix() {
    Matrix m(16);
    identity4f(m.data());
    return m;
}

inline Matrix rendererMatrix(int pname) {
    Matrix out(16);
    glGetFloatv(pname, out.data());
    return out;
}

// Each element within tolerance times the larger of 1 and the peer's
// element (the renderer keeps its matrices in 32.32 fixed point, truncated).
inline ::testing::AssertionResult matricesNear(const Matrix& ours, const Matrix& theirs, float tolerance) {
    for (int k = 0; k < 16; ++k) {
        const float scale = std::fmax(1.0f, std::fabs(theirs[k]));
        if (!(std::fabs(ours[k] - theirs[k]) <= tolerance * scale))
            return ::testing::AssertionFailure() << "element " << k << ": ours " << ours[k] << ", peer " << theirs[k];
    }
    return ::testing::AssertionSuccess();
}

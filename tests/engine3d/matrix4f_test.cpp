// The float matrix helpers: products in column order, point and vector
// transforms, and the cofactor inverse the queries rely on.
#include "engine3d/matrix4f.h"
#include "tests/engine3d/matrix_expect.h"

#include <cstring>
#include <string>

namespace {

Matrix product(const float a[16], const float b[16]) {
    Matrix out(16);
    multiply4f(a, b, out.data());
    return out;
}

TEST(Matrix4f, ProductAppliesTheRightFactorFirst) {
    // Translation by (1, 2, 3) times a scale by 2: a point is scaled, then moved.
    const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const float s[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const Matrix ts = product(t, s);
    const float p[3] = {1, 1, 1};
    float q[3];
    transformPoint4f(ts.data(), p, q);
    EXPECT_EQ(std::vector<float>(q, q + 3), (std::vector<float>{3, 4, 5}));
    const float v[4] = {1, 1, 1, 0};
    float w[4];
    transformVector4f(ts.data(), v, w);
    EXPECT_EQ(std::vector<float>(w, w + 4), (std::vector<float>{2, 2, 2, 0}));

    // The result may be written over either factor.
    float a[16], b[16];
    std::memcpy(a, t, sizeof a);
    multiply4f(a, s, a);
    EXPECT_EQ(Matrix(a, a + 16), ts);
    std::memcpy(b, s, sizeof b);
    multiply4f(t, b, b);
    EXPECT_EQ(Matrix(b, b + 16), ts);
}

TEST(Matrix4f, InverseTimesMatrixIsTheIdentity) {
    struct Case {
        const char* name;
        float m[16];
    };
    const Case cases[] = {
        {"general affine", {0.5f, 1, -2, 0, 3, 0.25f, 1.5f, 0, -1, 2, 0.75f, 0, 4, -3, 2, 1}},
        {"perspective", {1.299f, 0, 0, 0, 0, 1.732f, 0, 0, 0, 0, -1.002f, -1, 0, 0, -2.002f, 0}},
        {"rotation, non-uniform scale and translation", {0, 3, 0, 0, -0.5f, 0, 0, 0, 0, 0, 7, 0, 10, -20, 30, 1}},
        {"full, no zero", {2, -1, 0.5f, 0.25f, 1, 3, -2, 1, 0.5f, 0.75f, 4, -1, 1, 2, 3, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float inverse[16];
        ASSERT_TRUE(invert4f(k.m, inverse));
        EXPECT_TRUE(matricesNear(product(k.m, inverse), identityMatrix(), 1e-5f));
        EXPECT_TRUE(matricesNear(product(inverse, k.m), identityMatrix(), 1e-5f));
        // In place.
        float m[16];
        std::memcpy(m, k.m, sizeof m);
        ASSERT_TRUE(invert4f(m, m));
        EXPECT_EQ(Matrix(m, m + 16), Matrix(inverse, inverse + 16));
    }
}

TEST(Matrix4f, SingularMatrixGivesTheIdentity) {
    // Third column twice the first: determinant exactly 0.
    const float singular[16] = {1, 2, 3, 0, 0, 1, 4, 0, 2, 4, 6, 0, 5, 6, 7, 1};
    const float zero[16] = {};
    for (const float* m : {singular, zero}) {
        float out[16];
        std::memset(out, 0x7f, sizeof out);
        EXPECT_FALSE(invert4f(m, out));
        EXPECT_EQ(Matrix(out, out + 16), identityMatrix());
    }
}

}  // namespace

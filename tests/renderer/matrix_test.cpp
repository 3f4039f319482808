/*
 * Tests the fixed-point matrix library directly (normalising, general, rigid and 3 by 3 inversion,
 * matrix-vector products and printing), then the gl matrix operations as they appear on the
 * context's three stacks. Where rounding is pinned, results are compared to the exact unit;
 * elsewhere products are compared with the identity within 1e-7. The operation tests read stack
 * tops, pointers and the change flag after each call, with stack 0 as modelview, 1 as projection
 * and 2 as texture.
 */
#include "renderer_fixture.h"

#include <cmath>
#include <functional>

namespace {

constexpr sll ONE = FIXED_ONE;

// Expected outputs are exact to the last unit, so any change in the root or division rounding
// shows here.
TEST(MatrixLibrary, NormalisesToTheExactWorkedValues) {
    struct {
        FixedVector3 in, out;
    } cases[] = {
        {{3 * ONE, 4 * ONE, 0}, {0x99999999LL, 0xCCCCCCCCLL, 0}},
        {{ONE, ONE, ONE}, {0x93CD3A2CLL, 0x93CD3A2CLL, 0x93CD3A2CLL}},
        {{-3 * ONE, 4 * ONE, 12 * ONE}, {-0x3B13B139LL, 0x4EC4EC4CLL, 0xEC4EC4E4LL}},
    };
    for (auto& c : cases) {
        FixedVector3 v = c.in;
        // 0 reports a normalised vector; a zero vector returns 1, and its x stays 0.
        EXPECT_EQ(vectorNormalize(&v), 0);
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
    FixedVector3 zero = {0, 0, 0};
    EXPECT_EQ(vectorNormalize(&zero), 1);
    EXPECT_EQ(zero.x, 0);
}

TEST(MatrixLibrary, InvertsWithPivotSearchAndReportsSingularMatrices) {
    FixedMatrix4 zero = {}, result;
    // A return of 1 reports a singular matrix; the all-zero matrix has no usable pivot in any
    // column.
    EXPECT_EQ(matrixInvert(&result, &zero), 1);

    // (0, 0) is 0: only a row swap makes this invertible. Each pivot of
    // 1.0 is scaled by its reciprocal, one unit short.
    FixedMatrix4 swap = {};
    swap.m[0][1] = swap.m[1][0] = swap.m[2][2] = swap.m[3][3] = ONE;
    ASSERT_EQ(matrixInvert(&result, &swap), 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(result.m[i][j], swap.m[i][j] ? ONE - 1 : 0) << i << "," << j;

    // A general matrix times its inverse is the identity within rounding.
    const double values[16] = {2, -1, 0.5, 3, 1, 4, -2, 0.25, 0, 1.5, 3, -1, 0.5, 0, 1, 2};
    FixedMatrix4 m, product;
    // Converts each double to fixed point by scaling by 2^32 and truncating toward zero.
    for (int k = 0; k < 16; ++k) m.m[k / 4][k % 4] = static_cast<sll>(values[k] * 4294967296.0);
    ASSERT_EQ(matrixInvert(&result, &m), 0);
    // m times its inverse; the 1e-7 bound absorbs rounding in the fixed-point products.
    matrixMultiply(&product, &m, &result);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(fixedToDouble(product.m[i][j]), i == j ? 1.0 : 0.0, 1e-7);
}

TEST(MatrixLibrary, RigidAndThreeByThreeInversesUndoTheirMatrix) {
    FixedMatrix4 rotation, rigid, inverse, product;
    matrixRotateAxis(&rotation, fixedDegToRad(40 * ONE), 1);
    matrixCopy(&rigid, &rotation);
    // Adding a translation column of (5, -2, 0.5) to the rotation gives the rigid matrix that
    // matrixInvertRigid expects.
    rigid.m[0][3] = 5 * ONE;
    rigid.m[1][3] = -2 * ONE;
    rigid.m[2][3] = ONE / 2;
    matrixInvertRigid(&inverse, &rigid);
    matrixMultiply(&product, &rigid, &inverse);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(fixedToDouble(product.m[i][j]), i == j ? 1.0 : 0.0, 1e-7);

    // Row-major: element 3 * i + k is row i, column k, which is how the check below multiplies it.
    const sll m3[9] = {2 * ONE, ONE, 0, -ONE, 3 * ONE, ONE / 2, ONE / 4, 0, 4 * ONE};
    sll r3[9];
    matrix3Invert(r3, m3);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += fixedToDouble(m3[3 * i + k]) * fixedToDouble(r3[3 * k + j]);
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-7) << i << "," << j;
        }
    }
}

TEST(MatrixLibrary, VectorProductsUseRowsOfTheMatrix) {
    FixedMatrix4 m;
    matrixIdentity(&m);
    m.m[0][1] = 2 * ONE;
    m.m[0][3] = 10 * ONE;
    m.m[3][0] = ONE;
    FixedVector3 v = vector3Make(ONE, 3 * ONE, 5 * ONE), out;
    matrixTimesPoint(&out, &m, &v);
    // Row 0 is (1, 2, 0, 10): 1*1 + 2*3 + 0*5 + 10 = 17, because a point takes the translation.
    EXPECT_EQ(out.x, 17 * ONE);
    matrixTimesDirection(&out, &m, &v);
    // A direction drops the translation: 1 + 6 = 7.
    EXPECT_EQ(out.x, 7 * ONE);
    FixedVector4 v4 = vector4Make(ONE, 3 * ONE, 5 * ONE, 2 * ONE), out4;
    matrixTimesVector(&out4, &m, &v4);
    // With w = 2 the translation counts twice: 1 + 6 + 20 = 27; w comes from row 3, (1, 0, 0, 1),
    // so 1*1 + 1*2 = 3.
    EXPECT_EQ(out4.x, 27 * ONE);
    EXPECT_EQ(out4.w, 3 * ONE);
}

TEST(MatrixLibrary, PrintsColumnByColumn) {
    FixedMatrix4 m;
    matrixIdentity(&m);
    m.m[0][3] = 2 * ONE;
    testing::internal::CaptureStdout();
    printMatrix(&m);
    // The 2 set at row 0, column 3 leads the fourth line, so each printed line is one column, with
    // six decimals per value.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1.000000 0.000000 0.000000 0.000000\n0.000000 1.000000 0.000000 0.000000\n"
              "0.000000 0.000000 1.000000 0.000000\n2.000000 0.000000 0.000000 1.000000\n");
}

class MatrixOps : public RendererTest {};

TEST_F(MatrixOps, StartWithIdentitiesAndTheModelviewStackCurrent) {
    // Index 0 is modelview; each stack pointer starts on its base, which holds an identity.
    EXPECT_EQ(c->matrix_index, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c->matrix_stack_ptr[k], c->matrix_stack[k]);
        EXPECT_EQ(matrixIsIdentity(top(k)), 1);
    }
    // Depth limits: 32 for modelview and 8 each for projection and texture.
    EXPECT_EQ(c->matrix_stack_depth_max[0], 32);
    EXPECT_EQ(c->matrix_stack_depth_max[1], 8);
    EXPECT_EQ(c->matrix_stack_depth_max[2], 8);
}

TEST_F(MatrixOps, RotateOrthoTranslateAndLoadGiveTheWorkedValues) {
    glRotatef(30, 0, 0, 1);
    EXPECT_EQ(top(0)->m[0][0], 0xDDB3D758LL);
    EXPECT_EQ(top(0)->m[1][1], 0xDDB3D758LL);
    // A positive angle about +z gives a negative m[0][1] and a positive m[1][0], turning x towards
    // y.
    EXPECT_EQ(top(0)->m[0][1], -0x7FFFFFDELL);
    EXPECT_EQ(top(0)->m[1][0], 0x7FFFFFDELL);

    glLoadIdentity();
    glOrtho(0, 320, 240, 0, -1, 1);
    // The second diagonal entry is negative because bottom (240) lies above top (0); every value
    // is pinned to the unit, including reciprocal rounding.
    const sll diagonal[4] = {0x1999998LL, -0x2222222LL, -0xFFFFFFFELL, ONE};
    const sll column3[3] = {-0xFFFFFF00LL, 0xFFFFFFF0LL, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(0)->m[i][i], diagonal[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(top(0)->m[i][3], column3[i]) << i;

    glLoadIdentity();
    glTranslatef(1, 2, 3);
    // Translation fills column 3 with (1, 2, 3) and leaves 1 in row 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(top(0)->m[i][3], (i == 3 ? 1 : i + 1) * ONE) << i;

    float m[16];
    for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(k);
    glLoadMatrixf(m);
    // Floats load in column order: m[4] lands at row 0, column 1 and m[1] at row 1, column 0.
    EXPECT_EQ(top(0)->m[0][1], 4 * ONE);
    EXPECT_EQ(top(0)->m[1][0], ONE);
}

TEST_F(MatrixOps, RotationAxisLengthSignAndZeroAxis) {
    auto rotated = [this](float a, float x, float y, float z) {
        glLoadIdentity();
        glRotatef(a, x, y, z);
        return *top(0);
    };
    auto same = [](const FixedMatrix4& a, const FixedMatrix4& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Axis length does not matter: (2, 0, 0) gives the same bits as (1, 0, 0).
    EXPECT_TRUE(same(rotated(90, 1, 0, 0), rotated(90, 2, 0, 0)));
    // A negative axis turns the other way (the negated angle may differ
    // from -90 degrees converted by one unit).
    FixedMatrix4 back = rotated(90, -1, 0, 0), forth = rotated(90, 1, 0, 0);
    // Turning +90 degrees about +x sends y to +z, so row 2, column 1 is exactly one.
    EXPECT_EQ(forth.m[2][1], ONE);
    EXPECT_NEAR(fixedToDouble(back.m[2][1]), -1.0, 1e-9);
    EXPECT_NEAR(fixedToDouble(back.m[1][2]), 1.0, 1e-9);
    FixedMatrix4 identity;
    matrixIdentity(&identity);
    // An axis of (0, 0, 0) leaves the freshly loaded identity as it is.
    EXPECT_TRUE(same(rotated(50, 0, 0, 0), identity));
    // A tiny y component takes the general path; the sense stays the same.
    FixedMatrix4 single = rotated(30, 0, 0, 1), general = rotated(30, 0, 1e-9f, 1);
    EXPECT_GT(general.m[1][0], 0);
    EXPECT_NEAR(fixedToDouble(general.m[1][0]), fixedToDouble(single.m[1][0]), 1e-6);
}

TEST_F(MatrixOps, EveryOpButModeAndEmptyOrthoFlagsTheDerivedMatrices) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct {
        const char* name;
        std::function<void()> op;
        int flagged;
    } cases[] = {
        {"load identity", glLoadIdentity, 1},
        {"load", [&] { glLoadMatrixf(m); }, 1},
        {"multiply", [&] { glMultMatrixf(m); }, 1},
        {"push", [] { glPushMatrix(); }, 1},
        {"pop", [] { glPopMatrix(); }, 1},
        {"rotate", [] { glRotatef(10, 1, 1, 0); }, 1},
        {"translate", [] { glTranslatef(1, 0, 0); }, 1},
        {"scale", [] { glScalef(1, 2, 1); }, 1},
        {"frustum", [] { glFrustum(-1, 1, -1, 1, 1, 10); }, 1},
        {"ortho", [] { glOrtho(-1, 1, -1, 1, -1, 1); }, 1},
        {"ortho with left = right", [] { glOrtho(1, 1, -1, 1, -1, 1); }, 0},
        {"ortho with near = far", [] { glOrtho(-1, 1, -1, 1, 2, 2); }, 0},
        {"mode", [] { glMatrixMode(GL_TEXTURE); }, 0},
        {"rotate about an axis of no length", [] { glRotatef(10, 0x1p-32f, 0x1p-32f, 0); }, 0},
        {"rotate about no axis", [] { glRotatef(10, 0, 0, 0); }, 1},
    };
    // Every op acts on the texture stack; the push comes before the pop, so the stack returns to
    // its base. An axis with components of 2^-32 is neither flagged nor applied, while an axis
    // that is exactly zero is flagged.
    glMatrixMode(GL_TEXTURE);
    for (auto& k : cases) {
        // Reset before each op so the flag shows that op alone; an op that does not flag must also
        // leave the texture top unchanged bit for bit.
        c->matrices_changed = 0;
        FixedMatrix4 before = *top(2);
        k.op();
        EXPECT_EQ(c->matrices_changed, k.flagged) << k.name;
        if (!k.flagged) {
            EXPECT_EQ(std::memcmp(&before, top(2), sizeof before), 0) << k.name;
        }
    }
}

TEST_F(MatrixOps, ThirtyOneModelviewPushesFitAndPopRestores) {
    for (int i = 0; i < 31; ++i) {
        glTranslatef(1, 0, 0);
        glPushMatrix();
    }
    // 31 pushes put the pointer 31 entries above the base, one short of the modelview limit of 32.
    EXPECT_EQ(c->matrix_stack_ptr[0] - c->matrix_stack[0], 31);
    EXPECT_EQ(top(0)->m[0][3], 31 * ONE);
    glLoadIdentity();
    glPopMatrix();
    // The pop discards the identity and restores the copy below it, which also carries all 31
    // translations.
    EXPECT_EQ(top(0)->m[0][3], 31 * ONE);
    glMatrixMode(GL_PROJECTION);
    for (int i = 0; i < 7; ++i) glPushMatrix();
    // Seven pushes fit within the projection limit of 8.
    EXPECT_EQ(c->matrix_stack_ptr[1] - c->matrix_stack[1], 7);
}

TEST_F(MatrixOps, FrustumBuildsThePerspectiveMatrix) {
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 3);
    const FixedMatrix4* t = top(1);
    EXPECT_NEAR(fixedToDouble(t->m[0][0]), 1.0, 1e-8);
    EXPECT_NEAR(fixedToDouble(t->m[1][1]), 1.0, 1e-8);
    EXPECT_NEAR(fixedToDouble(t->m[2][2]), -2.0, 1e-8);
    // With near 1 and far 3: -(far + near) / (far - near) = -2, and -2 * far * near / (far - near)
    // = -3.
    EXPECT_NEAR(fixedToDouble(t->m[2][3]), -3.0, 1e-8);
    // Row 3 is (0, 0, -1, 0), which copies minus eye z into clip w.
    EXPECT_EQ(t->m[3][2], -ONE);
    EXPECT_EQ(t->m[3][3], 0);
    // A zero width is not detected: the reciprocal of 0 is used.
    glLoadIdentity();
    glFrustum(1, 1, -1, 1, 1, 3);
    EXPECT_EQ(top(1)->m[0][0], fixedMul(2 * ONE, -0x40LL));
}

}  // namespace

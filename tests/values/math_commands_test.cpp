// The degree-based trigonometry, the number commands and the box test.
#include "values/math_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// NaN serves both as an input and as the marker in MathRow::expected that makes checkRows accept
// any NaN result, whatever its sign.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// One checked result: got is computed while the table is built, before checkRows runs, and what is
// attached through SCOPED_TRACE so a failure names its row.
struct MathRow {
    const char* what;
    double got;
    double expected;  // NaN: the result must be a NaN
    double tolerance; // 0: exact, the sign of a zero included
};

// Each row gets one of three checks: an expected NaN passes on any NaN, a zero tolerance asks for
// exact equality, and any other tolerance uses EXPECT_NEAR.
void checkRows(const std::vector<MathRow>& rows) {
    for (const MathRow& row : rows) {
        SCOPED_TRACE(row.what);
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(row.got)) << row.got;
        } else if (row.tolerance == 0) {
            EXPECT_EQ(row.got, row.expected);
            // Because -0.0 == 0.0 compares true, equality alone would accept either zero;
            // comparing signbit tells them apart, so "sin 0" must give +0 and "abs -0" must give
            // -0.0.
            EXPECT_EQ(std::signbit(row.got), std::signbit(row.expected));
        } else {
            EXPECT_NEAR(row.got, row.expected, row.tolerance);
        }
    }
}

// Rows with tolerance 0, such as sin 90 = 1, cos 180 = -1 and asin 1 = 90, demand exact results at
// those angles. Arguments past ±1 give the end angle rather than NaN: asin 2 is 90, asin -inf is
// -90 and acos -5 is 180.
TEST(MathCommands, TrigonometryInDegrees) {
    checkRows({
        {"sin 90", sinDegrees(90), 1, 0},
        {"sin 0", sinDegrees(0), 0, 0},
        {"sin 30", sinDegrees(30), 0.5, 1e-15},
        {"sin -270", sinDegrees(-270), 1, 1e-15},
        {"cos 180", cosDegrees(180), -1, 0},
        {"cos 60", cosDegrees(60), 0.5, 1e-15},
        {"tan 45", tanDegrees(45), 1, 1e-15},
        {"tan -45", tanDegrees(-45), -1, 1e-15},
        {"atan2 1 0", atan2Degrees(1, 0), 90, 1e-13},
        {"atan2 0 -1", atan2Degrees(0, -1), 180, 1e-13},
        {"atan2 -1 -1", atan2Degrees(-1, -1), -135, 1e-13},
        {"atan2 0 1", atan2Degrees(0, 1), 0, 0},
        {"asin 1", asinDegrees(1), 90, 0},
        {"asin 2", asinDegrees(2), 90, 0},
        {"asin -1", asinDegrees(-1), -90, 0},
        {"asin -inf", asinDegrees(-INF), -90, 0},
        {"asin 0.5", asinDegrees(0.5), 30, 1e-13},
        {"acos 1", acosDegrees(1), 0, 0},
        {"acos -1", acosDegrees(-1), 180, 0},
        {"acos -5", acosDegrees(-5), 180, 0},
        {"acos 0.5", acosDegrees(0.5), 60, 1e-13},
        {"acos 0", acosDegrees(0), 90, 1e-13},
        // A NaN passes the clamps; infinities go to the maths library.
        {"asin nan", asinDegrees(NaN), NaN, 0},
        {"acos nan", acosDegrees(NaN), NaN, 0},
        {"sin inf", sinDegrees(INF), NaN, 0},
        {"cos nan", cosDegrees(NaN), NaN, 0},
    });
    // The radian factor is 180 / pi as a double.
    EXPECT_EQ(DEGREES_PER_RADIAN, 180.0 / M_PI);
}

// power follows the maths library's cases: a negative base with a fractional exponent gives NaN,
// and 0 to the power -1 gives +inf. squareRoot of -1 is NaN.
TEST(MathCommands, PowerRootAndAbsoluteValue) {
    checkRows({
        {"2^10", power(2, 10), 1024, 0},
        {"2^-1", power(2, -1), 0.5, 0},
        {"9^0.5", power(9, 0.5), 3, 0},
        {"-8^(1/3)", power(-8, 1.0 / 3), NaN, 0},
        {"0^-1", power(0, -1), INF, 0},
        {"sqrt 2", squareRoot(2), std::sqrt(2.0), 0},
        {"sqrt 0", squareRoot(0), 0, 0},
        {"sqrt -1", squareRoot(-1), NaN, 0},
        {"sqrt inf", squareRoot(INF), INF, 0},
        {"abs -3", absoluteValue(-3), 3, 0},
        {"abs 2.5", absoluteValue(2.5), 2.5, 0},
        {"abs -0", absoluteValue(-0.0), -0.0, 0},
        {"abs -inf", absoluteValue(-INF), INF, 0},
        {"abs nan", absoluteValue(NaN), NaN, 0},
    });
    // A negative NaN keeps its sign bit.
    EXPECT_TRUE(std::signbit(absoluteValue(-NaN)));
}

// Both operands are truncated to integers, so 7.9 mod 3.9 is 7 mod 3 = 1, and the result takes the
// dividend's sign (-7 mod 3 = -1, 7 mod -3 = 1). A divisor of 0, one that truncates to 0 (±0.5),
// or a NaN on either side gives 0, and so do the INT_MIN by -1 cases. Operands outside int32
// saturate: 1e20 becomes 2147483647, and 2147483647 mod 7 = 1; inf becomes 2147483647, so 10 mod
// inf = 10.
TEST(MathCommands, IntegerModulo) {
    checkRows({
        {"7 mod 3", integerModulo(7, 3), 1, 0},
        {"-7 mod 3", integerModulo(-7, 3), -1, 0},
        {"7 mod -3", integerModulo(7, -3), 1, 0},
        {"-7 mod -3", integerModulo(-7, -3), -1, 0},
        {"7.9 mod 3.9", integerModulo(7.9, 3.9), 1, 0},
        {"5 mod 0", integerModulo(5, 0), 0, 0},
        {"5 mod 0.5", integerModulo(5, 0.5), 0, 0},
        {"5 mod -0.5", integerModulo(5, -0.5), 0, 0},
        {"5 mod nan", integerModulo(5, NaN), 0, 0},
        {"nan mod 3", integerModulo(NaN, 3), 0, 0},
        {"int min mod -1", integerModulo(-2147483648.0, -1), 0, 0},
        {"int min mod -1.5", integerModulo(-2147483648.0, -1.5), 0, 0},
        {"-1e20 mod -1", integerModulo(-1e20, -1), 0, 0},
        {"int min mod int min", integerModulo(-2147483648.0, -2147483648.0), 0, 0},
        {"1e20 mod 7 (saturated)", integerModulo(1e20, 7), 1, 0},
        {"10 mod inf (saturated)", integerModulo(10, INF), 10, 0},
        {"-5 mod 7", integerModulo(-5, 7), -5, 0},
    });
}

// box holds two boxes as x, y, width, height each; overlap is the expected result, compared with
// EXPECT_EQ.
struct BoxRow {
    double box[8];
    double overlap;
};

// Touching edges or corners count as overlap. Negative sizes extend a box the other way, so (10,
// 10, -10, -10) covers 0..10. A zero-size box is a point. Any NaN gives no overlap. An end
// computed as inf + -inf is NaN and gives 0, while an end of 0 + inf still contains 1e300.
TEST(MathCommands, BoxesOverlap) {
    const BoxRow rows[] = {
        {{0, 0, 10, 10, 10, 0, 5, 5}, 1},      // edges touch
        {{0, 0, 10, 10, 10.5, 0, 5, 5}, 0},
        {{10, 10, -10, -10, 5, 5, 1, 1}, 1},   // negative sizes
        {{0, 0, 10, 10, 10, 10, 5, 5}, 1},     // corners touch
        {{0, 0, 10, 10, 2, 11, 1, 1}, 0},      // apart on y only
        {{0, 0, 10, 10, 11, 2, 1, 1}, 0},      // apart on x only
        {{0, 0, 10, 10, 3, 4, 0, 0}, 1},       // a point inside
        {{0, 0, 10, 10, -1, -1, 12, 12}, 1},   // containing
        {{5, 5, 0, 0, 5, 5, 0, 0}, 1},         // two equal points
        {{0, 0, 10, 10, NaN, 0, 5, 5}, 0},
        {{0, 0, 10, NaN, 1, 1, 5, 5}, 0},
        {{INF, 0, -INF, 10, 5, 5, 1, 1}, 0},   // an end of inf - inf
        {{0, 0, INF, 10, 1e300, 5, 1, 1}, 1},
    };
    for (const BoxRow& r : rows) {
        const double* b = r.box;
        // Every row is checked in both argument orders.
        EXPECT_EQ(boxesOverlap(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]), r.overlap)
            << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << " / " << b[4] << " " << b[5] << " " << b[6]
            << " " << b[7];
        // The test is symmetric in its two boxes.
        EXPECT_EQ(boxesOverlap(b[4], b[5], b[6], b[7], b[0], b[1], b[2], b[3]), r.overlap);
    }
}

}  // namespace

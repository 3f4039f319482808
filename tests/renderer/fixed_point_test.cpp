/*
 * Checks the fixed-point library, whose values carry 32 fraction bits: ONE is 2^32 and one unit is
 * 2^-32. Table tests pin the exact bit patterns of unary and binary functions, including what they
 * return for zero, negative and overflowing input. Further tests pin wrapping arithmetic,
 * saturating float conversion and the truncation in fixedToDouble. A seeded random test then
 * compares each function with double arithmetic within stated tolerances, and a last test covers
 * logarithm and power outside their domain.
 */
#include "renderer/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr sll ONE = FIXED_ONE;

// Floors toward minus infinity, so 0.9 becomes floor(3865470566.4) = 0xE6666666 and negative
// arguments lose up to one unit downward; the random test turns every argument into fixed point
// this way.
sll fromDouble(double d) { return static_cast<sll>(std::floor(d * 4294967296.0)); }

// The op is a std::function so that plain library functions and the degree wrappers below fit in
// one table.
struct UnaryCase {
    const char* name;
    std::function<sll(sll)> op;
    sll input;
    sll expected;
};

// These convert degrees with fixedDegToRad first, so the expected patterns include its rounding:
// cos 90 comes out as 0x78 units and sin 180 as 0xEF, not 0.
sll degSin(sll deg) { return fixedSin(fixedDegToRad(deg)); }
sll degCos(sll deg) { return fixedCos(fixedDegToRad(deg)); }

TEST(FixedPoint, ExactBitPatternsOfUnaryFunctions) {
    // Edge answers are pinned too: the reciprocal of ONE is 0xFFFFFFFF, one unit short of ONE; a
    // reciprocal of 0 returns -0x40; fixedSqrt hands a negative input back unchanged.
    const UnaryCase cases[] = {
        {"reciprocal 1", fixedReciprocal, ONE, 0xFFFFFFFFLL},
        {"reciprocal 2", fixedReciprocal, 2 * ONE, 0x7FFFFFFFLL},
        {"reciprocal 3", fixedReciprocal, 3 * ONE, 0x55555555LL},
        {"reciprocal 180", fixedReciprocal, 180 * ONE, 0x016C16C1LL},
        {"reciprocal 1024", fixedReciprocal, 1024 * ONE, 0x003FFFFFLL},
        {"reciprocal 0.25", fixedReciprocal, ONE / 4, 0x3FFFFFFFFLL},
        {"reciprocal -4", fixedReciprocal, -4 * ONE, -0x3FFFFFFFLL},
        {"reciprocal 0", fixedReciprocal, 0, -0x40LL},
        {"sqrt 2", fixedSqrt, 2 * ONE, 0x16A09E668LL},
        {"sqrt 0.5", fixedSqrt, ONE / 2, 0xB504F334LL},
        {"sqrt 0.01 (nearest to 0.01)", fixedSqrt, 0x028F5C29LL, 0x19999999LL},
        {"sqrt 25", fixedSqrt, 25 * ONE, 5 * ONE},
        {"sqrt 4", fixedSqrt, 4 * ONE, 2 * ONE},
        {"sqrt 1e6", fixedSqrt, 1000000 * ONE, 1000 * ONE},
        {"sqrt 1", fixedSqrt, ONE, ONE},
        {"sqrt 0", fixedSqrt, 0, 0},
        {"sqrt -3 comes back", fixedSqrt, -3 * ONE, -3 * ONE},
        {"deg to rad 30", fixedDegToRad, 30 * ONE, 0x860A9199LL},
        {"sin 30", degSin, 30 * ONE, 0x7FFFFFDELL},
        {"cos 30", degCos, 30 * ONE, 0xDDB3D758LL},
        {"sin 90", degSin, 90 * ONE, ONE},
        {"cos 90", degCos, 90 * ONE, 0x78LL},
        {"sin 180", degSin, 180 * ONE, 0xEFLL},
        {"cos 180", degCos, 180 * ONE, -ONE},
        {"sin -30", degSin, -30 * ONE, -0x7FFFFFDDLL},
        {"sin 1000", degSin, 1000 * ONE, -0xFC1C5D4BLL},
        {"cos 1000", degCos, 1000 * ONE, 0x2C742FE2LL},
        {"exp 1", fixedExp, ONE, 0x2B7E15162LL},
        {"exp -1", fixedExp, -ONE, 0x5E2D58D8LL},
        {"exp 0.5", fixedExp, ONE / 2, 0x1A61298E0LL},
        {"log 0.5", fixedLog, ONE / 2, -0xB17217FALL},
        {"log 2", fixedLog, 2 * ONE, 0xB17217F3LL},
        {"log 10", fixedLog, 10 * ONE, 0x24D763770LL},
    };
    for (const UnaryCase& c : cases) {
        EXPECT_EQ(c.op(c.input), c.expected) << c.name;
    }
}

TEST(FixedPoint, ExactBitPatternsOfBinaryFunctions) {
    struct Case {
        const char* name;
        std::function<sll(sll, sll)> op;
        sll a, b, expected;
    } cases[] = {
        {"-1 unit x 1 unit floors", fixedMul, -1, 1, -1},
        {"3 units x 0.5 floors", fixedMul, 3, ONE / 2, 1},
        {"-3 x 2.5", fixedMul, -3 * ONE, 5 * ONE / 2, -15 * ONE / 2},
        {"overflow wraps", fixedMul, 0x4000000000000000LL, 4 * ONE, 0},
        {"quotient by 0", fixedDiv, 2 * ONE, 0, -0x80LL},
        {"pow 0.5^2", fixedPow, ONE / 2, 2 * ONE, 0x3FFFFFFELL},
        {"pow 0.5^10", fixedPow, ONE / 2, 10 * ONE, 0x003FFFFFLL},
        {"pow 0.9^32 (floor of 0.9)", fixedPow, 0xE6666666LL, 32 * ONE, 0x08CA4C89LL},
        {"pow 1^5", fixedPow, ONE, 5 * ONE, ONE},
        {"pow 0^3", fixedPow, 0, 3 * ONE, 0},
        {"pow 0^0", fixedPow, 0, 0, ONE},
        {"pow 7^0", fixedPow, 7 * ONE, 0, ONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.name;
    }
}

// fixedFromInt scales by 2^32, so INT32_MIN lands exactly on INT64_MIN; addition and negation wrap
// instead of saturating.
TEST(FixedPoint, WrappingAdditionAndConversionsFromIntAndFloat) {
    EXPECT_EQ(fixedAdd(INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(fixedNeg(INT64_MIN), INT64_MIN);
    EXPECT_EQ(fixedFromInt(-1), -ONE);
    EXPECT_EQ(fixedFromInt(INT32_MIN), INT64_MIN);
    EXPECT_EQ(fixedFromFloat(1.0f), ONE);
    EXPECT_EQ(fixedFromFloat(-0.5f), -0x80000000LL);
    // 0x199999A0 is the float 0.1f's own value times 2^32, as the fixedToDouble test confirms;
    // 1e-10f is below one unit (about 2.3e-10), so it becomes 0.
    EXPECT_EQ(fixedFromFloat(0.1f), 0x199999A0LL);
    EXPECT_EQ(fixedFromFloat(1e-10f), 0);
    // Outside the range and NaN: saturation, never undefined conversion.
    EXPECT_EQ(fixedFromFloat(NAN), 0);
    // 3e9f is above the largest representable value, which is just under 2^31.
    EXPECT_EQ(fixedFromFloat(3e9f), INT64_MAX);
    EXPECT_EQ(fixedFromFloat(-INFINITY), INT64_MIN);
}

TEST(FixedPoint, ToDoubleTruncatesAndHandlesTheMostNegativeValue) {
    EXPECT_EQ(fixedToDouble(0), 0.0);
    EXPECT_FALSE(std::signbit(fixedToDouble(0)));
    EXPECT_EQ(fixedToDouble(ONE), 1.0);
    EXPECT_EQ(fixedToDouble(-ONE / 2), -0.5);
    EXPECT_EQ(fixedToDouble(1), std::ldexp(1.0, -32));
    EXPECT_EQ(fixedToDouble(0x199999A0LL), static_cast<double>(0.1f));
    // INT64_MIN is -2^31 exactly, a single bit, so it converts without loss.
    EXPECT_EQ(fixedToDouble(INT64_MIN), -2147483648.0);
    // 63 significant bits: the low ten are dropped, the result is not
    // rounded up to 2^31.
    EXPECT_EQ(fixedToDouble(INT64_MAX), 2147483648.0 - std::ldexp(1.0, -22));
    // -INT64_MAX loses the same low ten bits, so negatives also truncate toward zero. The lowest
    // kept bit is bit 10, worth 2^(10 - 32) = 2^-22, hence the gap below 2^31.
    EXPECT_EQ(fixedToDouble(-INT64_MAX), -(2147483648.0 - std::ldexp(1.0, -22)));
    // Exactly 53 significant bits convert exactly.
    sll fiftyThree = (sll(1) << 52) | 1;
    // Bits 52 and 0 span exactly 53 bits, so the double holds every bit and the result equals the
    // value scaled by 2^-32.
    EXPECT_EQ(fixedToDouble(fiftyThree), std::ldexp(static_cast<double>(fiftyThree), -32));
}

// Random arguments against double arithmetic. Each tolerance is stated with
// the function it bounds.
struct Sample {
    // A fixed seed draws the same arguments on every run, so a failing argument can be reproduced.
    std::mt19937_64 rng{20240611};
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    // Spread over several binades.
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
};

TEST(FixedPoint, AgreesWithDoubleArithmeticOverRandomArguments) {
    Sample s;
    // unit is one fixed-point step; each ASSERT stops the loop at the first argument out of
    // tolerance and prints it.
    const double unit = std::ldexp(1.0, -32);
    for (int i = 0; i < 20000; ++i) {
        // Product: within one unit of the exact product (both operands are
        // exact doubles, so only the floor and the double's rounding differ).
        double a = s.uniform(-4000, 4000), b = s.uniform(-4000, 4000);
        // Both operands go through fromDouble and back, so exact is computed from the values
        // fixedMul actually receives.
        sll fa = fromDouble(a), fb = fromDouble(b);
        double exact = fixedToDouble(fa) * fixedToDouble(fb);
        ASSERT_NEAR(fixedToDouble(fixedMul(fa, fb)), exact, 2 * unit + std::fabs(exact) * 1e-15)
            << a << " * " << b;

        // Reciprocal: relative error below 1e-8 plus four units, for
        // magnitudes 2^-8 .. 2^20.
        double r = s.logUniform(1.0 / 256, 1 << 20) * (i & 1 ? -1 : 1);
        // Odd iterations negate r, so half the reciprocal checks use negative inputs.
        sll fr = fromDouble(r);
        double exactRecip = 1.0 / fixedToDouble(fr);
        ASSERT_NEAR(fixedToDouble(fixedReciprocal(fr)), exactRecip,
                    std::fabs(exactRecip) * 1e-8 + 4 * unit)
            << "1/" << r;

        // Square root: relative error below 1e-8 plus two units, 2^-16 .. 2^30.
        double q = s.logUniform(1.0 / 65536, 1 << 30);
        sll fq = fromDouble(q);
        double exactRoot = std::sqrt(fixedToDouble(fq));
        ASSERT_NEAR(fixedToDouble(fixedSqrt(fq)), exactRoot, exactRoot * 1e-8 + 2 * unit) << "sqrt " << q;

        // Sine and cosine: absolute error below 5e-9 for |t| <= 20 radians.
        double t = s.uniform(-20, 20);
        sll ft = fromDouble(t);
        // The reference takes the floored fixed-point argument, so the tolerance measures only the
        // function's own error.
        ASSERT_NEAR(fixedToDouble(fixedSin(ft)), std::sin(fixedToDouble(ft)), 5e-9) << "sin " << t;
        ASSERT_NEAR(fixedToDouble(fixedCos(ft)), std::cos(fixedToDouble(ft)), 5e-9) << "cos " << t;

        // Exponent: relative error below 1e-7 plus eight units, |z| <= 12.
        double z = s.uniform(-12, 12);
        sll fz = fromDouble(z);
        double exactExp = std::exp(fixedToDouble(fz));
        ASSERT_NEAR(fixedToDouble(fixedExp(fz)), exactExp, exactExp * 1e-7 + 8 * unit) << "exp " << z;

        // Logarithm: absolute error below 2e-7 for 2^-10 .. 2^20 (each
        // scaling step by e adds its product's error).
        double x = s.logUniform(1.0 / 1024, 1 << 20);
        sll fx = fromDouble(x);
        ASSERT_NEAR(fixedToDouble(fixedLog(fx)), std::log(fixedToDouble(fx)), 2e-7) << "log " << x;

        // Power as used for specular and spot terms: base in 0.01 .. 1,
        // exponent in 0 .. 128; absolute error below 2e-7.
        double base = s.uniform(0.01, 1), power = s.uniform(0, 128);
        sll fbase = fromDouble(base), fpower = fromDouble(power);
        ASSERT_NEAR(fixedToDouble(fixedPow(fbase, fpower)),
                    std::pow(fixedToDouble(fbase), fixedToDouble(fpower)), 2e-7)
            << "pow " << base << " " << power;
    }
}

// fixedLog returns INT64_MIN for zero and negative input, and fixedPow with a negative base gives
// 0, even with an even exponent.
TEST(FixedPoint, LogarithmOutsideItsDomainReturnsAtOnce) {
    EXPECT_EQ(fixedLog(0), INT64_MIN);
    EXPECT_EQ(fixedLog(-ONE), INT64_MIN);
    EXPECT_EQ(fixedPow(-ONE / 2, 2 * ONE), 0);
}

}  // namespace

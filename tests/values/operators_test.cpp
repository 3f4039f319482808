/*
 * Tests the comparison, concatenation and number-appending operators on runtime text values. Each
 * operator is run with every mix of owned RtString values and plain C texts. A comparison returns
 * 1.0 or 0.0. The six results for one operand pair are gathered in a Six in the order > < <= >= <>
 * = and checked against one of four fixed patterns; the swapped operand order must give the
 * mirrored pattern. A concatenation writes into a ResultSlot, and the test checks its bytes, its
 * closing NUL and a capacity that grows in steps of 512.
 */
#include "values/operators.h"

#include "tests/values/text_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

// A quiet NaN makes a pair unordered, so every operator except <> gives 0.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Results in the order > < <= >= <> =.
using Six = std::array<double, 6>;

// A and B are templated so that each side may be a C text or an RtString, and overload resolution
// picks the variant under test; the six calls follow the Six order.
template <typename A, typename B>
Six stringResults(const A& a, const B& b) {
    return {compareStrings<CompareOp::Greater>(a, b),      compareStrings<CompareOp::Less>(a, b),
            compareStrings<CompareOp::LessEqual>(a, b),    compareStrings<CompareOp::GreaterEqual>(a, b),
            compareStrings<CompareOp::NotEqual>(a, b),     compareStrings<CompareOp::Equal>(a, b)};
}

// Same as stringResults, for one number and one text. Either side may be the number, so the
// mirrored order can be checked too.
template <typename A, typename B>
Six numberResults(const A& a, const B& b) {
    return {compareNumberString<CompareOp::Greater>(a, b),   compareNumberString<CompareOp::Less>(a, b),
            compareNumberString<CompareOp::LessEqual>(a, b), compareNumberString<CompareOp::GreaterEqual>(a, b),
            compareNumberString<CompareOp::NotEqual>(a, b),  compareNumberString<CompareOp::Equal>(a, b)};
}

// a op b read the other way round: > and <, <= and >= swap.
Six mirrored(const Six& r) { return {r[1], r[0], r[3], r[2], r[4], r[5]}; }

// LESS reads: > false, < true, <= true, >= false, <> true, = false.
constexpr Six LESS{0, 1, 1, 0, 1, 0};
constexpr Six EQUAL{0, 0, 1, 1, 0, 1};
constexpr Six GREATER{1, 0, 0, 1, 1, 0};
// UNORDERED is the NaN pattern: only <> holds, so neither <= nor >= is implied by the failure of
// the other.
constexpr Six UNORDERED{0, 0, 0, 0, 1, 0};

// Bytes order as unsigned values, so "\xC8" is above "\x7F" and "\x80" is above "z". "B" (66) is
// below "a" (97), and "10" is below "9" because the first bytes decide.
TEST(CompareStrings, EveryOperandPairByByteOrder) {
    const struct {
        const char* a;
        const char* b;
        Six expected;
    } cases[] = {
        {"abc", "abd", LESS}, {"ab", "abc", LESS},  {"B", "a", LESS},        {"\xC8", "\x7F", GREATER},
        {"\x80", "z", GREATER}, {"", "", EQUAL},    {"", "a", LESS},         {"abc", "abc", EQUAL},
        {"abc", "ABC", GREATER}, {"a", "", GREATER}, {"10", "9", LESS},
    };
    for (const auto& c : cases) {
        // The RtText copies let each case run as C/C, C/value, value/C and value/value.
        RtText a(c.a), b(c.b);
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(stringResults(c.a, c.b), c.expected);
        EXPECT_EQ(stringResults(c.a, b.get()), c.expected);
        EXPECT_EQ(stringResults(a.get(), c.b), c.expected);
        EXPECT_EQ(stringResults(a.get(), b.get()), c.expected);
        // Swapping two owned values must swap > with < and <= with >=, and keep <> and =.
        EXPECT_EQ(stringResults(b.get(), a.get()), mirrored(c.expected));
        // compareStringOrder is three-way; only its sign is checked, against the > and < columns.
        int order = compareStringOrder(a.get(), c.b);
        EXPECT_EQ(order > 0, c.expected[0] == 1.0);
        EXPECT_EQ(order < 0, c.expected[1] == 1.0);
    }
}

// withNul has length 3 while plain has length 2. Ordering reads only up to the NUL, so <= and >=
// both hold, yet = fails because the lengths differ.
TEST(CompareStrings, TwoValuesAreEqualOnlyWithEqualLengths) {
    // "ab" followed by a NUL byte, against "ab": strcmp sees the same text.
    RtText withNul, plain("ab"), empty, emptyOwned("");
    setBytes(withNul.get(), "ab\0"s);
    EXPECT_EQ(compareStrings<CompareOp::Equal>(withNul.get(), plain.get()), 0.0);
    EXPECT_EQ(compareStrings<CompareOp::NotEqual>(withNul.get(), plain.get()), 1.0);
    EXPECT_EQ(compareStrings<CompareOp::LessEqual>(withNul.get(), plain.get()), 1.0);
    EXPECT_EQ(compareStrings<CompareOp::GreaterEqual>(withNul.get(), plain.get()), 1.0);
    // Against a plain C text there is no second length to check, so the trailing NUL is invisible
    // and all six results match EQUAL.
    EXPECT_EQ(stringResults(withNul.get(), "ab"), EQUAL);
    EXPECT_EQ(stringResults("ab", withNul.get()), EQUAL);
    // The shared empty value and an allocated empty value must compare equal.
    EXPECT_EQ(stringResults(empty.get(), emptyOwned.get()), EQUAL);
}

// One number and one text: the text is read as a number, whatever follows it.
TEST(CompareNumberString, EveryKindInBothOrders) {
    // exactAsInt and exactAsFloat mark whether the number survives a cast to int32_t or float
    // unchanged; only then is the case rerun with that type. 2147483647 is inexact as float (it
    // rounds to 2^31), 0.1 is inexact in both, and NaN or 1e300 cast to int32_t is undefined
    // behaviour.
    const struct {
        double number;
        const char* text;
        Six expected;
        bool exactAsInt;
        bool exactAsFloat;
    } cases[] = {
        {10, "10", EQUAL, true, true},
        {10, "10abc", EQUAL, true, true},
        {10, " 10", EQUAL, true, true},
        {10, "\t10\n", EQUAL, true, true},
        {0, "abc", EQUAL, true, true},
        {0, "", EQUAL, true, true},
        {5, "", GREATER, true, true},
        {3, "3.5", LESS, true, true},
        {-2, "-1e0", LESS, true, true},
        {2.5, "2.5", EQUAL, false, true},
        {100, "1e2", EQUAL, true, true},
        {-7, "-0x7", EQUAL, true, true},
        {2147483647, "2147483647", EQUAL, true, false},
        {-2147483648.0, "-2147483648", EQUAL, true, true},
        {1e300, "inf", LESS, false, false},
        {1, "nan", UNORDERED, true, true},
        {nan, "1", UNORDERED, false, true},
        {nan, "nan", UNORDERED, false, true},
        {nan, "", UNORDERED, false, true},
        {0.1, "0.1", EQUAL, false, false},
    };
    for (const auto& c : cases) {
        RtText text(c.text);
        SCOPED_TRACE(std::to_string(c.number) + " / " + c.text);
        // The generic lambda runs one number type against the C text and the owned text, in both
        // operand orders.
        auto inAllForms = [&](auto number) {
            EXPECT_EQ(numberResults(number, c.text), c.expected);
            EXPECT_EQ(numberResults(number, text.get()), c.expected);
            EXPECT_EQ(numberResults(c.text, number), mirrored(c.expected));
            EXPECT_EQ(numberResults(text.get(), number), mirrored(c.expected));
        };
        inAllForms(c.number);
        if (c.exactAsInt) inAllForms(static_cast<int32_t>(c.number));
        if (c.exactAsFloat) inAllForms(static_cast<float>(c.number));
    }
}

TEST(CompareNumberString, FloatsWidenToTheNearestDouble) {
    // 0.1f is 0.100000001490116..., not the double read from "0.1".
    EXPECT_EQ(numberResults(0.1f, "0.1"), GREATER);
    EXPECT_EQ(numberResults(0.1, "0.1"), EQUAL);
    // The ten-digit text ".1000000015" is slightly above the widened 0.100000001490116..., so the
    // float compares LESS than the text of its own printed form.
    EXPECT_EQ(numberResults(0.1f, ".1000000015"), LESS);
    EXPECT_EQ(numberResults(0.1f, "0.100000001490116119384765625"), EQUAL);
    // 16777217 has no float: it widens from 16777216.
    EXPECT_EQ(numberResults(16777217.0f, "16777216"), EQUAL);
    // As an int, 16777217 stays exact when widened to double, so it is above 16777216.
    EXPECT_EQ(numberResults(16777217, "16777216"), GREATER);
}

// compareStringWithNumber takes the number by pointer and returns -1, 0 or 1. It returns 0 when
// either side is NaN. "abc" reads as 0, which is above -1, and "-inf" lies below -1e308.
TEST(CompareStringWithNumber, ThreeWayWithNaNAsNeither) {
    const struct {
        const char* text;
        double number;
        int expected;
    } cases[] = {{"1", 2, -1}, {"3", 2, 1}, {"2", 2, 0}, {"", 0, 0}, {"abc", -1, 1}, {"nan", 0, 0}, {"5", nan, 0},
                 {"-inf", -1e308, -1}};
    for (const auto& c : cases) {
        RtText text(c.text);
        EXPECT_EQ(compareStringWithNumber(text.get(), &c.number), c.expected) << c.text;
    }
}

// name labels a failure, join writes one concatenation into the given result, and expected is the
// full byte text.
struct JoinCase {
    const char* name;
    std::function<void(RtString&)> join;
    std::string expected;
};

// Number formatting seen here: a leading zero is dropped (".5"), floats print ten significant
// digits (".1000000015"), large values use nine decimals with an exponent, -0.0 prints "0", and
// NaN prints "nan".
TEST(ConcatToString, EveryOperandPair) {
    RtText x("x"), ab("ab"), empty;
    const RtString& xs = x.get();
    const RtString& abs = ab.get();
    const JoinCase cases[] = {
        {"S+S", [&](RtString& r) { concatToString(r, abs, xs); }, "abx"},
        {"S+C", [&](RtString& r) { concatToString(r, abs, "cd"); }, "abcd"},
        {"C+S", [&](RtString& r) { concatToString(r, "cd", abs); }, "cdab"},
        {"C+C", [&](RtString& r) { concatToString(r, "cd", "ef"); }, "cdef"},
        {"int+S", [&](RtString& r) { concatToString(r, int32_t(2), xs); }, "2x"},
        {"int+C", [&](RtString& r) { concatToString(r, int32_t(-5), "x"); }, "-5x"},
        {"float+S", [&](RtString& r) { concatToString(r, 0.1f, xs); }, ".1000000015x"},
        {"float+C", [&](RtString& r) { concatToString(r, 2.5f, "x"); }, "2.5x"},
        {"double+S", [&](RtString& r) { concatToString(r, 2.5, xs); }, "2.5x"},
        {"double+C", [&](RtString& r) { concatToString(r, 0.5, "x"); }, ".5x"},
        {"S+int", [&](RtString& r) { concatToString(r, xs, int32_t(0)); }, "x0"},
        {"C+int", [&](RtString& r) { concatToString(r, "x", INT32_MIN); }, "x-2147483648"},
        {"S+float", [&](RtString& r) { concatToString(r, xs, -0.25f); }, "x-.25"},
        {"C+float", [&](RtString& r) { concatToString(r, "x", 1e10f); }, "x1.000000000e+10"},
        {"S+double", [&](RtString& r) { concatToString(r, xs, 1e10); }, "x1.000000000e+10"},
        {"C+double", [&](RtString& r) { concatToString(r, "x", -0.0); }, "x0"},
        // An int and a double of the same value give the same text, until the
        // double leaves the ten digits.
        {"int max", [&](RtString& r) { concatToString(r, INT32_MAX, ""); }, "2147483647"},
        {"double of int max", [&](RtString& r) { concatToString(r, 2147483647.0, ""); }, "2147483647"},
        {"double 2", [&](RtString& r) { concatToString(r, 2.0, "x"); }, "2x"},
        {"double 1e10+1", [&](RtString& r) { concatToString(r, 10000000001.0, ""); }, "1.000000000e+10"},
        {"double nan", [&](RtString& r) { concatToString(r, "x", nan); }, "xnan"},
        {"named S+C", [&](RtString& r) { concatStringCString(r, abs, "!"); }, "ab!"},
        {"named C+S", [&](RtString& r) { concatCStringString(r, "!", abs); }, "!ab"},
        {"named S+S", [&](RtString& r) { concatStringString(r, abs, abs); }, "abab"},
        {"self", [&](RtString& r) { concatToString(r, xs, xs); }, "xx"},
        {"empty+empty", [&](RtString& r) { concatToString(r, empty.get(), empty.get()); }, ""},
    };
    // Every result must be NUL-terminated at its length and hold at least a 512-byte buffer.
    for (const JoinCase& c : cases) {
        ResultSlot result;
        c.join(result.value);
        EXPECT_EQ(bytesOf(result.value), c.expected) << c.name;
        EXPECT_EQ(result.value.data[result.value.length], 0) << c.name;
        EXPECT_GE(result.value.capacity, 512u) << c.name;
    }
    // The operands stay unchanged, including after the "self" case where one value is both
    // operands.
    EXPECT_EQ(bytesOf(xs), "x");
    EXPECT_EQ(bytesOf(abs), "ab");
}

// Even with two empty operands, the result gets its own 512-byte buffer instead of pointing at the
// shared empty buffer.
TEST(ConcatToString, EmptyTextsGiveAnAllocatedEmptyText) {
    RtText empty;
    ResultSlot fromValues, fromTexts;
    concatToString(fromValues.value, empty.get(), empty.get());
    concatToString(fromTexts.value, "", "");
    for (const RtString* r : {&fromValues.value, &fromTexts.value}) {
        EXPECT_EQ(r->length, 0u);
        EXPECT_EQ(r->capacity, 512u);
        EXPECT_NE(r->data, sharedEmptyBuffer);
    }
}

// 500 + 600 = 1100 bytes plus the NUL need 1101 bytes. 1024 is too small, so the capacity steps up
// to 1536.
TEST(ConcatToString, LongTextsCrossTheBufferStep) {
    std::string left(500, 'l'), right(600, 'r');
    RtText a(left.c_str()), b(right.c_str());
    ResultSlot result;
    concatToString(result.value, a.get(), b.get());
    EXPECT_EQ(bytesOf(result.value), left + right);
    EXPECT_EQ(result.value.capacity, 1536u);
    // 500 + 11 bytes still fit 512; one more byte does not.
    ResultSlot fits, grows;
    // ".3333333333" is 11 bytes, so 511 bytes plus the NUL fill the 512 buffer exactly.
    concatToString(fits.value, a.get(), 1.0 / 3.0);
    EXPECT_EQ(bytesOf(fits.value), left + ".3333333333");
    EXPECT_EQ(fits.value.capacity, 512u);
    // The minus sign makes 512 bytes plus the NUL, so the capacity becomes 1024.
    concatToString(grows.value, a.get(), -1.0 / 3.0);
    EXPECT_EQ(bytesOf(grows.value), left + "-.3333333333");
    EXPECT_EQ(grows.value.capacity, 1024u);
}

// appendNumber writes in place after the current length and returns the same value, so calls can
// be chained. It uses the same number text as concatenation.
TEST(AppendNumber, EachKindAppendsItsText) {
    RtText target("n=");
    appendNumber(target.get(), int32_t(3));
    EXPECT_EQ(bytesOf(target.get()), "n=3");
    appendNumber(target.get(), 0.25);
    EXPECT_EQ(bytesOf(target.get()), "n=3.25");
    RtString& same = appendNumber(target.get(), 0.1f);
    EXPECT_EQ(&same, &target.get());
    EXPECT_EQ(bytesOf(target.get()), "n=3.25.1000000015");
    appendNumber(target.get(), -1e-5);
    EXPECT_EQ(bytesOf(target.get()), "n=3.25.1000000015-1.000000000e-05");

    // Appending to the shared empty value allocates first; -0.0 gives "0".
    RtText empty;
    appendNumber(empty.get(), -0.0);
    EXPECT_EQ(bytesOf(empty.get()), "0");
}

}  // namespace

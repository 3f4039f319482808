/*
 * Checks the runtime's conversions between numbers and text against fixed tables. These cover the
 * default ten-significant-digit rule, other precisions, text length, fixed-width formatting held
 * to 511 bytes, reading a leading number from text, and saturating conversion from double to int32
 * and uint32. In the default-rule table each row goes through numberToText, constructFromNumber
 * and assignNumber, so the three must agree byte for byte.
 */
#include "values/number_text.h"
#include "values/saturate.h"

#include "tests/values/text_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// One expected text of the default rule for one double.
struct TextCase {
    double value;
    const char* text;
};

// The number-to-text rule: every row goes through the plain formatter and
// through both ways a string value takes a number.
TEST(NumberText, TableOfTexts) {
    // Ten significant digits, a leading "0" dropped and trailing fraction zeros cut: 1/3 gives
    // .3333333333. Whole numbers up to 9999999999 print in full, while 10^10 and up switch to the
    // exponent form, which keeps its zeros. 0.0001 stays fixed but 0.00001 goes to the exponent
    // form. Both zeros print "0" and a NaN of either sign prints "nan". Halves at the tenth digit
    // go to the even digit: 1234567890.5 gives 1234567890 and 1234567891.5 gives 1234567892.
    const TextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, ".5"},
        {-0.25, "-.25"},
        {1, "1"},
        {-1, "-1"},
        {10, "10"},
        {100, "100"},
        {2.5, "2.5"},
        {0.125, ".125"},
        {1.0 / 3.0, ".3333333333"},
        {2.0 / 3.0, ".6666666667"},
        {0.1, ".1"},
        {static_cast<double>(0.1f), ".1000000015"},
        {0.05, ".05"},
        {0.0001, ".0001"},
        {0.00001, "1.000000000e-05"},
        {123456.789, "123456.789"},
        {3.14159265358979, "3.141592654"},
        {0.99999999999, "1"},
        {1000000000, "1000000000"},
        {9999999999, "9999999999"},
        {10000000000, "1.000000000e+10"},
        {12345678901, "1.234567890e+10"},
        {-10000000000, "-1.000000000e+10"},
        // Rounding up to ten digits reaches the exponent form with all its zeros.
        {9999999999.5, "1.000000000e+10"},
        {9999999999.9, "1.000000000e+10"},
        {-9999999999.7, "-1.000000000e+10"},
        {999999999.95, "1000000000"},
        {nan, "nan"},
        {-nan, "nan"},
        {std::copysign(nan, -1.0), "nan"},
        {inf, "inf"},
        {-inf, "-inf"},
        // Exponent forms keep their zeros; fixed forms lose them.
        {1e-5, "1.000000000e-05"},
        {2.5e-7, "2.500000000e-07"},
        {-1.5e20, "-1.500000000e+20"},
        {1e100, "1.000000000e+100"},
        {1e-300, "1.000000000e-300"},
        {5e-324, "4.940656458e-324"},
        {1.7976931348623157e308, "1.797693135e+308"},
        {0.000123, ".000123"},
        {-0.5, "-.5"},
        {1234567890.5, "1234567890"},
        {1234567891.5, "1234567892"},
        {20, "20"},
        {1e9 + 0.5, "1000000000"},
    };
    for (const TextCase& c : cases) {
        char buffer[NUMBER_TEXT_CAPACITY];
        EXPECT_STREQ(numberToText(c.value, buffer), c.text) << c.value;

        // The constructed string is built in place and released with destroy once checked.
        RtString constructed;
        constructed.constructFromNumber(c.value);
        EXPECT_EQ(bytesOf(constructed), c.text) << c.value;
        constructed.destroy();

        // The starting text is longer than any number text, so a leftover tail or a wrong length
        // would show in the comparison.
        RtText assigned("previous text, longer than any number");
        assigned.get().assignNumber(c.value);
        EXPECT_EQ(bytesOf(assigned.get()), c.text) << c.value;
    }
}

// A float is widened to double before it is formatted, so 0.1f shows its double value .1000000015,
// and 16777217.0f is already 16777216 as a float.
TEST(NumberText, FloatsShowTheNearestDouble) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, ".1000000015"}, {0.5f, ".5"}, {-3.3f, "-3.299999952"}, {16777217.0f, "16777216"},
                 {1e10f, "1.000000000e+10"}, {-0.0f, "0"}};
    for (const auto& c : cases) {
        RtString s;
        s.constructFromFloat(c.value);
        EXPECT_EQ(bytesOf(s), c.text);
        s.assignFloat(c.value);
        EXPECT_EQ(bytesOf(s), c.text);
        s.destroy();
    }
}

// Precisions below 1 count as 1 and those above 40 as 40. Zero gets no special case here: 0.0 at
// precision 10 gives ".0" and -0.0 gives "-". 123 at precision 2 has exponent 2, not below p, so
// it takes the exponent form 1.2e+02.
TEST(NumberText, OtherPrecisions) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {0.0, 10, ".0"},        {-0.0, 10, "-"},      {2.5, 1, "2"},          {2.5, 2, "2.5"},
        {123.0, 2, "1.2e+02"},  {0.5, 0, ".5"},       {0.5, -3, ".5"},        {1.0 / 3.0, 17, ".33333333333333331"},
        {1.0 / 3.0, 1000, ".3333333333333333148296162562473909929395"},  // held to 40 digits
        {99.5, 2, "1.0e+02"},   {1e-5, 3, "1.00e-05"},
    };
    for (const auto& c : cases) {
        char buffer[NUMBER_TEXT_CAPACITY];
        std::string text = formatNumberText(c.value, c.precision, buffer);
        EXPECT_EQ(text, c.text) << c.value << " p=" << c.precision;
        EXPECT_LT(text.size(), size_t(NUMBER_TEXT_CAPACITY));
    }
    // The widest texts the held precision allows still fit.
    for (double value : {-1.2345678901234567e-300, -0.00012345678901234567, -1.2345678901234567e39}) {
        char buffer[NUMBER_TEXT_CAPACITY];
        EXPECT_LT(std::strlen(formatNumberText(value, 40, buffer)), size_t(NUMBER_TEXT_CAPACITY));
    }
}

// The length is that of numberToText's text, returned as a double: 10^10 gives "1.000000000e+10",
// 15 bytes, and -1/3 gives "-.3333333333", 12 bytes.
TEST(NumberText, LengthOfTheText) {
    const struct {
        double value;
        double length;
    } cases[] = {{0.5, 2}, {100, 3}, {10000000000, 15}, {0, 1}, {-0.0, 1}, {nan, 3}, {-inf, 4}, {-1.0 / 3.0, 12}};
    for (const auto& c : cases) EXPECT_EQ(numberTextLength(c.value), c.length) << c.value;
}

// Width and decimals are truncated toward zero. A negative width pads on the right, and negative
// or NaN decimals count as 0, so 3.7 gives "4". The result slot ends with a 512-byte capacity.
TEST(NumberText, FixedForm) {
    const struct {
        double width, decimals, value;
        const char* text;
    } cases[] = {
        {2, 0, 7, " 7"},
        {6, 2, 3.14159, "  3.14"},
        {-6, 2, 3.14159, "3.14  "},
        {0, 3, -2.5, "-2.500"},
        {6.9, 1.9, 2.25, "   2.2"},  // both truncate: "%6.1f"
        {0, -3, 3.7, "4"},          // negative decimals count as 0
        {nan, nan, 1.5, "2"},       // NaN arguments count as 0
        {8, 2, inf, "     inf"},
        {0, 2, -1e20, "-100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        ResultSlot result;
        formatNumberFixed(result.value, c.width, c.decimals, c.value);
        EXPECT_EQ(bytesOf(result.value), c.text) << c.width << " " << c.decimals << " " << c.value;
        EXPECT_EQ(result.value.capacity, 512u);
    }
}

// The text is held to 511 bytes followed by a zero byte: a width of 1e9 acts as 511, and long
// decimals are cut at 511 bytes. Width 400 with 300 decimals makes a 302-byte number padded by 98
// spaces.
TEST(NumberText, FixedFormIsHeldTo511Bytes) {
    const struct {
        double width, decimals, value;
        std::string text;
    } cases[] = {
        {511, 0, 1, std::string(510, ' ') + "1"},
        {1e9, 0, 1, std::string(510, ' ') + "1"},
        {-1e9, 0, 1, "1" + std::string(510, ' ')},
        {0, 509, 1, "1." + std::string(509, '0')},
        {0, 1e6, 1, ("1." + std::string(511, '0')).substr(0, 511)},
        {0, 511, -0.5, ("-0.5" + std::string(511, '0')).substr(0, 511)},
        {400, 300, 1, std::string(98, ' ') + "1." + std::string(300, '0')},
        {0, 500, 1e22, ("1" + std::string(22, '0') + "." + std::string(500, '0')).substr(0, 511)},
    };
    for (const auto& c : cases) {
        ResultSlot result;
        formatNumberFixed(result.value, c.width, c.decimals, c.value);
        EXPECT_EQ(bytesOf(result.value), c.text) << c.width << " " << c.decimals;
        EXPECT_LE(result.value.length, 511u);
        EXPECT_EQ(result.value.data[result.value.length], 0);
    }
}

// These cases follow the C strtod grammar: leading whitespace, sign, hex, inf, infinity and nan
// forms are read, and anything after the number is ignored ("3,5" gives 3). A text with no number
// gives 0, and overflow gives ±inf.
TEST(TextToNumber, LeadingNumberOrZero) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},   {"  3.5", 3.5},  {"1e3", 1000},  {"", 0},         {"abc", 0},        {"\t\n-7", -7},
        {"0x10", 16},    {"+.5e1", 5},    {"1e999", inf}, {"-1e999", -inf}, {"INFINITY", inf}, {"-Inf", -inf},
        {"1.5.5", 1.5},  {"e5", 0},       {"- 1", 0},     {"10", 10},      {" 10", 10},       {"3,5", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(textToNumber("nan")));
    EXPECT_TRUE(std::isnan(textToNumber("NaN(123)x")));
}

TEST(Saturate, DoubleToInt32) {
    const struct {
        double value;
        int32_t result;
    } cases[] = {
        {2.9, 2},           {-2.9, -2},           {-0.5, 0},          {0.9999, 0},         {2147483647.0, INT32_MAX},
        {2147483648.0, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN}, {-1e10, INT32_MIN},
        {1e300, INT32_MAX}, {inf, INT32_MAX},     {-inf, INT32_MIN},  {nan, 0},            {-2147483647.5, -2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleToInt32(c.value), c.result) << c.value;
}

// Negatives, including -0.5 and -inf, give 0, and values above the range give UINT32_MAX.
// Truncation keeps 2147483648.5 as 2147483648, above INT32_MAX.
TEST(Saturate, DoubleToUint32) {
    const struct {
        double value;
        uint32_t result;
    } cases[] = {
        {-1, 0},          {-0.0, 0},        {-0.5, 0},          {-inf, 0},     {nan, 0},
        {255.9, 255},     {4294967295.0, UINT32_MAX}, {4294967296.0, UINT32_MAX}, {inf, UINT32_MAX},
        {2147483648.5, 2147483648u}, {0.9999, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleToUint32(c.value), c.result) << c.value;
}

}  // namespace

// The number texts against the formatter they replaced, kept here as it was:
// two C library calls ("%#.*e" for the exponent, then "%#.*f" for the fixed
// style) and the trimming rules applied to their text. The runtime now
// writes integers itself and makes the fixed style from the one "%#.*e";
// every text must come out the same, byte for byte. (It also works out ten
// digits of most fixed-style numbers by one multiplication, where that is
// sure to give the library's digits.)
#include "values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

namespace before {

constexpr int MAX_PRECISION = 40;

void writeGeneral(double value, int p, char* buffer) {
    std::snprintf(buffer, NUMBER_TEXT_CAPACITY, "%#.*e", p - 1, value);
    const char* e = std::strchr(buffer, 'e');
    int exponent = std::atoi(e + 1);
    if (exponent >= -4 && exponent < p) {
        std::snprintf(buffer, NUMBER_TEXT_CAPACITY, "%#.*f", p - 1 - exponent, value);
    }
}

void removeByte(char* at) { std::memmove(at, at + 1, std::strlen(at + 1) + 1); }

void trimGeneral(char* buffer) {
    char* digits = buffer[0] == '-' ? buffer + 1 : buffer;
    if (digits[0] == '0' && digits[1] == '.') removeByte(digits);
    char* cut = std::strchr(buffer, 'e');
    if (cut == nullptr) {
        size_t length = std::strlen(buffer);
        while (length > 2 && buffer[length - 1] == '0') buffer[--length] = 0;
        cut = buffer + length;
    }
    if (cut > buffer && cut[-1] == '.') removeByte(cut - 1);
}

char* formatNumberText(double value, int precision, char* buffer) {
    if (std::isnan(value)) {
        std::strcpy(buffer, "nan");
        return buffer;
    }
    if (std::isinf(value)) {
        std::strcpy(buffer, value < 0 ? "-inf" : "inf");
        return buffer;
    }
    int p = precision < 1 ? 1 : (precision > MAX_PRECISION ? MAX_PRECISION : precision);
    writeGeneral(value, p, buffer);
    trimGeneral(buffer);
    return buffer;
}

char* numberToText(double value, char* buffer) {
    if (value == 0.0) {
        std::strcpy(buffer, "0");
        return buffer;
    }
    return formatNumberText(value, 10, buffer);
}

}  // namespace before

#if defined(__arm__)
constexpr int SCALE = 10;  // soft floats under emulation: a tenth
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SCALE = 4;  // the sanitizers' slower runs see a quarter
#else
constexpr int SCALE = 1;
#endif

// Counts the values compared and stops at the first difference.
class Comparison {
public:
    bool rule(double value) {
        ++compared;
        char now[NUMBER_TEXT_CAPACITY], then[NUMBER_TEXT_CAPACITY];
        numberToText(value, now);
        before::numberToText(value, then);
        return same(value, 0, now, then);
    }
    bool precision(double value, int p) {
        ++compared;
        char now[NUMBER_TEXT_CAPACITY], then[NUMBER_TEXT_CAPACITY];
        formatNumberText(value, p, now);
        before::formatNumberText(value, p, then);
        return same(value, p, now, then);
    }
    long compared = 0;

private:
    static bool same(double value, int p, const char* now, const char* then) {
        if (std::strcmp(now, then) == 0) return true;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        ADD_FAILURE() << "value " << std::hexfloat << value << " (bits " << std::hex << bits << std::dec
                      << ") precision " << p << ": now '" << now << "', before '" << then << "'";
        return false;
    }
};

double fromBits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Integers of every length, where the integer path and the general one
// meet (10^10 and its neighbours), and every power of ten with the doubles
// next to it, where rounding to ten digits moves the exponent and so the
// style: 9999999999.5 and up shows as 1.000000000e+10, 0.000099999999995
// and up as .0001000000000 trimmed.
TEST(NumberTextHistory, IntegersAndThePlacesWhereTheStyleChanges) {
    Comparison c;
    std::mt19937_64 random(1102);
    for (int i = 0; i < 600000 / SCALE; ++i) {
        const int digits = 1 + static_cast<int>(random() % 12);
        const double limit = std::pow(10.0, digits);
        double v = std::floor(static_cast<double>(random() % static_cast<uint64_t>(limit)));
        if (random() % 2 != 0) v = -v;
        ASSERT_TRUE(c.rule(v));
    }
    const int reach = SCALE > 1 ? 10 : 40;  // doubles on either side
    for (int k = -320; k <= 308; ++k) {
        const double power = std::pow(10.0, k);
        for (double around : {power, 0.5 * std::pow(10.0, k - 9) + power, power - 0.5 * std::pow(10.0, k - 10)}) {
            double v = around;
            for (int step = 0; step < reach; ++step) v = std::nextafter(v, 0.0);
            for (int step = 0; step < 2 * reach; ++step, v = std::nextafter(v, INFINITY)) {
                ASSERT_TRUE(c.rule(v));
                ASSERT_TRUE(c.rule(-v));
                ASSERT_TRUE(c.precision(v, 1 + (step % 40)));
            }
        }
    }
    EXPECT_GT(c.compared, 700000 / SCALE);
}

// Any bit pattern, the magnitudes programs show most, short decimals (money,
// halves, tenths) whose trailing zeros are cut, values where the tenth
// digit's rounding is a near thing, and other precisions.
TEST(NumberTextHistory, AnyDoubleGivesTheSameText) {
    Comparison c;
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> exponent(-8.0, 13.0);
    for (int i = 0; i < 300000 / SCALE; ++i) {
        ASSERT_TRUE(c.rule(fromBits(random())));
        const double common = std::pow(10.0, exponent(random)) * (random() % 2 != 0 ? -1.0 : 1.0);
        ASSERT_TRUE(c.rule(common));
        const double decimal = static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                               std::pow(10.0, static_cast<double>(random() % 7));
        ASSERT_TRUE(c.rule(decimal));
        ASSERT_TRUE(c.rule(static_cast<double>(static_cast<float>(common))));
    }
    // Halfway between two ten-digit decimals, give or take a few steps of
    // the double: where the tenth digit's rounding is decided.
    for (int i = 0; i < 100000 / SCALE; ++i) {
        const double d = static_cast<double>(1000000000 + random() % 9000000000ull) + 0.5;
        double v = d / std::pow(10.0, static_cast<double>(random() % 14));
        const int steps = static_cast<int>(random() % 7) - 3;
        for (int k = 0; k < std::abs(steps); ++k) v = std::nextafter(v, steps < 0 ? 0.0 : INFINITY);
        ASSERT_TRUE(c.rule(v));
    }
    for (int i = 0; i < 100000 / SCALE; ++i) {
        const int p = 1 + static_cast<int>(random() % 42) - 1;  // 0 and 41 are held to 1 and 40
        ASSERT_TRUE(c.precision(fromBits(random()), p));
        ASSERT_TRUE(c.precision(std::floor(std::pow(10.0, exponent(random))), p));
    }
    for (double special : {0.0, -0.0, double(INFINITY), -double(INFINITY), double(NAN), -double(NAN), 1e-320, -4.9e-324, 1.7976931348623157e308}) {
        for (int p = 0; p <= 41; ++p) ASSERT_TRUE(c.precision(special, p));
        ASSERT_TRUE(c.rule(special));
    }
    EXPECT_GT(c.compared, 1500000 / SCALE);
}

}  // namespace

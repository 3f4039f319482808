#include "values/number_text.h"

#include "values/saturate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_PRECISION = 40;
constexpr int FIXED_TEXT_CAPACITY = 512;
constexpr int FIXED_LIMIT = FIXED_TEXT_CAPACITY - 1;

// Integers below this have at most ten digits: at ten significant digits or
// more they print as their digits in the fixed style, and trimming removes
// the point and the zeros after it.
constexpr double INTEGER_TEXT_LIMIT = 1e10;

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of v at out, then a NUL; returns the NUL's place.
char* writeDigits(uint64_t v, char* out) {
    char backwards[20];
    int n = 0;
    while (v >= 100) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        backwards[n++] = DIGIT_PAIRS[pair + 1];
        backwards[n++] = DIGIT_PAIRS[pair];
    }
    if (v >= 10) {
        backwards[n++] = DIGIT_PAIRS[v * 2 + 1];
        backwards[n++] = DIGIT_PAIRS[v * 2];
    } else {
        backwards[n++] = static_cast<char>('0' + v);
    }
    while (n > 0) *out++ = backwards[--n];
    *out = 0;
    return out;
}

// Trailing zeros go while the text is longer than two bytes, then a point
// that ends it; text..end holds no exponent.
void trimFixed(char* text, char* end) {
    while (end - text > 2 && end[-1] == '0') --end;
    if (end > text && end[-1] == '.') --end;
    *end = 0;
}

// The fixed style of p significant digits whose first has the decimal
// exponent X (-4 <= X < p), trimmed: a leading "0." loses its zero, trailing
// zeros go while the text is longer than two bytes, then a point that ends
// it.
void writeFixed(bool negative, const char* digits, int p, int exponent, char* buffer) {
    char* out = buffer;
    if (negative) *out++ = '-';
    if (exponent < 0) {
        *out++ = '.';
        for (int i = -1; i > exponent; --i) *out++ = '0';
        std::memcpy(out, digits, static_cast<size_t>(p));
        out += p;
    } else if (exponent == 0 && digits[0] == '0') {
        // Zero: "0." and p - 1 zeros, which also lose the leading zero.
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<size_t>(p - 1));
        out += p - 1;
    } else {
        std::memcpy(out, digits, static_cast<size_t>(exponent + 1));
        out += exponent + 1;
        *out++ = '.';
        std::memcpy(out, digits + exponent + 1, static_cast<size_t>(p - 1 - exponent));
        out += p - 1 - exponent;
    }
    trimFixed(buffer, out);
}

// "%#.*g" as the C standard defines it, trimmed, from one "%#.*e". The C
// library's own %g is not used: for magnitudes in [9999999999.5, 1e10) at
// ten digits it prints "1.e+10", losing the zeros the "#" flag must keep.
// The style follows the exponent X of the value rounded to p digits: fixed
// with p - 1 - X decimals when -4 <= X < p, otherwise exponent form with
// p - 1 decimals. Both round the value at the same decimal place, 10^(X-p+1),
// so the fixed text holds the exponent form's p digits with the point moved.
void writeGeneral(double value, int p, char* buffer) {
    char e[NUMBER_TEXT_CAPACITY];
    std::snprintf(e, sizeof e, "%#.*e", p - 1, value);
    const char* mark = std::strchr(e, 'e');
    const int exponent = std::atoi(mark + 1);
    if (exponent < -4 || exponent >= p) {
        // The exponent form keeps its zeros; a point right before the 'e'
        // goes.
        size_t length = static_cast<size_t>(mark - e);
        std::memcpy(buffer, e, length);
        if (buffer[length - 1] == '.') --length;
        std::strcpy(buffer + length, mark);
        return;
    }
    // The p significant digits, without the point after the first.
    const bool negative = e[0] == '-';
    const char* first = negative ? e + 1 : e;
    char digits[MAX_PRECISION];
    digits[0] = first[0];
    std::memcpy(digits + 1, first + 2, static_cast<size_t>(p - 1));
    writeFixed(negative, digits, p, exponent, buffer);
}

// Ten significant digits of a value in the fixed style's range without the
// C library, where that is sure to give its digits: |value| x 10^(9 - X) is
// one multiplication by an exact power of ten, off the exact product by at
// most 10^10 x 2^-53 (about 1.1e-6), so unless it lies that close to a half
// its rounding is the exact product's, and so the digits "%#.9e" prints.
// Values near a half, or whose exponent is in doubt, are left to
// writeGeneral: false, nothing written.
constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
constexpr double HALF_MARGIN = 1e-5;
constexpr double LOG10_OF_2 = 0.30102999566398120;

bool writeTenDigits(double value, char* buffer) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e10)) return false;
    int binary = 0;
    std::frexp(magnitude, &binary);
    // An estimate of the decimal exponent, put right below.
    int exponent = static_cast<int>(std::floor((binary - 1) * LOG10_OF_2));
    double scaled = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (exponent < -4 || exponent > 9) return false;
        scaled = magnitude * POWERS_OF_TEN[9 - exponent];
        if (scaled < 1e9) {
            --exponent;
        } else if (scaled >= 1e10 - 0.5) {
            ++exponent;
        } else {
            break;
        }
    }
    // The exact product lies in [1e9, 1e10 - 0.5), so X is the value's own
    // exponent and rounding keeps ten digits; near either end the product
    // is not sure to, and the C library decides.
    if (!(scaled >= 1e9 + HALF_MARGIN && scaled < 1e10 - 0.5 - HALF_MARGIN)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= HALF_MARGIN) return false;
    const uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char digits[12];
    writeDigits(rounded, digits);
    writeFixed(value < 0, digits, 10, exponent, buffer);
    return true;
}

}  // namespace

char* formatNumberText(double value, int precision, char* buffer) {
    if (std::isnan(value)) {
        // A NaN with the sign bit set would print "-nan"; both read "nan".
        std::strcpy(buffer, "nan");
        return buffer;
    }
    if (std::isinf(value)) {
        std::strcpy(buffer, value < 0 ? "-inf" : "inf");
        return buffer;
    }
    int p = precision < 1 ? 1 : (precision > MAX_PRECISION ? MAX_PRECISION : precision);
    const double magnitude = std::fabs(value);
    if (p >= 10 && magnitude < INTEGER_TEXT_LIMIT && value != 0.0 && magnitude == std::floor(magnitude)) {
        char* out = buffer;
        if (value < 0) *out++ = '-';
        writeDigits(static_cast<uint64_t>(magnitude), out);
        return buffer;
    }
    if (p == 10 && writeTenDigits(value, buffer)) return buffer;
    writeGeneral(value, p, buffer);
    return buffer;
}

char* numberToText(double value, char* buffer) {
    // Zero trims to ".0", negative zero to "-"; both show as "0".
    if (value == 0.0) {
        std::strcpy(buffer, "0");
        return buffer;
    }
    return formatNumberText(value, 10, buffer);
}

void formatNumberFixed(RtString& result, double width, double decimals, double value) {
    int32_t w = doubleToInt32(width);
    int32_t d = doubleToInt32(decimals);
    if (w < -FIXED_LIMIT) w = -FIXED_LIMIT;
    if (w > FIXED_LIMIT) w = FIXED_LIMIT;
    if (d < 0) d = 0;
    if (d > FIXED_LIMIT) d = FIXED_LIMIT;

    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%df", static_cast<int>(w), static_cast<int>(d));
    result.constructEmpty();
    char* buffer = result.writableBuffer(FIXED_LIMIT);
    // The format is built at run time from clamped integers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, FIXED_TEXT_CAPACITY, format, value);
#pragma GCC diagnostic pop
    result.recountLength();
}

double numberTextLength(double value) {
    char buffer[NUMBER_TEXT_CAPACITY];
    return static_cast<double>(std::strlen(numberToText(value, buffer)));
}

double textToNumber(const char* text) {
    return std::strtod(text, nullptr);
}

#include "values/number_text.h"

#include "values/saturate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_PRECISION = 40;
constexpr int FIXED_TEXT_CAPACITY = 512;
constexpr int FIXED_LIMIT = FIXED_TEXT_CAPACITY - 1;

// "%#.*g" as the C standard defines it. The C library's own %g is not used:
// for magnitudes in [9999999999.5, 1e10) at ten digits it prints "1.e+10",
// losing the zeros the "#" flag must keep. The style follows the exponent X
// of the value rounded to p digits: fixed with p - 1 - X decimals when
// -4 <= X < p, otherwise exponent form with p - 1 decimals.
void writeGeneral(double value, int p, char* buffer) {
    std::snprintf(buffer, NUMBER_TEXT_CAPACITY, "%#.*e", p - 1, value);
    const char* e = std::strchr(buffer, 'e');
    int exponent = std::atoi(e + 1);
    if (exponent >= -4 && exponent < p) {
        std::snprintf(buffer, NUMBER_TEXT_CAPACITY, "%#.*f", p - 1 - exponent, value);
    }
}

void removeByte(char* at) {
    std::memmove(at, at + 1, std::strlen(at + 1) + 1);
}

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
    writeGeneral(value, p, buffer);
    trimGeneral(buffer);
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

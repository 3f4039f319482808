/*
 * Builds the language's text joins and comparisons on RtString. Each concatenation overload
 * constructs the result from its left operand and then appends its right one. A number on either
 * side becomes text through the runtime's number routines. One comparison orders a text against a
 * C string byte by byte. The other reads the text as a number and compares it with a given value.
 */
#include "values/operators.h"

#include <cstring>

namespace {

// The left operand becomes the result; each form constructs it.
void constructFrom(RtString& result, const RtString& left) { result.constructCopy(left); }
void constructFrom(RtString& result, const char* left) { result.constructFromCString(left); }
void constructFrom(RtString& result, int32_t left) { result.constructFromInt(left); }
void constructFrom(RtString& result, float left) { result.constructFromFloat(left); }
void constructFrom(RtString& result, double left) { result.constructFromNumber(left); }

// A number goes through a temporary text, appended as a string value.
template <typename Number>
void appendAsText(RtString& target, Number number) {
    // Only int32_t takes assignInt. A float or double on the right is widened to double for
    // assignNumber, while a float on the left goes to constructFromFloat as a float.
    RtText text;
    if constexpr (std::is_same_v<Number, int32_t>) {
        text.get().assignInt(number);
    } else {
        text.get().assignNumber(static_cast<double>(number));
    }
    target.append(text.get());
}

void appendOperand(RtString& target, const RtString& right) { target.append(right); }
void appendOperand(RtString& target, const char* right) { target.appendCString(right); }
void appendOperand(RtString& target, int32_t right) { appendAsText(target, right); }
void appendOperand(RtString& target, float right) { appendAsText(target, right); }
void appendOperand(RtString& target, double right) { appendAsText(target, right); }

template <typename Left, typename Right>
void join(RtString& result, const Left& left, const Right& right) {
    // Constructing from the left operand gives the text's first part, and the right operand is
    // appended after it, so the operand order is kept.
    constructFrom(result, left);
    appendOperand(result, right);
}

}  // namespace

int compareStringOrder(const RtString& a, const char* b) {
    // The order comes from strcmp over the bytes up to each NUL, so only the sign of the result
    // carries meaning.
    return std::strcmp(a.cStr(), b);
}

int compareStringWithNumber(const RtString& text, const double* number) {
    // The text is read as a number and compared by value. If either value is NaN, neither test
    // holds, so the result is 0, the same as for equal values.
    double read = text.toNumber();
    if (read < *number) return -1;
    if (read > *number) return 1;
    return 0;
}

// Every pairing of text, C string and number appears here except number with number. Each overload
// resolves to the matching constructFrom and appendOperand.
void concatToString(RtString& r, const RtString& a, const RtString& b) { join(r, a, b); }
void concatToString(RtString& r, const RtString& a, const char* b) { join(r, a, b); }
void concatToString(RtString& r, const char* a, const RtString& b) { join(r, a, b); }
void concatToString(RtString& r, const char* a, const char* b) { join(r, a, b); }
void concatToString(RtString& r, int32_t a, const RtString& b) { join(r, a, b); }
void concatToString(RtString& r, int32_t a, const char* b) { join(r, a, b); }
void concatToString(RtString& r, float a, const RtString& b) { join(r, a, b); }
void concatToString(RtString& r, float a, const char* b) { join(r, a, b); }
void concatToString(RtString& r, double a, const RtString& b) { join(r, a, b); }
void concatToString(RtString& r, double a, const char* b) { join(r, a, b); }
void concatToString(RtString& r, const RtString& a, int32_t b) { join(r, a, b); }
void concatToString(RtString& r, const char* a, int32_t b) { join(r, a, b); }
void concatToString(RtString& r, const RtString& a, float b) { join(r, a, b); }
void concatToString(RtString& r, const char* a, float b) { join(r, a, b); }
void concatToString(RtString& r, const RtString& a, double b) { join(r, a, b); }
void concatToString(RtString& r, const char* a, double b) { join(r, a, b); }

// These are named forms of three of the overloads above and give the same result.
void concatStringCString(RtString& r, const RtString& a, const char* b) { join(r, a, b); }
void concatCStringString(RtString& r, const char* a, const RtString& b) { join(r, a, b); }
void concatStringString(RtString& r, const RtString& a, const RtString& b) { join(r, a, b); }

// The number is appended to target in place, and target itself is returned.
RtString& appendNumber(RtString& target, int32_t number) {
    appendAsText(target, number);
    return target;
}

RtString& appendNumber(RtString& target, float number) {
    appendAsText(target, number);
    return target;
}

RtString& appendNumber(RtString& target, double number) {
    appendAsText(target, number);
    return target;
}

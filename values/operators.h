// The language's operators between texts and numbers: the six comparisons
// of text with text and of a number with a text (the text read as a
// number), "+" joining texts and numbers into a new text, and "+=" appending
// a number to a text. Comparisons give 1.0 or 0.0.
#pragma once

#include "values/number_text.h"
#include "values/rt_string.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

enum class CompareOp { Greater, Less, LessEqual, GreaterEqual, NotEqual, Equal };

namespace operator_detail {

// Whether a three-way result r satisfies op.
template <CompareOp op>
constexpr bool orderHolds(int r) {
    switch (op) {
        case CompareOp::Greater: return r > 0;
        case CompareOp::Less: return r < 0;
        case CompareOp::LessEqual: return r <= 0;
        case CompareOp::GreaterEqual: return r >= 0;
        case CompareOp::NotEqual: return r != 0;
        case CompareOp::Equal: return r == 0;
    }
    return false;
}

// IEEE comparison: with a NaN only NotEqual holds.
template <CompareOp op>
constexpr bool numbersHold(double a, double b) {
    switch (op) {
        case CompareOp::Greater: return a > b;
        case CompareOp::Less: return a < b;
        case CompareOp::LessEqual: return a <= b;
        case CompareOp::GreaterEqual: return a >= b;
        case CompareOp::NotEqual: return a != b;
        case CompareOp::Equal: return a == b;
    }
    return false;
}

template <typename Number>
constexpr bool isOperandNumber =
    std::is_same_v<Number, int32_t> || std::is_same_v<Number, float> || std::is_same_v<Number, double>;

inline const char* textOf(const char* text) { return text; }
inline const char* textOf(const RtString& text) { return text.cStr(); }

inline double truth(bool b) { return b ? 1.0 : 0.0; }

}  // namespace operator_detail

// Text with text, by strcmp order (unsigned bytes). Two string values are
// equal only when their lengths are equal too, and <> is the negation of =.
template <CompareOp op>
double compareStrings(const char* a, const char* b) {
    return operator_detail::truth(operator_detail::orderHolds<op>(std::strcmp(a, b)));
}
template <CompareOp op>
double compareStrings(const char* a, const RtString& b) {
    return compareStrings<op>(a, b.cStr());
}
template <CompareOp op>
double compareStrings(const RtString& a, const char* b) {
    return compareStrings<op>(a.cStr(), b);
}
template <CompareOp op>
double compareStrings(const RtString& a, const RtString& b) {
    if constexpr (op == CompareOp::Equal) return a.equals(b);
    if constexpr (op == CompareOp::NotEqual) return 1.0 - a.equals(b);
    return compareStrings<op>(a.cStr(), b.cStr());
}

// A number (int32, float or double, widened exactly) with a text read by
// the text-to-number rule, in either order; compared as two doubles.
template <CompareOp op, typename Number, typename Text>
std::enable_if_t<operator_detail::isOperandNumber<Number>, double>
compareNumberString(Number number, const Text& text) {
    double read = textToNumber(operator_detail::textOf(text));
    return operator_detail::truth(operator_detail::numbersHold<op>(static_cast<double>(number), read));
}
template <CompareOp op, typename Text, typename Number>
std::enable_if_t<operator_detail::isOperandNumber<Number>, double>
compareNumberString(const Text& text, Number number) {
    double read = textToNumber(operator_detail::textOf(text));
    return operator_detail::truth(operator_detail::numbersHold<op>(read, static_cast<double>(number)));
}

// The strcmp result itself.
int compareStringOrder(const RtString& a, const char* b);

// -1, 1 or 0 for the text's number below, above or neither against *number
// (so a NaN on either side gives 0).
int compareStringWithNumber(const RtString& text, const double* number);

// "+": a new text constructed in result (unconstructed storage) from the
// left operand's text followed by the right operand's text. Numbers give
// their "%d" text (int32) or the number-to-text rule (float, double).
void concatToString(RtString& result, const RtString& left, const RtString& right);
void concatToString(RtString& result, const RtString& left, const char* right);
void concatToString(RtString& result, const char* left, const RtString& right);
void concatToString(RtString& result, const char* left, const char* right);
void concatToString(RtString& result, int32_t left, const RtString& right);
void concatToString(RtString& result, int32_t left, const char* right);
void concatToString(RtString& result, float left, const RtString& right);
void concatToString(RtString& result, float left, const char* right);
void concatToString(RtString& result, double left, const RtString& right);
void concatToString(RtString& result, double left, const char* right);
void concatToString(RtString& result, const RtString& left, int32_t right);
void concatToString(RtString& result, const char* left, int32_t right);
void concatToString(RtString& result, const RtString& left, float right);
void concatToString(RtString& result, const char* left, float right);
void concatToString(RtString& result, const RtString& left, double right);
void concatToString(RtString& result, const char* left, double right);

// The three joins other modules call by name.
void concatStringCString(RtString& result, const RtString& left, const char* right);
void concatCStringString(RtString& result, const char* left, const RtString& right);
void concatStringString(RtString& result, const RtString& left, const RtString& right);

// "+=": the number's text appended to target in place.
RtString& appendNumber(RtString& target, int32_t number);
RtString& appendNumber(RtString& target, float number);
RtString& appendNumber(RtString& target, double number);

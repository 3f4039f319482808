// Numbers as text and text as numbers: the one rule every shown, joined,
// written or sent number goes through, the fixed-point form, and reading a
// number from the start of a text.
#pragma once

#include "values/rt_string.h"

// Bytes a buffer must hold for formatNumberText and numberToText.
constexpr int NUMBER_TEXT_CAPACITY = 64;

// General format with the precision's significant digits ("#" form: the
// point and zeros kept), then trimmed: a leading "0." loses its zero, a text
// without exponent loses trailing zeros while longer than two bytes, and a
// point that ends the mantissa goes. Precision is held to 1..40 so the text
// always fits NUMBER_TEXT_CAPACITY bytes. Returns buffer.
char* formatNumberText(double value, int precision, char* buffer);

// The number-to-text rule: ten significant digits, zero of either sign as "0".
char* numberToText(double value, char* buffer);

// The value printed with "%<width>.<decimals>f" into a new text constructed
// in result (unconstructed storage). Width is held to -511..511 and decimals
// to 0..511; a longer text is cut at 511 bytes.
void formatNumberFixed(RtString& result, double width, double decimals, double value);

// Length of the number's text by the number-to-text rule.
double numberTextLength(double value);

// strtod from the first byte; a text without a leading number reads 0.
double textToNumber(const char* text);

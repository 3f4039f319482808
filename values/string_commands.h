// The language's text commands: searching, cutting out, replacing,
// splitting into a text array, case conversion, character codes, hexadecimal text and byte-set scans. Texts are
// byte strings; searches are byte-exact and stop at a text's first NUL.
// Positions and counts are doubles, 0-based, in bytes. A command never
// changes its text arguments; a text result is constructed in result
// (unconstructed storage) and belongs to the caller.
#pragma once

#include "values/dim_array.h"
#include "values/rt_string.h"

#include <cstdint>

// Position of the first occurrence, -1 when none, 0 for an empty search text.
double findSubstring(const RtString& text, const RtString& search);
double findSubstring(const RtString& text, const char* search);
double findSubstring(const char* text, const RtString& search);
double findSubstring(const char* text, const char* search);

// At most count bytes from start; empty when start lies outside the text or
// nothing is left after clipping count to the text's end.
void midString(RtString& result, const RtString& text, double start, double count);

// Every occurrence replaced left to right; a replacement is never searched
// again. An empty search text leaves the text unchanged.
void replaceString(RtString& result, const RtString& text, const RtString& search,
                   const RtString& replacement);

// Cuts the text into pieces at the bytes of the delimiter set and puts them
// into array, dimensioned to their number, which is the result. Leading
// delimiters are skipped, a run between two pieces separates them like one,
// k delimiters after the last piece give k - 1 empty pieces, a text of k
// delimiters only gives k; an empty set leaves a non-empty text whole.
double splitString(const RtString& text, StrArray& array, const RtString& delimiters);

// Copies with only the 26 ASCII letters changed.
void lowerCaseCopy(RtString& result, const RtString& text);
void upperCaseCopy(RtString& result, const RtString& text);

// One byte from the low 8 bits of the code (read as unsigned), or an empty
// text when that byte is 0.
void characterToText(RtString& result, double code);

// The first byte as 0..255; 0 for an empty text.
double firstCharCode(const RtString& text);

// 2n upper-case hexadecimal digits, high half of each byte first; n <= 0
// gives an empty text.
void bytesToHexText(RtString& result, const uint8_t* bytes, int32_t n);

// The first byte of text that is (or is not) one of the bytes of set; null
// when there is none. findFirstNotInSet answers an empty text with its
// terminating NUL.
const char* findFirstInSet(const char* text, const char* set);
const char* findFirstNotInSet(const char* text, const char* set);

/*
 * Tests the text commands built on RtString: searching, slicing with clipped numeric arguments,
 * replacing, splitting into a StrArray, case copies, character codes, hex text, trimming,
 * backslash conversion and byte-set scanning. Results are written into a ResultSlot, and most
 * tests also check that the input text is unchanged. Several commands treat a text as ending at
 * its first NUL byte, even when its stored length is longer.
 */
#include "values/string_commands.h"

#include "tests/values/text_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const double nan = std::numeric_limits<double>::quiet_NaN();

// findSubstring gives a 0-based offset as a double, -1 when the search text is absent, and 0 for
// an empty search text. Matching is case-sensitive and bytewise, and each case is run with all
// four operand kinds.
TEST(FindSubstring, EveryOperandPair) {
    const struct {
        const char* text;
        const char* search;
        double expected;
    } cases[] = {
        {"hello", "lo", 3}, {"hello", "x", -1},     {"hello", "", 0},      {"", "a", -1},
        {"", "", 0},        {"hello", "L", -1},     {"hello", "hello", 0}, {"hello", "hello!", -1},
        {"abab", "ab", 0},  {"aXbXc", "Xc", 3},     {"\xC8\xC9", "\xC9", 1},
    };
    for (const auto& c : cases) {
        RtText text(c.text), search(c.search);
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        EXPECT_EQ(findSubstring(text.get(), search.get()), c.expected);
        EXPECT_EQ(findSubstring(text.get(), c.search), c.expected);
        EXPECT_EQ(findSubstring(c.text, search.get()), c.expected);
        EXPECT_EQ(findSubstring(c.text, c.search), c.expected);
    }
    // The text ends at its first NUL for searching.
    RtText withNul;
    setBytes(withNul.get(), "ab\0cd"s);
    EXPECT_EQ(findSubstring(withNul.get(), "cd"), -1);
}

// Start is 0-based, so (1, 3) on "Hello" gives "ell". Fractions are dropped: (1, 2.9) gives "el"
// and (1.5, 10) gives "ell". A negative start gives "", while -0.0 and a NaN start act as 0. A NaN
// count gives "", and a huge or infinite count is cut at the end. A count of 4294967296 still
// reaches the end, giving "llo".
TEST(MidString, StartAndCountAreClipped) {
    const struct {
        double start, count;
        const char* expected;
    } cases[] = {
        {1, 3, "ell"},   {0, 100, "Hello"}, {5, 2, ""},    {6, 2, ""},      {-1, 2, ""},     {2, 0, ""},
        {1, 2.9, "el"},  {1.5, 10, "ell"},  {0, 5, "Hello"}, {4, 1, "o"},   {4, 1e300, "o"}, {0, -3, ""},
        {3, -1, ""},     {1e300, 1, ""},    {-1e300, 1e300, ""}, {2, 4294967296.0, "llo"},
        {0.5, 5.4, "Hello"}, {0, nan, ""},   {nan, 2, "He"},  {0, INFINITY, "Hello"}, {-0.0, 2, "He"},
    };
    RtText hello("Hello");
    for (const auto& c : cases) {
        ResultSlot result;
        midString(result.value, hello.get(), c.start, c.count);
        EXPECT_EQ(bytesOf(result.value), c.expected) << c.start << ", " << c.count;
        EXPECT_EQ(result.value.data[result.value.length], 0);
    }
    EXPECT_EQ(bytesOf(hello.get()), "Hello");

    RtText empty;
    ResultSlot fromEmpty;
    midString(fromEmpty.value, empty.get(), 0, 1);
    EXPECT_EQ(bytesOf(fromEmpty.value), "");
}

// After each match, scanning resumes behind it, and inserted text is never rescanned. So "aaaa"
// with "aa"→"a" gives "aa", and in "abb" the "ab" produced by "xya"+"b" is not replaced again.
TEST(ReplaceString, LeftToRightWithoutRescanning) {
    const struct {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"aaaa", "aa", "a", "aa"},
        {"abb", "ab", "xya", "xyab"},
        {"a.b.c", ".", "--", "a--b--c"},
        {"abc", "x", "y", "abc"},
        {"abab", "ab", "ba", "baba"},
        {"aaa", "aa", "bb", "bba"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"a.b", ".", "", "ab"},
        {"...", ".", "", ""},
        {"abc", "abc", "", ""},
        {"abc", "abcd", "x", "abc"},
        {"", "a", "b", ""},
        {"xax", "a", "aaa", "xaaax"},
        {"abcabc", "bc", "BC", "aBCaBC"},
        // An empty search text leaves the text as it is.
        {"abc", "", "x", "abc"},
        {"", "", "x", ""},
    };
    for (const auto& c : cases) {
        RtText text(c.text), search(c.search), replacement(c.replacement);
        ResultSlot result;
        replaceString(result.value, text.get(), search.get(), replacement.get());
        EXPECT_EQ(bytesOf(result.value), c.expected) << c.text << " / " << c.search << " / " << c.replacement;
        EXPECT_EQ(bytesOf(text.get()), c.text);
    }
}

// One value as text, search and replacement must still give "abc". The second case grows the
// result to 300 × 4 = 1200 bytes, past the first 512 buffer.
TEST(ReplaceString, SameValueAsTextSearchAndReplacement) {
    RtText text("abc");
    ResultSlot result;
    replaceString(result.value, text.get(), text.get(), text.get());
    EXPECT_EQ(bytesOf(result.value), "abc");

    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "ab";
    RtText big(longText.c_str()), search("b"), replacement("<b>");
    ResultSlot grown;
    replaceString(grown.value, big.get(), search.get(), replacement.get());
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += "a<b>";
    EXPECT_EQ(bytesOf(grown.value), expected);
}

// The count is cut to int32_t, and the first count elements are read as byte texts.
std::vector<std::string> piecesOf(const StrArray& array, double count) {
    std::vector<std::string> pieces;
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) pieces.push_back(bytesOf(*array.element(i)));
    return pieces;
}

// Any byte of the delimiter text splits, and delimiter runs before the first piece or between
// pieces are skipped. Trailing delimiters give one empty piece fewer than their count: "a,,,"
// gives a and two empties. Text made only of delimiters gives one empty piece per delimiter. Empty
// text gives no pieces; an empty delimiter text keeps the whole text as one piece.
TEST(SplitString, DelimiterRuns) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        const char* delimiters;
        Pieces pieces;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {",,a,,b", ",", {"a", "b"}},
        {"a,,", ",", {"a", ""}},
        {"a,,,", ",", {"a", "", ""}},
        {"a,", ",", {"a"}},
        {",,", ",", {"", ""}},
        {",", ",", {""}},
        {"a b;c", " ;", {"a", "b", "c"}},
        {"a; ;b", " ;", {"a", "b"}},
        {"", ",", {}},
        {"", "", {}},
        {"a,b", "", {"a,b"}},
        {"abc", ",", {"abc"}},
        {",a", ",", {"a"}},
        {"one  two   three ", " ", {"one", "two", "three"}},
        {"x\xC8y", "\xC8", {"x", "y"}},
    };
    for (const auto& c : cases) {
        RtText text(c.text), delimiters(c.delimiters);
        StrArray array;
        // The array starts with three elements and an old value, to show that splitString resizes
        // it to exactly the piece count.
        array.dimension(3);
        array.element(0)->assignCString("old");
        double count = splitString(text.get(), array, delimiters.get());
        SCOPED_TRACE(std::string(c.text) + " / " + c.delimiters);
        EXPECT_EQ(count, double(c.pieces.size()));
        EXPECT_EQ(array.dimensionSize(0), double(c.pieces.size()));
        // With no pieces the array is left with no dimensions at all.
        EXPECT_EQ(array.shape.ndims, c.pieces.empty() ? 0 : 1);
        EXPECT_EQ(piecesOf(array, count), c.pieces);
        EXPECT_EQ(bytesOf(text.get()), c.text);
    }
}

TEST(SplitString, TextTakenFromTheArrayItself) {
    StrArray array;
    array.dimension(2);
    array.element(0)->assignCString("p-q-r");
    array.element(1)->assignCString("-");
    // The text and the delimiters are elements of the array being resized, and the pieces must
    // still come out right.
    double count = splitString(*array.element(0), array, *array.element(1));
    EXPECT_EQ(count, 3.0);
    EXPECT_EQ(piecesOf(array, count), (std::vector<std::string>{"p", "q", "r"}));

    // The text ends at its first NUL.
    RtText withNul;
    setBytes(withNul.get(), "a,b\0,c"s);
    RtText comma(",");
    count = splitString(withNul.get(), array, comma.get());
    EXPECT_EQ(piecesOf(array, count), (std::vector<std::string>{"a", "b"}));
}

// Only A–Z and a–z change. The neighbouring bytes @ [ ` { and the high bytes stay, and as with
// copies, every byte from the first NUL on becomes NUL.
TEST(CaseCopies, OnlyAsciiLettersChange) {
    const struct {
        std::string text, lower, upper;
    } cases[] = {
        {"AbC-9", "abc-9", "ABC-9"},
        {"@[`{", "@[`{", "@[`{"},
        {"Zz\xC8\xE9\xFF", "zz\xC8\xE9\xFF", "ZZ\xC8\xE9\xFF"},
        {"", "", ""},
        // The copy holds NUL from the first NUL on.
        {"AB\0CD"s, "ab\0\0\0"s, "AB\0\0\0"s},
    };
    for (const auto& c : cases) {
        RtText text;
        setBytes(text.get(), c.text);
        ResultSlot lower, upper;
        lowerCaseCopy(lower.value, text.get());
        upperCaseCopy(upper.value, text.get());
        EXPECT_EQ(bytesOf(lower.value), c.lower);
        EXPECT_EQ(bytesOf(upper.value), c.upper);
        EXPECT_EQ(bytesOf(text.get()), c.text);
    }
}

// Fractions drop, so 66.7 gives "B". Codes above 255 keep their low byte: 321 gives "A", while 256
// gives a zero byte and so "". Negative codes and NaN give "", while 1e10 and infinity give
// "\xFF". firstCharCode reads the first byte unsigned, or 0 for empty text.
TEST(CharacterCodes, CodeToTextAndBack) {
    const struct {
        double code;
        std::string text;
    } cases[] = {
        {65, "A"},  {321, "A"},     {0, ""},        {256, ""},       {-1, ""},      {-65, ""},     {-0.5, ""},
        {255.9, "\xFF"}, {200, "\xC8"}, {nan, ""},  {1e10, "\xFF"},  {INFINITY, "\xFF"}, {66.7, "B"},
    };
    for (const auto& c : cases) {
        ResultSlot result;
        characterToText(result.value, c.code);
        EXPECT_EQ(bytesOf(result.value), c.text) << c.code;
        RtText text(c.text.c_str());
        EXPECT_EQ(firstCharCode(text.get()), c.text.empty() ? 0.0 : double(uint8_t(c.text[0]))) << c.code;
    }
    RtText first("\xC8" "abc");
    EXPECT_EQ(firstCharCode(first.get()), 200.0);
    RtString dead;
    dead.constructFromCString("x");
    dead.destroy();
    // A destroyed value has null data, and firstCharCode still returns 0 for it.
    EXPECT_EQ(firstCharCode(dead), 0.0);
}

// Each byte becomes two uppercase hex digits with a leading zero kept, and a count of zero or
// below gives "". All 256 bytes make 512 digits plus the NUL, which is past the first 512-byte
// step.
TEST(BytesToHexText, TwoDigitsPerByte) {
    const uint8_t bytes[] = {0x0F, 0xA0, 0x00, 0xFF, 0x5C};
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{2, "0FA0"}, {5, "0FA000FF5C"}, {1, "0F"}, {0, ""}, {-1, ""}, {INT32_MIN, ""}};
    for (const auto& c : cases) {
        ResultSlot result;
        bytesToHexText(result.value, bytes, c.n);
        EXPECT_EQ(bytesOf(result.value), c.text) << c.n;
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    ResultSlot result;
    bytesToHexText(result.value, all.data(), 256);
    ASSERT_EQ(result.value.length, 512u);
    EXPECT_EQ(bytesOf(result.value).substr(0, 8), "00010203");
    EXPECT_EQ(bytesOf(result.value).substr(504), "FCFDFEFF");
    EXPECT_EQ(result.value.data[512], 0);
}

// Bytes below 32 are cut only from the end, including NULs that count in the length, so "x\0\0"
// becomes "x". A space (32) stays, and 0xC8 stays because bytes compare unsigned.
TEST(TrimTrailingControl, DropsBytesBelow32FromTheEnd) {
    const struct {
        std::string text, trimmed;
    } cases[] = {
        {"ab\r\n", "ab"},         {"\r\n\t", ""},          {"a \n", "a "},    {"ab\xC8\x01", "ab\xC8"},
        {"a\nb", "a\nb"},         {"x\0\0"s, "x"},         {"\x1F", ""},      {"\x20", " "},
        {"", ""},
    };
    for (const auto& c : cases) {
        RtText text;
        setBytes(text.get(), c.text);
        text.get().trimTrailingControl();
        EXPECT_EQ(bytesOf(text.get()), c.trimmed);
        EXPECT_EQ(text.get().data[text.get().length], 0);
        // The byte at the old length must still be the NUL that closed the untrimmed text.
        EXPECT_EQ(text.get().data[c.text.size()], 0);
    }
    RtText empty;
    empty.get().trimTrailingControl();
    EXPECT_EQ(empty.get().data, sharedEmptyBuffer);
}

// Conversion stops at the first NUL, so the backslash stored after it stays. The empty value keeps
// pointing at the shared buffer.
TEST(BackslashToSlash, TurnsEveryBackslashUpToTheNul) {
    RtText path;
    setBytes(path.get(), "a\\b\\\\c\0\\"s);
    path.get().backslashToSlash();
    EXPECT_EQ(bytesOf(path.get()), "a/b//c\0\\"s);
    RtText empty;
    empty.get().backslashToSlash();
    EXPECT_EQ(empty.get().data, sharedEmptyBuffer);
    EXPECT_EQ(sharedEmptyBuffer[0], 0);
}

// Both functions scan C texts and return a pointer into the text, or null. An empty set gives null
// for in-set and the text start for not-in-set, even for an empty text. A text made only of set
// bytes gives null for not-in-set.
TEST(ByteSets, FirstInAndFirstNotIn) {
    // Offsets into the text; -1 stands for null.
    const struct {
        const char* text;
        const char* set;
        int inSet, notInSet;
    } cases[] = {
        {"hello, world", " ,", 5, 0}, {"  x", " ", 0, 2},
        {"abc", "", -1, 0},           {"", "abc", -1, 0},     {"", "", -1, 0},
        {"aaa", "a", 0, -1},          {"abc", "cba", 0, -1},  {"xyz\xC8", "\xC8", 3, 0},
        {"---a", "-", 0, 3},
    };
    for (const auto& c : cases) {
        const char* in = findFirstInSet(c.text, c.set);
        const char* notIn = findFirstNotInSet(c.text, c.set);
        SCOPED_TRACE(std::string(c.text) + " / " + c.set);
        EXPECT_EQ(in == nullptr ? -1 : int(in - c.text), c.inSet);
        EXPECT_EQ(notIn == nullptr ? -1 : int(notIn - c.text), c.notInSet);
    }
}

}  // namespace

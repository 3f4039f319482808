/*
 * Tests the RtString value type: its construction and destruction, buffer growth in steps of 512,
 * assignment and appending (including from itself), byte access at any index, equality, and
 * conversion to and from numbers. An empty value points at sharedEmptyBuffer with capacity 0, and
 * no operation tested here writes into that buffer. A destroyed value has null data but still
 * reads as empty text and as zero. The tests use the RtText wrapper, and use setBytes and bytesOf
 * to write and read raw bytes, NULs included.
 */
#include "values/rt_string.h"

#include "tests/values/text_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// destroy may run twice on the same value. Afterwards cStr still gives "" and lengthValue gives 0,
// although data is null.
TEST(RtString, EmptyValueOwnsNothingAndDestroysTwice) {
    RtString s;
    s.constructEmpty();
    EXPECT_EQ(s.data, sharedEmptyBuffer);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.lengthValue(), 0);
    EXPECT_STREQ(s.cStr(), "");
    s.destroy();
    EXPECT_EQ(s.data, nullptr);
    s.destroy();
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_STREQ(s.cStr(), "");
    EXPECT_EQ(s.lengthValue(), 0);
    // The shared empty buffer must still hold its single NUL after both values are destroyed.
    EXPECT_EQ(sharedEmptyBuffer[0], 0);

    // A value with a buffer frees it once; the second destroy is a no-op.
    RtString t;
    t.constructFromCString("abc");
    t.destroy();
    t.destroy();
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.capacity, 0u);
    EXPECT_EQ(t.length, 0u);
}

// text is the starting content, n is the size passed to reserve, capacity is the expected result,
// and sameBuffer says whether the old buffer stays in use.
struct ReserveCase {
    const char* text;  // nullptr: start from the empty value
    uint32_t n;
    uint32_t capacity;
    bool sameBuffer;
};

// The capacity becomes the smallest multiple of 512 above n, leaving room for n bytes plus the
// NUL: 511 gives 512, 512 gives 1024, and 1024 gives 1536. A large enough owned buffer is kept,
// but the empty value always allocates.
TEST(RtString, ReserveGrowsToTheNextMultipleOf512) {
    const ReserveCase cases[] = {
        {nullptr, 0, 512, false},   {nullptr, 1, 512, false},    {nullptr, 511, 512, false},
        {nullptr, 512, 1024, false}, {nullptr, 1000, 1024, false}, {nullptr, 1024, 1536, false},
        {"abc", 0, 512, true},      {"abc", 511, 512, true},     {"abc", 512, 1024, false},
        {"abc", 4000, 4096, false},
    };
    for (const ReserveCase& c : cases) {
        RtText value;
        if (c.text) value.get().assignCString(c.text);
        const char* before = value.get().data;
        uint32_t length = value.get().length;
        value.get().reserve(c.n);
        SCOPED_TRACE(std::to_string(c.n));
        EXPECT_EQ(value.get().capacity, c.capacity);
        EXPECT_EQ(value.get().data == before, c.sameBuffer);
        EXPECT_EQ(value.get().length, length);
        // Growth must keep the length and the bytes.
        EXPECT_STREQ(value.get().cStr(), c.text ? c.text : "");
        EXPECT_EQ(value.get().data[0], c.text ? c.text[0] : 0);
    }
}

// Unlike the default empty value, assigning "" allocates a 512-byte buffer of its own.
TEST(RtString, AssigningEmptyTextAllocates) {
    RtText value;
    value.get().assignCString("");
    EXPECT_EQ(value.get().capacity, 512u);
    EXPECT_NE(value.get().data, sharedEmptyBuffer);
    EXPECT_EQ(value.get().length, 0u);
    EXPECT_STREQ(value.get().cStr(), "");
}

// At sizes 300 and 600 the doubled text outgrows the 512 buffer while the source is the value
// being grown. The test checks that the appended bytes are still the old text.
TEST(RtString, SelfAppendDoublesTheText) {
    for (size_t size : {size_t(3), size_t(300), size_t(600)}) {
        std::string text;
        for (size_t i = 0; i < size; ++i) text += char('a' + i % 26);
        RtText value(text.c_str());
        value.get().append(value.get());
        SCOPED_TRACE(size);
        EXPECT_EQ(bytesOf(value.get()), text + text);
        EXPECT_GT(value.get().capacity, value.get().length);
        EXPECT_EQ(value.get().data[value.get().length], 0);
    }
}

// After setCharAt the length stays 6. Copying, assigning and appending keep that length, but every
// byte from the first NUL on comes out as NUL.
TEST(RtString, CopiesOfATextWithANulHoldNulFromThereOn) {
    RtText source;
    setBytes(source.get(), "abcdef");
    source.get().setCharAt(2, 0);
    const std::string expected = "ab\0\0\0\0"s;

    RtString copied;
    copied.constructCopy(source.get());
    EXPECT_EQ(bytesOf(copied), expected);
    EXPECT_EQ(copied.data[6], 0);
    copied.destroy();

    RtText assigned("longer old text that is replaced");
    assigned.get().assign(source.get());
    EXPECT_EQ(bytesOf(assigned.get()), expected);

    RtText appended("x");
    appended.get().append(source.get());
    EXPECT_EQ(bytesOf(appended.get()), "x" + expected);

    RtText viaWrapper(source);
    EXPECT_EQ(bytesOf(viaWrapper.get()), expected);
}

// assignCStringExact allocates exactly length + 1 bytes. The next append cannot fit, so it regrows
// to the 512 step.
TEST(RtString, ExactCapacityThenAppendGrowsTo512) {
    RtText value("old text in a 512-byte buffer");
    value.get().assignCStringExact("abc");
    EXPECT_EQ(value.get().length, 3u);
    EXPECT_EQ(value.get().capacity, 4u);
    EXPECT_STREQ(value.get().cStr(), "abc");
    value.get().appendCString("d");
    EXPECT_EQ(value.get().capacity, 512u);
    EXPECT_EQ(value.get().length, 4u);
    EXPECT_STREQ(value.get().cStr(), "abcd");

    RtText fromEmpty;
    fromEmpty.get().assignCStringExact("");
    // An exact copy of "" gets a one-byte buffer holding only the NUL.
    EXPECT_EQ(fromEmpty.get().capacity, 1u);
    EXPECT_EQ(fromEmpty.get().length, 0u);
    fromEmpty.get().append(value.get());
    EXPECT_STREQ(fromEmpty.get().cStr(), "abcd");
    EXPECT_EQ(fromEmpty.get().capacity, 512u);
}

TEST(RtString, SelfAssignmentKeepsTextAndBuffer) {
    RtText value("hello");
    const char* buffer = value.get().data;
    value.get().assign(value.get());
    EXPECT_EQ(value.get().data, buffer);
    EXPECT_EQ(bytesOf(value.get()), "hello");

    // A C text taken from the value's own buffer is read before it is overwritten.
    value.get().assignCString(value.get().cStr() + 1);
    EXPECT_EQ(bytesOf(value.get()), "ello");
    value.get().appendCString(value.get().cStr());
    EXPECT_EQ(bytesOf(value.get()), "elloello");
}

// The NUL at index 2 does not move the write position: "xy" goes after the stored length of 4, and
// "d" survives.
TEST(RtString, AppendCStringWritesAtTheOldLength) {
    RtText value;
    setBytes(value.get(), "abcd");
    value.get().setCharAt(2, 0);
    value.get().appendCString("xy");
    EXPECT_EQ(bytesOf(value.get()), "ab\0dxy"s);
    EXPECT_EQ(value.get().data[6], 0);
}

// charAt returns 0 for any index outside [0, length). setCharAt and truncateAt ignore such indexes
// even when they fall inside the 512-byte capacity. truncateAt(5) on a three-byte text changes
// nothing.
TEST(RtString, ByteAccessOutsideTheTextIsHarmless) {
    RtText value("abc");
    RtString& s = value.get();
    for (int32_t i : {-1, 3, 4, 1000, INT32_MIN, INT32_MAX}) EXPECT_EQ(s.charAt(i), 0) << i;
    EXPECT_EQ(s.charAt(0), 'a');
    EXPECT_EQ(s.charAt(2), 'c');

    for (int32_t i : {-1, 3, 511, 512, INT32_MAX}) s.setCharAt(i, 'Z');
    EXPECT_EQ(bytesOf(s), "abc");
    EXPECT_EQ(s.data[3], 0);
    // The byte reads back as 200, so charAt yields the byte unsigned.
    s.setCharAt(1, 0xC8);
    EXPECT_EQ(s.charAt(1), 0xC8);

    for (int32_t i : {-1, 512, 513, INT32_MAX}) s.truncateAt(i);
    EXPECT_EQ(bytesOf(s), "a\xC8""c");
    s.truncateAt(5);  // behind the text: nothing to cut
    EXPECT_EQ(s.length, 3u);
    s.truncateAt(1);
    EXPECT_EQ(bytesOf(s), "a");

    // On the shared empty value, writing and truncating do nothing, so sharedEmptyBuffer keeps its
    // NUL for every other empty value.
    RtText empty;
    empty.get().setCharAt(0, 'Z');
    empty.get().truncateAt(0);
    EXPECT_EQ(empty.get().charAt(0), 0);
    EXPECT_EQ(sharedEmptyBuffer[0], 0);
    EXPECT_EQ(empty.get().data, sharedEmptyBuffer);
}

// writableBuffer(10) gives writable room without changing length. recountLength then sets the
// length by counting up to the first NUL: 7 here.
TEST(RtString, RecountAfterWritingIntoTheBuffer) {
    RtText value;
    char* buffer = value.get().writableBuffer(10);
    std::strcpy(buffer, "0123456");
    value.get().recountLength();
    EXPECT_EQ(value.get().length, 7u);
    EXPECT_STREQ(value.get().cStr(), "0123456");

    RtText empty;
    empty.get().recountLength();
    EXPECT_EQ(empty.get().length, 0u);
}

// equals returns 1.0 or 0.0 and needs both equal length and equal bytes. So "ab\0" differs from
// "ab", unlike the ordering operators.
TEST(RtString, EqualsNeedsEqualLengthAndBytes) {
    struct Case {
        std::string a, b;
        double expected;
    };
    const Case cases[] = {
        {"abc", "abc", 1.0}, {"abc", "abcd", 0.0}, {"abcd", "abc", 0.0}, {"abc", "abd", 0.0},
        {"", "", 1.0},       {"abc", "ABC", 0.0},  {"ab\0"s, "ab", 0.0}, {"\xC8", "\xC8", 1.0},
    };
    for (const Case& c : cases) {
        RtText a, b;
        setBytes(a.get(), c.a);
        setBytes(b.get(), c.b);
        EXPECT_EQ(a.get().equals(b.get()), c.expected) << c.a << " / " << c.b;
    }
    // An empty value with and without a buffer of its own.
    RtText shared, owned("");
    EXPECT_EQ(shared.get().equals(owned.get()), 1.0);
    EXPECT_EQ(owned.get().equals(shared.get()), 1.0);
}

// Building from a number allocates a 512-byte buffer. Assigning floats, doubles and ints reuses
// the value and gives the same text as concatenation.
TEST(RtString, NumbersAsText) {
    RtString s;
    s.constructFromNumber(0.5);
    EXPECT_EQ(bytesOf(s), ".5");
    EXPECT_EQ(s.capacity, 512u);
    s.assignFloat(0.1f);
    EXPECT_EQ(bytesOf(s), ".1000000015");
    s.assignNumber(-1e10);
    EXPECT_EQ(bytesOf(s), "-1.000000000e+10");
    s.assignInt(INT32_MIN);
    EXPECT_EQ(bytesOf(s), "-2147483648");
    s.destroy();

    s.constructFromFloat(2.5f);
    EXPECT_EQ(bytesOf(s), "2.5");
    s.destroy();
    s.constructFromInt(-5);
    EXPECT_EQ(bytesOf(s), "-5");
    EXPECT_EQ(s.capacity, 512u);
    s.destroy();

    // A value with an exact one-byte buffer grows before the text is written.
    RtText exact;
    // An exact one-byte buffer is too small for the number text, so assignNumber grows it to 512
    // before writing.
    exact.get().assignCStringExact("");
    exact.get().assignNumber(123456.789);
    EXPECT_EQ(bytesOf(exact.get()), "123456.789");
    EXPECT_EQ(exact.get().capacity, 512u);
}

// toNumber reads the leading number, skipping leading spaces and ignoring trailing bytes. Text
// with no number gives 0, and so does a destroyed value.
TEST(RtString, ToNumberReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {"  3.5", 3.5}, {"-1e3x", -1000}};
    for (const Case& c : cases) {
        RtText value(c.text);
        EXPECT_EQ(value.get().toNumber(), c.expected) << c.text;
    }
    RtString dead;
    dead.constructFromCString("42");
    dead.destroy();
    EXPECT_EQ(dead.toNumber(), 0.0);
}

}  // namespace

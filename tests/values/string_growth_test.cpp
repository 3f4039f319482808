// Texts the string commands build from long inputs, watched through the
// program's own operator new: the bytes asked for while a result grows stay
// within a small multiple of its final size.
#include "values/string_commands.h"

#include "tests/support/allocation_probe.h"
#include "tests/values/text_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of about n bytes: the piece repeated.
std::string repeated(const std::string& piece, size_t n) {
    std::string text;
    while (text.size() < n) text += piece;
    return text;
}

TEST(StringGrowth, ReplacingThroughALongTextReservesItsResultOnce) {
    // Long enough that growing by 512-byte steps asks for a hundred times
    // the result; no longer, since the sanitizers' strstr measures the rest
    // of the text on every call and makes each replacement cost its square.
    constexpr size_t LONG = 64 * 1024;
    const struct {
        const char* what;
        std::string text, search, replacement, expected;
    } cases[] = {
        {"every byte doubled", repeated("a", LONG), "a", "bb", repeated("bb", 2 * LONG)},
        {"every other byte dropped", repeated("ab", LONG), "b", "", repeated("a", LONG / 2)},
        {"longer pieces, longer replacements", repeated("x.y.", LONG), ".", "--", repeated("x--y--", LONG * 3 / 2)},
        {"nothing found", repeated("abc", LONG), "d", "e", repeated("abc", LONG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RtText text(c.text.c_str()), search(c.search.c_str()), replacement(c.replacement.c_str());
        ResultSlot result;
        allocation_probe::reset();
        replaceString(result.value, text.get(), search.get(), replacement.get());
        const size_t requested = allocation_probe::bytesRequested();
        EXPECT_EQ(bytesOf(result.value), c.expected);
        EXPECT_LE(requested, 2 * (c.expected.size() + 512));
    }
}

}  // namespace

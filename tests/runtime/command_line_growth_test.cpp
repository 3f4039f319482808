// The command line joined from many long words, watched through the
// program's own operator new: the text is asked for about once, not once
// for every 512 bytes it grows by.
#include "runtime/lifecycle.h"

#include "tests/support/allocation_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLineGrowth, ManyLongWordsAreJoinedInOneBlock) {
    const std::vector<std::string> words(512, std::string(1000, 'w'));
    std::vector<const char*> argv;
    std::string expected;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
        expected += word + " ";
    }
    commandLineText.destroy();
    commandLineText.constructEmpty();
    allocation_probe::reset();
    joinCommandLine(static_cast<int>(argv.size()), argv.data());
    const size_t requested = allocation_probe::bytesRequested();
    EXPECT_EQ(std::string(commandLineText.cStr()), expected);
    EXPECT_LE(requested, 2 * (expected.size() + 512));
}

}  // namespace

// The screen driver's log lines and exit statuses, seen from outside: a probe
// program opens the screen as start-up would and ends normally.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// One run of the probe program. The action is passed as its only argument and the variables are
// added to its environment. Each stdout line must fully match the pattern at the same index. The
// exit status must be equal. stderr must contain the given text, and an empty text matches any
// output.
struct ProbeCase {
    const char* title;
    const char* action;
    std::map<std::string, std::string> env;
    std::vector<std::string> stdoutPatterns;  // one regular expression a line
    int exitStatus;
    const char* stderrContains;
};

// Lets gtest name each instance by its title alone in failure messages.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.title; }

// The lines one successful open logs, in this order. Addresses are any lower-case hex, and the
// parentheses are escaped because each entry is used as a regular expression.
const std::vector<std::string> OPEN_LINES = {
    "Got /dev/mem at 0x[0-9a-f]+", "Got blitter at: 0x[0-9a-f]+", "dummy blit", "clear bb",
    "BackBuffer is 0x[0-9a-f]+ \\(virtual\\)",
};

// A successful open followed by the clean-up line written when the program ends.
std::vector<std::string> openThenCleanUp() {
    std::vector<std::string> lines = OPEN_LINES;
    lines.push_back("Cleaning up...");
    return lines;
}

class ScreenProcess : public ::testing::TestWithParam<ProbeCase> {};

// The probe is named by SCREEN_PROBE. Its stdout is split into lines and compared with the case's
// patterns, index by index.
TEST_P(ScreenProcess, LogLinesAndExitStatus) {
    const ProbeCase& c = GetParam();
    ChildOptions options;
    options.args = {c.action};
    options.env = c.env;
    ChildResult r = runChild(SCREEN_PROBE, options);
    std::vector<std::string> lines = splitLines(r.out);
    // Asserting the count first stops the test before the loop can index past the end of the
    // pattern list.
    ASSERT_EQ(lines.size(), c.stdoutPatterns.size()) << r.out;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.stdoutPatterns[i]))) << lines[i];
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_NE(r.err.find(c.stderrContains), std::string::npos) << r.err;
    // The clean-up line has no line end: it is the last thing written.
    EXPECT_TRUE(r.out.size() >= 14 && r.out.compare(r.out.size() - 14, 14, "Cleaning up...") == 0) << r.out;
}

// The reopen case expects the /dev/mem line once but the other four open lines twice, with two
// frames presented. The failing cases log only their error and the clean-up line, and exit with
// 42. With the "insmod" setting the module load succeeds and the open carries on; with "missing"
// it does not.
INSTANTIATE_TEST_SUITE_P(
    Screen, ScreenProcess,
    ::testing::Values(
        ProbeCase{"never opened: only the clean-up line", "nothing", {}, {"Cleaning up..."}, 0, ""},
        ProbeCase{"open, then a normal exit", "open", {}, openThenCleanUp(), 0, "presented 1"},
        ProbeCase{"two flips present two more frames", "flip", {}, openThenCleanUp(), 0, "presented 3"},
        ProbeCase{"reopen maps the window once", "reopen", {},
                  {OPEN_LINES[0], OPEN_LINES[1], OPEN_LINES[2], OPEN_LINES[3], OPEN_LINES[4], OPEN_LINES[1], OPEN_LINES[2],
                   OPEN_LINES[3], OPEN_LINES[4], "Cleaning up..."},
                  0, "presented 2"},
        ProbeCase{"no MMU hack even after the module load",
                  "open",
                  {{"WOBBET_HOST_MMUHACK", "missing"}},
                  {"MMU hack failed", "Cleaning up..."},
                  42,
                  "insmod mmuhack.o"},
        ProbeCase{"the module load makes the MMU hack appear",
                  "open",
                  {{"WOBBET_HOST_MMUHACK", "insmod"}},
                  openThenCleanUp(),
                  0,
                  "insmod mmuhack.o"},
        ProbeCase{"no memory device", "open", {{"WOBBET_HOST_DEV_MEM", "missing"}}, {"mmap failed", "Cleaning up..."},
                  42, ""},
        ProbeCase{"memory that cannot be mapped",
                  "upper",
                  {{"WOBBET_HOST_DEV_MEM", "unmappable"}},
                  {"mmap failed", "Cleaning up..."},
                  42,
                  ""}));

}  // namespace

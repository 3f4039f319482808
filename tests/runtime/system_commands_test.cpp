/*
 * Checks the runtime's system commands inside the test process: the frame-time difference,
 * platform information keys, shell commands, directory changes, library symbol lookup, the movie
 * commands, and the command-line copy and flags. Several commands change their text argument in
 * place, so the tests also compare the argument after the call. Where a command prints, its
 * standard output is captured.
 */
#include "runtime/library_registry.h"
#include "runtime/lifecycle.h"
#include "runtime/settings.h"
#include "runtime/system_commands.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Uses the stored length rather than a terminating zero.
std::string text(const RtString& s) { return std::string(s.cStr(), s.length); }

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Polls every 10 ms and checks once more after the deadline, so a condition met at the last moment
// still counts.
bool waitFor(const std::function<bool()>& condition, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(SystemCommands, LastFrameDurationIsOneWhenTheClocksAgree) {
    struct Case {
        double previous, now, expected;
    };
    // Equal clocks and a clock that went backwards both give 1; otherwise the result is the
    // difference, 133.5 - 100 = 33.5.
    for (Case c : {Case{100, 100, 1}, Case{100, 90, 1}, Case{100, 133.5, 33.5}}) {
        frameTimePrevious = c.previous;
        frameTimeNow = c.now;
        EXPECT_EQ(lastFrameDuration(), c.expected);
    }
}

TEST(SystemCommands, PlatformInformationKeys) {
    struct Case {
        const char* key;
        const char* answer;
        const char* keyAfter;
    };
    // The key is upper-cased in place. An empty key names the platform, unknown keys give
    // "NO_DATA", and bytes outside ASCII are left as they are.
    for (Case c : {Case{"", "LINUX", ""}, Case{"device", "GP2X", "DEVICE"}, Case{"DeViCe", "GP2X", "DEVICE"},
                   Case{"glext:GL_ARB_multitexture", "0", "GLEXT:GL_ARB_MULTITEXTURE"},
                   Case{"memory", "NO_DATA", "MEMORY"}, Case{"ä-id", "NO_DATA", "ä-ID"}}) {
        RtText key(c.key);
        RtString result;
        platformInfo(result, key.get());
        EXPECT_EQ(text(result), c.answer) << c.key;
        EXPECT_EQ(text(key.get()), c.keyAfter) << c.key;
        result.destroy();
    }
}

TEST(SystemCommands, TimeIsDateBlankAndTwoColumnFields) {
    RtText key("time");
    RtString result;
    platformInfo(result, key.get());
    std::string answer = text(result);
    result.destroy();
    std::smatch m;
    // A four-digit year, a month and a day of one or two digits, then hours, minutes and seconds
    // each in two columns.
    ASSERT_TRUE(std::regex_match(answer, m, std::regex(R"((\d{4})-(\d{1,2})-(\d{1,2}) ([ \d]\d):([ \d]\d):([ \d]\d))")))
        << answer;
    for (int field : {4, 5, 6}) {
        std::string f = m[field];
        EXPECT_NE(f[0], '0') << answer;  // below 10: a leading blank, never a zero
    }
}

TEST(SystemCommands, ShellCommandWaitsOrRunsInTheBackground) {
    TempFolder folder;
    std::string done = folder.file("done");
    RtText waited(("echo waited > " + done).c_str());
    double status = -2;
    // With the wait flag 1 the command runs to completion, status receives its result and the text
    // is unchanged.
    EXPECT_EQ(runShellCommand(waited.get(), 1, status), 1.0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(done));
    EXPECT_EQ(text(waited.get()), "echo waited > " + done);

    std::string later = folder.file("later");
    // " &" puts only the last command of a list in the background, so the
    // sleep and the write are one command here.
    std::string command = "sh -c 'sleep 1; echo later > " + later + "'";
    RtText background(command.c_str());
    runShellCommand(background.get(), 0, status);
    // Without waiting, the command text gets " &" appended in place and the call returns before
    // the write happens.
    EXPECT_EQ(text(background.get()), command + " &");
    EXPECT_FALSE(exists(later));
    EXPECT_TRUE(waitFor([&] { return exists(later); }, 5000));

    RtText failing("exit 3");
    runShellCommand(failing.get(), 1, status);
    // "exit 3" gives 3 << 8 = 768, because the status is stored without decoding.
    EXPECT_EQ(status, 3 << 8);  // the raw wait status
}

TEST(SystemCommands, ChangeDirectoryReportsItsResult) {
    TempFolder folder;
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    RtText good(folder.path().c_str());
    testing::internal::CaptureStdout();
    double ok = changeDirectory(good.get());
    RtText bad("/no/such/folder");
    double failed = changeDirectory(bad.get());
    std::string out = testing::internal::GetCapturedStdout();
    // The directory is restored before any expectation, so later tests run in the original folder.
    ASSERT_EQ(chdir(before), 0);
    EXPECT_EQ(ok, 1.0);
    EXPECT_EQ(failed, 0.0);
    EXPECT_EQ(out, "chdir(\"" + folder.path() + "\") = 1\nchdir(\"/no/such/folder\") = 0\n");
}

TEST(SystemCommands, SymbolLookupOverTheEmptyRegistry) {
    RtText library("LibFoo.SO");
    RtText symbol("main");
    // out starts non-null so the test can see the lookup clear it.
    void* out = &library;
    debugSetting = 0;
    testing::internal::CaptureStdout();
    librarySymbol(library.get(), symbol.get(), &out);
    debugSetting = 1;
    librarySymbol(library.get(), symbol.get(), &out);
    debugSetting = 0;
    // Only the call with debugSetting 1 prints, with no newline, and the library name is
    // lower-cased in place.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load: libfoo.so");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(text(library.get()), "libfoo.so");
}

TEST(SystemCommands, MoviesAreNotSupported) {
    RtText file("intro.avi");
    testing::internal::CaptureStdout();
    EXPECT_EQ(playMovie(), 0);
    EXPECT_EQ(playMovieFile(file.get()), 0);
    EXPECT_EQ(loopMovieFile(file.get()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
                                                          "PLAYMOVIE + LOOPMOVIE only on Win32\n"
                                                          "PLAYMOVIE + LOOPMOVIE only on Win32\n"
                                                          "PLAYMOVIE + LOOPMOVIE only on Win32\n");
}

TEST(SystemCommands, CommandLineCopyAndFlags) {
    commandLineText.assignCString("prog a b ");
    RtString copy;
    getCommandLine(copy);
    EXPECT_EQ(text(copy), "prog a b ");
    copy.destroy();
    // Any nonzero value is stored as 1.
    setRuntimeFlag(5);
    EXPECT_EQ(runtimeFlag, 1);
    setRuntimeFlag(0);
    EXPECT_EQ(runtimeFlag, 0);
    EXPECT_EQ(getStartupValue(), 0);
}

}  // namespace

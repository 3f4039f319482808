/*
 * Runs a copy of the built lifecycle program as a child process in a temporary folder of its own
 * and checks its standard output, standard error and exit status for each mode named by its first
 * argument. Installed copies the program and run starts it with a fixed working directory and
 * environment. The tests compare lines against the shared SCREEN_OPENING and NO_PICTURE_FONT
 * blocks or count single marker lines. The parameterised MenuHandOver cases place copies of
 * MENU_STUB beside the program and check which name, if any, the program hands over to at its end.
 */
#include "tests/support/child_process.h"
#include "tests/support/startup_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// A copy of the program in a folder of its own, where the test can place
// stand-ins for the menu program beside it.
struct Installed {
    // folder is declared before program, so it is built first and folder.file can name the copy
    // inside it; this initialiser depends on that member order.
    explicit Installed(const char* built = LIFECYCLE_PROGRAM) : program(folder.file("lifecycle_program")) {
        copyFileWithMode(built, program);
    }
    TempFolder folder;
    std::string program;
};

// Without "_" in the environment the program falls back to reading its path through /proc, and the
// expected lines rely on this; a test that sets "_" itself keeps it. The working directory "/"
// makes the program's own chdir into its folder show in the log.
ChildResult run(const Installed& in, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    ChildOptions options;
    options.args = std::move(args);
    options.env = std::move(env);
    if (options.env.count("_") == 0) options.unsetEnv = {"_"};
    options.cwd = "/";
    return runChild(in.program, options);
}

// Counts whole-line matches only, so a marker that appears inside a longer line is not counted.
long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The full log of a run with no arguments: the start block, the path and chdir lines, then at the
// end the path and chdir lines again, the failed chdir into "/usr/gp2x", and the exit-time lines
// last.
TEST(Lifecycle, StartAndEndLogInOrder) {
    Installed in;
    ChildResult r = run(in, {});
    const std::string& dir = in.folder.path();
    std::vector<std::string> expected = joined(SCREEN_OPENING, {
        "exepath via /proc/ = " + in.program,
        "chdir(\"" + dir + "\") = 1",
    });
    expected = joined(expected, NO_PICTURE_FONT);
    expected = joined(expected, {
        "Init OK",
        "shutdown",
        "exepath via /proc/ = " + in.program,
        "chdir(\"" + dir + "\") = 1",
        "chdir(\"/usr/gp2x\") = 0",
        "exit",
        "game unit handler",
        "Cleaning up...",
    });
    // Addresses are removed before comparing, since they differ from run to run.
    EXPECT_EQ(linesWithoutAddresses(r.out), expected);
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(Lifecycle, EndCommandEndsLikeAReturningProgram) {
    Installed in;
    ChildResult plain = run(in, {});
    ChildResult end = run(in, {"end-command"});
    EXPECT_EQ(linesWithoutAddresses(end.out), linesWithoutAddresses(plain.out));
    EXPECT_EQ(end.exitStatus, 0);
}

// When "_" names this program the path comes from it and the /proc line is absent, so the chdir
// line moves up to index first. A "_" naming another program is ignored and the /proc line
// returns.
TEST(Lifecycle, ExecutablePathFromShellVariableOnlyWhenItNamesThisProgram) {
    Installed in;
    const size_t first = SCREEN_OPENING.size();
    ChildResult shell = run(in, {}, {{"_", in.program}});
    std::vector<std::string> lines = splitLines(shell.out);
    ASSERT_GE(lines.size(), first + 2);
    EXPECT_EQ(lines[first], "chdir(\"" + in.folder.path() + "\") = 1");
    EXPECT_EQ(lines[first + 1], NO_PICTURE_FONT[0]);

    ChildResult stale = run(in, {}, {{"_", "/bin/sh"}});
    lines = splitLines(stale.out);
    ASSERT_GE(lines.size(), first + 2);
    EXPECT_EQ(lines[first], "exepath via /proc/ = " + in.program);
    EXPECT_EQ(lines[first + 1], "chdir(\"" + in.folder.path() + "\") = 1");
}

// Each word, the program path included, is followed by one blank, so the bracketed line ends in "
// ]".
TEST(Lifecycle, CommandLineJoinsEveryWordWithATrailingBlank) {
    Installed in;
    ChildResult r = run(in, {"command-line", "two"});
    std::vector<std::string> lines = splitLines(r.out);
    EXPECT_EQ(count(lines, "[" + in.program + " command-line two ]"), 1);
}

// The status given to the exit call reaches the process, the shut-down and exit steps each print
// once, and "Cleaning up..." comes last.
TEST(Lifecycle, ExitStatusOfAnExitCallIsKeptAndEndRunsOnce) {
    Installed in;
    ChildResult r = run(in, {"exit-status"});
    std::vector<std::string> lines = splitLines(r.out);
    EXPECT_EQ(r.exitStatus, 42);
    EXPECT_EQ(count(lines, "shutdown"), 1);
    EXPECT_EQ(count(lines, "exit"), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Cleaning up...");
}

// The fatal error adds exactly one line to standard error; removing that line must leave the plain
// run's standard error.
TEST(Lifecycle, AFatalErrorNamesItsCodeOnStandardErrorWithoutTheDebugSetting) {
    Installed in;
    ChildResult fatal = run(in, {"fatal-error"});
    ChildResult plain = run(in, {});
    std::vector<std::string> err = splitLines(fatal.err);
    EXPECT_EQ(count(err, "runtime error 3 (file access)"), 1) << fatal.err;
    err.erase(std::remove(err.begin(), err.end(), "runtime error 3 (file access)"), err.end());
    EXPECT_EQ(err, splitLines(plain.err)) << "that one line is all it adds";
    // Standard output and the status are those of END.
    EXPECT_EQ(linesWithoutAddresses(fatal.out), linesWithoutAddresses(plain.out));
    EXPECT_EQ(fatal.exitStatus, 0);
}

// An error raised while END runs still leaves status 42 and the same standard output as the
// exit-status run.
TEST(Lifecycle, AFatalErrorInsideEndKeepsTheExitStatusAndTheRemainingSteps) {
    Installed in;
    ChildResult r = run(in, {"nested-error-in-exit"});
    ChildResult plain = run(in, {"exit-status"});
    EXPECT_EQ(r.exitStatus, 42);
    EXPECT_EQ(count(splitLines(r.err), "runtime error 7 (out of range)"), 1) << r.err;
    EXPECT_EQ(linesWithoutAddresses(r.out), linesWithoutAddresses(plain.out));
}

TEST(Lifecycle, DebugSettingPrintsTheEndReport) {
    Installed in;
    ChildResult r = run(in, {"debug-error"});
    std::vector<std::string> lines = splitLines(r.out);
    auto at = std::find(lines.begin(), lines.end(), "shutdown");
    ASSERT_NE(at, lines.end());
    // The end is clamped so that a log with fewer than five lines after "shutdown" gives a shorter
    // vector and a failed comparison rather than a read past the end.
    std::vector<std::string> report(at + 1, std::min(lines.end(), at + 6));
    EXPECT_EQ(report, (std::vector<std::string>{"-End On Line", "9", "-1", "0", "0"}));
    EXPECT_EQ(r.exitStatus, 0);
}

// The three "shutdown" lines are the mode's two calls plus the one END prints in every run, as the
// plain run's log shows, while "exit" stays at one.
TEST(Lifecycle, SecondShutdownOnlyPrints) {
    Installed in;
    ChildResult r = run(in, {"shutdown-twice"});
    std::vector<std::string> lines = splitLines(r.out);
    EXPECT_EQ(count(lines, "shutdown"), 3);
    EXPECT_EQ(count(lines, "exit"), 1);
    EXPECT_EQ(r.exitStatus, 0);
}

// The two builds differ only in link order; the lines from "exit" to the end and the status 42
// must match.
TEST(Lifecycle, StaticSetUpAndExitOrderDoNotDependOnLinkOrder) {
    Installed a(LIFECYCLE_PROGRAM);
    Installed b(LIFECYCLE_PROGRAM_REORDERED);
    ChildResult ra = run(a, {"exit-status"});
    ChildResult rb = run(b, {"exit-status"});
    auto tail = [](const ChildResult& r) {
        std::vector<std::string> lines = splitLines(r.out);
        auto at = std::find(lines.begin(), lines.end(), "exit");
        return std::vector<std::string>(at, lines.end());
    };
    EXPECT_EQ(tail(ra), (std::vector<std::string>{"exit", "game unit handler", "Cleaning up..."}));
    EXPECT_EQ(tail(rb), tail(ra));
    EXPECT_EQ(rb.exitStatus, 42);
}

// What follows "shutdown" in the END report: the stored error code.
std::string reportedCode(const std::vector<std::string>& lines) {
    // Gives "none" when there is no report or no line after it, so a missing report fails the
    // comparison instead of reading past the end.
    auto at = std::find(lines.begin(), lines.end(), "-End On Line");
    return at != lines.end() && at + 1 != lines.end() ? at[1] : "none";
}

// The script file, named by the environment variable, sets the button state at frame 5. The
// "frames" mode then ends early, with no "frames done" and a stored code of "0", while the mode
// without the exit combination runs all its frames and stores "7".
TEST(Lifecycle, HoldingBothVolumeButtonsEndsTheProgramInAFrame) {
    Installed in;
    writeTextFile(in.folder.file("combination"), "frame 5 buttons 0x30000\n");
    std::map<std::string, std::string> env = {{"WOBBET_HOST_INPUT_SCRIPT", in.folder.file("combination")}};
    struct {
        const char* mode;
        bool ends;
    } cases[] = {{"frames", true}, {"frames-without-exit-combination", false}};
    for (const auto& c : cases) {
        ChildResult r = run(in, {c.mode}, env);
        std::vector<std::string> lines = splitLines(r.out);
        EXPECT_EQ(count(lines, "Init OK"), 1) << c.mode;
        EXPECT_EQ(count(lines, "frames done"), c.ends ? 0 : 1) << c.mode;
        EXPECT_EQ(reportedCode(lines), c.ends ? "0" : "7") << c.mode;
        EXPECT_EQ(count(lines, "exit"), 1) << c.mode;
        EXPECT_EQ(r.exitStatus, 0) << c.mode;
    }
}

TEST(Lifecycle, StartUpMakesTheSceneStateAndTheFrameStepResetsItsPerFrameState) {
    Installed in;
    ChildResult r = run(in, {"scene-state"});
    std::vector<std::string> lines = splitLines(r.out);
    EXPECT_EQ(count(lines, "scene3d 1, its context the graphics context 1, list table 1"), 1) << r.out;
    // The parameter lasts one frame; the sprites stay selected.
    EXPECT_EQ(count(lines, "after a frame: selection 4 7 0, flag 0, lists 1"), 1) << r.out;
    // END closes the renderer while the scene state keeps its object.
    EXPECT_EQ(lines.back(), "Cleaning up...");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
}

// With both input devices turned off through the environment, the program prints the two "not
// present" lines and a blank line before the path, then "GPIO READ ERROR" before "Init OK", and
// still ends normally.
TEST(Lifecycle, MissingInputDevicesAreReportedAndTheProgramGoesOn) {
    Installed in;
    ChildResult r = run(in, {}, {{"WOBBET_HOST_NO_GPIO", "1"}, {"WOBBET_HOST_NO_TOUCHSCREEN", "1"}});
    const std::string& dir = in.folder.path();
    std::vector<std::string> lines = linesWithoutAddresses(r.out);
    std::vector<std::string> expected = joined(SCREEN_OPENING, {"GPIO device not present", "wm97xx device not present",
                                                                "", "exepath via /proc/ = " + in.program,
                                                                "chdir(\"" + dir + "\") = 1"});
    expected = joined(expected, NO_PICTURE_FONT);
    expected = joined(expected, {"GPIO READ ERROR", "Init OK"});
    // Only the first expected.size() lines are compared, clamped for a shorter log.
    std::vector<std::string> start(lines.begin(), lines.begin() + std::min(lines.size(), expected.size()));
    EXPECT_EQ(start, expected);
    EXPECT_EQ(count(lines, "exit"), 1);
    EXPECT_EQ(lines.back(), "Cleaning up...");
    EXPECT_EQ(r.exitStatus, 0);
}

// The mode leaves files open when it hands over to the menu; their contents must already be on
// disk, with CRLF line ends in the two text files.
TEST(Lifecycle, FileChangesSurviveTheHandOverToTheMenu) {
    Installed in;
    copyFileWithMode(MENU_STUB, in.folder.file("gp2xmenu.pge"));
    ChildResult r = run(in, {"files-left-open"});
    std::vector<std::string> lines = splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "menu started as gp2xmenu.gpe in " + in.folder.path());
    EXPECT_EQ(readTextFile(in.folder.file("handover.ini")), "[s]\r\nk=v\r\n");
    EXPECT_EQ(readTextFile(in.folder.file("handover.txt")), "\r\n\r\nkept\r\n");
    EXPECT_EQ(readTextFile(in.folder.file("channel.bin")), "kept");
}

// The program named after "run-instead" replaces the process right after "shutdown", so no exit
// lines follow. A path that cannot be run prints "failed to call" between two "shutdown" lines,
// and the program then ends as in a plain run.
TEST(Lifecycle, RunProgramInsteadReplacesTheProcessAfterShutdown) {
    Installed in;
    std::string other = in.folder.file("other");
    copyFileWithMode(MENU_STUB, other);
    ChildResult r = run(in, {"run-instead", other});
    std::vector<std::string> lines = splitLines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "shutdown");
    EXPECT_EQ(lines.back(), "menu started as " + other + " in " + in.folder.path());
    EXPECT_EQ(r.exitStatus, 0);

    ChildResult failed = run(in, {"run-instead", "/no/such/program"});
    lines = splitLines(failed.out);
    auto at = std::find(lines.begin(), lines.end(), "failed to call: /no/such/program");
    ASSERT_NE(at, lines.end()) << failed.out;
    EXPECT_EQ(at[-1], "shutdown");
    // END follows: its own shut-down line, then no menu, "exit".
    EXPECT_EQ(at[1], "shutdown");
    EXPECT_EQ(count(lines, "exit"), 1);
    EXPECT_EQ(failed.exitStatus, 0);
}

struct MenuCase {
    std::vector<std::string> placed;  // stand-ins placed beside the program
    std::string startedAs;            // program name it runs with, "" = none runs
};

// Lets googletest print a case in failure messages as the placed names, an arrow and the expected
// name.
void PrintTo(const MenuCase& c, std::ostream* os) {
    for (const std::string& name : c.placed) *os << name << ' ';
    *os << "-> " << (c.startedAs.empty() ? "none" : c.startedAs);
}

class MenuHandOver : public ::testing::TestWithParam<MenuCase> {};

// Replacement means END's exit step and the exit-time handlers never run, so only one "shutdown"
// line appears before the menu's own line.
TEST_P(MenuHandOver, RunsTheFirstMenuProgramFoundInTheProgramsFolder) {
    const MenuCase& c = GetParam();
    Installed in;
    for (const std::string& name : c.placed) copyFileWithMode(MENU_STUB, in.folder.file(name));
    ChildResult r = run(in, {});
    std::vector<std::string> lines = splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(r.exitStatus, 0);
    if (c.startedAs.empty()) {
        EXPECT_EQ(count(lines, "exit"), 1);
        EXPECT_EQ(lines.back(), "Cleaning up...");
    } else {
        // The process was replaced: no "exit", no exit-time handlers.
        EXPECT_EQ(lines.back(), "menu started as " + c.startedAs + " in " + in.folder.path());
        EXPECT_EQ(count(lines, "exit"), 0);
        EXPECT_EQ(count(lines, "game unit handler"), 0);
        EXPECT_EQ(count(lines, "shutdown"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, MenuHandOver,
    ::testing::Values(MenuCase{{"gp2xmenu.pge"}, "gp2xmenu.gpe"},
                      MenuCase{{"gp2xmenu.pgu"}, "gp2xmenu.gpu"},
                      MenuCase{{"gp2xmenu"}, "gp2xmenu"},
                      MenuCase{{"gp2xmenu.pge", "gp2xmenu.pgu", "gp2xmenu"}, "gp2xmenu.gpe"},
                      MenuCase{{"gp2xmenu.pgu", "gp2xmenu"}, "gp2xmenu.gpu"},
                      MenuCase{{"gp2xmenu.gpe", "gp2xmenu.gpu"}, ""}));

}  // namespace

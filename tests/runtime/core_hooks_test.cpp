// The core's hooks, in a program with the core alone: no lifecycle has
// installed anything, so each hook is seen unset and then set by the test.
#include "runtime/clock.h"
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Stores the code as the lifecycle's handler does, then shows what it got.
void reportAndExit(double code) {
    raiseRuntimeError(code);
    std::fprintf(stderr, "handler saw code %g at %g\n", runtimeErrorCode, errorPosition);
    _exit(3);
}

void returnToCaller(double) {}

TEST(FatalErrorHook, WithoutAHandlerTheProgramAbortsNamingTheCode) {
    setFatalErrorHandler(nullptr);
    EXPECT_DEATH(failWithRuntimeError(ERR_ARRAY_INDEX), "runtime error 9 with no fatal-error handler");
}

TEST(FatalErrorHook, TheHandlerGetsTheCodeAfterTheErrorLine) {
    setSourcePosition(2, 12);
    setFatalErrorHandler(reportAndExit);
    EXPECT_EXIT(failWithRuntimeError(ERR_OUT_OF_RANGE), testing::ExitedWithCode(3),
                "runtime error 7 \\(out of range\\)\nhandler saw code 7 at 12");
    EXPECT_EXIT(endCommand(), testing::ExitedWithCode(3), "handler saw code 0 at 12");
    setFatalErrorHandler(nullptr);
}

// A command never goes on after a fatal error, even if a handler returned.
TEST(FatalErrorHook, AHandlerThatReturnsStillEndsTheProcess) {
    setFatalErrorHandler(returnToCaller);
    EXPECT_EXIT(failWithRuntimeError(ERR_FILE_ACCESS), testing::ExitedWithCode(1), "");
    setFatalErrorHandler(nullptr);
}

timeval originNow{};

void originAtNow(int32_t& seconds, int32_t& micros) {
    seconds = static_cast<int32_t>(originNow.tv_sec);
    micros = static_cast<int32_t>(originNow.tv_usec);
}

void originLeftAlone(int32_t&, int32_t&) {}

TEST(ClockOriginHook, TheClockCountsFromTheOriginTheHookGives) {
    setClockOriginHook(nullptr);
    timeval now{};
    gettimeofday(&now, nullptr);
    const double sinceEpoch = static_cast<double>(now.tv_sec) * 1000.0;
    EXPECT_NEAR(runtimeClockMs(), sinceEpoch, 60000.0);

    gettimeofday(&originNow, nullptr);
    setClockOriginHook(originAtNow);
    const double sinceOrigin = runtimeClockMs();
    EXPECT_GE(sinceOrigin, 0.0);
    EXPECT_LT(sinceOrigin, 60000.0);

    // A hook that leaves both numbers alone means the epoch.
    setClockOriginHook(originLeftAlone);
    EXPECT_NEAR(runtimeClockMs(), sinceEpoch, 60000.0);
    setClockOriginHook(nullptr);
}

}  // namespace

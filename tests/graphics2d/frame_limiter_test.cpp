#include "graphics2d/frame_limiter.h"
#include "graphics2d/graphics_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A clock that advances by a fixed step at every reading; a nap moves it on
// by the time asked for.
class SteppedClock : public FrameClock {
public:
    SteppedClock(double start, double step) : time(start), step(step) {}
    double nowMs() override {
        const double reading = time;
        time += step;
        ++readings;
        return reading;
    }
    void napMs(double ms) override {
        naps.push_back(ms);
        time += ms;
    }
    double time;
    double step;
    int readings = 0;
    std::vector<double> naps;
};

constexpr double AT_30_FPS = 1000.0 / 30;

TEST(FrameLimiter, LateFrameSkipsWholePeriodsAndReturnsTheWaitPlusOne) {
    // The previous deadline was 1000; the frame took 80 ms past it.
    double deadline = 1000.0;
    SteppedClock clock(1080.0, 0.25);
    const double spent = waitForFrameDeadline(deadline, AT_30_FPS, clock);
    // Three periods: the deadline lies ahead of the late reading again.
    EXPECT_DOUBLE_EQ(deadline, 1000.0 + AT_30_FPS + AT_30_FPS + AT_30_FPS);
    EXPECT_NEAR(deadline, 1100.0, 1e-9);
    EXPECT_DOUBLE_EQ(spent, 0.25 + 1.0);
    EXPECT_TRUE(clock.naps.empty());
}

TEST(FrameLimiter, EarlyFrameWaitsUntilStrictlyPastTheDeadline) {
    // A reading equal to the deadline is not past it.
    double deadline = 1000.0;
    SteppedClock clock(995.0, 1.0);
    const double spent = waitForFrameDeadline(deadline, AT_30_FPS, clock);
    EXPECT_DOUBLE_EQ(spent, (1001.0 - 995.0) + 1.0);
    EXPECT_DOUBLE_EQ(deadline, 1000.0 + AT_30_FPS);
    if (frameWaitNaps()) {
        // The nap ends a millisecond before the deadline; the spin does the rest.
        ASSERT_EQ(clock.naps.size(), 1u);
        EXPECT_DOUBLE_EQ(clock.naps[0], 4.0);
    } else {
        EXPECT_TRUE(clock.naps.empty());
    }
}

TEST(FrameLimiter, NoNapWhenTheDeadlineIsWithinAMillisecond) {
    double deadline = 1000.0;
    SteppedClock clock(999.5, 0.125);
    const double spent = waitForFrameDeadline(deadline, 2.0, clock);
    EXPECT_TRUE(clock.naps.empty());
    EXPECT_DOUBLE_EQ(spent, (1000.125 - 999.5) + 1.0);
    EXPECT_DOUBLE_EQ(deadline, 1002.0);
}

TEST(FrameLimiter, FramePeriodFromTheFrameRate) {
    OpenGLVantrel* context = new OpenGLVantrel();
    struct {
        int32_t fps;
        double interval;
    } cases[] = {{30, 1000.0 / 30}, {1, 1000.0}, {0, 2.0}, {-5, 2.0}, {INT32_MIN, 2.0}, {1000, 1.0}};
    for (const auto& c : cases) {
        context->setFrameRate(c.fps);
        EXPECT_DOUBLE_EQ(context->interval, c.interval) << c.fps;
    }
    delete context;
}

TEST(FrameLimiter, FarBehindOrBelowTheDeadlinesPrecisionStillEnds) {
    struct {
        double deadline, now, interval;
    } cases[] = {
        // A day late at 30 frames a second: millions of periods.
        {1000.0, 1000.0 + 86400000.0, AT_30_FPS},
        // A period far below the precision of a deadline counted from 1970.
        {1.7e12, 1.7e12 + 50.0, 1e-7},
        // Just a few periods of that size behind.
        {1.7e12, 1.7e12 + 0.001, 1e-7},
    };
    for (const auto& c : cases) {
        double deadline = c.deadline;
        SteppedClock clock(c.now, 0.0);
        waitForFrameDeadline(deadline, c.interval, clock);
        // No longer behind the reading: the next frame's wait ends at once
        // or one period later.
        EXPECT_GE(deadline, c.now) << c.deadline << " " << c.now;
        EXPECT_LE(deadline, c.now + std::max(c.interval, 1e-3)) << c.deadline << " " << c.now;
    }
}

}  // namespace

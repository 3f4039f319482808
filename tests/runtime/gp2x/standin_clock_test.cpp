// The stand-in's clock behind the seam: the machine's own time, or the
// virtual clock that starts at a fixed time, steps on with every reading and
// takes sleeps at once; the input script's times and the paced vertical sync
// follow it.
#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/host/host_clock.h"
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_registers.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/register_map.h"
#include "tests/runtime/gp2x/standin_env.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>

namespace {

using Wall = std::chrono::steady_clock;

// One reading of the seam's clock, in microseconds.
int64_t readMicros() {
    timeval now{};
    EXPECT_EQ(hw::timeOfDay(&now), 0);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

uint32_t readButtons() {
    int fd = hw::openDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
    uint32_t word = 0xDEADBEEF;
    EXPECT_EQ(hw::readDevice(fd, &word, 4), 4);
    hw::closeDevice(fd);
    return word;
}

void sleepMs(long ms) {
    timespec length{ms / 1000, (ms % 1000) * 1000000L};
    EXPECT_EQ(hw::sleepFor(&length), 0);
}

TEST(StandInClock, VirtualTimeStartsFixedStepsOnAndSleepsAtOnce) {
    const Wall::time_point started = Wall::now();
    resetStandIn({{ENV_HOST_CLOCK, "virtual"}});
    const int64_t start = static_cast<int64_t>(VIRTUAL_CLOCK_START_NS / 1000);
    const int64_t step = static_cast<int64_t>(VIRTUAL_CLOCK_STEP_NS / 1000);
    EXPECT_EQ(readMicros(), start);
    EXPECT_EQ(readMicros(), start + step);

    // Sleeps move it by their length, and nothing else does.
    sleepMs(10000);
    EXPECT_EQ(readMicros(), start + 2 * step + 10000000);
    EXPECT_EQ(hw::sleepMicroseconds(250), 0);
    EXPECT_EQ(readMicros(), start + 3 * step + 10000250);
    timespec refused{0, 1000000000L};
    errno = 0;
    EXPECT_EQ(hw::sleepFor(&refused), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(readMicros(), start + 4 * step + 10000250);

    // A busy wait on it ends.
    const int64_t until = readMicros() + 2000;
    int reads = 0;
    while (readMicros() <= until) ++reads;
    EXPECT_EQ(reads, 2000 / step);

    // A reload starts it afresh.
    resetStandIn({{ENV_HOST_CLOCK, "virtual"}});
    EXPECT_EQ(readMicros(), start);
    EXPECT_LT(Wall::now() - started, std::chrono::seconds(2));
    resetStandIn();
}

TEST(StandInClock, RealTimeByDefaultAndForUnknownNames) {
    for (const char* name : {"", "real", "virtually"}) {
        testing::internal::CaptureStderr();
        resetStandIn({{ENV_HOST_CLOCK, name}});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("unknown clock") != std::string::npos, std::string(name) == "virtually") << err;
        timeval own{};
        gettimeofday(&own, nullptr);
        const int64_t ownMicros = static_cast<int64_t>(own.tv_sec) * 1000000 + own.tv_usec;
        EXPECT_NEAR(static_cast<double>(readMicros()), static_cast<double>(ownMicros), 1e6) << name;
        const Wall::time_point before = Wall::now();
        sleepMs(30);
        EXPECT_GE(Wall::now() - before, std::chrono::milliseconds(30)) << name;
    }
    resetStandIn();
}

TEST(StandInClock, ScriptTimesCountTheVirtualClock) {
    const Wall::time_point started = Wall::now();
    TempFolder folder;
    writeTextFile(folder.file("s"), "ms 60000 buttons 0x1000\nidle 30000 buttons 0x40\n");
    resetStandIn({{ENV_HOST_CLOCK, "virtual"}, {ENV_HOST_INPUT_SCRIPT, folder.file("s").c_str()}});
    EXPECT_EQ(readButtons(), 0u);
    sleepMs(59990);
    EXPECT_EQ(readButtons(), 0u);
    sleepMs(10);
    EXPECT_EQ(readButtons(), 0x1000u);
    EXPECT_EQ(hostMilliseconds(), 60000u);
    sleepMs(29999);
    EXPECT_EQ(readButtons(), 0x1000u);
    sleepMs(1);
    EXPECT_EQ(readButtons(), 0x40u);
    EXPECT_LT(Wall::now() - started, std::chrono::seconds(2));
    resetStandIn();
}

TEST(StandInClock, APacedSyncWaitsOnTheVirtualClock) {
    resetStandIn({{ENV_HOST_CLOCK, "virtual"}, {ENV_HOST_PACE, "1"}});
    hw::RegisterBlock& display = hostDisplayController();
    hw::read16(&display, display_reg::STATUS);
    const int64_t first = readMicros();
    // Sixty more syncs: one second at 60 Hz, less the steps of the readings.
    for (int i = 0; i < 60; ++i) hw::read16(&display, display_reg::STATUS);
    const int64_t second = readMicros() - first;
    EXPECT_GE(second, 999000);
    EXPECT_LE(second, 1001000);
    resetStandIn();
}

}  // namespace

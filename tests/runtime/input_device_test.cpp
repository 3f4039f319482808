// Opening, polling and closing the input device, with its devices there
// and missing; the waits over the stand-in's buttons and touches.
#include "runtime/clock.h"
#include "runtime/gp2x/host/host_input.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/input_commands.h"
#include "runtime/gp2x/key_table.h"
#include "runtime/lifecycle.h"
#include "tests/runtime/input_fixture.h"
#include "tests/support/forked_call.h"

#include <cstring>
#include <unistd.h>

namespace {

TEST_F(InputTest, ConstructionAndOpenGiveTheStartingValues) {
    Gp2xInput fresh;
    EXPECT_EQ(fresh.touchX, 100);
    EXPECT_EQ(fresh.touchY, 100);
    EXPECT_EQ(fresh.gpioFd, 0);
    EXPECT_EQ(fresh.touchFd, 0);
    EXPECT_EQ(fresh.joystickCount, 0);
    EXPECT_EQ(fresh.updateFlag, 1);

    EXPECT_EQ(openDevice({{ENV_HOST_BUTTONS, "0x1000"}}), "");
    EXPECT_GT(inputDevice->gpioFd, 0);
    EXPECT_GT(inputDevice->touchFd, 0);
    EXPECT_EQ(inputDevice->joystickCount, 1);
    EXPECT_EQ(inputDevice->buttonWord, 0u) << "nothing is read at open";
}

TEST_F(InputTest, MissingDevicesAreReportedAndReadAsNothing) {
    struct {
        bool gpio, touch;
        const char* opened;
    } cases[] = {
        {false, true, "GPIO device not present\n"},
        {true, false, "wm97xx device not present\n\n"},
        {false, false, "GPIO device not present\nwm97xx device not present\n\n"},
    };
    for (const auto& c : cases) {
        std::string opened = openDevice({{ENV_HOST_NO_GPIO, c.gpio ? "0" : "1"},
                                         {ENV_HOST_NO_TOUCHSCREEN, c.touch ? "0" : "1"},
                                         {ENV_HOST_BUTTONS, "0x1100"},
                                         {ENV_HOST_ROOT, rootWithCalibration("1 2 3 4 5 6 7").c_str()}});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(inputDevice->joystickCount, 1);
        EXPECT_EQ(touchCalibration.c[0], c.touch ? 1 : 6203) << "read only with a touchscreen";

        double enter = -1;
        std::string polled = stdoutOf([&enter] {
            inputDevice->pollButtons();
            enter = keyState(KEY_ENTER);
        });
        EXPECT_EQ(enter, c.gpio ? 1.0 : 0.0);
        // The second failure within a second goes uncounted in the log.
        EXPECT_EQ(polled, c.gpio ? "" : "GPIO READ ERROR\n");
        EXPECT_EQ(inputDevice->buttonWord, c.gpio ? 0x1100u : 0u);

        MouseState m;
        std::memset(&m, 0x55, sizeof m);
        EXPECT_EQ(inputDevice->getMouseState(m), c.touch ? 1 : 0);
        if (!c.touch) {
            const int16_t fields[] = {m.buttons[0], m.buttons[1], m.buttons[2], m.dx, m.dy, m.wheel};
            for (int16_t f : fields) EXPECT_EQ(f, 0);
            EXPECT_EQ(inputDevice->touchX, 100);
        }
        uint8_t typed = 1;
        stdoutOf([&typed] { typed = inputDevice->readKeyChar(); });
        EXPECT_EQ(typed, c.gpio ? 10 : 0);
        closeDevice();
    }
}

TEST_F(InputTest, ClosingGivesTheDescriptorsBack) {
    openDevice();
    int gpio = inputDevice->gpioFd;
    int touch = inputDevice->touchFd;
    closeDevice();
    // The same descriptors come back for the next device.
    openDevice();
    EXPECT_EQ(inputDevice->gpioFd, gpio);
    EXPECT_EQ(inputDevice->touchFd, touch);
}

// How long fn took on the stand-in's clock, in milliseconds.
template <typename Fn>
double clockMillisecondsOf(Fn fn) {
    const double start = runtimeClockMs();
    fn();
    return runtimeClockMs() - start;
}

TEST_F(InputTest, PollingForAChangeReturnsAtInputOrAfterFifteenPasses) {
    // On the virtual clock the passes' sleeps are counted exactly, however
    // slowly the machine runs them.
    openDevice({{ENV_HOST_ROOT, rootWithCalibration("65536 0 0 0 65536 0 65536").c_str()},
                {ENV_HOST_CLOCK, "virtual"}});
    // The first poll sees the touch position move from where it was.
    pollInputChange();
    // Nothing changes: fifteen passes of 5 ms.
    const double idle = clockMillisecondsOf(pollInputChange);
    EXPECT_GE(idle, 15 * 5.0);
    EXPECT_LT(idle, 15 * 5.0 + 1);
    // A key returns at once, and so does a button the pad has.
    holdButtons(1u << 12);
    EXPECT_LT(clockMillisecondsOf(pollInputChange), 1.0);
    // A touch change returns once; the next poll waits again.
    holdButtons(0);
    unsetenv(ENV_HOST_BUTTONS);
    writeTextFile(folder.file("script"), "ms 0 touchraw 1 30 40\n");
    setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
    reloadHostSettings();
    EXPECT_LT(clockMillisecondsOf(pollInputChange), 1.0);
    EXPECT_EQ(inputDevice->touchX, 30);
    EXPECT_GE(clockMillisecondsOf(pollInputChange), 15 * 5.0);
}

TEST_F(InputTest, WaitingForAKeyLastsUntilItIsPressedAndReleased) {
    openDevice();
    uint64_t now = hostMilliseconds();
    writeTextFile(folder.file("script"), "ms " + std::to_string(now + 150) + " buttons 0x2000\n" +
                                             "ms " + std::to_string(now + 300) + " buttons 0\n");
    setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
    reloadHostSettings();
    waitForKey();
    EXPECT_GE(hostMilliseconds(), now + 300);
    EXPECT_EQ(keyState(32), 0.0);
}

TEST_F(InputTest, WaitingForTheReleaseEndsTheProgramOnTheExitCombination) {
    // B is pressed, and while the wait is for its release the exit
    // combination comes on top and stays (a closed window): the program
    // ends, with the switch on, instead of waiting for ever.
    openDevice();
    uint64_t now = hostMilliseconds();
    writeTextFile(folder.file("script"), "ms " + std::to_string(now) + " buttons 0x2000\n" +
                                             "ms " + std::to_string(now + 100) + " buttons 0x32000\n");
    setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
    reloadHostSettings();
    for (uint8_t enabled : {1, 0}) {
        ForkedResult r = runForked([enabled] {
            // A wait that never ends is ended by the alarm: no clean exit.
            alarm(enabled ? 10 : 1);
            exitComboEnabled = enabled;
            waitForKey();
        });
        EXPECT_EQ(r.exited, enabled == 1) << "switch " << int(enabled);
        if (enabled == 1) {
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.out.find("shutdown"), std::string::npos) << r.out;
        }
    }
}

TEST_F(InputTest, WaitingForATouchLastsWhileTouchedAndUntilTouched) {
    openDevice();
    uint64_t now = hostMilliseconds();
    writeTextFile(folder.file("script"), "ms 0 touch 10 10\n"
                                         "ms " + std::to_string(now + 150) + " release\n" +
                                         "ms " + std::to_string(now + 300) + " touch 20 20\n");
    setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
    reloadHostSettings();
    waitForMouseButton();
    EXPECT_GE(hostMilliseconds(), now + 300);
    EXPECT_TRUE(inputDevice->isMouseButtonDown());
}

}  // namespace

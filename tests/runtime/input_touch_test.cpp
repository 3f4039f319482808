// The touchscreen: calibration numbers from "/etc/pointercal", raw samples
// turned into screen pixels, the motion of a read, the mouse commands, and
// the stand-in's screen touches made raw through the calibration in use.
#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/host/host_input_script.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/gp2x/input_commands.h"
#include "runtime/gp2x/touch_calibration.h"
#include "tests/runtime/input_fixture.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Numbers = std::array<int32_t, 7>;

// Copies the seven coefficients into a std::array so one EXPECT_EQ compares them all and prints
// both sides on failure.
Numbers numbers(const TouchCalibration& cal) {
    Numbers n;
    for (int i = 0; i < 7; ++i) n[i] = cal.c[i];
    return n;
}

// Coefficients fill in order and every position the text does not reach keeps its starting
// default: "1 2 3" keeps the last four, empty text all seven. Values past 32 bits saturate to
// INT32_MAX or INT32_MIN, and a NUL byte ends the text, so "1 2\0 3 4" gives only 1 and 2.
TEST(TouchCalibrationText, NumbersInOrderWithDefaultsForTheMissingOnes) {
    const std::string fortyBlanks(40, ' ');
    struct {
        std::string text;
        Numbers expected;
    } cases[] = {
        {"1 2 3 4 5 6 7\n", {1, 2, 3, 4, 5, 6, 7}},
        {"1 2 3", {1, 2, 3, 0, -4200, 16132680, 65536}},
        {"", {6203, 0, -1501397, 0, -4200, 16132680, 65536}},
        {"  -5\t\t+7  x 9 10 11 12 13 14", {-5, 7, 0, 9, 10, 11, 12}},
        {"12abc 3.9 -0", {12, 3, 0, 0, -4200, 16132680, 65536}},
        {"99999999999 -99999999999 2147483647", {INT32_MAX, INT32_MIN, INT32_MAX, 0, -4200, 16132680, 65536}},
        {std::string("1 2\0 3 4", 8), {1, 2, -1501397, 0, -4200, 16132680, 65536}},
        {fortyBlanks + "8" + fortyBlanks + "9\r\n", {8, 9, -1501397, 0, -4200, 16132680, 65536}},
    };
    for (const auto& c : cases) {
        TouchCalibration cal = DEFAULT_TOUCH_CALIBRATION;
        parseTouchCalibration(c.text.data(), c.text.size(), cal);
        EXPECT_EQ(numbers(cal), c.expected) << '"' << c.text << '"';
    }
}

// Without a host root there is no file: the call returns false and leaves the calibration as it
// was. Below, "4 " and 195 blanks fill bytes 0 to 196, so of "12345" only "123" lies within the
// first 200 bytes and reads as 123.
TEST(TouchCalibrationText, OnlyTheFirst200BytesOfTheFileCount) {
    resetStandIn();
    TouchCalibration cal = DEFAULT_TOUCH_CALIBRATION;
    EXPECT_FALSE(readTouchCalibrationFile(cal)) << "no host root: no file";
    EXPECT_EQ(numbers(cal), numbers(DEFAULT_TOUCH_CALIBRATION));

    TempFolder folder;
    std::filesystem::create_directories(folder.file("etc"));
    writeTextFile(folder.file("etc/pointercal"), "4 " + std::string(195, ' ') + "12345 6");
    resetStandIn({{ENV_HOST_ROOT, folder.path().c_str()}});
    EXPECT_TRUE(readTouchCalibrationFile(cal));
    EXPECT_EQ(numbers(cal), (Numbers{4, 123, -1501397, 0, -4200, 16132680, 65536}));
}

// With the default, raw 243 gives 243 * 6203 - 1501397 = 5932, shifted to 0, while raw 242 gives
// -271, which the arithmetic shift makes -1. With byDivision, raw 0 gives -7 / 2 = -3 by
// truncation and 1000 / 2 = 500; the 99s in c[1] and c[3] change none of these results.
TEST(TouchConversion, RawSamplesToScreenPixels) {
    const TouchCalibration byShift = DEFAULT_TOUCH_CALIBRATION;
    const TouchCalibration byDivision = {{3, 99, -7, 99, -5, 1000, 2}};
    // With c[6] at 0 the divisor is 65536: raw 5 gives (5 * 131072 + 655360) / 65536 = 20 and 5 *
    // -65536 / 65536 = -5.
    const TouchCalibration zeroDivisor = {{65536 * 2, 0, 65536 * 10, 0, -65536, 0, 0}};
    // 65535 * INT32_MAX + INT32_MAX needs more than 32 bits; divided by 1 it saturates to
    // INT32_MAX, and y to INT32_MIN.
    const TouchCalibration huge = {{INT32_MAX, 0, INT32_MAX, 0, INT32_MIN, INT32_MIN, 1}};
    // A negative divisor truncates toward zero too: 10 / -3 gives -3 on both axes.
    const TouchCalibration negativeDivisor = {{1, 0, 0, 0, 1, 0, -3}};
    struct {
        const TouchCalibration* cal;
        uint16_t raw;
        int32_t x, y;
    } cases[] = {
        // (raw * 6203 - 1501397) >> 16 and (raw * -4200 + 16132680) >> 16,
        // shifted arithmetically.
        {&byShift, 0, -23, 246},
        {&byShift, 242, -1, 230},
        {&byShift, 243, 0, 230},
        {&byShift, 2000, 166, 117},
        {&byShift, 3841, 340, 0},
        {&byShift, 65535, 6179, -3954},
        // Divided with truncation toward zero.
        {&byDivision, 0, -3, 500},
        {&byDivision, 2, 0, 495},
        {&byDivision, 201, 298, -2},
        {&byDivision, 202, 299, -5},
        {&byDivision, 65535, 98299, -163337},
        // A divisor of 0 counts as 65536.
        {&zeroDivisor, 5, 20, -5},
        // Sums beyond 32 bits are kept whole, and the pixel saturates.
        {&huge, 65535, INT32_MAX, INT32_MIN},
        {&negativeDivisor, 10, -3, -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(touchScreenX(*c.cal, c.raw), c.x) << c.raw;
        EXPECT_EQ(touchScreenY(*c.cal, c.raw), c.y) << c.raw;
    }
}

class TouchDevice : public InputTest {
protected:
    // The stand-in's touchscreen gives one raw sample from now on.
    void touchRaw(uint16_t pressure, uint16_t x, uint16_t y) {
        // The script file is rewritten on each call and the settings reloaded, so the next read
        // sees only this sample.
        writeTextFile(folder.file("script"), "ms 0 touchraw " + std::to_string(pressure) + " " + std::to_string(x) +
                                                 " " + std::to_string(y) + "\n");
        setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
        reloadHostSettings();
    }
};

TEST_F(TouchDevice, OpenReadsTheCalibrationFileBelowTheHostRoot) {
    EXPECT_EQ(openDevice(), "");
    EXPECT_EQ(numbers(touchCalibration), numbers(DEFAULT_TOUCH_CALIBRATION));
    // The identity calibration makes a raw coordinate equal its pixel, so raw (100, 20) lands on
    // touchX 100 and touchY 20, and pressure 300 holds button 0.
    EXPECT_EQ(openDevice({{ENV_HOST_ROOT, rootWithCalibration("65536 0 0 0 65536 0 65536\n").c_str()}}), "");
    EXPECT_EQ(numbers(touchCalibration), (Numbers{65536, 0, 0, 0, 65536, 0, 65536}));

    touchRaw(300, 100, 20);
    MouseState m;
    EXPECT_EQ(inputDevice->getMouseState(m), 1);
    EXPECT_EQ(m.buttons[0], 1);
    EXPECT_EQ(inputDevice->touchX, 100);
    EXPECT_EQ(inputDevice->touchY, 20);
}

TEST_F(TouchDevice, AReadReportsItsMotionAndMovesThePosition) {
    openDevice({{ENV_HOST_ROOT, rootWithCalibration("65536 0 0 0 65536 0 65536").c_str()}});
    struct Step {
        uint16_t pressure, x, y;
        int16_t dx, dy;
        int32_t touchX, touchY;
    };
    // Motion is the new position minus the kept one, starting from 100, 100: 110 - 100 = 10, 90 -
    // 100 = -10. An off-screen sample repeats the previous motion yet still moves the position, so
    // the next motion counts from it: 319 - 10 = 309, 239 - 250 = -11.
    const Step steps[] = {
        {1, 110, 90, 10, -10, 110, 90},  // from the position 100, 100 of a new device
        {0, 115, 95, 5, 5, 115, 95},     // lifted: still a sample
        {1, 400, 50, 5, 5, 400, 50},     // off the screen: the motion before, the position moves
        {1, 10, 250, 5, 5, 10, 250},
        {1, 319, 239, 309, -11, 319, 239},
        {1, 20, 30, -299, -209, 20, 30},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        touchRaw(s.pressure, s.x, s.y);
        MouseState m;
        std::memset(&m, 0x77, sizeof m);
        ASSERT_EQ(inputDevice->getMouseState(m), 1);
        EXPECT_EQ(m.buttons[0], s.pressure != 0 ? 1 : 0) << i;
        EXPECT_EQ(m.buttons[1], 0) << i;
        EXPECT_EQ(m.buttons[2], 0) << i;
        EXPECT_EQ(m.wheel, 0) << i;
        EXPECT_EQ(m.dx, s.dx) << i;
        EXPECT_EQ(m.dy, s.dy) << i;
        EXPECT_EQ(inputDevice->savedDx, s.dx) << i;
        EXPECT_EQ(inputDevice->savedDy, s.dy) << i;
        EXPECT_EQ(inputDevice->touchX, s.touchX) << i;
        EXPECT_EQ(inputDevice->touchY, s.touchY) << i;
    }
    // A second read of the same sample: no motion.
    EXPECT_EQ(mouseAxis(0), 0.0);
    EXPECT_EQ(mouseAxis(1), 0.0);
    EXPECT_EQ(mouseAxis(3), 1.0);
    EXPECT_EQ(mouseAxis(4), 0.0);
    // Without its update flag a read leaves the position alone.
    inputDevice->updateFlag = 0;
    touchRaw(1, 50, 60);
    MouseState m;
    inputDevice->getMouseState(m);
    // The motion, 50 - 20 = 30, is still measured and reported; only the position stays.
    EXPECT_EQ(m.dx, 30);
    EXPECT_EQ(inputDevice->touchX, 20);
}

TEST_F(TouchDevice, MouseStateKeepsThePositionInsideTheScreen) {
    openDevice({{ENV_HOST_ROOT, rootWithCalibration("65536 0 0 0 65536 0 65536").c_str()}});
    // The graphics context's screen size holds, not the console's.
    openScreen(30);
    // The 200 by 100 context clamps to 199 and 99: raw 250, 150 reads as 199, 99, and the clamped
    // values are stored back in touchX and touchY.
    graphicsContext->setScreenSize(200, 100);
    struct {
        uint16_t pressure, x, y;
        double mx, my, b1;
    } cases[] = {
        {1, 150, 50, 150, 50, 1},
        {0, 250, 150, 199, 99, 0},
        {1, 60000, 0, 199, 0, 1},
    };
    for (const auto& c : cases) {
        touchRaw(c.pressure, c.x, c.y);
        double x = -1, y = -1, b1 = -1, b2 = -1;
        readMouseState(x, y, b1, b2);
        EXPECT_EQ(x, c.mx);
        EXPECT_EQ(y, c.my);
        EXPECT_EQ(b1, c.b1);
        EXPECT_EQ(b2, 0.0);
        EXPECT_EQ(inputDevice->touchX, c.mx) << "written back";
        EXPECT_EQ(inputDevice->touchY, c.my) << "written back";
    }
    for (double other : {-1.0, 6.0, 100.0}) EXPECT_EQ(mouseAxis(other), 0.0);

    // Without a graphics context the console's own screen holds.
    closeScreen();
    touchRaw(1, 400, 300);
    double x = -1, y = -1, b1 = -1, b2 = -1;
    readMouseState(x, y, b1, b2);
    // The console's 320 by 240 screen clamps 400, 300 to 319, 239.
    EXPECT_EQ(x, 319.0);
    EXPECT_EQ(y, 239.0);
}

TEST_F(TouchDevice, ScreenTouchesOfTheStandInFollowTheCalibrationInUse) {
    struct {
        const char* file;  // null: the default calibration
        int32_t tolerance;  // pixels a raw step may skip
    } cases[] = {
        {nullptr, 0},
        {"4000 0 -500000 0 -3000 16000000 65536\n", 0},  // by shift, y reversed
        {"-7 1 21120 1 9 -40 64", 0},                      // by division, x reversed
        {"32768 0 0 0 65536 0 0", 0},                      // divisor 0: 65536 counts
        {"100000 0 0 0 70000 0 65536", 1},                 // more than a pixel a raw step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "default");
        if (c.file) openDevice({{ENV_HOST_ROOT, rootWithCalibration(c.file).c_str()}});
        else openDevice();
        for (int x = 0; x < 320; ++x)
            EXPECT_LE(std::abs(touchScreenX(touchCalibration, rawTouchFromScreen(x, 0).x) - x), c.tolerance) << x;
        for (int y = 0; y < 240; ++y)
            EXPECT_LE(std::abs(touchScreenY(touchCalibration, rawTouchFromScreen(0, y).y) - y), c.tolerance) << y;

        // A script's screen touch reaches the driver as that pixel.
        writeTextFile(folder.file("script"), "ms 0 touch 37 201\n");
        setenv(ENV_HOST_INPUT_SCRIPT, folder.file("script").c_str(), 1);
        reloadHostSettings();
        MouseState m;
        ASSERT_EQ(inputDevice->getMouseState(m), 1);
        EXPECT_EQ(m.buttons[0], 1);
        // The pixel goes to raw and back through the conversion checked above, so the same
        // tolerance applies.
        EXPECT_NEAR(inputDevice->touchX, 37, c.tolerance);
        EXPECT_NEAR(inputDevice->touchY, 201, c.tolerance);
    }
}

}  // namespace

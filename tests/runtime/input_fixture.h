// An opened input device on the host stand-in, set up as the runtime's
// inputDevice for one test, with chosen stand-in settings, and the graphics
// context for the tests that need a screen.
#pragma once

#include "runtime/gp2x/gp2x_input.h"
#include "tests/runtime/gp2x/standin_env.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class InputTest : public ::testing::Test {
protected:
    void TearDown() override {
        closeDevice();
        closeScreen();
    }

    // Opens a fresh device under the settings; what open printed.
    std::string openDevice(std::initializer_list<std::pair<const char*, const char*>> settings = {});
    void closeDevice();
    // A graphics context as start-up makes it: the screen opened at
    // 320 x 240, here at the given frame rate, and the built-in font as font 0.
    void openScreen(int32_t fps);
    void closeScreen();
    // The stand-in's buttons as a fixed word from now on.
    void holdButtons(uint32_t word);
    // A folder standing for the console's root, holding "/etc/pointercal".
    const std::string& rootWithCalibration(const std::string& text);

    TempFolder folder;
    std::string root;
};

// Everything fn writes to standard output.
template <typename Fn>
std::string stdoutOf(Fn fn) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

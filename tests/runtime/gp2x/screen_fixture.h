// A test fixture with the screen freshly opened on the default stand-in.
#pragma once

#include "runtime/gp2x/gp2x_screen.h"
#include "runtime/gp2x/hardware.h"
#include "tests/runtime/gp2x/standin_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class OpenScreen : public ::testing::Test {
protected:
    void SetUp() override {
        resetStandIn();
        testing::internal::CaptureStdout();
        gp2xScreen.open(0, 320, 240, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(gp2xScreen.backBuffer, nullptr);
    }
    // Opens again with known values in the two registers that open saves.
    static void reopenWithSavedRegisters(uint16_t reg904, uint16_t reg90A) {
        hw::write16(displayRegisters(), 0x904, reg904);
        hw::write16(displayRegisters(), 0x90A, reg90A);
        testing::internal::CaptureStdout();
        gp2xScreen.open(0, 320, 240, 0);
        testing::internal::GetCapturedStdout();
    }
    // The back buffer as 240 rows of 320 pixels.
    static std::vector<uint16_t> back() { return {gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240}; }
    static void setBack(const std::vector<uint16_t>& pixels) {
        std::copy(pixels.begin(), pixels.end(), gp2xScreen.backBuffer);
    }
};

// A reproducible pattern with every bit pattern well mixed.
std::vector<uint16_t> patternPixels(size_t count, uint32_t seed);

// Test help for the graphics context: a fresh context per test, set up as
// start-up sets it up (the screen opened at 320 x 240, 30 frames a second),
// with pictures written as files and reads of the back buffer.
#pragma once

#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

struct GLContext;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The back buffer, and every pixel of it set to one value.
    static uint16_t back(int32_t x, int32_t y) { return gp2xScreen.backBuffer[y * 320 + x]; }
    static std::vector<uint16_t> backPixels() { return {gp2xScreen.backBuffer, gp2xScreen.backBuffer + 320 * 240}; }
    static void fillBack(uint16_t value);
    // Writes a 24-bit BMP whose pixel (x, y) has the RGB565 value f(x, y)
    // (widened so that it reads back as that value; 0xF810 is written as the
    // default key colour 0x8000FF) and returns its path.
    std::string writePicture(const std::string& name, int32_t w, int32_t h,
                             const std::function<uint16_t(int32_t, int32_t)>& f);

    OpenGLVantrel* g = nullptr;
    TempFolder folder;
};

// Texture objects the renderer holds.
int textureObjectCount(const GLContext* c);

// The colour number whose RGB565 form is p.
constexpr uint32_t colourOf(uint16_t p) { return static_cast<uint32_t>(rgb565ToColour(p)); }

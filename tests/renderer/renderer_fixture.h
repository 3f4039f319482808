// A renderer context on a caller-owned 320 x 240 frame, as the screen
// driver makes it, for tests of the GL calls.
#pragma once

#include "renderer/context.h"
#include "renderer/gl.h"

#include <gtest/gtest.h>

#include <vector>

class RendererTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    void SetUp() override {
        frame.assign(WIDTH * HEIGHT, 0xABCD);
        ASSERT_EQ(createScreenContext(WIDTH, HEIGHT, frame.data()), 1);
        c = currentContext;
        ASSERT_NE(c, nullptr);
    }

    void TearDown() override { shutdownRenderer(); }

    FixedMatrix4* top(int stack) { return c->matrix_stack_ptr[stack]; }

    std::vector<uint16_t> frame;
    GLContext* c = nullptr;
};

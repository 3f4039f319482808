// Test help for the 3D scene state: a fresh scene state per test over a
// graphics context set up as start-up sets it up, emptied before the
// renderer closes, and a count of the renderer's display lists.
#pragma once

#include "engine3d/scene_state.h"
#include "tests/graphics2d/gl_drawing_fixture.h"

#include <cstdint>

class SceneTest : public GlDrawingTest {
protected:
    // A new scene state over the test's graphics context, also as scene3d.
    void SetUp() override;
    // Every slot emptied and the scene state deleted while the renderer
    // still runs; then the context closes.
    void TearDown() override;

    // Entries of the current renderer context's display-list table in use;
    // 0 without a context.
    static int32_t displayListsInUse();

    Vantrel3D* scene = nullptr;
};

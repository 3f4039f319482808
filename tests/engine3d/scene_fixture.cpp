/*
 * Each test gets a new Vantrel3D over context g, also reachable as scene3d. It is deleted before
 * the base TearDown, so its slots empty while the renderer still runs. displayListsInUse counts
 * the non-null entries of the current context's list table.
 */
#include "tests/engine3d/scene_fixture.h"

#include "renderer/context.h"

void SceneTest::SetUp() {
    GlDrawingTest::SetUp();
    scene = new Vantrel3D(g);
    scene3d = scene;
}

void SceneTest::TearDown() {
    // Its destructor empties every slot.
    delete scene;
    scene = nullptr;
    scene3d = nullptr;
    GlDrawingTest::TearDown();
}

int32_t SceneTest::displayListsInUse() {
    const GLContext* c = getCurrentContext();
    if (c == nullptr) return 0;
    int32_t used = 0;
    for (int i = 0; i < MAX_DISPLAY_LISTS; ++i)
        if (c->list_table[i] != nullptr) ++used;
    return used;
}

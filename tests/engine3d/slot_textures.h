// Test help: renderer textures made for a slot as a scene's loading makes
// them, so that emptying the slot has real textures to delete.
#pragma once

#include "engine3d/scene_state.h"
#include "renderer/gl.h"

// `count` new texture names, each bound once so that the renderer keeps a
// texture object for it, appended to the slot's ids; nothing bound after.
inline void addSlotTextures(ObjectSlot& s, int count) {
    for (int i = 0; i < count; ++i) {
        unsigned int name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        s.textureIds.add(static_cast<int32_t>(name));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

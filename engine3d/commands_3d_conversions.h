// How the 3D commands turn the language's values into the scene state's
// arguments, decide whether there is anything to act on, and bind the
// texture selection.
#pragma once

#include "engine3d/scene_state.h"
#include "engine3d/texture_selection_3d.h"
#include "graphics2d/graphics_context.h"
#include "graphics2d/command_conversions.h"
#include "renderer/context.h"

#include <cstdint>

// The slot a number names (truncated, NaN 0), or -1 outside 0..4095.
inline int32_t commandSlot(double n) {
    const int32_t s = commandInt(n);
    return Vantrel3D::isSlot(s) ? s : -1;
}

// 1 for any number but 0.0 (NaN included).
inline uint8_t commandFlag(double v) { return v != 0.0 ? 1 : 0; }

// The scene state when it and a renderer context are there to draw with:
// every renderer call needs a current context.
inline Vantrel3D* drawingScene() { return getCurrentContext() != nullptr ? scene3d : nullptr; }

// The 3D draw commands' sprite selection made the context's texture.
inline void bindTextureSelection(OpenGLVantrel* context) {
    if (context != nullptr)
        context->bindSpriteTexture(textureSelection3d.base, textureSelection3d.second, textureSelection3d.parameter);
}

// The sprite selection the 3D draw commands hand to the graphics context's
// texture binding: base sprite, second sprite and a parameter word.
#pragma once

#include <cstdint>

struct TextureSelection3d {
    int32_t base;
    int32_t second;
    int32_t parameter;
};
static_assert(sizeof(TextureSelection3d) == 12, "three int32 words");

// (-1, -1, 0) from its static initialiser: untextured.
extern TextureSelection3d textureSelection3d;

// The parameter word; base and second stay.
void cmdSetTextureParam3d(double p);

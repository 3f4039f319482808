// A surface's picture as a renderer texture: the level-0 image of a new
// texture object is filled straight from the RGB565 pixels, resampled to the
// renderer's one texture size, so no upload (and no colour conversion) is
// needed.
#include "graphics2d/surface.h"

#include "renderer/context.h"
#include "renderer/gl.h"
#include "renderer/texture.h"
#include "runtime/gp2x/upper_memory.h"

#include <cstdio>

uint32_t Surface::makeTexture() {
    if (textureId != 0) {
        glDeleteTextures(1, &textureId);
        textureId = 0;
    }
    if (width == 0 || height == 0 || !pixels) return 0;
    GLContext* c = getCurrentContext();
    if (!c) {
        std::puts("makeTexture: no renderer context");
        return 0;
    }
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, static_cast<int>(name));
    // The bind made the object, unless a display list is being compiled
    // without executing (then it is only recorded) or memory ran out; the
    // object is looked up by name so that another texture is never filled.
    TextureObject* t = findTextureObject(c, static_cast<int32_t>(name));
    if (!t) t = createTextureObject(c, static_cast<int32_t>(name));
    auto* texels = static_cast<uint16_t*>(UpperCalloc(TEXTURE_IMAGE_BYTES));
    if (!t || !texels) {
        if (texels) UpperFree(texels);
        glDeleteTextures(1, &name);
        std::puts("Out of memory");
        return 0;
    }
    TextureImage& image = t->levels[0];
    if (image.pixels) UpperFree(image.pixels);
    image.pixels = texels;
    image.width = TEXTURE_SIZE;
    image.height = TEXTURE_SIZE;
    // Nearest pixel, rows flipped: texture row 0 is the picture's bottom row.
    // Key pixels go in as the colours they are.
    for (int64_t i = 0; i < TEXTURE_SIZE; ++i) {
        const int64_t row = height - 1 - ((i * height) >> 8);
        const uint16_t* source = pixels + row * width;
        uint16_t* out = texels + i * TEXTURE_SIZE;
        for (int64_t j = 0; j < TEXTURE_SIZE; ++j) out[j] = source[(j * width) / TEXTURE_SIZE];
    }
    textureId = name;
    return name;
}

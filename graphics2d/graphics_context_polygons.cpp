// Drawing through the renderer's GL calls: sprite textures made and bound,
// 2D polygons with per-vertex colours collected and drawn as a triangle
// fan, the quad-vertex array and the textured quad.
#include "graphics2d/graphics_context.h"

#include "graphics2d/polygon_vertices.h"
#include "renderer/context.h"
#include "renderer/gl.h"

#include <utility>

namespace {

// A byte of a colour number as a colour channel scaled by the global alpha.
float channel(uint32_t colour, int shift, float alpha) {
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f * alpha;
}

}  // namespace

bool OpenGLVantrel::hasTextureSize(int32_t n) const {
    return isSprite(n) && std::as_const(textureWidth)[n] != 0 && std::as_const(textureHeight)[n] != 0;
}

bool OpenGLVantrel::canTexture(int32_t n) const {
    return hasTextureSize(n) && std::as_const(sprites)[n].pixels != nullptr;
}

void OpenGLVantrel::bindSpriteTexture(int32_t n, int32_t m, int32_t word, const DynArray<int32_t>* table) {
    (void)word;
    if (getCurrentContext() == nullptr) return;
    // Nothing to sample, or nothing to read the name from: untextured, so
    // that no texture coordinate is ever divided by a size of 0.
    if (n >= 0 && !(table != nullptr ? n < table->count : canTexture(n))) n = -1;
    boundSprite = n;
    boundSprites[0] = n;
    boundSprites[1] = m;
    if (n < 0) {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_COLOR_MATERIAL);
        return;
    }
    // Made once: a sprite whose picture changes loses its texture with it.
    if (isSprite(n) && std::as_const(sprites)[n].pixels != nullptr && std::as_const(sprites)[n].textureId == 0)
        textureIds[n].first = sprites[n].makeTexture();
    const uint32_t name = table != nullptr ? static_cast<uint32_t>(table->data[n]) : textureIds[n].first;
    glBindTexture(GL_TEXTURE_2D, static_cast<int>(name));
    glEnable(GL_TEXTURE_2D);
}

void OpenGLVantrel::startPolygon(int32_t n) {
    bindSpriteTexture(n, -1, 0);
    if (polygonVertices != nullptr) polygonVertices->resetCount();
}

void OpenGLVantrel::addPolygonVertex(int32_t x, int32_t y, float tx, float ty, uint32_t colour) {
    if (polygonVertices == nullptr) return;
    PolygonVertex v{};
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    // The texture holds the picture bottom row first, so ty counts down
    // from the picture's top row.
    const int32_t k = boundSprite;
    if (k >= 0 && hasTextureSize(k)) {
        v.s = tx / static_cast<float>(std::as_const(textureWidth)[k]);
        v.t = (static_cast<float>(std::as_const(imageHeight)[k]) - ty) /
              static_cast<float>(std::as_const(textureHeight)[k]);
    }
    v.r = channel(colour, 0, globalAlpha);
    v.g = channel(colour, 8, globalAlpha);
    v.b = channel(colour, 16, globalAlpha);
    v.a = colour == static_cast<uint32_t>(spriteColourKey) ? 0.0f : 1.0f;
    polygonVertices->add(v);
}

void OpenGLVantrel::endPolygon() {
    if (getCurrentContext() == nullptr) return;
    const PolygonVertex* first = polygonVertices != nullptr ? polygonVertices->data : nullptr;
    const int32_t count = polygonVertices != nullptr ? polygonVertices->count : 0;
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    if (count > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(PolygonVertex), &first->x);
        if (boundSprite >= 0) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, sizeof(PolygonVertex), &first->s);
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(PolygonVertex), &first->r);
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(globalAlpha, globalAlpha, globalAlpha, globalAlpha);
    glDisable(GL_DITHER);
    glDisable(GL_COLOR_MATERIAL);
}

void OpenGLVantrel::drawVertexArray(int32_t mode) {
    if (quadVertices.count == 0 || getCurrentContext() == nullptr) return;
    const QuadVertex* first = quadVertices.data;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &first->x);
    if (boundSprite >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(QuadVertex), &first->s);
    }
    glDrawArrays(mode, 0, quadVertices.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void OpenGLVantrel::drawTexturedQuad(const TexturedQuad& quad) {
    if (getCurrentContext() == nullptr) return;
    glBegin(GL_QUADS);
    for (const TexturedQuad::Corner& corner : quad.corners) {
        glTexCoord2f(corner.s, corner.t);
        glVertex2f(corner.x, corner.y);
    }
    glEnd();
}

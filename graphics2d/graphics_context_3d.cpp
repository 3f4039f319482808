// Sprites and text placed in 3D space: quads built along the view's own
// axes, so that they face the camera whatever the modelview turns, and text
// printed on the screen where a 3D point projects.
#include "graphics2d/graphics_context.h"

#include "renderer/context.h"
#include "renderer/gl.h"
#include "values/saturate.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }

// The view's right and up axes in the current model space: the first two
// rows of the modelview matrix, which arrives in column order.
Vec3 viewRight(const float* m) { return {m[0], m[4], m[8]}; }
Vec3 viewUp(const float* m) { return {m[1], m[5], m[9]}; }

// A 4-vector times a matrix given in column order.
void transform(const float* m, const float* v, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * v[3];
}

QuadVertex corner(Vec3 p, float s, float t) { return {p.x, p.y, p.z, s, t}; }

// Turns a capability off for a scope when it is on, and back on at the end
// of the scope, whichever way the scope is left.
class CapabilityPause {
public:
    explicit CapabilityPause(int capability) : capability(capability), wasOn(glIsEnabled(capability) != 0) {
        if (wasOn) glDisable(capability);
    }
    ~CapabilityPause() {
        if (wasOn) glEnable(capability);
    }
    CapabilityPause(const CapabilityPause&) = delete;
    CapabilityPause& operator=(const CapabilityPause&) = delete;

private:
    int capability;
    bool wasOn;
};

int32_t truncated(float v) { return doubleToInt32(static_cast<double>(v)); }

}  // namespace

void OpenGLVantrel::drawSprite3d(int32_t n, float x, float y, float z, float scale) {
    if (getCurrentContext() == nullptr || !canTexture(n)) return;
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vec3 right = viewRight(m), up = viewUp(m), p{x, y, z};
    const int32_t w = std::as_const(imageWidth)[n], h = std::as_const(imageHeight)[n];
    const float a = static_cast<float>(w / 4) * scale;
    const float b = static_cast<float>(h / 2) * scale;
    const float sMax = (static_cast<float>(w) - 0.5f) / static_cast<float>(std::as_const(textureWidth)[n]);
    const float tMax = (static_cast<float>(h) - 0.5f) / static_cast<float>(std::as_const(textureHeight)[n]);
    bindSpriteTexture(n, -1, 0);
    quadVertices.resetCount();
    quadVertices.add(corner(p - a * right, 0, 0));
    quadVertices.add(corner(p + a * right, sMax, 0));
    quadVertices.add(corner(p + a * right + b * up, sMax, tMax));
    quadVertices.add(corner(p - a * right + b * up, 0, tMax));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    drawVertexArray(GL_QUADS);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void OpenGLVantrel::printText3d(int32_t font, const char* text, float x, float y, float z, float size) {
    if (getCurrentContext() == nullptr || !isFont(font) || text == nullptr) return;
    const CapabilityPause culling(GL_CULL_FACE);
    const CapabilityPause lighting(GL_LIGHTING);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    if (size == 0)
        printProjected(font, text, m, x, y, z);
    else
        printGlyphQuads(font, text, m, x, y, z, size);
}

void OpenGLVantrel::printProjected(int32_t font, const char* text, const float* modelview, float x, float y,
                                   float z) {
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    int v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    const float point[4] = {x, y, z, 1.0f};
    float eye[4], c[4];
    transform(modelview, point, eye);
    transform(projection, eye, c);
    // A point in the eye plane has no place on the screen.
    if (c[3] == 0) return;
    const float vx = static_cast<float>(v[0]), vy = static_cast<float>(v[1]);
    const float vw = static_cast<float>(v[2]), vh = static_cast<float>(v[3]);
    const float wx = vx + (c[0] / c[3] + 1.0f) * vw / 2.0f;
    const float wy = vh - (vy + (c[1] / c[3] + 1.0f) * vh / 2.0f);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, static_cast<float>(viewportW), static_cast<float>(viewportH), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Centred on the point and standing on it, measured by the font's
    // texture sprite as the glyph quads are.
    const int32_t q = FONT_TEXTURE_SPRITE_BASE + font;
    const float length = static_cast<float>(std::strlen(text));
    const float glyphWidth = static_cast<float>(std::as_const(imageWidth)[q] / 16);
    const float glyphHeight = static_cast<float>(std::as_const(imageHeight)[q] / 8);
    fonts[font].print(text, truncated(wx - length * glyphWidth / 2.0f - vx), truncated(wy - glyphHeight + vy));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void OpenGLVantrel::printGlyphQuads(int32_t font, const char* text, const float* modelview, float x, float y,
                                    float z, float size) {
    const int32_t q = FONT_TEXTURE_SPRITE_BASE + font;
    bindSpriteTexture(q, -1, 0);
    // A font without its texture picture has glyphs of no size.
    if (!canTexture(q)) return;
    const int32_t w = std::as_const(imageWidth)[q], h = std::as_const(imageHeight)[q];
    const float gs = (static_cast<float>(w) / static_cast<float>(std::as_const(textureWidth)[q])) * 0.0625f;
    const bool sixteenRows = w < h;
    const int32_t glyphCount = sixteenRows ? 256 : 128;
    const int32_t rows = sixteenRows ? 16 : 8;
    const float gt = (static_cast<float>(h) / static_cast<float>(std::as_const(textureHeight)[q])) *
                     (sixteenRows ? 0.0625f : 0.125f);
    const float k = size * static_cast<float>(w / 16);
    const Vec3 right = k * viewRight(modelview), up = k * viewUp(modelview);
    const size_t length = std::strlen(text);
    const Vec3 start = Vec3{x, y, z} - (static_cast<float>(length) / 2.0f) * right;
    quadVertices.resetCount();
    // One block for the whole line: growing by the array's step, vertex by
    // vertex, made a long text quadratic.
    if (length <= static_cast<size_t>(INT32_MAX / 4 - 1)) quadVertices.reserve(static_cast<int32_t>(length * 4));
    for (size_t i = 0; i < length; ++i) {
        const int32_t g = static_cast<unsigned char>(text[i]) % glyphCount;
        const float s0 = static_cast<float>(g % 16) * gs, s1 = s0 + gs;
        // The texture is stored bottom row first.
        const float t0 = static_cast<float>(rows - 1 - g / 16) * gt, t1 = t0 + gt;
        const Vec3 left = start + static_cast<float>(i) * right, next = start + static_cast<float>(i + 1) * right;
        quadVertices.add(corner(left, s0, t0));
        quadVertices.add(corner(next, s1, t0));
        quadVertices.add(corner(next + up, s1, t1));
        quadVertices.add(corner(left + up, s0, t1));
    }
    drawVertexArray(GL_QUADS);
}

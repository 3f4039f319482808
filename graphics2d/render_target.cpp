// Render targets without an off-screen buffer: while a target is active the
// top-left corner of the back buffer is borrowed, its pixels kept in
// SAVE_SPRITE, and drawing lands there; ending grabs the corner into the
// target's sprite and puts the saved pixels back.
#include "graphics2d/graphics_context.h"

#include "graphics2d/image_rgba.h"
#include "runtime/gp2x/gp2x_screen.h"

namespace {

// The largest picture a target may have: the console's whole upper memory.
constexpr int64_t MOST_TARGET_BYTES = 32 * 1024 * 1024;

// The smallest power of two that is at least `size`, and at least 2.
int64_t targetSide(int32_t size) {
    int64_t side = 1;
    while (side < size) side *= 2;
    return side < 2 ? 2 : side;
}

// Runs a piece of drawing opaque whatever blend the program has set, and
// gives the program's blend back afterwards.
class OpaqueDrawing {
public:
    OpaqueDrawing() : saved(gp2xScreen.blendValue) { gp2xScreen.setBlendMode(0); }
    ~OpaqueDrawing() { gp2xScreen.setBlendMode(saved); }
    OpaqueDrawing(const OpaqueDrawing&) = delete;
    OpaqueDrawing& operator=(const OpaqueDrawing&) = delete;

private:
    int32_t saved;
};

}  // namespace

void OpenGLVantrel::createRenderTarget(int32_t t, int32_t n, int32_t w, int32_t h) {
    if (t < 0 || t >= RENDER_TARGET_COUNT || !isSprite(n)) return;
    const int64_t w2 = targetSide(w), h2 = targetSide(h);
    if (w2 * h2 * 2 > MOST_TARGET_BYTES) return;
    freeSprite(n);
    // Every pixel transparent: the surface starts as the key throughout.
    ImageRgba clear;
    clear.prepare(static_cast<int32_t>(w2), static_cast<int32_t>(h2));
    rotations.drop(n);
    sprites[n].fromRgba(clear, spriteColourKey);
    textureWidth[n] = static_cast<int32_t>(w2);
    textureHeight[n] = static_cast<int32_t>(h2);
    imageWidth[n] = w;
    imageHeight[n] = h;
    renderTargets[t].create(static_cast<int32_t>(w2), static_cast<int32_t>(h2));
    renderTargets[t].sprite = n;
}

void OpenGLVantrel::beginRenderTarget(int32_t t) {
    if (t < 0 || t >= RENDER_TARGET_COUNT) return;
    if (currentRenderTarget >= 0) endRenderTarget();
    currentRenderTarget = t;
    const int32_t n = renderTargets[t].sprite;
    int32_t w = 0, h = 0;
    getImageSize(n, w, h);
    setViewport(0, 0, w, h);
    grabSprite(SAVE_SPRITE, 0, 0, w, h);
    {
        OpaqueDrawing opaque;
        fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), static_cast<uint32_t>(spriteColourKey));
    }
    // The target's earlier drawing comes back, so drawing accumulates.
    drawSprite(n, 0, 0);
}

void OpenGLVantrel::endRenderTarget() {
    if (currentRenderTarget >= 0) {
        const int32_t n = renderTargets[currentRenderTarget].sprite;
        int32_t w = 0, h = 0;
        getImageSize(n, w, h);
        // Corner pixels of the key colour become the sprite's transparent ones.
        grabSprite(n, 0, 0, w, h);
        OpaqueDrawing opaque;
        if (isSprite(n))
            fillRectangle(0, 0, static_cast<float>(textureWidth[n]), static_cast<float>(textureHeight[n]), 0);
        // A plain copy: screen pixels that happen to be the key come back too.
        sprites[SAVE_SPRITE].blitToScreenOrigin();
    }
    setViewport(0, 0, 0, 0);
    currentRenderTarget = -1;
}

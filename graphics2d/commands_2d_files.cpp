// The 2D commands that read pictures: names are resolved as every loader
// resolves data-file names (a real file first, else the data archive).
#include "graphics2d/commands_2d.h"

#include "files/archive.h"
#include "graphics2d/command_conversions.h"
#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/gp2x_screen.h"

#include <cstdio>

namespace {

FrameStepHook frameStep = nullptr;

void showFrame() {
    if (frameStep != nullptr) frameStep();
}

// The command's own copy of the name, resolved in place; true when it now
// holds a readable path.
bool resolvePicture(const RtString& name, RtText& path) {
    path.get().assign(name);
    return resolveDataFileInPlace(path.get()) == 1;
}

}  // namespace

void setFrameStepHook(FrameStepHook hook) { frameStep = hook; }

void loadSprite(const RtString& name, double n) {
    if (!graphicsContext) return;
    const int32_t sprite = commandInt(n);
    graphicsContext->freeSprite(sprite);
    RtText path;
    if (!resolvePicture(name, path)) {
        std::printf("LOADSPRITE: failed to open file: %s\n", name.cStr());
        return;
    }
    graphicsContext->loadSprite(sprite, path.cStr(), graphicsContext->spriteColourKey);
}

double loadSpriteDefaultKey(const RtString& name, double n) {
    if (!graphicsContext) return 0;
    const int32_t sprite = commandInt(n);
    graphicsContext->freeSprite(sprite);
    RtText path;
    if (!resolvePicture(name, path)) return 0;
    return graphicsContext->loadSprite(sprite, path.cStr(), DEFAULT_COLOUR_KEY);
}

void loadFont(const RtString& name, double n) {
    currentFont = commandFontSlot(n);
    if (!graphicsContext) return;
    RtText path;
    if (resolvePicture(name, path) && graphicsContext->loadFont(currentFont, path.cStr())) return;
    graphicsContext->loadBuiltinFont(currentFont);
}

void loadBackground(const RtString& name) {
    if (!graphicsContext) return;
    RtText path;
    if (resolvePicture(name, path) && graphicsContext->loadBackground(0, path.cStr())) {
        graphicsContext->drawBackground(0);
        return;
    }
    graphicsContext->freeBackground(0);
    gp2xScreen.blitClear();
}

void blendInPicture(const RtString& name) {
    OpenGLVantrel* g = graphicsContext;
    if (!g) return;
    RtText path;
    if (!resolvePicture(name, path)) return;
    g->grabBackground(2);
    g->loadBackground(1, path.cStr());
    g->freeBackground(0);
    gp2xScreen.blitClear();
    const double end = g->clockMs() + BLEND_TIME_MS;
    float a = 0.9f;
    // Each step adds the old screen at strength a and the new picture at
    // 1 - a onto a cleared buffer (background 0 is empty meanwhile).
    while (0 < a && a < 1) {
        setAlphaMode(a);
        g->drawBackground(2);
        setAlphaMode(1.0 - a);
        g->drawBackground(1);
        showFrame();
        a = commandFloat((end - g->clockMs()) / BLEND_TIME_MS);
    }
    g->freeBackground(1);
    g->freeBackground(2);
    g->loadBackground(0, path.cStr());
    setAlphaMode(0);
    g->drawBackground(0);
    showFrame();
}

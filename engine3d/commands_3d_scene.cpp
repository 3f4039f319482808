// The 3D commands of the frame set-up: camera, culling, the window
// conversions, the transform stack, lights and fog, the texture selection,
// 3D sprites and 3D text.
#include "engine3d/commands_3d.h"

#include "engine3d/commands_3d_conversions.h"
#include "engine3d/projection.h"
#include "engine3d/texture_selection_3d.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
#include "runtime/settings.h"

// Starts at 0, the same value cmdSetup3d gives it.
int32_t rememberedCullMode = 0;

// The depth buffer is cleared before the set-up. Then culling (remembered and live), shading and
// lights are switched off, both texture slots are set to -1 and that selection is bound. Without a
// current context nothing changes, rememberedCullMode included.
void cmdSetup3d(double nearPlane, double farPlane, double fov) {
    Vantrel3D* s = drawingScene();
    if (s == nullptr) return;
    s->clearDepth();
    s->setup3d(commandFloat(nearPlane), commandFloat(farPlane), commandFloat(fov));
    rememberedCullMode = 0;
    s->setCulling(0);
    s->shadingOn = 0;
    s->lightMask = 0;
    textureSelection3d.base = -1;
    textureSelection3d.second = -1;
    bindTextureSelection(s->context);
}

void cmdClearDepth() {
    if (Vantrel3D* s = drawingScene()) s->clearDepth();
}

void cmdFullViewport() {
    // Zero sizes are passed, which the header describes as the whole screen.
    if (graphicsContext != nullptr) graphicsContext->setViewport(0, 0, 0, 0);
}

void cmdCamera(double ex, double ey, double ez, double tx, double ty, double tz) {
    if (Vantrel3D* s = drawingScene())
        s->setCamera(commandFloat(ex), commandFloat(ey), commandFloat(ez), commandFloat(tx), commandFloat(ty),
                     commandFloat(tz));
}

void cmdCameraUp(double x, double y, double z) {
    // The up vector is set without a context check, unlike cmdCamera, which needs drawingScene.
    if (scene3d != nullptr) scene3d->setUpVector(commandFloat(x), commandFloat(y), commandFloat(z));
}

void cmdCullMode(double v) {
    // 0.0 and -0.0 give 0 and 2.5 gives 1. -3 gives -1, and so does NaN, because it fails both
    // tests.
    const int32_t mode = v == 0.0 ? 0 : v > 0.0 ? 1 : -1;
    // The mode is remembered even without a context, so cmdDrawSprite3d restores it later.
    rememberedCullMode = mode;
    if (Vantrel3D* s = drawingScene()) s->setCulling(static_cast<int8_t>(mode));
}

void cmdWorldToScreen(double x, double y, double z, double& wx, double& wy, double& depth) {
    if (drawingScene() == nullptr) return;
    float px, py, pd;
    // The outputs are written only on a result of 1; a failed projection leaves the caller's
    // variables untouched.
    if (projectPoint(commandFloat(x), commandFloat(y), commandFloat(z), px, py, pd) != 1) return;
    wx = px;
    wy = py;
    depth = pd;
}

void cmdScreenToWorld(double x, double y, double depth, double& wx, double& wy, double& wz) {
    if (drawingScene() == nullptr || graphicsContext == nullptr) return;
    const int32_t h = graphicsContext->height;
    // Flips y from counted-from-the-top to counted-from-the-bottom. With height 600, y 0 becomes
    // 599 and y 599 becomes 0.
    const float fromBottom = static_cast<float>(h - 1) - commandFloat(y);
    float ox, oy, oz;
    if (unprojectPoint(commandFloat(x), fromBottom, commandFloat(depth), h, ox, oy, oz) != 1) return;
    wx = ox;
    wy = oy;
    wz = oz;
}

void cmdTranslate(double x, double y, double z) {
    if (scene3d != nullptr) scene3d->translate(commandFloat(x), commandFloat(y), commandFloat(z));
}

void cmdScale(double x, double y, double z) {
    if (scene3d != nullptr) scene3d->scale(commandFloat(x), commandFloat(y), commandFloat(z));
}

void cmdRotate(double angle, double x, double y, double z) {
    if (scene3d != nullptr) scene3d->rotate(commandFloat(angle), commandFloat(x), commandFloat(y), commandFloat(z));
}

void cmdMultMatrix(const NumArray& m) {
    // size1 must be 0, so a two-dimensional 4 x 4 array is refused. The elements are read in
    // storage order.
    if (scene3d == nullptr || m.data == nullptr || m.shape.size0 != 16 || m.shape.size1 != 0) return;
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = commandFloat(m.data[i]);
    scene3d->multMatrix(f);
}

void cmdPushTransform() {
    if (scene3d != nullptr) scene3d->pushTransform();
}

void cmdPopTransform() {
    if (scene3d != nullptr) scene3d->popTransform();
}

void cmdLight(double id, double colour, double px, double py, double pz, double dx, double dy, double dz,
              double cutoff) {
    if (Vantrel3D* s = drawingScene())
        s->setLight(commandInt(id), commandUnsigned(colour), commandFloat(px), commandFloat(py), commandFloat(pz),
                    commandFloat(dx), commandFloat(dy), commandFloat(dz), commandFloat(cutoff), debugSetting);
}

void cmdLightAtCamera(double id, double colour) {
    if (Vantrel3D* s = drawingScene()) s->setLightAtCamera(commandInt(id), commandUnsigned(colour));
}

void cmdFog(double colour, double exponential, double a, double b) {
    if (Vantrel3D* s = drawingScene())
        s->setFog(commandUnsigned(colour), commandInt(exponential), commandFloat(a), commandFloat(b));
}

void cmdUseNormals3d(double v) {
    if (scene3d != nullptr) scene3d->useNormals = commandFlag(v);
}

void cmdNormalsMode(double v) {
    // The % keeps the sign of commandInt(v): 5 gives 2 and -5 gives -2, so the stored values run
    // from -2 to 2.
    if (scene3d != nullptr) scene3d->normalsMode = commandInt(v) % 3;
}

void cmdSetTextures3d(double base, double second) {
    textureSelection3d.base = commandInt(base);
    textureSelection3d.second = commandInt(second);
    // The selection is stored even without a context and bound now only if there is one. Otherwise
    // the next 3D draw binds it.
    if (getCurrentContext() != nullptr) bindTextureSelection(graphicsContext);
}

void cmdSetTextureOffset3d(double u, double v) {
    if (scene3d != nullptr) scene3d->setTextureOffset(commandFloat(u), commandFloat(v));
}

int32_t spriteNumber16(double n) {
    // The number is truncated, then its low 16 bits are read as signed. 70000 gives 4464; 40000
    // gives -25536, which cmdDrawSprite3d skips.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(commandInt(n))));
}

void cmdDrawSprite3d(double n, double x, double y, double z, double scale) {
    Vantrel3D* s = drawingScene();
    if (s == nullptr) return;
    s->setCulling(-1);
    const int32_t sprite = spriteNumber16(n);
    if (sprite >= 0 && s->context != nullptr)
        s->context->drawSprite3d(sprite, commandFloat(x), commandFloat(y), commandFloat(z), commandFloat(scale));
    // Culling is set back to rememberedCullMode, not to whatever was live before. A negative
    // sprite number, or no renderer context, skips only the draw.
    s->setCulling(static_cast<int8_t>(rememberedCullMode));
}

void cmdPrint3d(const RtString& text, double x, double y, double z, double size) {
    if (drawingScene() == nullptr || graphicsContext == nullptr) return;
    // Draws in currentFont through the graphics context rather than through the scene state.
    graphicsContext->printText3d(currentFont, commandText(text), commandFloat(x), commandFloat(y), commandFloat(z),
                                 commandFloat(size));
}

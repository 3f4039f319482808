/*
 * Forwards each 2D command to the global graphics context after converting its doubles; while no
 * context exists, a command does nothing or returns 0. currentFont is shared state: setCurrentFont
 * and loadFont set it, and the text and font-size commands read it. setAlphaMode drives three
 * things together: the screen's blend mode, the context's global alpha factor and, when a renderer
 * context is current, the GL colour.
 */
#include "graphics2d/commands_2d.h"

#include "graphics2d/command_conversions.h"
#include "graphics2d/graphics_context.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "runtime/gp2x/gp2x_screen.h"
#include "values/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// setCurrentFont and loadFont both set this through commandFontSlot, so there it stays in 0..31.
int32_t currentFont = 0;

void clearBackground() {
    // The screen is cleared even without a context; only background 0 is freed.
    if (graphicsContext) graphicsContext->freeBackground(0);
    gp2xScreen.blitClear();
}

// Example: 0.5 gives product 127.5, blend 127 and factor 0.5. -3 is clamped to -255 with factor 1.
void setAlphaMode(double a) {
    float f = commandFloat(a);
    // NaN would fail every comparison below. As 0 it selects opaque drawing with factor 1.
    if (std::isnan(f)) f = 0.0f;
    int32_t blend = 0;
    float factor = 1.0f;
    if (f != 0.0f) {
        // Held to the driver's range before the 16-bit step, so large
        // values stay on their side instead of wrapping.
        const float product = std::clamp(f * 255.0f, -255.0f, 255.0f);
        const int32_t v = static_cast<int16_t>(static_cast<int32_t>(product));
        // A tiny value such as 0.001 truncates to 0. Pushing it to 1 or -1 keeps it non-opaque,
        // with its sign still choosing additive or alpha blending.
        blend = f < 0 ? std::min(v, -1) : std::max(v, 1);
        factor = std::min(std::fabs(f), 1.0f);
    }
    // This runs before the context check, so the blend mode changes even without a graphics
    // context.
    gp2xScreen.setBlendMode(blend);
    if (!graphicsContext) return;
    graphicsContext->globalAlpha = factor;
    // Polygons and 3D drawing take the factor as their colour.
    if (getCurrentContext() != nullptr) glColor4f(factor, factor, factor, factor);
}

void drawSprite(double n, double x, double y) {
    if (graphicsContext) graphicsContext->drawSprite(commandInt(n), commandFloat(x), commandFloat(y));
}

void drawSpriteStretched(double n, double x, double y, double w, double h) {
    if (!graphicsContext) return;
    graphicsContext->drawSpriteStretched(commandInt(n), commandFloat(x), commandFloat(y), commandFloat(w),
                                         commandFloat(h));
}

void drawSpriteZoomed(double n, double x, double y, double zx, double zy) {
    if (!graphicsContext) return;
    int32_t iw = 0, ih = 0;
    // Zooms about the centre. Example: a 32 x 16 image at zx = zy = 2 becomes 64 x 32, drawn 16
    // left of and 8 above x, y.
    graphicsContext->getImageSize(commandInt(n), iw, ih);
    const double w = iw, h = ih;
    const double zw = w * zx, zh = h * zy;
    const double zoomedX = x - (zw - w) / 2, zoomedY = y - (zh - h) / 2;
    graphicsContext->drawSpriteStretched(commandInt(n), commandFloat(zoomedX), commandFloat(zoomedY),
                                         commandFloat(zw), commandFloat(zh));
}

void drawSpriteRotated(double n, double x, double y, double angle) {
    if (!graphicsContext) return;
    // Rotation alone is a roto-zoom at scale 1.
    graphicsContext->drawSpriteRotoZoom(commandInt(n), commandFloat(x), commandFloat(y), commandFloat(angle), 1.0f);
}

void drawSpriteRotatedZoomed(double n, double x, double y, double angle, double zoom) {
    if (!graphicsContext) return;
    graphicsContext->drawSpriteRotoZoom(commandInt(n), commandFloat(x), commandFloat(y), commandFloat(angle),
                                        commandFloat(zoom));
}

double grabSprite(double n, double x, double y, double w, double h) {
    if (!graphicsContext) return 0;
    return graphicsContext->grabSprite(commandInt(n), commandInt(x), commandInt(y), commandInt(w), commandInt(h));
}

void copyScreenToBackground() {
    if (graphicsContext) graphicsContext->grabBackground(0);
}

void setCurrentFont(double n) { currentFont = commandFontSlot(n); }

void setTransparentColour(double c) {
    if (graphicsContext) graphicsContext->setColourKey(commandUnsigned(c));
}

double spritesCollide(double a, double xa, double ya, double b, double xb, double yb) {
    if (!graphicsContext) return 0;
    // The collision result becomes 1.0 or 0.0 for the language.
    return graphicsContext->spritesCollide(commandInt(a), commandInt(xa), commandInt(ya), commandInt(b),
                                           commandInt(xb), commandInt(yb))
               ? 1.0
               : 0.0;
}

void drawScreenLine(double x1, double y1, double x2, double y2, double c) {
    if (!graphicsContext) return;
    graphicsContext->drawLine(commandFloat(x1), commandFloat(y1), commandFloat(x2), commandFloat(y2),
                              commandUnsigned(c));
}

void setPixel(double x, double y, double c) {
    if (graphicsContext) graphicsContext->setPixel(commandFloat(x), commandFloat(y), commandUnsigned(c));
}

void drawRectangle(double x, double y, double w, double h, double c) {
    if (!graphicsContext) return;
    graphicsContext->fillRectangle(commandFloat(x), commandFloat(y), commandFloat(w), commandFloat(h),
                                   commandUnsigned(c));
}

double getPixel(double x, double y) {
    if (!graphicsContext) return 0;
    // Coordinates are truncated to whole pixels here, whereas the drawing commands pass floats.
    return static_cast<double>(graphicsContext->getPixel(commandInt(x), commandInt(y)));
}

// Both outputs are 0 when there is no context.
void getSpriteSize(double n, double& w, double& h) {
    int32_t sw = 0, sh = 0;
    if (graphicsContext) graphicsContext->getSpriteSize(commandInt(n), sw, sh);
    w = sw;
    h = sh;
}

void getFontSize(double& w, double& h) {
    int16_t fw = 0, fh = 0;
    if (graphicsContext) graphicsContext->getFontSize(currentFont, fw, fh);
    w = fw;
    h = fh;
}

void getScreenSize(double& w, double& h) {
    w = graphicsContext ? graphicsContext->width : 0;
    h = graphicsContext ? graphicsContext->height : 0;
}

void setViewport(double x, double y, double w, double h) {
    if (graphicsContext) graphicsContext->setViewport(commandInt(x), commandInt(y), commandInt(w), commandInt(h));
}

void createRenderTarget(double t, double n, double w, double h) {
    if (!graphicsContext) return;
    graphicsContext->createRenderTarget(commandInt(t), commandInt(n), commandInt(w), commandInt(h));
}

void selectRenderTarget(double t) {
    if (!graphicsContext) return;
    // The sign is tested on the raw double. So -0.5 ends the render target although it would
    // truncate to target 0. NaN fails the test and begins target 0.
    if (t < 0)
        graphicsContext->endRenderTarget();
    else
        graphicsContext->beginRenderTarget(commandInt(t));
}

void startPolygon(double n) {
    if (graphicsContext) graphicsContext->startPolygon(commandInt(n));
}

void addPolygonVertex(double x, double y, double tx, double ty, double c) {
    if (!graphicsContext) return;
    graphicsContext->addPolygonVertex(commandInt(x), commandInt(y), commandFloat(tx), commandFloat(ty),
                                      commandUnsigned(c));
}

void endPolygon() {
    if (graphicsContext) graphicsContext->endPolygon();
}

void setFrameRateLimit(double fps) {
    if (graphicsContext) graphicsContext->setFrameRate(commandInt(fps));
}

void printText(const RtString& s, double x, double y) {
    if (graphicsContext) graphicsContext->printText(currentFont, commandText(s), commandFloat(x), commandFloat(y));
}

void printNumber(double v, double x, double y) {
    char text[NUMBER_TEXT_CAPACITY];
    // The number is formatted even when there is no context to print it.
    numberToText(v, text);
    if (graphicsContext) graphicsContext->printText(currentFont, text, commandFloat(x), commandFloat(y));
}

double saveScreenAsBmp(const RtString& name) {
    return graphicsContext ? graphicsContext->saveScreen(commandText(name)) : 0;
}

double saveImageAsBmp(const RtString& name, double n) {
    return graphicsContext ? graphicsContext->saveSprite(commandInt(n), commandText(name)) : 0;
}

int32_t getSpriteTextureId(double n) {
    return graphicsContext ? static_cast<int32_t>(graphicsContext->getSpriteTextureId(commandInt(n))) : 0;
}

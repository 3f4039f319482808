// The context's drawing: sprites, backgrounds, text, pixels, lines and
// rectangles, with positions truncated toward zero (saturating) and colour
// numbers turned into RGB565.
#include "graphics2d/graphics_context.h"

#include "runtime/gp2x/gp2x_screen.h"
#include "values/saturate.h"

#include <utility>

namespace {

// Saturating conversion: positions beyond int32 clamp instead of wrapping.
int32_t truncated(float v) { return doubleToInt32(static_cast<double>(v)); }

uint16_t screenColour(uint32_t colour) { return colourToRgb565(static_cast<int32_t>(colour)); }

}  // namespace

void OpenGLVantrel::drawSprite(int32_t n, float x, float y) {
    if (isSprite(n)) std::as_const(sprites)[n].blit(truncated(x), truncated(y));
}

void OpenGLVantrel::drawSpriteStretched(int32_t n, float x, float y, float w, float h) {
    if (!isSprite(n)) return;
    // The end corner is summed in float before truncating, so a fractional x and w add up before
    // rounding toward zero.
    std::as_const(sprites)[n].blitStretched(truncated(x), truncated(y), truncated(x + w), truncated(y + h));
}

void OpenGLVantrel::drawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) {
    if (!isSprite(n)) return;
    const Surface& sprite = std::as_const(sprites)[n];
    if (!sprite.pixels) return;
    // Declared here because the rotation cache may hand back this scratch surface, which must live
    // until the draw ends.
    Surface scratch;
    const Surface& turned = rotations.turned(n, sprite, angle, scratch);
    drawTurnedSurface(turned, sprite.width, sprite.height, x, y, zoom);
}

void OpenGLVantrel::drawBackground(int32_t n) {
    if (isBackground(n)) backgrounds[n].blit(0, 0);
}

int OpenGLVantrel::spritesCollide(int32_t a, int32_t xa, int32_t ya, int32_t b, int32_t xb, int32_t yb) const {
    if (!isSprite(a) || !isSprite(b)) return 0;
    return sprites[a].overlaps(xa, ya, sprites[b], xb, yb);
}

void OpenGLVantrel::printText(int32_t font, const char* text, float x, float y) {
    if (isFont(font)) fonts[font].print(text, truncated(x), truncated(y));
}

void OpenGLVantrel::setPixel(float x, float y, uint32_t colour) {
    Gp2xScreen& screen = gp2xScreen;
    if (!screen.backBuffer) return;
    // The pixel is shifted by the viewport origin and bounded by the whole screen rather than the
    // clip size; 64-bit sums keep large positions from wrapping.
    const int64_t px = int64_t{truncated(x)} + screen.originX, py = int64_t{truncated(y)} + screen.originY;
    if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) return;
    (screen.*screen.pixelWrite)(screen.backBuffer + py * screen.width + px, screenColour(colour));
}

uint32_t OpenGLVantrel::getPixel(int32_t x, int32_t y) const {
    const Gp2xScreen& screen = gp2xScreen;
    if (!screen.backBuffer) return 0;
    const int64_t px = int64_t{x} + screen.originX, py = int64_t{y} + screen.originY;
    if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) return 0;
    // Reads back the RGB565 pixel, so low colour bits lost on writing do not come back.
    return static_cast<uint32_t>(rgb565ToColour(screen.backBuffer[py * screen.width + px]));
}

void OpenGLVantrel::drawLine(float x1, float y1, float x2, float y2, uint32_t colour) {
    gp2xScreen.drawLine(truncated(x1), truncated(y1), truncated(x2), truncated(y2), screenColour(colour));
}

void OpenGLVantrel::fillRectangle(float x, float y, float w, float h, uint32_t colour) {
    // A negative size still covers the starting column (or row).
    if (w < 0) {
        // x = 10 and w = -3 become x = 8 and w = 3, covering columns 8, 9 and 10.
        x = x + (w + 1.0f);
        w = -w;
    }
    if (h < 0) {
        y = y + (h + 1.0f);
        h = -h;
    }
    gp2xScreen.fillRect(truncated(x), truncated(y), truncated(w), truncated(h), screenColour(colour));
}

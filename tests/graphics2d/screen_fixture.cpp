/*
 * Implements the drawing test helpers. `resetScreen` opens the gp2x screen only on its first call,
 * tracked by a static flag. On every call it then restores opaque blending, a full-screen viewport
 * and a uniform fill. `makeSurface` builds surfaces through `fromRgba`, the RGBA path, using
 * `putRgb565` to expand each 16-bit pixel into bytes.
 */
#include "tests/graphics2d/screen_fixture.h"

#include "graphics2d/image_rgba.h"

void resetScreen(uint16_t fill) {
    static bool opened = false;
    if (!opened) {
        gp2xScreen.open(0, 320, 240, 0);
        opened = true;
    }
    gp2xScreen.setBlendMode(0);
    setViewport(0, 0, gp2xScreen.width, gp2xScreen.height);
    for (int32_t i = 0; i < gp2xScreen.width * gp2xScreen.height; ++i) gp2xScreen.backBuffer[i] = fill;
}

void setViewport(int32_t ox, int32_t oy, int32_t cw, int32_t ch) {
    gp2xScreen.originX = ox;
    gp2xScreen.originY = oy;
    gp2xScreen.clipW = cw;
    gp2xScreen.clipH = ch;
}

// Each channel is moved to the top bits of its byte. For example, 0xF800 gives red 31 << 3 = 248,
// and 0x07E0 gives green 63 << 2 = 252.
void putRgb565(uint8_t* rgba, uint16_t p, uint8_t alpha) {
    rgba[0] = static_cast<uint8_t>((p >> 11) << 3);
    rgba[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    rgba[2] = static_cast<uint8_t>((p & 31) << 3);
    rgba[3] = alpha;
}

void makeSurface(Surface& s, int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& f,
                 int32_t keyColour, int32_t transparent) {
    ImageRgba image;
    image.prepare(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t p = f(x, y);
            // The default `transparent` of -1 can never equal a `uint16_t` value promoted to
            // `int`, so with the default every pixel is opaque.
            putRgb565(image.pixelAt(x, y), p, p == transparent ? 0 : 255);
        }
    }
    s.fromRgba(image, keyColour);
}

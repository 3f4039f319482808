// Test help for drawing: the screen driver opened once on the host stand-in,
// surfaces made from pixel functions, and reads of the back buffer.
#pragma once

#include "graphics2d/surface.h"
#include "runtime/gp2x/gp2x_screen.h"

#include <functional>

// Opens the screen (once per test program) and gives every test a cleared
// back buffer, a full-screen viewport and opaque drawing.
void resetScreen(uint16_t fill = 0);

void setViewport(int32_t ox, int32_t oy, int32_t cw, int32_t ch);

inline uint16_t screenPixel(int32_t x, int32_t y) { return gp2xScreen.backBuffer[y * gp2xScreen.width + x]; }

// A surface whose pixel (x, y) is f(x, y); pixels equal to `transparent`
// are made with alpha 0, so they become the surface's key.
void makeSurface(Surface& s, int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& f,
                 int32_t keyColour = DEFAULT_COLOUR_KEY, int32_t transparent = -1);

// Stores an RGB565 value as RGBA bytes that convert back to it.
void putRgb565(uint8_t* rgba, uint16_t p, uint8_t alpha = 255);

// Pixel values that tell their position: 1 + x + 128 y (x < 128).
inline uint16_t positionCode(int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 128 * y); }
inline int32_t codeX(uint16_t p) { return (p - 1) % 128; }
inline int32_t codeY(uint16_t p) { return (p - 1) / 128; }

// The console's screen driver: two RGB565 frame buffers of 320 x 240 pixels,
// one shown while everything is drawn into the other, flipped at the
// vertical sync; the hardware blitter for copies, colour-keyed copies, fills
// and clears of the back buffer; and per-pixel drawing through a pixel-write
// routine chosen by the blend value.
#pragma once

#include <cstdint>

namespace hw {
class RegisterBlock;
}

constexpr int32_t GP2X_SCREEN_WIDTH = 320;
constexpr int32_t GP2X_SCREEN_HEIGHT = 240;
constexpr uint32_t FRAME_BUFFER_BYTES = 320 * 240 * 2;
constexpr uint32_t FRAME_BUFFER_PITCH = 640;
// Physical addresses of the two frame buffers: the first is shown after
// open, the second is the first back buffer.
constexpr uint32_t FRAME_BUFFER_0_PHYSICAL = 0x3101000;
constexpr uint32_t FRAME_BUFFER_1_PHYSICAL = 0x3381000;

// No user-written constructor: the one instance is constant-initialised, and
// initScreenGlobals gives it its values before any other static set-up runs.
class Gp2xScreen {
public:
    using PixelWrite = void (Gp2xScreen::*)(uint16_t* pixel, uint16_t colour);

    uint8_t rotated;
    int32_t blendValue;  // -255..255: 0 opaque, negative alpha, positive additive
    uint16_t* front;     // the buffer being shown
    int32_t width, height;
    // The viewport, written by the graphics context.
    int32_t originX, originY, clipW, clipH;
    int32_t pixelCount;
    uint16_t* backBuffer;  // the buffer being drawn into
    PixelWrite pixelWrite;

    // Maps the registers and the frame buffers and shows the first one. A
    // size beyond 320 x 240 is cut to it: the buffers and the blitter's pitch
    // are fixed. Ends the process with status 42 when memory cannot be had.
    void open(int32_t unused, int32_t width, int32_t height, int32_t rotated);
    // The exit-time clean-up: restores the display registers and the CPU
    // clock when open set them, and closes the upper-memory window.
    void close();
    // Shows the back buffer at the next vertical sync; the shown one becomes
    // the back buffer. Resets the blend to opaque.
    void flip();
    void setBlendMode(int32_t value);

    // Rectangle copies from a surface into the back buffer; callers clip.
    // sourcePhysical is the surface's physical base, sourcePitch in bytes.
    void blitCopy(uint32_t sourcePhysical, int32_t sx, int32_t sy, int32_t sourcePitch, int32_t dx, int32_t dy,
                  int32_t w, int32_t h);
    void blitCopyKeyed(uint32_t sourcePhysical, int32_t sx, int32_t sy, int32_t sourcePitch, int32_t dx,
                       int32_t dy, int32_t w, int32_t h, uint16_t key);
    // The whole back buffer to colour 0.
    void blitClear();
    // A filled rectangle relative to the viewport origin, clipped to the
    // viewport and to the screen.
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
    // A line relative to the viewport origin, each pixel clipped to the screen.
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    // Width and height, swapped when rotated.
    void getSize(int32_t& w, int32_t& h) const;

    void storePixel(uint16_t* pixel, uint16_t colour);
    void blendPixelAlpha(uint16_t* pixel, uint16_t colour);
    void blendPixelAdd(uint16_t* pixel, uint16_t colour);
};

extern Gp2xScreen gp2xScreen;

// The screen driver's static set-up: the first of all. Gives gp2xScreen its
// starting values (opaque, no back buffer) and registers its clean-up.
void initScreenGlobals();

// Physical addresses of the back buffer and of the shown buffer.
uint32_t screenBackPhysical();
uint32_t screenShownPhysical();

// The display controller's registers as open mapped them (null before),
// for the serial-bus transfer of the platform information.
hw::RegisterBlock* displayRegisters();

// The CPU clock register value for a frequency in MHz.
uint16_t cpuClockValue(uint32_t megahertz);

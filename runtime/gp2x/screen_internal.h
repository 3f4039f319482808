// What the screen driver's parts share: the mapped register blocks and the
// physical side of the two frame buffers.
#pragma once

#include "runtime/gp2x/gp2x_screen.h"

#include <cstdint>

struct ScreenHardware {
    hw::RegisterBlock* display = nullptr;
    hw::RegisterBlock* blitter = nullptr;
    uint32_t backPhysical = 0;
    uint32_t shownPhysical = 0;
    bool syncPolarity = false;
    uint16_t saved904 = 0;
    uint16_t saved90A = 0;
    // The second frame buffer is mapped once per process and kept.
    uint16_t* keptBackBuffer = nullptr;
};

extern ScreenHardware screenHardware;

// Programs the no-op operation, waits for the blitter to finish what runs,
// and starts the no-op.
void startBlitterNoOp();
void waitForBlitter();

// A blitter fill of an already clipped rectangle of the back buffer.
void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);

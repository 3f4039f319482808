#include "runtime/lifecycle.h"

#include "graphics2d/graphics_context.h"
#include "runtime/clock.h"
#include "runtime/gp2x/gp2x_screen.h"

void presentFrame() {
    frameTimePrevious = frameTimeNow;
    frameTimeNow = runtimeClockMs();

    if (graphicsContext != nullptr) {
        graphicsContext->showScreen();

        // Every frame starts opaque, at full alpha, on background 0 and with
        // the whole screen as the viewport.
        gp2xScreen.setBlendMode(0);
        graphicsContext->globalAlpha = 1.0f;
        graphicsContext->drawBackground(0);
        graphicsContext->setViewport(0, 0, 0, 0);
    }
}

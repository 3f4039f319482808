#include "runtime/lifecycle.h"

#include "engine3d/scene_state.h"
#include "engine3d/texture_selection_3d.h"
#include "graphics2d/graphics_context.h"
#include "renderer/context.h"
#include "renderer/gl.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/gp2x/gp2x_input.h"
#include "runtime/gp2x/gp2x_screen.h"

void presentFrame() {
    frameTimePrevious = frameTimeNow;
    frameTimeNow = runtimeClockMs();

    if (inputDevice != nullptr) {
        inputDevice->pollButtons();
        inputDevice->updateFlag = 1;
        JoystickState pad;
        inputDevice->getJoystickState(pad, 0);
        if (exitComboEnabled != 0 && pad.exitCombinationHeld()) {
            runtimeErrorCode = ERR_NONE;
            errorPosition = sourcePosition;
            endProgram();
        }
    }

    if (scene3d != nullptr) scene3d->setFrameFlag(0);

    if (graphicsContext != nullptr) {
        graphicsContext->showScreen();

        // Every frame starts opaque, at full alpha, on background 0 and with
        // the whole screen as the viewport.
        gp2xScreen.setBlendMode(0);
        graphicsContext->globalAlpha = 1.0f;
        if (getCurrentContext() != nullptr) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        graphicsContext->drawBackground(0);
        graphicsContext->setViewport(0, 0, 0, 0);
        // The texture parameter lasts one frame; the sprites stay selected.
        cmdSetTextureParam3d(0);
    }
}

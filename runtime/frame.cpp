#include "runtime/lifecycle.h"

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/gp2x/gp2x_input.h"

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
}

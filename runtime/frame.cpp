#include "runtime/lifecycle.h"

#include "runtime/clock.h"

void presentFrame() {
    frameTimePrevious = frameTimeNow;
    frameTimeNow = runtimeClockMs();
}

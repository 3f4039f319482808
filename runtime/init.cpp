#include "runtime/lifecycle.h"

#include "network/net_session.h"
#include "runtime/clock.h"
#include "runtime/end_internal.h"
#include "runtime/gp2x/gp2x_input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "values/isaac.h"
#include "values/saturate.h"

#include "files/archive.h"

#include <cstdio>
#include <cstdlib>

namespace {
void setFrameClocks() {
    double now = runtimeClockMs();
    frameTimeNow = now;
    frameTimeOrigin = now;
    frameTimePrevious = now;
}
}  // namespace

int initRuntime(int32_t platformHandle, const char* title) {
    std::atexit(endProgramAtExit);

    applicationTitle.assignCString(title);

    inputDevice = new Gp2xInput();

    soundDevice = new SoundDevice();
    soundSlots = new SoundSample[SOUND_SLOT_COUNT];

    netSession = createNetSession();

    // The clock counts from the epoch, so the saturated seed is the same on
    // every run, and so is the random sequence.
    isaacSeed(static_cast<uint32_t>(doubleToInt32(runtimeClockMs())));

    inputDevice->open(0, platformHandle, mouseSetting != 0 ? 1 : 0);

    currentFont = 0;

    RtText folder;
    findExecutableFolder(folder.get());

    secondaryArchive = createArchiveSlot();
    primaryArchive = createArchiveSlot();
    setArchiveNames(folder.get(), folder.get());

    setFrameClocks();

    presentFrame();

    setFrameClocks();

    uint8_t cursor = mouseSetting == 0 ? 1 : 0;
    if (inputDevice->cursorFlag != cursor) inputDevice->cursorFlag = cursor;

    std::puts("Init OK");
    return 0;
}

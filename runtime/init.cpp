/*
 * Brings the runtime up in a fixed order. It registers the exit handler, creates the graphics
 * context, input, sound, network session and 3D scene, then seeds the random generator. After that
 * it sets the window mode, opens input, sets up the archives and font, and presents a centred
 * "Loading..." frame. The graphics context comes first because the scene and the drawing calls use
 * it. The frame clocks are reset after the loading frame, so the time spent loading does not reach
 * the first game frame.
 */
#include "runtime/lifecycle.h"

#include "engine3d/scene_state.h"
#include "graphics2d/commands_2d.h"
#include "graphics2d/graphics_context.h"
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
// All three clocks take one reading, so the first frame's elapsed time starts at zero.
void setFrameClocks() {
    double now = runtimeClockMs();
    frameTimeNow = now;
    frameTimeOrigin = now;
    frameTimePrevious = now;
}
}  // namespace

int initRuntime(int32_t platformHandle, const char* title) {
    // atexit handlers run in reverse order, so this one runs after any handler registered later.
    std::atexit(endProgramAtExit);

    // The settings are read here, so the generated entry must have written them before this call.
    graphicsContext = new OpenGLVantrel();
    graphicsContext->init(platformHandle, screenWidthSetting, screenHeightSetting, 0, frameRateSetting,
                          rendererModeSetting, fullScreenSetting != 0 ? 1 : 0);

    applicationTitle.assignCString(title);

    inputDevice = new Gp2xInput();

    soundDevice = new SoundDevice();
    soundSlots = new SoundSample[SOUND_SLOT_COUNT];

    netSession = createNetSession();

    // Never destroyed while the program runs.
    scene3d = new Vantrel3D(graphicsContext);

    // The clock counts from the epoch, so the saturated seed is the same on
    // every run, and so is the random sequence.
    isaacSeed(static_cast<uint32_t>(doubleToInt32(runtimeClockMs())));

    if (fullScreenSetting != 0)
        graphicsContext->enterFullScreen();
    else
        graphicsContext->leaveFullScreen();

    inputDevice->open(0, platformHandle, mouseSetting != 0 ? 1 : 0);

    currentFont = 0;

    RtText folder;
    findExecutableFolder(folder.get());

    // Both slots must exist before setArchiveNames gives them the executable's folder.
    secondaryArchive = createArchiveSlot();
    primaryArchive = createArchiveSlot();
    setArchiveNames(folder.get(), folder.get());

    clearBackground();

    setFrameClocks();

    graphicsContext->showScreen();
    graphicsContext->setViewport(0, 0, 0, 0);

    double screenWidth = 0, screenHeight = 0;
    getScreenSize(screenWidth, screenHeight);
    loadFont(RtText("").get(), 0);
    loadFont(RtText("smalfont.bmp").get(), 0);
    double glyphWidth = 0, glyphHeight = 0;
    getFontSize(glyphWidth, glyphHeight);
    const double loadingLength = 10;
    // "Loading..." is 10 glyphs wide. On a 320-pixel screen with 8-pixel glyphs it starts at (320
    // - 80) / 2 = 120.
    printText(RtText("Loading...").get(), (screenWidth - loadingLength * glyphWidth) * 0.5,
              (screenHeight - glyphHeight) * 0.5);

    presentFrame();

    setFrameClocks();

    // The cursor flag is 1 exactly when the mouse setting is 0.
    uint8_t cursor = mouseSetting == 0 ? 1 : 0;
    if (inputDevice->cursorFlag != cursor) inputDevice->cursorFlag = cursor;

    std::puts("Init OK");
    // Every path through start-up ends here with 0.
    return 0;
}

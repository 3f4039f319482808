/*
 * Sets the screen, renderer, frame-rate and flag settings and the command line before the runtime
 * starts, clears the position and error counters, then runs the game.
 */
#include "game/game_main.h"
#include "runtime/errors.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"

void gameEntry(const char* commandLine) {
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    fullScreenSetting = 0;
    debugSetting = 0;
    mouseSetting = 0;
    initRuntime(0, "wobbet1");
    sourcePosition = 0;
    errorPosition = 0;
    runtimeErrorCode = 0;
    runGameMain();
    endProgram();
}

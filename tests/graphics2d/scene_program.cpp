// A program built on the runtime that draws a known scene through the 2D
// commands, for black-box tests on the console stand-in. The first argument
// chooses: "startup" only starts and ends; "scene" draws one frame.
#include "graphics2d/commands_2d.h"
#include "runtime/errors.h"
#include "runtime/lifecycle.h"
#include "runtime/program_entry.h"
#include "runtime/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void drawScene() {
    setTransparentColour(0xFF00FF);
    loadBackground(RtText("sky.bmp").get());
    loadSprite(RtText("ball.bmp").get(), 1);
    drawSprite(1, 20, 30);
    drawSpriteStretched(1, 100, 40, 32, 32);
    drawRectangle(200, 20, 40, 20, 0x0000FF);
    setAlphaMode(-0.5);
    drawRectangle(210, 30, 40, 20, 0xFF0000);
    setAlphaMode(0);
    drawScreenLine(0, 200, 319, 200, 0xFFFFFF);
    printText(RtText("Hi").get(), 8, 220);
    std::printf("pixel %.0f\n", getPixel(25, 35));
    presentFrame();
}

}  // namespace

void gameEntry(const char* commandLine) {
    commandLineText.assignCString(commandLine);
    screenWidthSetting = 320;
    screenHeightSetting = 240;
    rendererModeSetting = 2;
    frameRateSetting = 30;
    fullScreenSetting = 0;
    debugSetting = 0;
    mouseSetting = 0;
    initRuntime(0, "scene");
    sourcePosition = 0;
    errorPosition = 0;
    runtimeErrorCode = 0;

    const std::string line(commandLineText.cStr());
    const size_t first = line.find(' ');
    const std::string mode = first == std::string::npos ? "" : line.substr(first + 1, line.find(' ', first + 1) - first - 1);
    if (mode == "scene") drawScene();
    endProgram();
}

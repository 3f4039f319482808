#include "tests/runtime/input_fixture.h"

#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/host/host_settings.h"
#include "runtime/lifecycle.h"

#include <filesystem>

std::string InputTest::openDevice(std::initializer_list<std::pair<const char*, const char*>> settings) {
    closeDevice();
    resetStandIn(settings);
    // Every device starts from the console's state after power-on.
    touchCalibration = DEFAULT_TOUCH_CALIBRATION;
    reportKeyCharOnce(0);
    inputDevice = new Gp2xInput();
    return stdoutOf([] { inputDevice->open(0, 0, 0); });
}

void InputTest::closeDevice() {
    delete inputDevice;
    inputDevice = nullptr;
}

void InputTest::openScreen(int32_t fps) {
    closeScreen();
    graphicsContext = new OpenGLVantrel();
    stdoutOf([fps] { graphicsContext->init(0, 320, 240, 0, fps, 2, 0); });
    graphicsContext->loadBuiltinFont(0);
    currentFont = 0;
}

void InputTest::closeScreen() {
    delete graphicsContext;
    graphicsContext = nullptr;
}

void InputTest::holdButtons(uint32_t word) {
    std::string text = std::to_string(word);
    setenv(ENV_HOST_BUTTONS, text.c_str(), 1);
    // The settings are read again so the new button word takes effect without reopening the
    // device.
    reloadHostSettings();
}

const std::string& InputTest::rootWithCalibration(const std::string& text) {
    root = folder.file("root");
    std::filesystem::create_directories(root + "/etc");
    writeTextFile(root + "/etc/pointercal", text);
    return root;
}

/*
 * Maps the language's input commands onto the global input device: key queries go through the key
 * table to the pad's buttons and stick, joystick queries read pad 0 and scale its axes, and touch
 * queries sample the mouse state while keeping the stored position inside the screen. Each query
 * still answers with no device: zeros, centred hats or empty text. The waits are built on
 * pollInputChange, whose passes first end the program when the graphics context stops or the exit
 * combination is held. touchMemory is the only state of the file's own, carried between calls to
 * spot touch changes.
 */
#include "runtime/gp2x/input_commands.h"

#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/gp2x_input.h"
#include "runtime/gp2x/hardware.h"
#include "runtime/gp2x/key_table.h"
#include "runtime/lifecycle.h"
#include "values/saturate.h"

#include <cmath>
#include <ctime>
#include <initializer_list>

namespace {

// Fifteen passes with a 5 ms sleep after each one bound pollInputChange at about 75 ms of
// sleeping.
constexpr int POLL_PASSES = 15;
constexpr long POLL_SLEEP_NS = 5 * 1000 * 1000;
// An axis at or below 0.2 of full scale does not count as joystick activity.
constexpr double STICK_DEAD_ZONE = 0.2;
// readJoystickXYButtons divides raw axis values by this and truncates, so a raw 32767 gives 1 and
// -29999 gives 0.
constexpr double XY_STEP = 30000;

// The pad as last read; centred without a device.
JoystickState pad() {
    // Value-initialised, so with no device every axis and button reads 0 and only the hats are
    // set.
    JoystickState s{};
    if (inputDevice != nullptr) {
        inputDevice->getJoystickState(s, 0);
    } else {
        for (int32_t& hat : s.hats) hat = HAT_CENTRED;
    }
    return s;
}

double axis(int32_t value) {
    double v = static_cast<double>(value) / AXIS_FULL_SCALE;
    // The clamp covers raw values whose magnitude exceeds AXIS_FULL_SCALE.
    return v < -1 ? -1 : v > 1 ? 1 : v;
}

// The screen the touch position is kept inside: the graphics context's;
// before there is one, the console's own screen.
void screenSize(int32_t& w, int32_t& h) {
    w = graphicsContext != nullptr ? graphicsContext->width : TOUCH_SCREEN_WIDTH;
    h = graphicsContext != nullptr ? graphicsContext->height : TOUCH_SCREEN_HEIGHT;
}

// The waits end the program when the graphics context stops running (it
// never does on this console).
void endUnlessRunning() {
    if (graphicsContext != nullptr && graphicsContext->isRunning() == 0) endProgram();
}

// The exit combination of the waits: no error code or position is stored,
// unlike the frame step.
void endOnExitCombination() {
    if (exitComboEnabled != 0 && pad().exitCombinationHeld()) endProgram();
}

// A touch sample with the stored position kept inside the screen.
MouseState clampedTouch() {
    MouseState m{};
    if (inputDevice == nullptr) return m;
    inputDevice->getMouseState(m);
    int32_t w, h;
    screenSize(w, h);
    // clampTouch works on the device's stored touch position, so callers read the position from
    // touchX and touchY rather than from m.
    inputDevice->clampTouch(w, h);
    return m;
}

bool keyDownNow(uint32_t code) {
    if (inputDevice == nullptr) return false;
    // The buttons are polled before the state is read, so each key query sees a fresh read of pad
    // 0.
    inputDevice->pollButtons();
    JoystickState s;
    inputDevice->getJoystickState(s, 0);
    return keyCodePressed(s, code);
}

// What pollInputChange last saw of the touchscreen.
struct TouchMemory {
    double x = 0, y = 0, button1 = 0, button2 = 0;
};
TouchMemory touchMemory;

// Memory starts all zero, so a first call with the pointer at 0,0 and no button down reports no
// change; memory is only overwritten when something differs.
bool touchChanged() {
    MouseState m = clampedTouch();
    TouchMemory now;
    if (inputDevice != nullptr) {
        now.x = inputDevice->touchX;
        now.y = inputDevice->touchY;
    }
    // Buttons are kept as 0.0 or 1.0, so the comparison ignores which non-zero value the device
    // reports.
    now.button1 = m.buttons[0] != 0 ? 1.0 : 0.0;
    now.button2 = m.buttons[1] != 0 ? 1.0 : 0.0;
    bool changed = now.x != touchMemory.x || now.y != touchMemory.y || now.button1 != touchMemory.button1 ||
                   now.button2 != touchMemory.button2;
    if (changed) touchMemory = now;
    return changed;
}

bool joystickActive() {
    int32_t count = inputDevice != nullptr ? inputDevice->joystickCount : 0;
    // The loop runs once per counted joystick and each pass reads pad(); with no device or a count
    // of 0 nothing is active.
    for (int32_t j = count - 1; j >= 0; --j) {
        JoystickState s = pad();
        for (uint8_t b : s.buttons)
            if (b != 0) return true;
        for (int32_t a : {s.x, s.y, s.z})
            if (std::fabs(axis(a)) > STICK_DEAD_ZONE) return true;
        int32_t hat = s.hats[0];
        // Only the four straight hat values count, read as joystickHatX and joystickHatY read
        // them: 0 up, 9000 right, 18000 down, 27000 left.
        if (hat == 9000 || hat == 27000 || hat == 0 || hat == 18000) return true;
    }
    return false;
}

void sleepBetweenPolls() {
    // 0 s and 5,000,000 ns, which is 5 ms.
    timespec pause{0, POLL_SLEEP_NS};
    hw::sleepFor(&pause);
}

}  // namespace

// keyCodeOf wraps the number modulo 256, so 456 asks for code 200, cursor up.
double keyState(double code) { return keyDownNow(keyCodeOf(code)) ? 1.0 : 0.0; }

void readKeyCharacter(RtString& result) {
    result.constructEmpty();
    // A 0 from the device means no character and leaves result as the empty text.
    char c = inputDevice != nullptr ? static_cast<char>(inputDevice->readKeyChar()) : 0;
    if (c != 0) result.assignCounted(&c, 1);
}

double joystickAxisX(double) { return axis(pad().x); }
double joystickAxisY(double) { return axis(pad().y); }
double joystickAxisZ(double) { return axis(pad().z); }
double joystickAxisRX(double) { return axis(pad().rx); }
double joystickAxisRY(double) { return axis(pad().ry); }
double joystickAxisRZ(double) { return axis(pad().rz); }

double joystickButton(double, double n) {
    int32_t i = doubleToInt32(n);
    // An out-of-range index reads 0 instead of indexing past the buttons array.
    if (i < 0 || i >= JOYSTICK_BUTTONS) return 0.0;
    return static_cast<double>(pad().buttons[i]);
}

double joystickHatX(double) {
    int32_t hat = pad().hats[0];
    return hat == 9000 ? 1.0 : hat == 27000 ? -1.0 : 0.0;
}

double joystickHatY(double) {
    int32_t hat = pad().hats[0];
    return hat == 0 ? -1.0 : hat == 18000 ? 1.0 : 0.0;
}

void readJoystickXYButtons(double& x, double& y, double& button0, double& button1) {
    JoystickState s = pad();
    x = std::trunc(s.x / XY_STEP);
    y = std::trunc(s.y / XY_STEP);
    button0 = s.buttons[0];
    button1 = s.buttons[1];
}

double joystickCount() { return inputDevice != nullptr ? inputDevice->joystickCount : 0; }

void joystickName(RtString& result, double joystick) {
    result.constructFromCString(inputDevice != nullptr ? inputDevice->joystickName(doubleToInt32(joystick)) : "");
}

void joystickForceFeedback(double, double, double, double) {
    if (inputDevice != nullptr) inputDevice->setForceFeedback();
}

void readMouseState(double& x, double& y, double& button1, double& button2) {
    MouseState m = clampedTouch();
    x = inputDevice != nullptr ? inputDevice->touchX : 0;
    y = inputDevice != nullptr ? inputDevice->touchY : 0;
    button1 = m.buttons[0] != 0 ? 1.0 : 0.0;
    button2 = m.buttons[1] != 0 ? 1.0 : 0.0;
}

// Unlike readMouseState, this samples without clamping the stored touch position.
double mouseAxis(double n) {
    MouseState m{};
    if (inputDevice != nullptr) inputDevice->getMouseState(m);
    switch (doubleToInt32(n)) {
        case 0: return m.dx;
        case 1: return m.dy;
        case 2: return m.wheel;
        case 3: return m.buttons[0] != 0 ? 1.0 : 0.0;
        case 4: return m.buttons[1] != 0 ? 1.0 : 0.0;
        case 5: return m.buttons[2] != 0 ? 1.0 : 0.0;
        default: return 0.0;
    }
}

void setCursorVisible(double flag) {
    if (inputDevice == nullptr) return;
    uint8_t visible = flag != 0 ? 1 : 0;
    if (inputDevice->cursorFlag != visible) inputDevice->cursorFlag = visible;
}

void setMousePosition(double x, double y) {
    if (inputDevice == nullptr) return;
    // The position is stored unclamped; the next clampedTouch brings it back inside the screen.
    inputDevice->touchX = doubleToInt32(x);
    inputDevice->touchY = doubleToInt32(y);
}

void setExitComboEnabled(double flag) { exitComboEnabled = flag != 0 ? 1 : 0; }

void pollInputChange() {
    if (inputDevice == nullptr) return;
    for (int pass = 0; pass < POLL_PASSES; ++pass) {
        endUnlessRunning();
        inputDevice->pollButtons();
        inputDevice->updateFlag = 1;
        endOnExitCombination();
        // Keys are checked before touch and joystick, so a key return skips touchChanged and
        // leaves touchMemory as it was.
        if (anyKeyPressed(keyDownNow)) return;
        if (touchChanged()) return;
        if (joystickActive()) return;
        sleepBetweenPolls();
    }
}

void waitForKey() {
    if (inputDevice == nullptr) return;
    // Each pass runs a whole pollInputChange, so a press is looked for between waits of up to
    // about 75 ms.
    while (!inputDevice->isKeyHit()) {
        endUnlessRunning();
        pollInputChange();
    }
    // The release is waited for as the press is: a closed window or a held
    // exit combination would otherwise keep a key down for ever.
    while (anyKeyPressed(keyDownNow)) {
        // This loop spins without sleeping until no key code reads down.
        endUnlessRunning();
        endOnExitCombination();
    }
}

void waitForMouseButton() {
    // With a device, the first loop lets a touch already held end before waiting for a new one.
    if (inputDevice == nullptr) return;
    while (inputDevice->isMouseButtonDown()) pollInputChange();
    while (!inputDevice->isMouseButtonDown()) pollInputChange();
}

// The console's one input device: the button and stick word of the GPIO
// device, decoded as one joystick, and the touchscreen with its calibration,
// answered as a mouse; plus a keyboard-character emulation on the pad.
#pragma once

#include "runtime/gp2x/touch_calibration.h"

#include <cstdint>

// Bits of the button word (a set bit is a pressed button). Bits 0..7 are the
// eight stick directions clockwise from up.
enum ButtonBit : uint32_t {
    BUTTON_UP = 0,
    BUTTON_UP_LEFT = 1,
    BUTTON_LEFT = 2,
    BUTTON_DOWN_LEFT = 3,
    BUTTON_DOWN = 4,
    BUTTON_DOWN_RIGHT = 5,
    BUTTON_RIGHT = 6,
    BUTTON_UP_RIGHT = 7,
    BUTTON_START = 8,
    BUTTON_SELECT = 9,
    BUTTON_L = 10,
    BUTTON_R = 11,
    BUTTON_A = 12,
    BUTTON_B = 13,
    BUTTON_X = 14,
    BUTTON_Y = 15,
    BUTTON_VOLUME_DOWN = 16,
    BUTTON_VOLUME_UP = 17,
    BUTTON_STICK_PRESS = 18,
};

constexpr int32_t AXIS_FULL_SCALE = 32767;
constexpr int32_t HAT_CENTRED = -1;
constexpr int JOYSTICK_BUTTONS = 32;
// The two volume buttons are joystick buttons 7 and 8.
constexpr int EXIT_COMBINATION_BUTTON_A = 7;
constexpr int EXIT_COMBINATION_BUTTON_B = 8;

struct JoystickState {
    int32_t x, y, z, rx, ry, rz;  // axes, -32767..32767
    int32_t sliders[2];
    int32_t hats[4];  // hundredths of a degree clockwise from up; -1 centred
    uint8_t buttons[JOYSTICK_BUTTONS];

    bool exitCombinationHeld() const {
        return buttons[EXIT_COMBINATION_BUTTON_A] != 0 && buttons[EXIT_COMBINATION_BUTTON_B] != 0;
    }
};
static_assert(sizeof(JoystickState) == 12 * 4 + 32, "six axes, two sliders, four hats, 32 button bytes");

struct MouseState {
    int16_t buttons[3];  // 0 or 1
    int16_t dx, dy, wheel;
};
static_assert(sizeof(MouseState) == 12, "three buttons, then dx, dy and wheel");

// Screen size the touchscreen's motion is measured against.
constexpr int32_t TOUCH_SCREEN_WIDTH = 320;
constexpr int32_t TOUCH_SCREEN_HEIGHT = 240;

class Gp2xInput {
public:
    int32_t touchX = 100, touchY = 100;  // last touch position in screen pixels
    uint32_t buttonWord = 0;             // last word read from the GPIO device
    int32_t gpioFd = 0, touchFd = 0;     // negative when a device is missing
    uint8_t cursorFlag = 0;              // stored only: the console has no cursor
    int32_t joystickCount = 0;
    uint8_t updateFlag = 1;  // a touch read moves touchX and touchY only while set
    int16_t savedDx = 0, savedDy = 0, savedWheel = 0;  // motion of the last touch read

    Gp2xInput() = default;
    ~Gp2xInput();
    Gp2xInput(const Gp2xInput&) = delete;
    Gp2xInput& operator=(const Gp2xInput&) = delete;

    // Opens both devices and reads the calibration; a missing device is
    // reported on standard output and the program goes on without it. The
    // three values are ignored.
    void open(int32_t startValue, int32_t platformHandle, int32_t mouseFlag);
    // Reads the button word anew.
    void pollButtons();
    // The pad decoded from the last button word; no side effects.
    void getJoystickState(JoystickState& state, int32_t joystick) const;
    // One touchscreen sample; 0 when there is none (all fields 0 then).
    int getMouseState(MouseState& state);
    bool isMouseButtonDown();
    // The character of the lowest pressed key, reported once per press.
    uint8_t readKeyChar();
    bool isKeyHit() { return readKeyChar() != 0; }
    // "GP2X" for an existing joystick, else "".
    const char* joystickName(int32_t index) const;
    void setForceFeedback() {}
    // Keeps touchX and touchY inside a screen of w x h pixels.
    void clampTouch(int32_t w, int32_t h);
};

extern Gp2xInput* inputDevice;

// The calibration the touchscreen samples are converted with; the defaults
// until open finds the calibration file.
extern TouchCalibration touchCalibration;

// The keyboard-character rule over the whole process: c is returned when it
// differs from the character returned last, else 0; either way c becomes the
// last character. So a held key is reported once, and again after all keys
// were released.
uint8_t reportKeyCharOnce(uint8_t c);

// The language's input commands over the input device: KEY queries, the
// keyboard-character emulation, joystick and mouse queries, the exit
// combination switch and the waits for input. Numbers are doubles; indices
// are truncated; out-numbers are written through references; a text result
// is constructed in result (unconstructed storage) and belongs to the caller.
#pragma once

#include "values/rt_string.h"

// 1.0 while the key reads down; reads the button word first.
double keyState(double code);
// The next typed character as a one-character text, "" when none.
void readKeyCharacter(RtString& result);

// An axis / 32767, within -1..1.
double joystickAxisX(double joystick);
double joystickAxisY(double joystick);
double joystickAxisZ(double joystick);
double joystickAxisRX(double joystick);
double joystickAxisRY(double joystick);
double joystickAxisRZ(double joystick);
// Button n (0..31) as 0 or 1; other n 0.
double joystickButton(double joystick, double n);
// Hat 0 as -1, 0 or 1 across and down.
double joystickHatX(double joystick);
double joystickHatY(double joystick);
// Joystick 0: X and Y truncated to whole steps, buttons 0 and 1.
void readJoystickXYButtons(double& x, double& y, double& button0, double& button1);
double joystickCount();
void joystickName(RtString& result, double joystick);
void joystickForceFeedback(double joystick, double strength1, double strength2, double strength3);

// A touch sample: the position kept inside the screen, and buttons 1 and 2.
void readMouseState(double& x, double& y, double& button1, double& button2);
// A touch sample's motion (0 dx, 1 dy, 2 wheel) or button (3..5).
double mouseAxis(double n);
void setCursorVisible(double flag);
void setMousePosition(double x, double y);
void setExitComboEnabled(double flag);

// Waits up to about 75 ms for a key, a touch change or joystick input.
void pollInputChange();
// Waits for a key press, then for every key to be released.
void waitForKey();
// Waits while the screen is touched, then until it is touched.
void waitForMouseButton();

// Keyboard key codes (PC scan codes, 128 added for the extended keys)
// answered from the pad: which pad input stands for a key, and which
// character a key types.
#pragma once

#include "runtime/gp2x/gp2x_input.h"

#include <cstdint>

constexpr uint32_t KEY_ESCAPE = 1;
constexpr uint32_t KEY_BACKSPACE = 14;
constexpr uint32_t KEY_TAB = 15;
constexpr uint32_t KEY_ENTER = 28;
constexpr uint32_t KEY_CURSOR_UP = 200;
constexpr uint32_t KEY_CURSOR_LEFT = 203;
constexpr uint32_t KEY_CURSOR_RIGHT = 205;
constexpr uint32_t KEY_CURSOR_DOWN = 208;

// Scans for pressed keys run over the codes 0..KEY_SCAN_END - 1.
constexpr uint32_t KEY_SCAN_END = 255;

// A program's key number as a key code: converted to an unsigned integer
// (negative numbers give 0), then taken modulo 256.
uint32_t keyCodeOf(double number);

// Whether the pad state holds the key down; codes the pad has no input for
// are never down.
bool keyCodePressed(const JoystickState& pad, uint32_t code);

// The character a key types: 14 backspace (8), 28 and 156 line end (10);
// modifiers, lock keys and other codes below 32 nothing (0); every other
// code itself.
uint8_t keyCodeCharacter(uint32_t code);

// The character of the lowest key code that pressed(code) reports down and
// that types something; 0 when there is none.
template <typename Pressed>
uint8_t lowestPressedCharacter(Pressed pressed) {
    for (uint32_t code = 0; code < KEY_SCAN_END; ++code) {
        if (!pressed(code)) continue;
        uint8_t c = keyCodeCharacter(code);
        if (c != 0) return c;
    }
    return 0;
}

// Whether any key code reads down.
template <typename Pressed>
bool anyKeyPressed(Pressed pressed) {
    for (uint32_t code = 0; code < KEY_SCAN_END; ++code)
        if (pressed(code)) return true;
    return false;
}

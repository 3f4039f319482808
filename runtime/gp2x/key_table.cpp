#include "runtime/gp2x/key_table.h"

#include "values/saturate.h"

uint32_t keyCodeOf(double number) { return doubleToUint32(number) % 256; }

bool keyCodePressed(const JoystickState& pad, uint32_t code) {
    const uint8_t* b = pad.buttons;
    switch (code) {
        case KEY_ESCAPE: return pad.exitCombinationHeld();
        case KEY_TAB: return b[6] != 0;
        case 17: case 58: return b[3] != 0;   // W, Caps Lock: Y
        case KEY_ENTER: return b[5] != 0;     // Start
        case 29: case 31: return b[2] != 0;   // left Ctrl, S: X
        case 30: case 44: return b[0] != 0;   // A, Z: A
        case 32: case 45: return b[1] != 0;   // D, X: B
        case 42: return b[9] != 0;            // left Shift: L
        case 54: return b[10] != 0;           // right Shift: R
        case 57: return b[4] != 0;            // Space: stick press
        case KEY_CURSOR_UP: return pad.y < 0;
        case 201: return b[7] != 0;           // Page Up
        case KEY_CURSOR_LEFT: return pad.x < 0;
        case KEY_CURSOR_RIGHT: return pad.x > 0;
        case KEY_CURSOR_DOWN: return pad.y > 0;
        case 209: return b[8] != 0;           // Page Down
        default: return false;
    }
}

uint8_t keyCodeCharacter(uint32_t code) {
    switch (code) {
        case KEY_BACKSPACE: return 8;
        case KEY_ENTER:
        case 156: return 10;
        // Modifier, lock and menu keys type nothing.
        case 29: case 42: case 54: case 56: case 58: case 69: case 221: return 0;
        default: break;
    }
    if (code < 32 && code != 8 && code != 10) return 0;
    return static_cast<uint8_t>(code);
}

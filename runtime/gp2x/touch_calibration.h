// The touchscreen's calibration: seven numbers that turn a raw sample's x
// and y into screen pixels, with the console's defaults and their file
// "/etc/pointercal".
#pragma once

#include <cstddef>
#include <cstdint>

struct TouchCalibration {
    // sx = (x * c[0] + c[2]) / c[6] and sy = (y * c[4] + c[5]) / c[6];
    // c[1] and c[3] are read and not used.
    int32_t c[7];
};

constexpr TouchCalibration DEFAULT_TOUCH_CALIBRATION = {{6203, 0, -1501397, 0, -4200, 16132680, 65536}};

constexpr const char* TOUCH_CALIBRATION_FILE = "/etc/pointercal";
// Only the start of the file is read.
constexpr size_t TOUCH_CALIBRATION_TEXT_BYTES = 200;

// Up to seven blank-separated base-10 numbers of text (length bytes, cut at
// a zero byte) into into.c, in order; numbers the text lacks keep their
// value. A number beyond 32 bits saturates.
void parseTouchCalibration(const char* text, size_t length, TouchCalibration& into);

// The calibration file, read through the hardware seam, over into. Leaves
// into alone and returns false when the file is not there.
bool readTouchCalibrationFile(TouchCalibration& into);

// One axis of a raw sample in screen pixels (may lie outside the screen).
// The file is outside the program's control, so the sums are taken in 64
// bits, a divisor of 0 counts as 65536 and the result saturates to 32 bits.
int32_t touchScreenX(const TouchCalibration& cal, uint16_t rawX);
int32_t touchScreenY(const TouchCalibration& cal, uint16_t rawY);

// Input scripts for the stand-in: button words and touches, each taking
// effect at a frame number or a time, so that a run can play itself and end
// itself. Format (one entry a line, '#' starts a comment):
//
//   frame N WHAT      from the moment frame N has been presented
//   ms T WHAT         from T milliseconds after the stand-in started
//   idle T WHAT       once no frame has been presented for T milliseconds,
//                     counted from the last frame or from the entry before,
//                     whichever came later (a program waiting for a key)
//
//   WHAT: buttons WORD       the button word from now on (C number syntax)
//         touch X Y          touching the screen at pixel (X, Y)
//         touchraw P X Y     a raw touchscreen sample: pressure, x, y
//         release            nothing touches the screen
//         end                the exit combination, held from now on
//
// Entries take effect in file order: one waits until those before it have.
#pragma once

#include "runtime/gp2x/touch_calibration.h"

#include <cstdint>
#include <string>
#include <vector>

struct TouchSample {
    uint16_t pressure = 0, x = 0, y = 0;
};

struct ScriptEntry {
    enum class When { Frame, Milliseconds, Idle } when = When::Frame;
    uint64_t at = 0;
    enum class What { Buttons, Touch, Release, End } what = What::Buttons;
    uint32_t buttons = 0;
    TouchSample touch;
};

// Parses a script; every malformed line is skipped and reported with its
// number: on standard error, or into malformedLines when the caller
// collects them.
std::vector<ScriptEntry> parseInputScript(const std::string& text, const std::string& name,
                                          std::vector<int>* malformedLines = nullptr);

struct ScriptState {
    uint32_t buttons = 0;
    TouchSample touch;
};

class InputScript {
public:
    explicit InputScript(std::vector<ScriptEntry> entries) : entries(std::move(entries)) {}
    // Applies every entry that is due; framesShown counts presentations.
    const ScriptState& at(uint32_t framesShown, uint64_t milliseconds);

private:
    std::vector<ScriptEntry> entries;
    size_t next = 0;
    ScriptState state;
    // The frame count last seen, and since when nothing happened: the later
    // of the time that count was first seen and the last entry's effect.
    uint32_t framesSeen = 0;
    uint64_t quietSince = 0;
};

// A raw touchscreen sample that the calibration maps to the screen pixel
// (sx, sy) (clamped into the screen first); the nearest raw value where the
// calibration maps none to it.
TouchSample rawTouchFromScreen(const TouchCalibration& cal, int sx, int sy);
// The same through the calibration in use: the console's calibration file
// (below the host root) when there is one, else the default.
TouchSample rawTouchFromScreen(int sx, int sy);

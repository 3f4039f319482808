// Text entry with the pad: a line editor that takes the typed characters of
// the input device (Start ends the line), drawn over the screen and presented
// after each, and the file-name and number prompts built on it.
#pragma once

#include "values/rt_string.h"

#include <cstdint>
#include <functional>

// The editing rule, one character at a time. 10 ends the line, 8 removes
// the last character, 0 counts an idle frame (the cursor blinks every 21),
// anything else is appended.
class LineEditor {
public:
    // True when c ends the line.
    bool take(RtString& text, uint8_t c);
    bool cursorShown() const { return blink != 0; }
    // The text as shown: followed by "_" while the cursor is shown.
    void shownText(const RtString& text, RtString& result) const;

private:
    int32_t blink = 0;
    int32_t idle = 0;
};

// Edits text with the characters next() gives. The screen as it was is kept
// in background 3 and the text is printed over it at (x, y) with the current
// font: once before the first character, then after each that does not end
// the line, with the cursor while it is shown, and a frame presented each
// time. Background 3 is freed at the end; the last frame stays shown.
void editLine(RtString& text, double x, double y, const std::function<uint8_t()>& next);

// The language's line input: text is edited in place at (x, y).
void inputLine(RtString& text, double x, double y);
// The line input on the prompt "File:" at (0, 100); the edited text, prompt
// included.
void inputFileName(RtString& result);
// The line input on an empty text at (x, y), read as a number.
void inputNumber(double& number, double x, double y);

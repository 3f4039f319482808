#include "runtime/gp2x/text_entry.h"

#include "runtime/gp2x/gp2x_input.h"
#include "runtime/lifecycle.h"
#include "values/number_text.h"

namespace {

constexpr uint8_t CHAR_LINE_END = 10;
constexpr uint8_t CHAR_BACKSPACE = 8;
// Idle frames the cursor stays as it is.
constexpr int32_t CURSOR_IDLE_FRAMES = 20;

}  // namespace

bool LineEditor::take(RtString& text, uint8_t c) {
    if (c == CHAR_LINE_END) return true;
    if (c == CHAR_BACKSPACE) {
        if (text.length != 0) text.truncateAt(text.lengthValue() - 1);
    } else if (c != 0) {
        char byte = static_cast<char>(c);
        text.appendCounted(&byte, 1);
    } else if (++idle > CURSOR_IDLE_FRAMES) {
        idle = 0;
        blink = 1 - blink;
    }
    return false;
}

void LineEditor::shownText(const RtString& text, RtString& result) const {
    result.constructCopy(text);
    if (cursorShown()) result.appendCString("_");
}

void editLine(RtString& text, const std::function<uint8_t()>& next) {
    presentFrame();
    LineEditor editor;
    while (!editor.take(text, next())) presentFrame();
}

void inputLine(RtString& text, double x, double y) {
    // The line is drawn at (x, y) by the graphics context's text output,
    // over the screen as it was when editing began.
    (void)x;
    (void)y;
    if (inputDevice == nullptr) return;
    editLine(text, [] { return inputDevice->readKeyChar(); });
}

void inputFileName(RtString& result) {
    result.constructFromCString("File:");
    inputLine(result, 0, 100);
}

void inputNumber(double& number, double x, double y) {
    RtText text;
    inputLine(text.get(), x, y);
    number = textToNumber(text.cStr());
}

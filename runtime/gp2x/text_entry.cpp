/*
 * Lets the player type a line of text over a frozen copy of the screen. editLine copies the screen
 * into a background slot, passes each character from its source to a LineEditor, then redraws the
 * text with its cursor and presents a frame. The editor changes the text and the cursor state. The
 * prompts for a line, a file name and a number all go through inputLine. inputLine reads
 * characters from the input device and does nothing when there is none.
 */
#include "runtime/gp2x/text_entry.h"

#include "graphics2d/command_conversions.h"
#include "graphics2d/graphics_context.h"
#include "runtime/gp2x/gp2x_input.h"
#include "runtime/lifecycle.h"
#include "values/number_text.h"
#include "values/saturate.h"

namespace {

constexpr uint8_t CHAR_LINE_END = 10;
constexpr uint8_t CHAR_BACKSPACE = 8;
// Idle frames the cursor stays as it is.
constexpr int32_t CURSOR_IDLE_FRAMES = 20;
// Holds the screen as it was while a line is edited over it.
constexpr int32_t EDIT_BACKGROUND = 3;

// Draws the line over the kept screen at a whole-pixel position.
void drawShownLine(const LineEditor& editor, const RtString& text, double x, double y) {
    // Without a graphics context nothing is drawn, but editLine still presents a frame each time.
    if (graphicsContext == nullptr) return;
    RtString shown;
    editor.shownText(text, shown);
    graphicsContext->drawBackground(EDIT_BACKGROUND);
    // x and y are truncated to whole pixels through doubleToInt32 before they become floats.
    graphicsContext->printText(currentFont, commandText(shown), static_cast<float>(doubleToInt32(x)),
                               static_cast<float>(doubleToInt32(y)));
    // shown is a fresh copy on every call and is destroyed here, so nothing builds up across
    // frames.
    shown.destroy();
}

}  // namespace

bool LineEditor::take(RtString& text, uint8_t c) {
    if (c == CHAR_LINE_END) return true;
    if (c == CHAR_BACKSPACE) {
        // A backspace on empty text is ignored.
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
    // result is built with constructCopy, so it must not already hold a string, and the caller
    // must destroy it.
    result.constructCopy(text);
    if (cursorShown()) result.appendCString("_");
}

void editLine(RtString& text, double x, double y, const std::function<uint8_t()>& next) {
    // The screen as it is now stays under the line for the whole edit.
    if (graphicsContext != nullptr) {
        graphicsContext->grabBackground(EDIT_BACKGROUND);
        graphicsContext->drawBackground(EDIT_BACKGROUND);
        graphicsContext->printText(currentFont, commandText(text), commandFloat(x), commandFloat(y));
    }
    presentFrame();
    LineEditor editor;
    // The ending character is not added and gets no redraw, so the frame presented before it stays
    // shown.
    while (!editor.take(text, next())) {
        drawShownLine(editor, text, x, y);
        presentFrame();
    }
    // The slot is freed only under the same condition that grabbed it.
    if (graphicsContext != nullptr) graphicsContext->freeBackground(EDIT_BACKGROUND);
}

void inputLine(RtString& text, double x, double y) {
    if (inputDevice == nullptr) return;
    editLine(text, x, y, [] { return inputDevice->readKeyChar(); });
}

void inputFileName(RtString& result) {
    result.constructFromCString("File:");
    // The prompt stays in the text, so result holds "File:" followed by whatever was typed.
    inputLine(result, 0, 100);
}

void inputNumber(double& number, double x, double y) {
    RtText text;
    inputLine(text.get(), x, y);
    // The text starts empty, so only what was typed is read as the number.
    number = textToNumber(text.cStr());
}

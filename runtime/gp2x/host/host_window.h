// The stand-in's window: presented frames shown scaled on a PC display, and
// its keyboard and mouse as the console's buttons and touchscreen.
#pragma once

#include <cstdint>

// Shows one frame (240 rows of 320 RGB565 pixels, 640 bytes apart). The
// window opens at the first frame when it is asked for; when it cannot open
// (no X server), one line on standard error says so and the run ends.
void hostWindowShow(const uint8_t* pixels);

struct HostWindowInput {
    uint32_t buttons = 0;
    bool touching = false;  // left mouse button held
    int x = 0, y = 0;       // pointer position in screen pixels
};

// The keyboard and mouse state; false while no window is open. Escape and
// closing the window hold the exit combination from then on, and a key
// tapped between two reads is reported as held by the reads that follow.
bool hostWindowInput(HostWindowInput& input);

// The button-word bits of the keyboard state, by the key map in the README.
// keys: the SDL key-state array.
uint32_t buttonWordFromKeys(const uint8_t* keys);

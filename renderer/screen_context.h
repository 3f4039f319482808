// What the screen driver needs of the renderer: its context on the console's
// back buffer, its release, and the re-pointing of its colour buffer to the
// new back buffer after a page flip (the depth buffer is kept).
#pragma once

#include <cstdint>

// Creates the context on a width x height RGB565 back buffer; returns 1.
int32_t createScreenContext(int32_t width, int32_t height, void* backBuffer);
// Releases the screen context (and with it the renderer's context) and
// closes the upper-memory window; returns 1.
int32_t shutdownRenderer();
// Releases the screen context alone, keeping the window open: what a screen
// that opens again needs, since closing the window there would leave it
// without its memory device and forget every allocation.
void releaseScreenContext();
void setScreenContextBackBuffer(void* backBuffer);

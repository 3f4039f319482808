// What the stand-in's display controller and blitter have done, for tests
// and tools that look at the simulated console from outside.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t SCREEN_W = 320;
constexpr uint32_t SCREEN_H = 240;

// Presentations so far: every write of the shown-buffer address's high half
// shows the 320 x 240 frame at that address. Frames are numbered from 0.
uint32_t hostPresentedCount();
// Physical addresses of the last presentations (at most 64), oldest first.
std::vector<uint32_t> hostRecentPresentations();

// Stored register values, read without the side effects a driver read has.
uint16_t hostDisplayRegister(uint32_t offset);
uint32_t hostBlitterRegister(uint32_t offset);

struct HostBlitterCounts {
    uint32_t executed = 0;  // operations carried out (the no-op included)
    uint32_t dropped = 0;   // operations refused (outside RAM, unknown)
};
HostBlitterCounts hostBlitterCounts();

// Called by the display controller for each presentation: records it and
// hands the frame to the frame dump and the window.
void hostPresent(uint32_t physical);

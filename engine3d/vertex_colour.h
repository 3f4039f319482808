// How a colour number 0x00BBGGRR enters a mesh: its components as floats
// 0..1 and the packed colour, whose channels are scaled by 253. Markers and
// UNCOLOURED_VERTEX pass unchanged as white.
#pragma once

#include <cstdint>

struct VertexColour {
    uint32_t packed;
    float r, g, b;
};

VertexColour packVertexColour(uint32_t colour);

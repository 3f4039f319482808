#include "engine3d/vertex_colour.h"

#include "engine3d/mesh_records.h"

VertexColour packVertexColour(uint32_t colour) {
    if (!isStreamVertex(colour)) return {colour, 1.0f, 1.0f, 1.0f};
    // Bytes above the blue one are dropped: the components come from the
    // three low bytes only.
    float r = float(colour & 0xFFu) / 255.0f;
    float g = float((colour >> 8) & 0xFFu) / 255.0f;
    float b = float((colour >> 16) & 0xFFu) / 255.0f;
    uint32_t packed = uint32_t(int32_t(b * 253.0f)) << 16 | uint32_t(int32_t(g * 253.0f)) << 8 |
                      uint32_t(int32_t(r * 253.0f));
    return {packed, r, g, b};
}

// The records a mesh is made of: the float vertex of streams and triangle
// lists, the quantised vertex, one animation frame, and the four colour
// values that mark group starts in a stream.
#pragma once

#include "values/dyn_array.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MARKER_LIST = 0xFFFFFFFFu;
constexpr uint32_t MARKER_STRIP = 0xFFFFFFFEu;
constexpr uint32_t MARKER_FAN = 0xFFFFFFFDu;
constexpr uint32_t UNCOLOURED_VERTEX = 0xFFFFFFFCu;
// Colours up to this value are vertices for packing and normals; the rest
// are the three markers and UNCOLOURED_VERTEX.
constexpr uint32_t LAST_VERTEX_COLOUR = 0xFFFFFFFBu;

inline bool isGroupMarker(uint32_t colour) { return colour >= MARKER_FAN; }
inline bool isStreamVertex(uint32_t colour) { return colour <= LAST_VERTEX_COLOUR; }

struct RenderVertex {
    float position[3];
    float normal[3];
    float u, v;
    float bumpLight[3];
    float tangent[3];
    float bitangent[3];
    uint32_t colour;
    uint8_t colourIndex;
    float r, g, b;
};

// The renderer reads triangle lists with this record's stride and offsets.
static_assert(sizeof(RenderVertex) == 88, "RenderVertex is 22 words");
static_assert(offsetof(RenderVertex, u) == 24 && offsetof(RenderVertex, colour) == 68 &&
                  offsetof(RenderVertex, colourIndex) == 72 && offsetof(RenderVertex, r) == 76,
              "RenderVertex field offsets");

struct PackedVertex {
    uint8_t x, y, z;
    uint8_t normalIndex, tangentIndex, bitangentIndex;
    uint8_t colourIndex;
};
static_assert(sizeof(PackedVertex) == 7, "PackedVertex is seven bytes");

// One animation frame. A packed byte q stands for (q - offset) * scale.
class FrameGroup {
public:
    // A full copy, bounds included (used when frame storage grows). Empty
    // arrays are copied without taking storage.
    FrameGroup() = default;
    FrameGroup(const FrameGroup& other) { *this = other; }
    FrameGroup& operator=(const FrameGroup& other);

    // The arrays, offset and scale of other; radius and centre stay, since
    // they belong to a compiled frame and are computed after compile.
    FrameGroup& assign(const FrameGroup& other);

    DynArray<RenderVertex> polygonStream;
    DynArray<RenderVertex> triangles;
    DynArray<PackedVertex> packed;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float radius = 0.0f;
    float centre[3] = {0.0f, 0.0f, 0.0f};
};

// A new empty frame at the end of frames, made in place: it takes no storage
// of its own, or keeps what an earlier frame in that place had.
FrameGroup& addEmptyFrame(DynArray<FrameGroup>& frames);

// Room for n entries without growing; the contents stay.
void renderVertexArrayReserve(DynArray<RenderVertex>& array, int32_t n);
void floatArrayReserve(DynArray<float>& array, int32_t n);
void floatArrayReserve(DynArray<uint32_t>& array, int32_t n);
void floatArrayReserve(DynArray<int32_t>& array, int32_t n);

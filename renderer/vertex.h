// The vertex record of the renderer's vertex array and the screen point the
// rasteriser takes: what the vertex pipeline fills for every vertex between
// glBegin and glEnd.
#pragma once

#include "renderer/matrix.h"

#include <cstdint>

// Rasteriser input point, ten 32-bit fields.
struct ScreenPoint {
    int32_t x;  // pixel column
    int32_t y;  // pixel row, row 0 at the top
    int32_t z;  // depth with 14 fraction bits; larger is nearer
    int32_t s;  // texel column in bits 14..21
    int32_t t;  // texel row in bits 22..29
    int32_t r;  // colour channels: 1024..64512 (red, blue), 512..65024 (green)
    int32_t g;
    int32_t b;
    float scratch0;  // per-triangle scratch of the textured filler
    float scratch1;
};

static_assert(sizeof(ScreenPoint) == 40, "ten 32-bit fields");

struct PipelineVertex {
    int32_t edge_flag;
    FixedVector3 normal;       // eye-space normal (lighting on)
    FixedVector4 object;       // as passed to the vertex op
    FixedVector4 texcoord;     // s, t, r, q (texturing on)
    FixedVector4 color;        // r, g, b, a; 1.0 is full intensity
    FixedVector4 eye;          // eye coordinates (lighting on)
    FixedVector4 clip;         // clip coordinates
    int32_t clip_code;         // bits 0..5: outside -x, +x, -y, +y, -z, +z
    ScreenPoint screen;
};

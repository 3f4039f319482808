// Vertex lighting: the colour of one lit vertex from the enabled lights, the
// front material and the light model, in fixed point with every product
// floored in a fixed order, so that a colour is the same on every machine.
#pragma once

#include "renderer/context.h"

// Below this distance (1/1000, a hair under) a light's direction is left
// unnormalised, and so is the specular half vector.
constexpr sll LIGHT_NEAR_DISTANCE = 0x418937;

// Replaces the vertex colour with its lit colour, each channel clamped to
// 0..1; reads the vertex's eye coordinates and eye-space normal.
void shadeVertex(GLContext* c, PipelineVertex* v);

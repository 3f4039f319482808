// Clipping against the six planes of the view volume: triangles are cut one
// plane at a time, with edge flags that keep the cuts invisible in line
// mode, and lines are cut in one pass of parametric bounds.
#pragma once

#include "renderer/context.h"

// The cut of the edge a -> b by one plane: `out` gets the clip coordinates
// on the plane; the result is the parameter t (0 at a, 1 at b).
typedef sll (*ClipEdgeHandler)(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);

sll clipEdgeXMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);
sll clipEdgeXMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);
sll clipEdgeYMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);
sll clipEdgeYMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);
sll clipEdgeZMin(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);
sll clipEdgeZMax(FixedVector4* out, const FixedVector4* a, const FixedVector4* b);

// Indexed by the clip-code bit of their plane.
extern const ClipEdgeHandler clipPlaneHandlers[6];

// Clips the triangle against the planes from `bit` upwards and draws the
// inside pieces through drawTriangle.
void drawTriangleClipped(GLContext* c, PipelineVertex* a, PipelineVertex* b, PipelineVertex* cv, int bit);

// Clips and draws (or, in GL_SELECT mode, records a hit for) a line.
void drawLine(GLContext* c, PipelineVertex* a, PipelineVertex* b);

// The vertex pipeline: the Begin, Vertex, End and ArrayElement op handlers
// that turn vertices into screen points and assemble them into points,
// lines and triangles, the viewport mapping that clipping shares, and the
// triangle test (clipping, area, facing, culling) before rasterisation.
#pragma once

#include "renderer/context.h"

void glopBegin(GLContext* c, GLParam* p);
void glopVertex(GLContext* c, GLParam* p);
void glopEnd(GLContext* c, GLParam* p);
void glopArrayElement(GLContext* c, GLParam* p);

// Bits 0..5 (outside -x, +x, -y, +y, -z, +z) of clip coordinates against w
// widened by about 1e-5, so that a vertex on a plane counts as inside.
int32_t clipCode(const FixedVector4& clip);

// Viewport scale and offset from its rectangle.
void updateViewport(GLContext* c);

// Fills the vertex's screen point from its clip coordinates, colour and
// texture coordinates.
void transformToViewport(GLContext* c, PipelineVertex* v);

// The rasteriser colour channels of the vertex's own colour (0..1 in each
// channel): what lit vertices and vertices made by clipping carry.
void screenColourFromVertex(PipelineVertex* v);

// Clips, culls and hands the triangle to the front or back routine.
void drawTriangle(GLContext* c, PipelineVertex* a, PipelineVertex* b, PipelineVertex* cv);

// Rasterisation of screen points into the raster buffer: the triangle
// routines the vertex pipeline chooses between (filled, edges, corners,
// selection), the flat, smooth and textured fillers, the four line
// rasterisers with their choosers, and the point rule. Every routine keeps
// its writes inside the colour and depth buffers, whatever the points hold.
#pragma once

#include "renderer/raster_buffer.h"
#include "renderer/vertex.h"

#include <cstdint>

struct GLContext;

// Triangle routines, stored by glBegin as the front and back routine.
// Filled: textured (flat when no texture is bound), smooth or flat by state.
void drawTriangleFilled(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc);
// The edges (va, vb), (vb, vc), (vc, va), each when its first vertex's edge flag
// is 1; depth-tested when the depth test is on.
void drawTriangleEdges(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc);
// plotPoint for each corner whose edge flag is 1.
void drawTriangleAsPoints(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc);
// A selection hit with (NOT max z, NOT min z) over the three depths, so that
// the nearer end (larger z) gives the smaller value.
void drawTriangleSelect(GLContext* c, PipelineVertex* va, PipelineVertex* vb, PipelineVertex* vc);

// Fillers. Each sorts the three points by row, draws inclusive spans and
// depth-tests every pixel; a zero area draws nothing. The textured fillers
// use the buffer's texture (256 x 256 RGB565) and fill flat without one; the
// perspective one rewrites the points' scratch fields.
void fillTriangleFlat(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2);
void fillTriangleSmooth(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2);
void fillTriangleTextured(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2);
void fillTriangleTexturedAffine(RasterBuffer* buffer, ScreenPoint* p0, ScreenPoint* p1, ScreenPoint* p2);

// Lines from p1 to p2, both ends included. The depth forms test and store
// depth; the others write colour only. Flat forms take the RGB565 colour.
void rasterLineFlatDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, uint16_t colour);
void rasterLineSmoothDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2);
void rasterLineFlat(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2, uint16_t colour);
void rasterLineSmooth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2);
// Choosers: the flat form when both ends pack to the same RGB565 value.
void rasterLineDepth(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2);
void rasterLine(RasterBuffer* buffer, const ScreenPoint* p1, const ScreenPoint* p2);

// One depth-tested pixel in the point's packed colour.
void plotPoint(RasterBuffer* buffer, const ScreenPoint* p);
// The pipeline's point rule: nothing unless the clip code is 0; in GL_SELECT
// mode a hit with (NOT z, NOT z); otherwise plotPoint.
void drawPoint(GLContext* c, PipelineVertex* v);

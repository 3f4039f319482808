// The vertices of the polygon being collected by the polygon commands: one
// growable array for the whole program, set up by the ordered static set-up
// before main and released at exit.
#pragma once

#include "values/dyn_array.h"

// One corner of a 2D polygon: position, texture coordinates and colour,
// read by the renderer's client arrays with a stride of 32 bytes.
struct PolygonVertex {
    float x, y;
    float s, t;
    float r, g, b, a;
};
static_assert(sizeof(PolygonVertex) == 32, "PolygonVertex is eight floats");

// Null before the static set-up and after the release at exit.
extern DynArray<PolygonVertex>* polygonVertices;

// Static set-up: an empty array (growth step 128, first capacity 512), with
// releasePolygonVertices registered for exit.
void initPolygonVertices();
void releasePolygonVertices();

/*
 * Owns the one polygon vertex array for the whole program: initPolygonVertices makes it and
 * registers its release for exit.
 */
#include "graphics2d/polygon_vertices.h"

#include <cstdlib>

DynArray<PolygonVertex>* polygonVertices = nullptr;

void initPolygonVertices() {
    polygonVertices = new DynArray<PolygonVertex>();
    std::atexit(releasePolygonVertices);
}

void releasePolygonVertices() {
    delete polygonVertices;
    polygonVertices = nullptr;
}

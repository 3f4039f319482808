// The display-list table meshes use while the scene state draws through the
// renderer: a frame's triangle list recorded as one list, and deleting one.
// Without a current renderer context both do nothing.
#pragma once

#include "engine3d/mesh_display_lists.h"
#include "engine3d/mesh_records.h"
#include "values/dyn_array.h"

const MeshDisplayListOps* sceneDisplayListOps();

// Points the vertex, texture-coordinate and colour arrays at a frame's
// triangles and draws them: what a frame's list holds, and how a frame that
// got no list (a full table) is drawn.
void drawFrameTriangles(const DynArray<RenderVertex>& triangles);

// The renderer side of a mesh, reached through a table that the code owning
// a renderer context installs: making a display list from a frame's triangle
// list and deleting one. With no table installed (no renderer, as in the
// mesh tests) meshes make and delete no lists.
#pragma once

#include "engine3d/mesh_records.h"

#include <cstdint>

struct MeshDisplayListOps {
    // A new list that draws the triangles; the list may keep pointing at
    // their storage, which stays in place while the list exists.
    int32_t (*compileFrame)(const DynArray<RenderVertex>& triangles);
    void (*deleteList)(int32_t id);
};

// Null removes the table. The table must outlive every mesh using it.
void setMeshDisplayListOps(const MeshDisplayListOps* ops);
const MeshDisplayListOps* meshDisplayListOps();

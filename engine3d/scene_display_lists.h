// The display-list table meshes use while the scene state draws through the
// renderer: a frame's triangle list recorded as one list, and deleting one.
// Without a current renderer context both do nothing.
#pragma once

#include "engine3d/mesh_display_lists.h"

const MeshDisplayListOps* sceneDisplayListOps();

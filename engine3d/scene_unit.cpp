/*
 * Sets the 3D engine's starting values and display-list table, and registers an exit hook that
 * removes the table again.
 */
#include "engine3d/scene_unit.h"

#include "engine3d/commands_3d.h"
#include "engine3d/scene_display_lists.h"
#include "engine3d/texture_selection_3d.h"

#include <cstdlib>

void initScene3dUnit() {
    textureSelection3d = {-1, -1, 0};
    rememberedCullMode = 0;
    setMeshDisplayListOps(sceneDisplayListOps());
    std::atexit(releaseScene3dUnitAtExit);
}

void releaseScene3dUnitAtExit() { setMeshDisplayListOps(nullptr); }

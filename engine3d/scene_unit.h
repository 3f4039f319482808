// The 3D engine's part of the ordered static set-up: the texture selection's
// starting value and the display-list table, removed again at exit so that
// meshes destroyed late make no renderer call.
#pragma once

void initScene3dUnit();
void releaseScene3dUnitAtExit();

// The 3D engine's part of the ordered static set-up: the starting values of
// the texture selection and the remembered culling mode, and the
// display-list table, removed again at exit so that meshes destroyed late
// make no renderer call.
#pragma once

void initScene3dUnit();
void releaseScene3dUnitAtExit();

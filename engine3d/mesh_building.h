// Building a mesh at run time: a first frame whose polygon stream is filled
// with group markers and vertices, then packed, given normals by the normals
// mode, compiled and bounded as a loaded mesh is.
#pragma once

#include "engine3d/mesh_object_x.h"

#include <cstdint>

// The marker a group mode opens: 0 a list, 2 a fan, 1 or anything else a strip.
uint32_t groupMarkerForMode(int32_t mode);

// Empties the mesh (keeping its storage), gives it one empty frame and opens
// a first group of the mode.
void beginMeshBuild(MeshObjectX& mesh, int32_t mode);
// A marker entry that starts a new group of the mode.
void addBuildGroup(MeshObjectX& mesh, int32_t mode);
// A vertex of colour number 0x00BBGGRR; a value of 0xFFFFFFFC or more is
// kept as it is and so acts as a marker in the stream.
void addBuildVertex(MeshObjectX& mesh, float x, float y, float z, float u, float v, uint32_t colour);
// normalsMode 0 keeps the entries' zero normals, 1 computes them per stream
// entry, 2 with entries at one packed position sharing a normal. A stream
// of two entries or fewer leaves the mesh empty.
void endMeshBuild(MeshObjectX& mesh, int32_t normalsMode);

// A white cube of the given edge centred on the origin, as one strip of
// sixteen corners.
void buildCube(MeshObjectX& mesh, float edge, int32_t normalsMode);

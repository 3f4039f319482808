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
// The most entries (markers and vertices) a built stream holds, 88 bytes
// each; further entries are refused.
constexpr int32_t BUILD_MAX_STREAM_ENTRIES = 1 << 18;

// A marker entry that starts a new group of the mode. False when the entry
// was refused: no build begun, or the stream full.
bool addBuildGroup(MeshObjectX& mesh, int32_t mode);
// A vertex of colour number 0x00BBGGRR; a value of 0xFFFFFFFC or more is
// kept as it is and so acts as a marker in the stream. False as above.
bool addBuildVertex(MeshObjectX& mesh, float x, float y, float z, float u, float v, uint32_t colour);
// normalsMode 0 keeps the entries' zero normals, 1 computes them per stream
// entry, 2 with entries at one packed position sharing a normal. A stream
// of two entries or fewer leaves the mesh empty.
void endMeshBuild(MeshObjectX& mesh, int32_t normalsMode);

// The corners of a white cube of the given edge centred on the origin,
// appended to the open strip: fourteen corners whose twelve triangles close
// the cube, each clockwise seen from outside (the side computed normals
// face).
void addCubeStrip(MeshObjectX& mesh, float edge);
// That cube as the whole mesh: begun as a strip, the corners, ended.
void buildCube(MeshObjectX& mesh, float edge, int32_t normalsMode);

#include "engine3d/mesh_building.h"

#include "engine3d/vertex_colour.h"

#include <cstring>

namespace {

// Null when no build has begun or the stream is full.
DynArray<RenderVertex>* openStream(MeshObjectX& mesh) {
    if (mesh.frames.count < 1) return nullptr;
    DynArray<RenderVertex>& stream = mesh.frames.data[0].polygonStream;
    if (stream.count >= BUILD_MAX_STREAM_ENTRIES) return nullptr;
    // The array's own growth adds 128 entries at a time, which makes a long
    // build copy its stream over and over; doubling keeps it linear.
    stream.reserveDoubling(stream.count + 1, BUILD_MAX_STREAM_ENTRIES);
    return &stream;
}

RenderVertex blankEntry() {
    RenderVertex e;
    std::memset(&e, 0, sizeof e);
    return e;
}

}  // namespace

uint32_t groupMarkerForMode(int32_t mode) {
    return mode == 0 ? MARKER_LIST : mode == 2 ? MARKER_FAN : MARKER_STRIP;
}

void beginMeshBuild(MeshObjectX& mesh, int32_t mode) {
    mesh.releaseRenderData(0);
    addEmptyFrame(mesh.frames);
    addBuildGroup(mesh, mode);
}

bool addBuildGroup(MeshObjectX& mesh, int32_t mode) {
    DynArray<RenderVertex>* stream = openStream(mesh);
    if (stream == nullptr) return false;
    RenderVertex marker = blankEntry();
    marker.colour = groupMarkerForMode(mode);
    marker.r = marker.g = marker.b = 1.0f;
    stream->add(marker);
    return true;
}

bool addBuildVertex(MeshObjectX& mesh, float x, float y, float z, float u, float v, uint32_t colour) {
    DynArray<RenderVertex>* stream = openStream(mesh);
    if (stream == nullptr) return false;
    RenderVertex e = blankEntry();
    e.position[0] = x;
    e.position[1] = y;
    e.position[2] = z;
    e.u = u;
    e.v = v;
    VertexColour packed = packVertexColour(colour);
    e.colour = packed.packed;
    e.r = packed.r;
    e.g = packed.g;
    e.b = packed.b;
    stream->add(e);
    return true;
}

void endMeshBuild(MeshObjectX& mesh, int32_t normalsMode) {
    if (mesh.frames.count < 1 || mesh.frames.data[0].polygonStream.count <= 2) {
        mesh.releaseRenderData(0);
        return;
    }
    mesh.packFrames();
    if (normalsMode == 1) mesh.computeNormals(true, false, false);
    if (normalsMode == 2) mesh.computeNormals(true, true, false);
    mesh.compile();
    mesh.computeBounds();
}

void addCubeStrip(MeshObjectX& mesh, float edge) {
    const float h = edge * 0.5f;
    const float corners[8][3] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                 {h, h, h},    {h, -h, h},  {-h, h, h},  {-h, -h, h}};
    // Under the strip rule (odd triangles swap their first two corners) the
    // twelve triangles lie on the faces -y, -x, -x, +y, +z, +z, -y, +x, +x,
    // +y, -z, -z, each clockwise seen from outside, the mesh model's front,
    // so that computed normals face out; every edge is shared by exactly
    // two triangles, in opposite directions.
    static const int order[14] = {1, 0, 7, 2, 6, 4, 7, 5, 1, 4, 3, 2, 1, 0};
    for (int c : order) addBuildVertex(mesh, corners[c][0], corners[c][1], corners[c][2], 0.0f, 0.0f, 0x00FFFFFFu);
}

void buildCube(MeshObjectX& mesh, float edge, int32_t normalsMode) {
    beginMeshBuild(mesh, 1);
    addCubeStrip(mesh, edge);
    endMeshBuild(mesh, normalsMode);
}

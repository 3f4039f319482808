#include "engine3d/mesh_building.h"

#include "engine3d/vertex_colour.h"

#include <cstring>

namespace {

DynArray<RenderVertex>* buildStream(MeshObjectX& mesh) {
    return mesh.frames.count > 0 ? &mesh.frames.data[0].polygonStream : nullptr;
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

void addBuildGroup(MeshObjectX& mesh, int32_t mode) {
    DynArray<RenderVertex>* stream = buildStream(mesh);
    if (stream == nullptr) return;
    RenderVertex marker = blankEntry();
    marker.colour = groupMarkerForMode(mode);
    marker.r = marker.g = marker.b = 1.0f;
    stream->add(marker);
}

void addBuildVertex(MeshObjectX& mesh, float x, float y, float z, float u, float v, uint32_t colour) {
    DynArray<RenderVertex>* stream = buildStream(mesh);
    if (stream == nullptr) return;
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

void buildCube(MeshObjectX& mesh, float edge, int32_t normalsMode) {
    const float h = edge * 0.5f;
    const float corners[8][3] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                 {h, h, h},    {h, -h, h},  {-h, h, h},  {-h, -h, h}};
    static const int order[16] = {5, 7, 4, 6, 3, 4, 1, 5, 0, 7, 2, 0, 3, 1, 2, 6};
    beginMeshBuild(mesh, 1);
    for (int c : order) addBuildVertex(mesh, corners[c][0], corners[c][1], corners[c][2], 0.0f, 0.0f, 0x00FFFFFFu);
    endMeshBuild(mesh, normalsMode);
}

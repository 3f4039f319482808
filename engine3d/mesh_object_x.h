// The mesh of the scene state: a MeshObject whose compile turns every packed
// frame into a triangle list (and, with a renderer installed, a display
// list), with the bounds drawing and culling use.
#pragma once

#include "engine3d/mesh_object.h"

class MeshObjectX : public MeshObject {
public:
    // Walks every frame's packed entries as lists, strips and fans into
    // three entries per triangle; workTriangles becomes frame 0's list.
    // Lists made by an earlier compile are deleted first.
    void compile() override;
    // Centre (mean of the triangle positions) and radius of every frame.
    void computeBounds();
    void releaseRenderData(uint8_t freeAll) { clear(freeAll != 0); }

    // 1 when some colour is neither white nor a marker value.
    int32_t hasRealColours = 0;
    int32_t ta = -1;
    int32_t tb = -1;
};

// Packed entry k of the frame as a float vertex: position from the bytes,
// normals from the table, colour unpacked, u and -v from the tables.
RenderVertex expandPackedVertex(const MeshObject& mesh, const FrameGroup& frame, int32_t k);

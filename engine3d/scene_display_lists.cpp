#include "engine3d/scene_display_lists.h"

#include "renderer/context.h"
#include "renderer/gl.h"

#include <cstddef>
#include <cstdio>

namespace {

// A full table is told once until a list can be made again: every mesh
// compiled meanwhile would say the same.
bool fullTableReported = false;

// The field of the first record; null for an array without storage, whose
// count of 0 draws nothing.
const void* field(const DynArray<RenderVertex>& triangles, size_t offset) {
    if (triangles.data == nullptr) return nullptr;
    return reinterpret_cast<const char*>(triangles.data) + offset;
}

int32_t compileFrame(const DynArray<RenderVertex>& triangles) {
    if (getCurrentContext() == nullptr) return 0;
    const int32_t id = glGenLists(1);
    if (id == 0) {
        if (!fullTableReported)
            std::fprintf(stderr, "3D: no display list free (%d in use), objects draw without one\n",
                         MAX_DISPLAY_LISTS - 1);
        fullTableReported = true;
        return 0;
    }
    fullTableReported = false;
    glNewList(static_cast<unsigned int>(id), GL_COMPILE);
    drawFrameTriangles(triangles);
    glEndList();
    return id;
}

void deleteList(int32_t id) {
    if (getCurrentContext() == nullptr || id == 0) return;
    glDeleteLists(id, 1);
}

const MeshDisplayListOps ops = {compileFrame, deleteList};

}  // namespace

const MeshDisplayListOps* sceneDisplayListOps() { return &ops; }

void drawFrameTriangles(const DynArray<RenderVertex>& triangles) {
    constexpr int stride = sizeof(RenderVertex);
    glVertexPointer(3, GL_FLOAT, stride, field(triangles, offsetof(RenderVertex, position)));
    glTexCoordPointer(2, GL_FLOAT, stride, field(triangles, offsetof(RenderVertex, u)));
    glColorPointer(3, GL_FLOAT, stride, field(triangles, offsetof(RenderVertex, r)));
    glDrawArrays(GL_TRIANGLES, 0, triangles.count);
}

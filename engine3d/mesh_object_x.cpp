/*
 * Turns packed frames into float triangle lists and display lists, and measures their bounds.
 * compile runs triangulate on each frame. triangulate first dry-runs walkGroups to count the
 * entries for one reserve, then walks again with expandPackedVertex filling the window.
 * workTriangles then copies frame 0's list, and, when hooks are installed, each list becomes a
 * display list. computeBounds reads the triangle lists, so its bounds follow the last compile.
 */
#include "engine3d/mesh_object_x.h"

#include "engine3d/mesh_display_lists.h"
#include "engine3d/normal_table.h"
#include "engine3d/vertex_colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RenderVertex expandPackedVertex(const MeshObject& mesh, const FrameGroup& frame, int32_t k) {
    const PackedVertex& p = frame.packed.data[k];
    RenderVertex e;
    // Zeroing the whole record leaves bumpLight and any padding at 0.
    std::memset(&e, 0, sizeof e);
    const uint8_t bytes[3] = {p.x, p.y, p.z};
    const float* normal = tableNormal(p.normalIndex);
    const float* tangent = tableNormal(p.tangentIndex);
    const float* bitangent = tableNormal(p.bitangentIndex);
    for (int axis = 0; axis < 3; ++axis) {
        e.position[axis] = (float(bytes[axis]) - frame.offset[axis]) * frame.scale[axis];
        e.normal[axis] = normal[axis];
        e.tangent[axis] = tangent[axis];
        e.bitangent[axis] = bitangent[axis];
    }
    uint32_t stored = p.colourIndex < mesh.colours.count ? mesh.colours.data[p.colourIndex] : 0u;
    VertexColour colour = packVertexColour(stored);
    e.colour = colour.packed;
    e.r = colour.r;
    e.g = colour.g;
    e.b = colour.b;
    e.colourIndex = p.colourIndex;
    // Texture coordinates come from frame 0's tables by entry index, so every frame shares them; v
    // is negated as FrameWalk does.
    e.u = k < mesh.texU.count ? mesh.texU.data[k] : 0.0f;
    e.v = k < mesh.texV.count ? -mesh.texV.data[k] : 0.0f;
    return e;
}

namespace {

// Walks the frame's packed entries as lists, strips and fans: each vertex
// entry k fills the next window place with expand(k), and every full
// window of three is handed to triangle.
template <typename Place, typename Expand, typename Triangle>
void walkGroups(const MeshObject& mesh, const FrameGroup& frame, Expand expand, Triangle triangle) {
    // Entries before any marker are read as a list.
    uint32_t kind = MARKER_LIST;
    Place window[3];
    int32_t held = 0;
    int parity = 0;
    for (int32_t k = 0; k < frame.packed.count; ++k) {
        uint8_t index = frame.packed.data[k].colourIndex;
        uint32_t c = index < mesh.colours.count ? mesh.colours.data[index] : 0u;
        // Only the three markers restart a window; UNCOLOURED_VERTEX is expanded as a vertex.
        if (isGroupMarker(c)) {
            kind = c;
            held = 0;
            if (c == MARKER_STRIP) parity = 0;
            continue;
        }
        window[held++] = expand(k);
        if (held < 3) continue;
        triangle(window);
        if (kind == MARKER_LIST) {
            held = 0;
        } else if (kind == MARKER_STRIP) {
            // Strip slots alternate to keep the winding: after (v0,v1,v2) come (v2,v1,v3), then
            // (v2,v3,v4), then (v4,v3,v5).
            window[parity == 0 ? 0 : 1] = window[2];
            parity ^= 1;
            held = 2;
        } else {
            window[1] = window[2];
            held = 2;
        }
    }
}

// The entries the walk appends to the frame's triangle list: a strip or
// fan gives three for each vertex, so the packed count alone does not
// tell how much room the list takes.
int64_t triangleEntries(const MeshObject& mesh, const FrameGroup& frame) {
    // A strip of five vertices gives three triangles, so 9 entries.
    int64_t entries = 0;
    walkGroups<bool>(
        mesh, frame, [](int32_t) { return true; }, [&](const bool*) { entries += 3; });
    return entries;
}

void triangulate(const MeshObject& mesh, FrameGroup& frame) {
    frame.triangles.resetCount();
    // A frame without triangles reserves nothing: a first block is 512 entries.
    const int64_t entries = triangleEntries(mesh, frame);
    // The count is clamped to fit reserve's int32.
    if (entries > 0) renderVertexArrayReserve(frame.triangles, int32_t(std::min<int64_t>(entries, INT32_MAX - 1)));
    walkGroups<RenderVertex>(
        mesh, frame, [&](int32_t k) { return expandPackedVertex(mesh, frame, k); },
        [&](const RenderVertex* window) {
            for (int i = 0; i < 3; ++i) frame.triangles.add(window[i]);
        });
}

}  // namespace

void MeshObjectX::compile() {
    for (int32_t i = 0; i < frames.count; ++i) triangulate(*this, frames.data[i]);
    if (frames.count > 0)
        workTriangles.assign(frames.data[0].triangles);
    else
        workTriangles.resetCount();
    hasRealColours = 0;
    // Any entry below UNCOLOURED_VERTEX other than 0x00FFFFFF sets it, so markers never do.
    for (int32_t i = 0; i < colours.count; ++i)
        if (colours.data[i] < UNCOLOURED_VERTEX && colours.data[i] != 0x00FFFFFFu) hasRealColours = 1;
    deleteDisplayLists();
    // Set before the hooks are checked, so without a compileFrame hook the mesh counts as compiled
    // with no lists.
    compiled = 1;
    const MeshDisplayListOps* ops = meshDisplayListOps();
    if (ops == nullptr || ops->compileFrame == nullptr) return;
    if (frames.count > 0) displayLists.reserve(frames.count);
    for (int32_t i = 0; i < frames.count; ++i) displayLists.add(ops->compileFrame(frames.data[i].triangles));
}

void MeshObjectX::computeBounds() {
    for (int32_t i = 0; i < frames.count; ++i) {
        FrameGroup& frame = frames.data[i];
        const DynArray<RenderVertex>& t = frame.triangles;
        float centre[3] = {0.0f, 0.0f, 0.0f};
        float radius = 0.0f;
        // An empty frame gets centre 0 and radius 0.
        if (t.count > 0) {
            // Each triangle entry counts, so a vertex shared by several triangles weighs more in
            // the mean.
            for (int32_t k = 0; k < t.count; ++k)
                for (int axis = 0; axis < 3; ++axis) centre[axis] += t.data[k].position[axis];
            float inverse = 1.0f / float(t.count);
            for (float& c : centre) c *= inverse;
            for (int32_t k = 0; k < t.count; ++k) {
                float d[3];
                for (int axis = 0; axis < 3; ++axis) d[axis] = t.data[k].position[axis] - centre[axis];
                float squared = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
                // Squared distances at or below 1e-7 count as 0.
                float distance = squared > 1e-7f ? std::sqrt(squared) : 0.0f;
                if (distance > radius) radius = distance;
            }
        }
        frame.radius = radius;
        for (int axis = 0; axis < 3; ++axis) frame.centre[axis] = centre[axis];
    }
}

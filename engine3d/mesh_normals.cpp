// Packed normals and tangents recomputed from the faces of every frame.
#include "engine3d/mesh_object.h"
#include "engine3d/normal_table.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Sums for one key from every face that touches it; the key is the welded position or the entry
// index, and the sums stay unnormalised.
struct Accumulator {
    uint32_t key;
    float normal[3];
    float tangent[3];
    float bitangent[3];
};

// One window place: dequantised position, u, negated v, and the index of the accumulator its faces
// add to.
struct Corner {
    float position[3];
    float u, v;
    int32_t accumulator;
};

void addTo(float sum[3], const float value[3]) {
    for (int axis = 0; axis < 3; ++axis) sum[axis] += value[axis];
}

// The faces of one frame, walked as compile walks them, with each face's
// normal and tangent frame added to the accumulators of its corners.
class FrameWalk {
public:
    // kind, previousT and previousB belong to the caller, so the last group kind and the last
    // usable tangent frame carry from one frame into the next.
    FrameWalk(const MeshObject& mesh, FrameGroup& frame, bool weld, bool normals, bool tangents,
              uint32_t& kind, float previousT[3], float previousB[3])
        : mesh(mesh), frame(frame), weld(weld), normals(normals), tangents(tangents), kind(kind),
          previousT(previousT), previousB(previousB) {}

    void run() {
        // Marker entries never get an accumulator and keep 0, so they take accumulator 0's result.
        entryAccumulator.assign(size_t(frame.packed.count), 0);
        for (int32_t j = 0; j < frame.packed.count; ++j) visit(j);
        for (int32_t j = 0; j < frame.packed.count; ++j) {
            PackedVertex& p = frame.packed.data[j];
            if (accumulators.empty()) {
                if (normals) p.normalIndex = 0;
                if (tangents) p.bitangentIndex = p.tangentIndex = 0;
                continue;
            }
            const Accumulator& a = accumulators[size_t(entryAccumulator[size_t(j)])];
            if (normals) p.normalIndex = nearestTableNormal(a.normal);
            if (tangents) {
                p.bitangentIndex = nearestTableNormal(a.bitangent);
                p.tangentIndex = nearestTableNormal(a.tangent);
            }
        }
    }

private:
    uint32_t colourOf(const PackedVertex& p) const {
        return p.colourIndex < mesh.colours.count ? mesh.colours.data[p.colourIndex] : 0u;
    }

    // Accumulators are numbered in the order keys first appear; a repeated key returns its first
    // index.
    int32_t accumulatorFor(uint32_t key) {
        auto found = byKey.find(key);
        if (found != byKey.end()) return found->second;
        int32_t index = int32_t(accumulators.size());
        accumulators.push_back(Accumulator{key, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        byKey.emplace(key, index);
        return index;
    }

    void visit(int32_t j) {
        const PackedVertex& p = frame.packed.data[j];
        uint32_t colour = colourOf(p);
        // Any colour past LAST_VERTEX_COLOUR drops the held corners and becomes the kind of what
        // follows.
        if (!isStreamVertex(colour)) {
            cornerCount = 0;
            kind = colour;
            parity = 0;
            return;
        }
        Corner& c = corners[cornerCount++];
        const uint8_t bytes[3] = {p.x, p.y, p.z};
        // A byte 10 with offset -2 and scale 0.5 gives (10 + 2) * 0.5 = 6.
        for (int axis = 0; axis < 3; ++axis)
            c.position[axis] = (float(bytes[axis]) - frame.offset[axis]) * frame.scale[axis];
        c.u = j < mesh.texU.count ? mesh.texU.data[j] : 0.0f;
        c.v = j < mesh.texV.count ? -mesh.texV.data[j] : 0.0f;
        // Welding packs the bytes into one key, so x 1, y 2, z 3 gives 0x030201, and every entry
        // at that position in the frame shares one sum.
        uint32_t key = weld ? (uint32_t(p.x) | uint32_t(p.y) << 8 | uint32_t(p.z) << 16) : uint32_t(j);
        c.accumulator = accumulatorFor(key);
        entryAccumulator[size_t(j)] = c.accumulator;
        if (cornerCount == 3) triangle();
    }

    void triangle() {
        // The window keeps corner order as it slides, so the winding alternates along a strip and
        // its odd triangles have the normal negated; fans still toggle parity but never flip.
        bool reversed = false;
        if (kind == MARKER_LIST) {
            parity = 0;
        } else {
            reversed = kind == MARKER_STRIP && parity == 1;
            parity ^= 1;
        }
        const Corner& c0 = corners[0];
        const Corner& c1 = corners[1];
        const Corner& c2 = corners[2];
        if (normals) {
            float a[3], b[3];
            for (int axis = 0; axis < 3; ++axis) {
                a[axis] = c2.position[axis] - c1.position[axis];
                b[axis] = c1.position[axis] - c0.position[axis];
            }
            // Not normalised: a larger face adds a longer vector and weighs more in each corner's
            // sum.
            float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            if (reversed)
                for (float& x : n) x = -x;
            for (const Corner* c : {&c2, &c1, &c0}) addTo(accumulators[size_t(c->accumulator)].normal, n);
        }
        if (tangents) {
            float e1[3], e2[3];
            for (int axis = 0; axis < 3; ++axis) {
                e1[axis] = c1.position[axis] - c0.position[axis];
                e2[axis] = c2.position[axis] - c0.position[axis];
            }
            float du1 = c1.u - c0.u, dv1 = c1.v - c0.v;
            float du2 = c2.u - c0.u, dv2 = c2.v - c0.v;
            float det = du1 * dv2 - dv1 * du2;
            // With |det| at most 1e-5 the face reuses the last tangent frame computed, or zero if
            // none yet. Example: e1 (1,0,0), e2 (0,1,0), du1 1, dv1 0, du2 0, dv2 1 give det 1, T
            // (1,0,0) and B (0,1,0).
            if (std::fabs(det) > 1e-5f) {
                for (int axis = 0; axis < 3; ++axis) {
                    previousT[axis] = (e1[axis] * dv2 - e2[axis] * dv1) / det;
                    previousB[axis] = (e2[axis] * du1 - e1[axis] * du2) / det;
                }
            }
            for (const Corner* c : {&c0, &c1, &c2}) {
                addTo(accumulators[size_t(c->accumulator)].tangent, previousT);
                addTo(accumulators[size_t(c->accumulator)].bitangent, previousB);
            }
        }
        if (kind == MARKER_LIST) {
            cornerCount = 0;
        } else {
            // A fan keeps corner 0 as the hub; every other kind keeps the last two corners in
            // order.
            if (kind != MARKER_FAN) corners[0] = corners[1];
            corners[1] = corners[2];
            cornerCount = 2;
        }
    }

    const MeshObject& mesh;
    FrameGroup& frame;
    const bool weld, normals, tangents;
    uint32_t& kind;
    float* previousT;
    float* previousB;
    Corner corners[3] = {};
    int32_t cornerCount = 0;
    int parity = 0;
    std::vector<Accumulator> accumulators;
    std::unordered_map<uint32_t, int32_t> byKey;
    std::vector<int32_t> entryAccumulator;
};

}  // namespace

void MeshObject::computeNormals(bool wantNormals, bool weldByPosition, bool wantTangents) {
    // Frame 0 needs an entry, since its first entry is read next.
    if (frames.count < 1 || frames.data[0].packed.count == 0) return;
    const PackedVertex& first = frames.data[0].packed.data[0];
    const bool normals = wantNormals && normalsValid == 0;
    // Row 0 is also a tangent the faces can give: the flag, not the row,
    // says they were computed, or every draw asking for them would compile.
    const bool tangents =
        wantTangents && tangentsValid == 0 && first.tangentIndex == 0 && first.bitangentIndex == 0;
    if (!normals && !tangents) return;
    // Set even when only tangents are computed, so a later call for normals alone returns at once.
    normalsValid = 1;
    if (tangents) tangentsValid = 1;
    // Shared by every frame in order, so entries before a frame's first marker continue the
    // previous frame's group.
    uint32_t kind = MARKER_LIST;
    float previousT[3] = {0, 0, 0}, previousB[3] = {0, 0, 0};
    for (int32_t i = 0; i < frames.count; ++i)
        FrameWalk(*this, frames.data[i], weldByPosition, normals, tangents, kind, previousT, previousB).run();
    compile();
}

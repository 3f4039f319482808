// Quantising float streams into packed frames.
#include "engine3d/mesh_object.h"
#include "engine3d/normal_table.h"

#include <cmath>

namespace {

// The byte for a quantised coordinate: rounded to the nearest step and held
// to 0..255, so the axis minimum gives 0 and the maximum 255 (a value just
// below 255.0 must not truncate to 254). NaN gives 0.
uint8_t quantise(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return uint8_t(std::lround(value));
}

void quantisation(const DynArray<RenderVertex>& stream, FrameGroup& frame) {
    for (int axis = 0; axis < 3; ++axis) {
        float lowest = 0.0f, highest = 0.0f;
        bool seen = false;
        for (int32_t k = 0; k < stream.count; ++k) {
            const RenderVertex& e = stream.data[k];
            if (!isStreamVertex(e.colour)) continue;
            float c = e.position[axis];
            if (!seen) {
                lowest = highest = c;
                seen = true;
            } else {
                if (c < lowest) lowest = c;
                if (c > highest) highest = c;
            }
        }
        float scale = (highest - lowest) / 255.0f;
        if (scale == 0.0f) scale = 1.0f;
        frame.scale[axis] = scale;
        frame.offset[axis] = -lowest / scale;
    }
}

}  // namespace

void MeshObject::packFrames() {
    texU.clear();
    texV.clear();
    uint8_t last[4] = {0, 0, 0, 0};  // x, y, z, normal of the last vertex packed
    for (int32_t i = 0; i < frames.count; ++i) {
        FrameGroup& frame = frames.data[i];
        const DynArray<RenderVertex>& stream = frame.polygonStream;
        frame.packed.resetCount();
        quantisation(stream, frame);
        // An empty stream reserves nothing: a first block is 512 entries.
        if (stream.count > 0) {
            if (i == 0) {
                floatArrayReserve(texU, stream.count);
                floatArrayReserve(texV, stream.count);
            }
            frame.packed.reserve(stream.count);
        }
        for (int32_t k = 0; k < stream.count; ++k) {
            const RenderVertex& e = stream.data[k];
            PackedVertex p{};
            p.colourIndex = colourTableIndex(colours, e.colour);
            if (isStreamVertex(e.colour)) {
                last[3] = nearestTableNormal(e.normal);
                for (int axis = 0; axis < 3; ++axis)
                    last[axis] = quantise(e.position[axis] / frame.scale[axis] + frame.offset[axis]);
            }
            p.x = last[0];
            p.y = last[1];
            p.z = last[2];
            p.normalIndex = last[3];
            if (i == 0) {
                texU.add(e.u);
                texV.add(e.v);
            }
            frame.packed.add(p);
        }
        frame.polygonStream.resetCount();
    }
    normalsValid = 0;
    tangentsValid = 0;
    compiled = 0;
}

// Small meshes and helpers shared by the mesh tests: streams built entry by
// entry, display-list operations that record what they were asked, and the
// bytes of little-endian words and floats for hand-made files.
#pragma once

#include "engine3d/mesh_display_lists.h"
#include "engine3d/mesh_object_x.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline RenderVertex streamVertex(float x, float y, float z, uint32_t colour = 0x00FFFFFFu) {
    RenderVertex e;
    std::memset(&e, 0, sizeof e);
    e.position[0] = x;
    e.position[1] = y;
    e.position[2] = z;
    e.colour = colour;
    e.r = e.g = e.b = 1.0f;
    return e;
}

inline RenderVertex streamMarker(uint32_t marker) { return streamVertex(0, 0, 0, marker); }

inline RenderVertex withUv(RenderVertex e, float u, float v) {
    e.u = u;
    e.v = v;
    return e;
}

// A mesh of one frame whose polygon stream holds the entries, not packed yet.
inline MeshObjectX streamMesh(std::initializer_list<RenderVertex> entries) {
    MeshObjectX mesh;
    mesh.frames.add(FrameGroup());
    for (const RenderVertex& e : entries) mesh.frames.data[0].polygonStream.add(e);
    return mesh;
}

// Display lists as a renderer would hand them out, with every deletion kept.
struct RecordedLists {
    RecordedLists() {
        instance = this;
        setMeshDisplayListOps(&ops);
    }
    ~RecordedLists() {
        setMeshDisplayListOps(nullptr);
        instance = nullptr;
    }
    static int32_t compileFrame(const DynArray<RenderVertex>&) { return ++instance->lastId; }
    static void deleteList(int32_t id) { instance->deleted.push_back(id); }

    static inline RecordedLists* instance = nullptr;
    MeshDisplayListOps ops{&RecordedLists::compileFrame, &RecordedLists::deleteList};
    int32_t lastId = 0;
    std::vector<int32_t> deleted;
};

struct Bytes {
    Bytes& word(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& real(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return word(bits);
    }
    Bytes& raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The 8-byte version field.
    Bytes& version(double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        data.insert(data.end(), b, b + 8);
        return *this;
    }
    std::vector<uint8_t> data;
};

#include <gtest/gtest.h>

#include <string>

struct LoadOutcome {
    int result;
    std::string printed;
};

inline LoadOutcome loadPrinting(MeshObject& mesh, const std::string& path, bool expand = false) {
    testing::internal::CaptureStdout();
    int result = mesh.load(path.c_str(), expand);
    return {result, testing::internal::GetCapturedStdout()};
}

inline bool meshIsEmpty(const MeshObject& mesh) {
    return mesh.frames.count == 0 && mesh.colours.count == 0 && mesh.texU.count == 0 && mesh.texV.count == 0 &&
           mesh.normalsValid == 0;
}

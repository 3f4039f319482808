/*
 * Builds small meshes for the object-file tests and writes them through the mesh's own save,
 * aborting the process when save returns anything but 1. The squares helper gives every frame one
 * four-vertex strip with UVs at a depth equal to the frame index, then packs the frames before
 * saving. squareObjectBytes runs the same writer on a fresh temporary file, reads it back byte by
 * byte and removes it.
 */
#include "tests/engine3d/scene_files.h"

#include "engine3d/mesh_object_x.h"
#include "tests/engine3d/mesh_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

const char* const TEXT_TRIANGLE = "VXMA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";

namespace {

void saveOrAbort(const MeshObjectX& mesh, const std::string& path) {
    if (mesh.save(path.c_str()) != 1) std::abort();
}

MeshObjectX squares(int32_t frames, float size) {
    MeshObjectX mesh;
    for (int32_t f = 0; f < frames; ++f) {
        FrameGroup& frame = addEmptyFrame(mesh.frames);
        // With size 1, frame 2 spans (±1, ±1, 2), so each frame has distinct bounds.
        const float z = float(f);
        frame.polygonStream.add(streamMarker(MARKER_STRIP));
        frame.polygonStream.add(withUv(streamVertex(-size, -size, z), 0, 0));
        frame.polygonStream.add(withUv(streamVertex(size, -size, z), 1, 0));
        frame.polygonStream.add(withUv(streamVertex(-size, size, z), 0, 1));
        frame.polygonStream.add(withUv(streamVertex(size, size, z), 1, 1));
    }
    mesh.packFrames();
    return mesh;
}

}  // namespace

void writeSquareObject(const std::string& path, int32_t frames, float size) {
    saveOrAbort(squares(frames, size), path);
}

std::vector<uint8_t> squareObjectBytes(int32_t frames, float size) {
    // mkstemp rewrites the Xs in place, so this must be a writable array.
    char pattern[] = "/tmp/square-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    ::close(fd);
    writeSquareObject(pattern, frames, size);
    std::vector<uint8_t> bytes;
    // If the file can't be reopened, the result is an empty vector, not an abort.
    if (FILE* f = std::fopen(pattern, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    std::remove(pattern);
    return bytes;
}

void writeMarkerOnlyObject(const std::string& path) {
    MeshObjectX mesh;
    addEmptyFrame(mesh.frames).polygonStream.add(streamMarker(MARKER_STRIP));
    mesh.packFrames();
    saveOrAbort(mesh, path);
}

void writeFramelessObject(const std::string& path) { saveOrAbort(MeshObjectX(), path); }

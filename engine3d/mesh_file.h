// The 3D object file: the layout of its binary form, and the text form's
// parse result with the steps that read it into a mesh. MeshObject::load
// and MeshObject::save (mesh_object.h) are the entry points.
#pragma once

#include "engine3d/mesh_object.h"

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr uint32_t VXM_MAGIC = 0x00C6B317u;
constexpr double VXM_VERSION = 1.02;
constexpr size_t VXM_HEADER_BYTES = 24;       // magic, version, three counts
constexpr size_t VXM_FRAME_HEADER_BYTES = 28;  // vertexCount, offset, scale
constexpr size_t VXM_RECORD_BYTES = 8;         // x y z normal colour, 3 zeros
static_assert(sizeof(double) == 8 && sizeof(float) == 4 && sizeof(uint32_t) == 4,
              "the file's floats, doubles and words");

// The text form's version limit, compared as floats.
constexpr float VXM_TEXT_VERSION = 1.1f;
constexpr int32_t TEXT_TOKEN_CAPACITY = 1024;  // 1023 characters and the NUL
// Frames of either form: every frame that holds an entry takes its storage
// in blocks of 512 entries, so a small file must not ask for many.
constexpr int32_t VXM_MAX_FRAMES = 1 << 10;
// Bounds on what a text file may ask for, since a few bytes can ask for any
// count: the texture pairs, the faces, the corners of all faces and the
// vertices of all frames each, and the stream entries of all frames
// together.
constexpr int32_t TEXT_MAX_LIST_ENTRIES = 1 << 18;
constexpr int64_t TEXT_MAX_STREAM_ENTRIES = 1 << 18;
// The line printed before "# read error" when a file passes one of them.
constexpr const char* VXM_TOO_LARGE = "Too many entries in the .vxm file.";
// The line printed before "# read error" when a text file ends before the
// last number its counts call for (a file cut short).
constexpr const char* VXM_ENDS_EARLY = "The .vxm file ends early.";

// The parse result keeps its lists in vectors sized to what was read: a
// block of 512 entries for every face and frame would let a small file ask
// for far more memory than it holds.
struct TextFace {
    int32_t r = 0, g = 0, b = 0;
    std::vector<int32_t> vertexIndices;
    std::vector<int32_t> texIndices;
};

struct TextVertex {
    float x, y, z, nx, ny, nz;
};

struct TexPair {
    float u, v;
};

struct TextObjectData {
    char token[TEXT_TOKEN_CAPACITY] = {};
    std::vector<TextFace> faces;
    std::vector<TexPair> texCoords;
    std::vector<std::vector<TextVertex>> frames;
    // The line naming why the last read failed, for the causes that have one
    // (VXM_TOO_LARGE, VXM_ENDS_EARLY; null otherwise).
    const char* problem = nullptr;
};

// The next token's value as a float (0 when there is none); its text is in
// token. A token longer than the buffer keeps its first 1023 characters.
float readTextToken(char* token, FILE* stream);
// 1 when the text form was read into data, 0 otherwise.
int readTextObject(TextObjectData& data, const char* path);
// 1, or 0 when a corner's index is out of range or the data passes the
// limits the reader holds a file to.
int textObjectToMesh(const TextObjectData& data, MeshObject& mesh);

// The text form of the 3D object file: whitespace-separated tokens with
// '#' comments, read into a TextObjectData and turned into float streams.
#include "engine3d/mesh_file.h"
#include "engine3d/vertex_colour.h"
#include "files/fopen_case.h"
#include "values/number_text.h"
#include "values/saturate.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

bool isBlank(int c) { return c == '\t' || c == ' ' || c == '\n' || c == '\r'; }

// A double outside the float range becomes an infinity of its sign rather
// than an undefined conversion.
float toFloat(double value) {
    if (value > double(FLT_MAX)) return INFINITY;
    if (value < -double(FLT_MAX)) return -INFINITY;
    return float(value);
}

// Tokens as numbers, noting the first one the file ends before: a file cut
// short would otherwise read its missing numbers as 0 and load as another
// mesh.
class TokenStream {
public:
    TokenStream(FILE* file, TextObjectData& data) : file(file), data(data) {}
    float number() {
        float value = readTextToken(data.token, file);
        if (data.token[0] == 0) data.problem = VXM_ENDS_EARLY;
        return value;
    }
    int32_t integer() { return doubleToInt32(double(number())); }
    // Whether every number so far was in the file.
    bool whole() const { return data.problem != VXM_ENDS_EARLY; }
    // A count (negative: none), false when it is missing or passes the limit.
    bool count(int32_t& n, int64_t limit) {
        n = integer();
        if (n < 0) n = 0;
        if (!whole()) return false;
        if (n > limit) {
            data.problem = VXM_TOO_LARGE;
            return false;
        }
        return true;
    }
    // The first token, which is compared as text: a file that ends inside
    // it, or before it, holds no more than the start of "VXMA".
    bool magic() {
        number();
        if (std::strcmp(data.token, "VXMA") == 0) return true;
        if (std::feof(file) && std::strncmp(data.token, "VXMA", std::strlen(data.token)) == 0)
            data.problem = VXM_ENDS_EARLY;
        return false;
    }

private:
    FILE* file;
    TextObjectData& data;
};

bool readBody(TokenStream& in, TextObjectData& data, bool withNormals) {
    int32_t texCount;
    if (!in.count(texCount, TEXT_MAX_LIST_ENTRIES)) return false;
    data.texCoords.reserve(size_t(texCount));
    for (int32_t i = 0; i < texCount && in.whole(); ++i) {
        float u = in.number();
        float v = in.number();
        data.texCoords.push_back({u, v});
    }

    int32_t faceCount;
    if (!in.count(faceCount, TEXT_MAX_LIST_ENTRIES)) return false;
    data.faces.reserve(size_t(faceCount));
    int64_t corners = 0;
    for (int32_t i = 0; i < faceCount; ++i) {
        TextFace face;
        face.r = in.integer();
        face.g = in.integer();
        face.b = in.integer();
        int32_t n;
        if (!in.count(n, TEXT_MAX_LIST_ENTRIES - corners)) return false;
        corners += n;
        face.vertexIndices.reserve(size_t(n));
        face.texIndices.reserve(size_t(n));
        for (int32_t k = 0; k < n && in.whole(); ++k) {
            face.vertexIndices.push_back(in.integer());
            face.texIndices.push_back(in.integer());
        }
        data.faces.push_back(std::move(face));
    }

    // Every frame's stream holds a marker per face and an entry per corner.
    int32_t frameCount;
    if (!in.count(frameCount, VXM_MAX_FRAMES)) return false;
    if (int64_t(frameCount) * (faceCount + corners) > TEXT_MAX_STREAM_ENTRIES) {
        data.problem = VXM_TOO_LARGE;
        return false;
    }
    data.frames.reserve(size_t(frameCount));
    int64_t vertices = 0;
    for (int32_t i = 0; i < frameCount; ++i) {
        int32_t vertexCount;
        if (!in.count(vertexCount, TEXT_MAX_LIST_ENTRIES - vertices)) return false;
        vertices += vertexCount;
        std::vector<TextVertex> frame;
        frame.reserve(size_t(vertexCount));
        for (int32_t k = 0; k < vertexCount && in.whole(); ++k) {
            TextVertex v{};
            v.x = in.number();
            v.y = in.number();
            v.z = in.number();
            if (withNormals) {
                v.nx = in.number();
                v.ny = in.number();
                v.nz = in.number();
            }
            frame.push_back(v);
        }
        data.frames.push_back(std::move(frame));
    }
    return in.whole();
}

RenderVertex blankEntry() {
    RenderVertex e;
    std::memset(&e, 0, sizeof e);
    return e;
}

}  // namespace

float readTextToken(char* token, FILE* stream) {
    int32_t length = 0;
    for (;;) {
        int c = std::fgetc(stream);
        if (c == EOF) break;
        if (isBlank(c)) {
            if (length > 0) break;
            continue;
        }
        if (c == '#') {
            // A comment runs to its line end, however long.
            do c = std::fgetc(stream);
            while (c != EOF && c != '\n');
            if (length > 0) break;
            continue;
        }
        // Past the buffer the token's bytes are read and dropped.
        if (length < TEXT_TOKEN_CAPACITY - 1) token[length++] = char(c);
    }
    token[length] = 0;
    return length == 0 ? 0.0f : toFloat(textToNumber(token));
}

int readTextObject(TextObjectData& data, const char* path) {
    data.faces.clear();
    data.texCoords.clear();
    data.frames.clear();
    data.problem = nullptr;
    FILE* file = fopen_case(path, "rb");
    if (file == nullptr) return 0;
    TokenStream in(file, data);
    bool ok = in.magic();
    float version = ok ? in.number() : 0.0f;
    ok = ok && in.whole() && !(version > VXM_TEXT_VERSION);
    ok = ok && readBody(in, data, !(version < VXM_TEXT_VERSION));
    std::fclose(file);
    return ok ? 1 : 0;
}

int textObjectToMesh(const TextObjectData& data, MeshObject& mesh) {
    mesh.clear(true);
    const bool withPairs = !data.texCoords.empty();
    // Every frame's stream holds a marker per face and an entry per corner:
    // reserved once, since growing it in steps would copy it over and over.
    int64_t entries = int64_t(data.faces.size());
    for (const TextFace& face : data.faces) entries += int64_t(face.vertexIndices.size());
    if (data.frames.size() > size_t(VXM_MAX_FRAMES) || int64_t(data.frames.size()) * entries > TEXT_MAX_STREAM_ENTRIES)
        return 0;
    if (!data.frames.empty()) mesh.frames.reserve(int32_t(data.frames.size()));
    for (const std::vector<TextVertex>& vertices : data.frames) {
        DynArray<RenderVertex>& stream = addEmptyFrame(mesh.frames).polygonStream;
        // An empty stream reserves nothing: a first block is 512 entries.
        if (entries > 0) renderVertexArrayReserve(stream, int32_t(entries));
        for (const TextFace& face : data.faces) {
            RenderVertex marker = blankEntry();
            marker.colour = MARKER_FAN;
            marker.r = marker.g = marker.b = 1.0f;
            stream.add(marker);
            uint32_t number = uint32_t(face.r & 255) | uint32_t(face.g & 255) << 8 | uint32_t(face.b & 255) << 16;
            VertexColour colour = packVertexColour(number);
            for (size_t k = 0; k < face.vertexIndices.size(); ++k) {
                int32_t vi = face.vertexIndices[k], ti = face.texIndices[k];
                if (vi < 0 || size_t(vi) >= vertices.size()) return 0;
                if (withPairs && (ti < 0 || size_t(ti) >= data.texCoords.size())) return 0;
                const TextVertex& v = vertices[size_t(vi)];
                RenderVertex e = blankEntry();
                e.position[0] = v.x;
                e.position[1] = v.y;
                e.position[2] = v.z;
                e.normal[0] = v.nx;
                e.normal[1] = v.ny;
                e.normal[2] = v.nz;
                if (withPairs) {
                    e.u = data.texCoords[size_t(ti)].u;
                    e.v = data.texCoords[size_t(ti)].v;
                }
                e.colour = colour.packed;
                e.r = colour.r;
                e.g = colour.g;
                e.b = colour.b;
                stream.add(e);
            }
        }
    }
    return 1;
}

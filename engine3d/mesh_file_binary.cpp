// Loading a 3D object file: the binary form read here, the text form handed
// to mesh_file_text.cpp. The file is outside input: every count is checked
// against the bytes that are left before anything is reserved for it.
#include "engine3d/mesh_file.h"
#include "engine3d/mesh_object_x.h"
#include "engine3d/normal_table.h"
#include "files/fopen_case.h"
#include "files/le32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// VERSION and TOO_LARGE each print their own line through failLoad; READ prints only the generic
// error lines.
enum class LoadFailure { NONE, VERSION, READ, TOO_LARGE };

// Reads little-endian words and floats while counting down the bytes left in the file, so any
// count can be checked against what remains before storage is reserved for it.
class BinaryReader {
public:
    BinaryReader(FILE* file, int64_t remaining) : file(file), remaining(remaining) {}

    // A failed or oversized read sets remaining to 0, so every later read fails as well and the
    // first failure does not need to be tracked separately.
    bool bytes(void* to, size_t count) {
        if (int64_t(count) > remaining || std::fread(to, 1, count, file) != count) {
            remaining = 0;
            return false;
        }
        remaining -= int64_t(count);
        return true;
    }
    bool word(int32_t& value) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        value = readLe32(b);
        return true;
    }
    bool real(float& value) {
        int32_t bits;
        if (!word(bits)) return false;
        // The little-endian word's bits are reinterpreted as the float.
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool reals(float* values, int n) {
        for (int i = 0; i < n; ++i)
            if (!real(values[i])) return false;
        return true;
    }
    // Whether count items of size bytes each can still be in the file.
    bool holds(int64_t count, int64_t size) const { return count >= 0 && count <= remaining / size; }
    int64_t left() const { return remaining; }

private:
    FILE* file;
    int64_t remaining;
};

bool markerRecord(const MeshObject& mesh, uint8_t colourIndex) {
    return isGroupMarker(mesh.colours.data[colourIndex]);
}

// Fills the frame the caller has just appended with addEmptyFrame; a frame may hold no more
// records than the file has texture pairs.
LoadFailure readFrame(BinaryReader& in, MeshObject& mesh, int32_t texCoordCount) {
    int32_t vertexCount;
    FrameGroup& frame = mesh.frames.data[mesh.frames.count - 1];
    if (!in.word(vertexCount) || !in.reals(frame.offset, 3) || !in.reals(frame.scale, 3)) return LoadFailure::READ;
    // holds refuses a negative count and any count whose 8-byte records would run past the bytes
    // left.
    if (vertexCount > texCoordCount || !in.holds(vertexCount, int64_t(VXM_RECORD_BYTES))) return LoadFailure::READ;
    // A file of several gigabytes could name more bytes than a 32-bit size holds.
    if (uint64_t(vertexCount) * VXM_RECORD_BYTES > SIZE_MAX) return LoadFailure::READ;
    std::vector<uint8_t> records(size_t(vertexCount) * VXM_RECORD_BYTES);
    if (!records.empty() && !in.bytes(records.data(), records.size())) return LoadFailure::READ;
    if (vertexCount > 0) frame.packed.reserve(vertexCount);
    for (int32_t k = 0; k < vertexCount; ++k) {
        const uint8_t* r = &records[size_t(k) * VXM_RECORD_BYTES];
        // Record bytes 0 to 4 are x, y, z, the normal index and the colour index; bytes 5 to 7 are
        // not read.
        PackedVertex p{r[0], r[1], r[2], r[3], 0, 0, r[4]};
        if (p.colourIndex >= mesh.colours.count) return LoadFailure::READ;
        // A normal index past the table is allowed only on a record whose colour is a group
        // marker.
        if (p.normalIndex >= NORMAL_TABLE_ROWS && !markerRecord(mesh, p.colourIndex)) return LoadFailure::READ;
        frame.packed.add(p);
    }
    return LoadFailure::NONE;
}

// resetCount empties the stream while keeping its storage, and the stream then gets one entry per
// packed record.
void expandFrame(const MeshObject& mesh, FrameGroup& frame) {
    frame.polygonStream.resetCount();
    if (frame.packed.count > 0) renderVertexArrayReserve(frame.polygonStream, frame.packed.count);
    for (int32_t k = 0; k < frame.packed.count; ++k) frame.polygonStream.add(expandPackedVertex(mesh, frame, k));
}

// The caller has already read the 4-byte magic, so reading starts at byte 4 and remaining is the
// file size less 4.
LoadFailure readBinary(FILE* file, MeshObject& mesh, bool expand) {
    int64_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0) size = int64_t(ftello(file));
    if (size < 4 || fseeko(file, 4, SEEK_SET) != 0) return LoadFailure::READ;
    BinaryReader in(file, size - 4);

    uint8_t versionBytes[8];
    // The version and the counts are both read before either is checked, so a wrong version is
    // reported as VERSION even when the counts are cut off.
    bool versionRead = in.bytes(versionBytes, 8);
    int32_t frameCount = 0, colourCount = 0, texCoordCount = 0;
    bool countsRead = in.word(frameCount) && in.word(colourCount) && in.word(texCoordCount);
    double version = 0.0;
    std::memcpy(&version, versionBytes, 8);
    // Exactly 1.02: a NaN compares unequal too.
    if (!versionRead || !(version == VXM_VERSION)) return LoadFailure::VERSION;
    if (!countsRead || frameCount < 0 || colourCount < 0 || texCoordCount < 0) return LoadFailure::READ;
    // This is the least the rest of the file can hold, computed in 64 bits: with 3 colours, 5
    // pairs and 2 frames, 12 + 40 + 56 = 108 bytes must remain.
    const int64_t needed = int64_t(colourCount) * 4 + int64_t(texCoordCount) * 8 +
                           int64_t(frameCount) * int64_t(VXM_FRAME_HEADER_BYTES);
    if (needed > in.left()) return LoadFailure::READ;
    // Because the byte check comes first, a short file reports READ rather than TOO_LARGE.
    if (frameCount > VXM_MAX_FRAMES) return LoadFailure::TOO_LARGE;

    floatArrayReserve(mesh.colours, colourCount);
    for (int32_t i = 0; i < colourCount; ++i) {
        int32_t colour;
        if (!in.word(colour)) return LoadFailure::READ;
        mesh.colours.add(uint32_t(colour));
    }
    floatArrayReserve(mesh.texU, texCoordCount);
    floatArrayReserve(mesh.texV, texCoordCount);
    for (int32_t k = 0; k < texCoordCount; ++k) {
        float uv[2];
        if (!in.reals(uv, 2)) return LoadFailure::READ;
        mesh.texU.add(uv[0]);
        mesh.texV.add(uv[1]);
    }
    mesh.frames.reserve(frameCount);
    for (int32_t i = 0; i < frameCount; ++i) {
        addEmptyFrame(mesh.frames);
        LoadFailure failure = readFrame(in, mesh, texCoordCount);
        if (failure != LoadFailure::NONE) return failure;
        if (expand) expandFrame(mesh, mesh.frames.data[i]);
    }
    // Binary records carry normal indices, so the normals count as valid without being computed.
    mesh.normalsValid = 1;
    return LoadFailure::NONE;
}

int failLoad(MeshObject& mesh, const char* path, LoadFailure failure, const char* problem) {
    if (failure == LoadFailure::VERSION) std::puts("Wrong .vxm version.");
    // TOO_LARGE replaces any problem line passed in.
    if (failure == LoadFailure::TOO_LARGE) problem = VXM_TOO_LARGE;
    if (problem != nullptr) std::puts(problem);
    std::puts("# read error");
    std::puts(path);
    mesh.clear(true);
    return 0;
}

}  // namespace

// The mesh is cleared before anything is read, so every failure leaves it empty; a file that
// cannot be opened returns 0 without printing anything.
int MeshObject::load(const char* path, bool expand) {
    clear(true);
    FILE* file = fopen_case(path, "rb");
    if (file == nullptr) return 0;
    uint8_t magic[4];
    // Anything that is not the 4-byte magic, including a file shorter than 4 bytes, is handed to
    // the text reader, which reopens the file from its start.
    bool binary = std::fread(magic, 1, 4, file) == 4 && uint32_t(readLe32(magic)) == VXM_MAGIC;
    if (binary) {
        LoadFailure failure = readBinary(file, *this, expand);
        std::fclose(file);
        return failure == LoadFailure::NONE ? 1 : failLoad(*this, path, failure, nullptr);
    }
    std::fclose(file);
    TextObjectData text;
    if (readTextObject(text, path) == 0 || textObjectToMesh(text, *this) == 0)
        return failLoad(*this, path, LoadFailure::READ, text.problem);
    // Only the text path needs packFrames, since it builds float streams; binary frames arrive
    // already packed.
    packFrames();
    return 1;
}

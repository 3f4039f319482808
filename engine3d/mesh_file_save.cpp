// Writing a mesh as the binary form of the 3D object file.
#include "engine3d/mesh_file.h"
#include "files/atomic_file.h"
#include "files/le32.h"

#include <cstring>
#include <vector>

namespace {

class ByteWriter {
public:
    void word(uint32_t value) {
        uint8_t b[4];
        writeLe32(b, int32_t(value));
        bytes.insert(bytes.end(), b, b + 4);
    }
    void real(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        word(bits);
    }
    void byte(uint8_t value) { bytes.push_back(value); }
    std::vector<uint8_t> bytes;
};

// 1.02 as the file stores it.
constexpr uint8_t VERSION_BYTES[8] = {0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F};

// One frame block; the records carry no tangent or bitangent indices.
void writeFrame(ByteWriter& out, const FrameGroup& frame) {
    out.word(uint32_t(frame.packed.count));
    for (float o : frame.offset) out.real(o);
    for (float s : frame.scale) out.real(s);
    for (int32_t k = 0; k < frame.packed.count; ++k) {
        const PackedVertex& p = frame.packed.data[k];
        const uint8_t record[VXM_RECORD_BYTES] = {p.x, p.y, p.z, p.normalIndex, p.colourIndex, 0, 0, 0};
        for (uint8_t b : record) out.byte(b);
    }
}

}  // namespace

int MeshObject::save(const char* path) const {
    // Pairs past the end of texV (never so in a mesh this code made) are 0.
    ByteWriter header;
    header.word(VXM_MAGIC);
    for (uint8_t b : VERSION_BYTES) header.byte(b);
    header.word(uint32_t(frames.count));
    header.word(uint32_t(colours.count));
    header.word(uint32_t(texU.count));
    for (int32_t i = 0; i < colours.count; ++i) header.word(colours.data[i]);
    for (int32_t k = 0; k < texU.count; ++k) {
        header.real(texU.data[k]);
        header.real(k < texV.count ? texV.data[k] : 0.0f);
    }
    AtomicFile file;
    bool written = file.open(path) && file.write(header.bytes.data(), header.bytes.size());
    // Frame by frame, so a large mesh is never held twice in memory.
    for (int32_t i = 0; written && i < frames.count; ++i) {
        ByteWriter block;
        writeFrame(block, frames.data[i]);
        written = file.write(block.bytes.data(), block.bytes.size());
    }
    written = written && file.commit();
    if (!written) {
        std::printf("can't write to file: %s\n", path);
        return 0;
    }
    return 1;
}

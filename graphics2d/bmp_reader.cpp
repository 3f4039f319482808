// The BMP reader. Every field of the file is outside input: sizes, offsets
// and the header length are checked against the file before anything is
// allocated or read, so a hostile file fails cleanly.
#include "graphics2d/image_rgba.h"

#include "files/fopen_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int64_t FILE_HEADER_SIZE = 14;
constexpr int64_t INFO_HEADER_SIZE = 40;
constexpr int64_t MASKS_SIZE = 12;  // red, green and blue masks of a bit-field file
constexpr uint32_t COMPRESSION_NONE = 0;
constexpr uint32_t COMPRESSION_BITFIELDS = 3;

class InputFile {
public:
    explicit InputFile(FILE* opened) : file(opened) {}
    ~InputFile() {
        if (file) std::fclose(file);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return file != nullptr; }
    bool readBytes(void* out, size_t n) { return std::fread(out, 1, n, file) == n; }
    bool readU8(uint8_t& v) { return readBytes(&v, 1); }
    bool readU16(uint16_t& v) {
        uint8_t b[2];
        if (!readBytes(b, 2)) return false;
        v = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }
    bool readU32(uint32_t& v) {
        uint8_t b[4];
        if (!readBytes(b, 4)) return false;
        v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool readS32(int32_t& v) {
        uint32_t u;
        if (!readU32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool seek(int64_t position) { return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0; }
    // The file's length, the read position left where it was; -1 when unknown.
    int64_t length() {
        const long here = std::ftell(file);
        if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(file);
        if (std::fseek(file, here, SEEK_SET) != 0) return -1;
        return end;
    }

private:
    FILE* file;
};

struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
};

bool readHeaders(InputFile& in, BmpHeader& h) {
    uint8_t b, m;
    uint32_t fileSize, ignored32;
    uint16_t reserved, planes;
    int32_t resolution;
    if (!in.readU8(b) || !in.readU8(m) || b != 'B' || m != 'M') return false;
    if (!in.readU32(fileSize) || !in.readU16(reserved) || !in.readU16(reserved) || !in.readU32(h.dataOffset))
        return false;
    return in.readU32(h.headerSize) && in.readS32(h.width) && in.readS32(h.height) && in.readU16(planes) &&
           in.readU16(h.bitsPerPixel) && in.readU32(h.compression) && in.readU32(ignored32) &&
           in.readS32(resolution) && in.readS32(resolution) && in.readU32(ignored32) && in.readU32(ignored32);
}

// Bit fields are accepted only when they say what plain 32-bit pixels mean
// anyway; the masks sit in a long header or right after a 40-byte one, and
// the read position is right after the 40 bytes when this is called.
bool compressionSupported(InputFile& in, const BmpHeader& h) {
    if (h.compression == COMPRESSION_NONE) return true;
    if (h.compression != COMPRESSION_BITFIELDS || h.bitsPerPixel != 32) return false;
    const int64_t masksEnd = FILE_HEADER_SIZE + INFO_HEADER_SIZE + MASKS_SIZE;
    if (masksEnd > h.dataOffset && masksEnd > FILE_HEADER_SIZE + h.headerSize) return false;
    uint32_t red, green, blue;
    if (!in.readU32(red) || !in.readU32(green) || !in.readU32(blue)) return false;
    return red == 0xFF0000u && green == 0xFF00u && blue == 0xFFu;
}

// The pixel block of one read. Pictures are read one after another, so a
// buffer of up to KEPT_BLOCK_BYTES is kept for the next read instead of being
// given back: fresh memory costs a page fault for every 4 KB that the file's
// bytes are copied into. Larger blocks are given back after their read.
constexpr size_t KEPT_BLOCK_BYTES = 1u << 20;

class PixelBlock {
public:
    explicit PixelBlock(size_t size) {
        if (size <= keptCapacity && kept) {
            bytes = std::move(kept);
        } else {
            kept.reset();
            keptCapacity = 0;
            bytes.reset(new (std::nothrow) uint8_t[size]);
        }
        capacity = bytes ? std::max(size, keptCapacity) : 0;
    }
    ~PixelBlock() {
        if (bytes && capacity <= KEPT_BLOCK_BYTES) {
            kept = std::move(bytes);
            keptCapacity = capacity;
        }
    }
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    uint8_t* get() const { return bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    static std::unique_ptr<uint8_t[]> kept;
    static size_t keptCapacity;
};

std::unique_ptr<uint8_t[]> PixelBlock::kept;
size_t PixelBlock::keptCapacity = 0;

// One row of the file into RGBA: palette indices, or B, G, R (and a byte
// that is ignored) per pixel.
template <int BYTES_PER_PIXEL>
void convertRow(const uint8_t* row, int64_t width, uint8_t* out, int32_t colourKey, const uint8_t (*palette)[4]) {
    const uint32_t key = static_cast<uint32_t>(colourKey);
    for (int64_t j = 0; j < width; ++j, row += BYTES_PER_PIXEL, out += 4) {
        const uint8_t* bgr = BYTES_PER_PIXEL == 1 ? palette[row[0]] : row;
        // The colour number, and the pixel as its R, G, B, A bytes: the
        // same word, opaque, or 0 for the key.
        const uint32_t colour = bgr[2] | static_cast<uint32_t>(bgr[1]) << 8 | static_cast<uint32_t>(bgr[0]) << 16;
        const uint32_t pixel = colour == key ? 0u : colour | 0xFF000000u;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(out, &pixel, sizeof pixel);  // R in the first byte
#else
        out[0] = static_cast<uint8_t>(pixel);
        out[1] = static_cast<uint8_t>(pixel >> 8);
        out[2] = static_cast<uint8_t>(pixel >> 16);
        out[3] = static_cast<uint8_t>(pixel >> 24);
#endif
    }
}

bool readBmp(InputFile& in, ImageRgba& image, int32_t colourKey) {
    BmpHeader h;
    if (!readHeaders(in, h)) return false;
    const int64_t fileLength = in.length();
    if (h.dataOffset < FILE_HEADER_SIZE + INFO_HEADER_SIZE || h.dataOffset > fileLength) return false;
    if (h.headerSize < INFO_HEADER_SIZE || FILE_HEADER_SIZE + h.headerSize > h.dataOffset) return false;
    if (!compressionSupported(in, h)) return false;
    if (h.bitsPerPixel != 8 && h.bitsPerPixel != 24 && h.bitsPerPixel != 32) return false;

    // A negative height marks a top-down file.
    const int64_t width = h.width;
    const int64_t rows = std::llabs(static_cast<int64_t>(h.height));
    const bool topDown = h.height < 0;
    if (!imageSizeFits(width, rows)) return false;
    const int64_t bytesPerPixel = h.bitsPerPixel / 8;
    const int64_t stride = (bytesPerPixel * width + 3) & ~int64_t{3};
    if (stride * rows > INT32_MAX || stride * rows > fileLength - h.dataOffset) return false;

    // The palette lies between the info header and the pixels; indices
    // past its stored entries read opaque black.
    uint8_t palette[256][4] = {};
    if (h.bitsPerPixel == 8) {
        const int64_t paletteStart = FILE_HEADER_SIZE + h.headerSize;
        int64_t entries = (h.dataOffset - paletteStart) / 4;
        if (entries > 256) entries = 256;
        if (!in.seek(paletteStart) || !in.readBytes(palette, static_cast<size_t>(entries) * 4)) return false;
    }

    // Read straight in: every byte of the block is read before it is used.
    const size_t blockSize = static_cast<size_t>(stride * rows);
    PixelBlock block(blockSize);
    if (!block.get() || !in.seek(h.dataOffset) || !in.readBytes(block.get(), blockSize)) return false;

    // Every output byte is written below.
    image.prepareUnset(static_cast<int32_t>(width), static_cast<int32_t>(rows));
    for (int64_t i = 0; i < rows; ++i) {
        const uint8_t* row = block.get() + (topDown ? i : rows - 1 - i) * stride;
        uint8_t* out = image.pixelAt(0, static_cast<int32_t>(i));
        switch (h.bitsPerPixel) {
        case 8:
            convertRow<1>(row, width, out, colourKey, palette);
            break;
        case 24:
            convertRow<3>(row, width, out, colourKey, palette);
            break;
        default:
            convertRow<4>(row, width, out, colourKey, palette);
            break;
        }
    }
    return true;
}

}  // namespace

int ImageRgba::loadBmp(const char* fileName, int32_t colourKey) {
    if (fileName) {
        InputFile in(fopen_case(fileName, "rb"));
        if (in.isOpen() && readBmp(in, *this, colourKey)) return 1;
    }
    free();
    return 0;
}

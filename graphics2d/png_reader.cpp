// The reader's state lives in one static record, so the functions that set
// libpng's error return point (setjmp) hold no object with a destructor:
// a longjmp out of libpng skips nothing that needs running.
#include "graphics2d/png_reader.h"

#include "graphics2d/image_rgba.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Deflate expands at most about 1032 times; a header promising more
// decoded bytes than the file could hold is not believed.
constexpr int64_t DEFLATE_MAX_RATIO = 1032;
// Extra decoded bytes allowed in sizesBelievable on top of the file length times
// DEFLATE_MAX_RATIO, whatever the file length.
constexpr int64_t DECODE_SLACK = 65536;
// Bytes allocated past the last row in readPngRows, outside the range of every row pointer.
constexpr int64_t ROW_BUFFER_EXTRA = 72;

// Holds only pointers and plain values, so the memset in destroyReader puts it back in its
// starting state; png stays null while no reader is open, which readPngRows checks.
struct PngReader {
    FILE* file;
    png_structp png;
    png_infop info;
    png_bytep pixels;
    png_bytepp rows;
    int64_t fileLength;
    PngImageInfo header;
};

// A zero-initialised static, so the destroyReader at the start of the first openPng finds nothing
// to release.
PngReader reader;

// Releases each resource only when it is present, then zeroes the record, so a second call, or a
// call on a reader never opened, does nothing; info is passed only once it has been made.
void destroyReader() {
    if (reader.png) png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    if (reader.file) std::fclose(reader.file);
    delete[] reader.pixels;
    delete[] reader.rows;
    std::memset(&reader, 0, sizeof reader);
}

// Rewinds to the start after measuring, so libpng reads from byte 0; -1 when either seek fails
// (ftell itself gives -1 on failure).
int64_t fileLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return end;
}

// 0 for a header whose decoded rows could not have come from a file this
// long, or whose rows or RGBA image would pass the decoded-size cap.
int sizesBelievable(int64_t rawRowBytes, const PngImageInfo& h) {
    const int64_t height = h.height;
    if (h.width <= 0 || height <= 0) return 0;
    // Each stored row has one extra filter byte. Example: a 1000-byte file allows 1000 x 1032 +
    // 65536 = 1,097,536 bytes, so 300 rows of 4000 raw bytes (4001 x 300 = 1,200,300) are refused.
    if ((rawRowBytes + 1) * height > reader.fileLength * DEFLATE_MAX_RATIO + DECODE_SLACK) return 0;
    if (static_cast<int64_t>(h.rowBytes) * height > PNG_DECODED_MAX_BYTES) return 0;
    // The cap is 8,388,608 bytes: 2048 x 1024 RGBA pixels pass exactly, a width of 2049 fails.
    if (static_cast<int64_t>(h.width) * height * 4 > PNG_DECODED_MAX_BYTES) return 0;
    return imageSizeFits(h.width, height) ? 1 : 0;
}

void setTransformations(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    // Interlaced files are handled by png_read_image; saying so up front
    // keeps libpng from warning about it.
    png_set_interlace_handling(png);
    // Comes after every png_set call, so the row bytes, channels and depth read afterwards
    // describe the transformed rows.
    png_read_update_info(png, info);
}

// The header checks; 0 on failure, with libpng's structures still open.
int checkHeader(const char* fileName, png_structp png, png_infop info) {
    // Checked after the transformations: grey with alpha keeps 2 channels and is refused here.
    const int channels = png_get_channels(png, info);
    if (channels != 1 && channels != 3 && channels != 4) return 0;
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth != 8) {
        std::printf("File %s has bit depth %d.\n", fileName, bitDepth);
        std::puts("Only bit depth of 8 is supported.");
        return 0;
    }
    const int colourType = png_get_color_type(png, info);
    if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB &&
        colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        std::printf("File %s has unsupported color type.\n", fileName);
        std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
        return 0;
    }
    if (png_get_image_height(png, info) == 0) return 0;
    return 1;
}

// A libpng error in any call below, including those in setTransformations, jumps back to the
// setjmp and gives 0; libpng's structures are left for openPng to destroy.
int readHeader(const char* fileName) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png))) return 0;
    png_init_io(png, reader.file);
    png_read_info(png, info);
    // Taken before the transformations: the row size as stored, which the compressed data must
    // inflate to.
    const int64_t rawRowBytes = static_cast<int64_t>(png_get_rowbytes(png, info));
    setTransformations(png, info);
    if (!checkHeader(fileName, png, info)) return 0;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Values past INT32_MAX are refused before they are narrowed into the header.
    if (width > INT32_MAX || height > INT32_MAX || rowBytes > INT32_MAX) return 0;
    reader.header.width = static_cast<int32_t>(width);
    reader.header.height = static_cast<int32_t>(height);
    reader.header.rowBytes = static_cast<int32_t>(rowBytes);
    reader.header.channels = png_get_channels(png, info);
    return sizesBelievable(rawRowBytes, reader.header);
}

// Its own function so that the setjmp frame wraps only png_read_image; a libpng error returns 0
// here.
int decodeRows() {
    if (setjmp(png_jmpbuf(reader.png))) return 0;
    png_read_image(reader.png, reader.rows);
    return 1;
}

}  // namespace

// Every failing step ends in destroyReader, and info is written only on success.
int openPng(const char* fileName, PngImageInfo* info) {
    destroyReader();
    if (!fileName) return 0;
    reader.file = std::fopen(fileName, "rb");
    if (!reader.file) return 0;
    reader.fileLength = fileLength(reader.file);
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.info || reader.fileLength < 0 || !readHeader(fileName)) {
        destroyReader();
        return 0;
    }
    *info = reader.header;
    return 1;
}

const uint8_t* readPngRows() {
    if (!reader.png) return nullptr;
    const size_t rowBytes = static_cast<size_t>(reader.header.rowBytes);
    const size_t height = static_cast<size_t>(reader.header.height);
    // Row i starts at i x rowBytes, row 0 first, so the rows lie top-down: rowBytes 300 and height
    // 2 give a 672-byte buffer with row 1 at byte 300.
    reader.pixels = new png_byte[rowBytes * height + ROW_BUFFER_EXTRA];
    reader.rows = new png_bytep[height];
    for (size_t i = 0; i < height; ++i) reader.rows[i] = reader.pixels + i * rowBytes;
    if (!decodeRows()) {
        destroyReader();
        return nullptr;
    }
    return reader.pixels;
}

int closePng() {
    destroyReader();
    return 1;
}

int ImageRgba::loadPng(const char* fileName, int32_t colourKey) {
    PngImageInfo info;
    if (!openPng(fileName, &info)) return 0;
    const uint8_t* rows = readPngRows();
    // The reader is already closed, and the image has not been touched yet.
    if (!rows) return 0;
    // sizesBelievable has already passed imageSizeFits, so the int32 byte count in prepareUnset
    // cannot overflow.
    prepareUnset(info.width, info.height);
    for (int32_t y = 0; y < info.height; ++y) {
        const uint8_t* in = rows + static_cast<size_t>(y) * static_cast<size_t>(info.rowBytes);
        uint8_t* out = pixelAt(0, y);
        for (int32_t x = 0; x < info.width; ++x, out += 4) {
            if (info.channels == 4) {
                // Four channels are copied as they are: the file's alpha is kept and the colour
                // key is not applied.
                std::memcpy(out, in, 4);
                in += 4;
            } else if (info.channels == 3) {
                putKeyedPixel(out, in[0], in[1], in[2], colourKey);
                in += 3;
            } else {
                // A grey byte fills R, G and B, always opaque; the key is not applied to grey
                // pictures.
                out[0] = out[1] = out[2] = *in++;
                out[3] = 255;
            }
        }
    }
    // Frees the decoded rows, so rows must not be read past this point.
    closePng();
    return 1;
}

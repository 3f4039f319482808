/*
 * Builds BMP file bytes from a BmpFixture for the reader tests. It writes the info header first,
 * pads it with zeros to headerSize, then appends any masks, the palette, and the pixel rows padded
 * to a 4-byte stride. The 14-byte file header goes in front last, because its size and data-offset
 * fields depend on everything that follows. patchLittleEndian writes both the builder's own fields
 * and the damage the tests apply later.
 */
#include "tests/graphics2d/bmp_builder.h"

#include <cstdlib>

void patchLittleEndian(std::string& file, size_t position, uint32_t value, int n) {
    // Writes the lowest byte first. position + n must already lie inside the string, because the
    // string is never grown here.
    for (int i = 0; i < n; ++i) file[position + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

namespace {

void put(std::string& out, uint32_t value, int n) {
    // Grows the string by n bytes, then fills the new tail.
    out.resize(out.size() + static_cast<size_t>(n));
    patchLittleEndian(out, out.size() - static_cast<size_t>(n), value, n);
}

}  // namespace

std::string buildBmp(const BmpFixture& f) {
    const int32_t rows = std::abs(f.height);
    const int32_t bytesPerPixel = f.bitsPerPixel / 8;
    // Rounds row bytes up to a multiple of 4. For example, 5 pixels at 24 bits is 15 bytes, which
    // becomes 16.
    const int32_t stride = (bytesPerPixel * f.width + 3) & ~3;
    std::string header;
    put(header, f.headerSize, 4);
    put(header, static_cast<uint32_t>(f.width), 4);
    put(header, static_cast<uint32_t>(f.height), 4);
    put(header, 1, 2);
    put(header, f.bitsPerPixel, 2);
    put(header, f.compression, 4);
    put(header, static_cast<uint32_t>(stride * rows), 4);
    put(header, 2835, 4);
    put(header, 2835, 4);
    put(header, static_cast<uint32_t>(f.palette.size()), 4);
    put(header, 0, 4);
    // Longer headers carry the masks (when given) and zeros.
    header.resize(f.headerSize, '\0');
    for (uint32_t m : f.masksAfterHeader) put(header, m, 4);
    for (const Rgb& c : f.palette) {
        header.push_back(static_cast<char>(c.b));
        header.push_back(static_cast<char>(c.g));
        header.push_back(static_cast<char>(c.r));
        header.push_back('\x7f');  // the fourth byte is not alpha
    }
    std::string pixels;
    for (int32_t fileRow = 0; fileRow < rows; ++fileRow) {
        // A positive height stores rows bottom-up, so file row 0 is y = rows - 1. A negative
        // height stores them top-down.
        const int32_t y = f.height < 0 ? fileRow : rows - 1 - fileRow;
        std::string row(static_cast<size_t>(stride), '\0');
        for (int32_t x = 0; x < f.width; ++x) {
            const Rgb c = f.pixel(x, y);
            char* p = &row[static_cast<size_t>(x * bytesPerPixel)];
            if (bytesPerPixel == 1) {
                // In 8-bit files the palette index travels in r.
                p[0] = static_cast<char>(c.r);
            } else {
                p[0] = static_cast<char>(c.b);
                p[1] = static_cast<char>(c.g);
                p[2] = static_cast<char>(c.r);
                if (bytesPerPixel == 4) p[3] = '\x01';  // ignored by readers that take no alpha
            }
        }
        pixels += row;
    }
    std::string file = "BM";
    put(file, static_cast<uint32_t>(14 + header.size() + pixels.size()), 4);
    put(file, 0, 4);
    // The data offset counts everything before the pixels. For example, 14 + 40 = 54 with no
    // palette or masks.
    put(file, static_cast<uint32_t>(14 + header.size()), 4);
    return file + header + pixels;
}

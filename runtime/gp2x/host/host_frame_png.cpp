#include "runtime/gp2x/host/host_frame_png.h"

#include "runtime/gp2x/host/host_display.h"
#include "runtime/gp2x/host/host_log.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

struct PngFile {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

// Widens RGB565 to 8 bits a channel by repeating the high bits, so that
// 0x1F and 0x3F become 255 and 0 stays 0.
void toRgb8(const uint8_t* row, uint8_t* out) {
    for (uint32_t x = 0; x < SCREEN_W; ++x) {
        uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        out[3 * x] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[3 * x + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        out[3 * x + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
}

bool write(PngFile& f, const uint8_t* pixels) {
    std::vector<uint8_t> rgb(SCREEN_W * SCREEN_H * 3);
    std::vector<png_bytep> rows(SCREEN_H);
    for (uint32_t y = 0; y < SCREEN_H; ++y) {
        toRgb8(pixels + y * SCREEN_W * 2, &rgb[y * SCREEN_W * 3]);
        rows[y] = &rgb[y * SCREEN_W * 3];
    }
    if (setjmp(png_jmpbuf(f.png))) return false;
    png_init_io(f.png, f.file);
    // A run may write thousands of frames: the fastest compression and no
    // row filters keep the writing from dwarfing the drawing (the screen's
    // flat areas still compress well).
    png_set_compression_level(f.png, 1);
    png_set_filter(f.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(f.png, f.info, SCREEN_W, SCREEN_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(f.png, f.info);
    png_write_image(f.png, rows.data());
    png_write_end(f.png, nullptr);
    return true;
}

}  // namespace

bool writeFramePng(const std::string& path, const uint8_t* pixels) {
    PngFile f;
    f.file = std::fopen(path.c_str(), "wb");
    if (!f.file) {
        hostLog("cannot write frame %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (f.png) f.info = png_create_info_struct(f.png);
    bool ok = f.png && f.info && write(f, pixels) && std::fflush(f.file) == 0;
    if (!ok) hostLog("cannot write frame %s", path.c_str());
    return ok;
}

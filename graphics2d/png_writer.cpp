// The PNG writer. The function that sets libpng's error return point gets
// everything it needs ready-made and holds no object with a destructor.
#include "graphics2d/image_rgba.h"

#include "files/atomic_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

int writeImage(FILE* file, png_structp png, png_infop info, png_bytepp rows, int32_t width, int32_t height) {
    if (setjmp(png_jmpbuf(png))) return 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return 1;
}

}  // namespace

int savePngRgba(const char* fileName, const uint32_t* pixels, int32_t width, int32_t height) {
    if (!fileName || !pixels || width <= 0 || height <= 0) return 0;
    AtomicFile file;
    if (!file.open(fileName)) return 0;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t i = 0; i < height; ++i) {
        // libpng only reads through the row pointers.
        rows[static_cast<size_t>(i)] =
            reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + static_cast<size_t>(i) * width));
    }
    int result = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) result = writeImage(file.stream(), png, info, rows.data(), width, height);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // libpng's own stdio writes leave their failures in the stream's error
    // flag, which the commit looks at.
    if (result == 0) file.fail();
    return file.commit() ? result : 0;
}

#include "graphics2d/image_rgba.h"

#include "graphics2d/colour.h"

#include <cstring>

ImageRgba::~ImageRgba() { delete[] rgba; }

void ImageRgba::free() {
    delete[] rgba;
    rgba = nullptr;
    width = 0;
    height = 0;
    capacity = 0;
}

void ImageRgba::prepare(int32_t newWidth, int32_t newHeight) {
    const int32_t needed = newWidth * newHeight * 4;
    if (capacity < needed) {
        delete[] rgba;
        rgba = new uint8_t[static_cast<size_t>(needed)];
        capacity = needed;
    }
    width = newWidth;
    height = newHeight;
    std::memset(rgba, 0, static_cast<size_t>(needed));
}

void putKeyedPixel(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, int32_t colourKey) {
    if (rgbToColour(r, g, b) == colourKey) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 255;
}

bool imageSizeFits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= INT32_MAX / 4;
}

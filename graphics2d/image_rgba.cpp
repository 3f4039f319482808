#include "graphics2d/image_rgba.h"

#include <cstring>

ImageRgba::~ImageRgba() { delete[] rgba; }

void ImageRgba::free() {
    delete[] rgba;
    rgba = nullptr;
    width = 0;
    height = 0;
    capacity = 0;
}

void ImageRgba::prepareUnset(int32_t newWidth, int32_t newHeight) {
    const int32_t needed = newWidth * newHeight * 4;
    if (capacity < needed) {
        delete[] rgba;
        rgba = new uint8_t[static_cast<size_t>(needed)];
        capacity = needed;
    }
    width = newWidth;
    height = newHeight;
}

void ImageRgba::prepare(int32_t newWidth, int32_t newHeight) {
    prepareUnset(newWidth, newHeight);
    std::memset(rgba, 0, static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4);
}

bool imageSizeFits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= INT32_MAX / 4;
}

#include "graphics2d/image_rgba.h"

#include <cstring>

namespace {

// Pictures are loaded one after another, each into an image that lives for
// one load: the last buffer given back (up to KEPT_BYTES) is kept for the
// next image of the same size, which then costs no page faults. Images are
// made and read on the main thread only.
constexpr int32_t KEPT_BYTES = 1 << 20;
uint8_t* keptBuffer = nullptr;
int32_t keptSize = 0;

struct KeptBufferRelease {
    ~KeptBufferRelease() { delete[] keptBuffer; }
} releaseAtExit;

void giveBack(uint8_t* buffer, int32_t size) {
    if (buffer == nullptr) return;
    if (size > KEPT_BYTES) {
        delete[] buffer;
        return;
    }
    delete[] keptBuffer;
    keptBuffer = buffer;
    keptSize = size;
}

// Exactly size bytes, unset.
uint8_t* take(int32_t size) {
    if (keptBuffer != nullptr && keptSize == size) {
        uint8_t* buffer = keptBuffer;
        keptBuffer = nullptr;
        return buffer;
    }
    return new uint8_t[static_cast<size_t>(size)];
}

}  // namespace

ImageRgba::~ImageRgba() { giveBack(rgba, capacity); }

void ImageRgba::free() {
    giveBack(rgba, capacity);
    rgba = nullptr;
    width = 0;
    height = 0;
    capacity = 0;
}

void ImageRgba::prepareUnset(int32_t newWidth, int32_t newHeight) {
    const int32_t needed = newWidth * newHeight * 4;
    if (capacity < needed) {
        giveBack(rgba, capacity);
        rgba = nullptr;
        rgba = take(needed);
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

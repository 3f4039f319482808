// Fuzz harness of the BMP reader: any bytes as a picture file. A picture
// that loads has a size and a buffer that hold it.
#include "graphics2d/image_rgba.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".bmp");
    ImageRgba image;
    if (image.loadBmp(path, 0x8000FF) == 1) {
        FUZZ_CHECK(image.width > 0 && image.height > 0 && image.rgba != nullptr);
        FUZZ_CHECK(int64_t(image.width) * image.height * 4 <= image.capacity);
        // Every pixel is readable.
        volatile uint8_t sum = 0;
        for (int64_t i = 0; i < int64_t(image.width) * image.height * 4; ++i) sum = sum + image.rgba[i];
    }
    return 0;
}

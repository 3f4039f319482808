// Fuzz harness of the PNG reader: any bytes as a picture file. A picture
// that loads stays within the decoded-size cap and its buffer holds it.
#include "graphics2d/image_rgba.h"
#include "graphics2d/png_reader.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".png");
    ImageRgba image;
    if (image.loadPng(path, 0x8000FF) == 1) {
        FUZZ_CHECK(image.width > 0 && image.height > 0 && image.rgba != nullptr);
        FUZZ_CHECK(int64_t(image.width) * image.height * 4 <= PNG_DECODED_MAX_BYTES);
        FUZZ_CHECK(int64_t(image.width) * image.height * 4 <= image.capacity);
        volatile uint8_t sum = 0;
        for (int64_t i = 0; i < int64_t(image.width) * image.height * 4; ++i) sum = sum + image.rgba[i];
    }
    return 0;
}

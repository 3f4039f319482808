/*
 * Loads frame n of a dump folder as 320 x 240 RGB565 pixels.
 */
#include "tests/graphics2d/frame_dump.h"

#include "graphics2d/colour.h"
#include "graphics2d/image_rgba.h"

#include <cstdio>

std::vector<uint16_t> readDumpedFrame(const std::string& folder, uint32_t n) {
    char name[32];
    // For n = 7 this gives "/frame-000007.png"; the leading slash joins it onto folder.
    std::snprintf(name, sizeof name, "/frame-%06u.png", n);
    ImageRgba picture;
    const std::string path = folder + name;
    // A load failure or any other size returns an empty vector.
    if (!picture.loadPng(path.c_str(), NO_COLOUR_KEY) || picture.width != 320 || picture.height != 240) return {};
    std::vector<uint16_t> pixels(320 * 240);
    for (int32_t i = 0; i < 320 * 240; ++i) {
        const uint8_t* p = picture.rgba + i * 4;
        pixels[static_cast<size_t>(i)] = rgbToRgb565(p[0], p[1], p[2]);
    }
    return pixels;
}

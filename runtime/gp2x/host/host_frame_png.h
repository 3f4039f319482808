// Writes one 320 x 240 RGB565 frame as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>

// pixels: 240 rows of 320 pixels, rows 640 bytes apart. False (with a line on
// standard error) when the file cannot be written.
bool writeFramePng(const std::string& path, const uint8_t* pixels);

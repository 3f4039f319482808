// Test help for frames the console stand-in dumps as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frame n of a dump folder as 320 x 240 RGB565 pixels; empty when missing.
std::vector<uint16_t> readDumpedFrame(const std::string& folder, uint32_t n);

// Object files for the scene-file tests and the scene reader's fuzz
// harness: squares written in the binary form through the mesh's own save,
// and the one-triangle text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One red triangle in one frame, text form.
extern const char* const TEXT_TRIANGLE;

// A mesh of `frames` frames, frame f a square of side 2·size centred on
// (0, 0, f): so each frame has its own bounds. Saved in the binary form.
void writeSquareObject(const std::string& path, int32_t frames = 1, float size = 1.0f);
// The same, as bytes (for archive entries).
std::vector<uint8_t> squareObjectBytes(int32_t frames = 1, float size = 1.0f);
// One frame holding only a strip marker: packed entries, no vertex.
void writeMarkerOnlyObject(const std::string& path);
// The binary header with no frames.
void writeFramelessObject(const std::string& path);

// The PNG reader's three steps over libpng: open a file and read its header
// with the transformations that give 8-bit grey, RGB or RGBA rows; decode
// all rows; close. One reader is open at a time.
#pragma once

#include <cstdint>

// The most bytes a picture may need once decoded, both for its rows after
// the transformations (a palette expanded to RGBA grows 32 times from 1-bit
// rows) and for the RGBA image made from them: 2 million pixels, far above
// any picture of the console's screen and a small part of its memory. A
// header promising more fails as a bad file does.
constexpr int64_t PNG_DECODED_MAX_BYTES = int64_t(8) << 20;

struct PngImageInfo {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int32_t channels;  // 1, 3 or 4
};

// Opens the file and reads its header; a reader still open is closed first.
// 1 with the header in info, or 0 (the reader closed again).
int openPng(const char* fileName, PngImageInfo* info);

// Decodes every row of the open reader into one buffer of rowBytes x height
// bytes (rows top-down), owned by the reader until closePng. Null on a
// decoding error, which also closes the reader.
const uint8_t* readPngRows();

// Destroys the reader, closes its file and frees its buffers. Returns 1.
int closePng();

// Packed data archives laid out byte by byte for tests, independent of the
// code that reads or writes them, with the positions of their fields so a
// test can damage them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s);
void putLe32(Bytes& b, size_t at, int32_t value);

// A stored block: the length, one LZO1X literal run (17 + n, then the
// bytes) and the end marker. Up to 238 bytes of content.
Bytes literalBlock(const std::string& content);

struct Entry {
    std::string name;
    Bytes block;
};

struct Laid {
    Bytes bytes;
    std::vector<int32_t> dataOffsets;
    std::vector<int32_t> storedSizes;
    std::vector<size_t> offsetFieldAt;
    std::vector<size_t> sizeFieldAt;
    size_t footerAt = 0;
};

// Blocks in order, the directory, its byte 0 and the footer; with fromEnd
// every offset counts back from the end of the file.
Laid layArchive(const std::vector<Entry>& entries, bool fromEnd);

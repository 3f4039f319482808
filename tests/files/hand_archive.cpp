/*
 * Lays out packed archives byte by byte, using only the layout itself. literalBlock stores content
 * as a 4-byte length, one LZO1X literal run and the end marker. layArchive concatenates the blocks
 * and then appends a directory of records (name length, name, offset, size), a zero byte and a
 * footer of "sbX" plus the directory offset. It records where each offset and size field sits, so
 * tests can overwrite them with putLe32.
 */
#include "tests/files/hand_archive.h"

namespace {
void appendLe32(Bytes& b, int32_t value) {
    b.resize(b.size() + 4);
    putLe32(b, b.size() - 4, value);
}
}  // namespace

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void putLe32(Bytes& b, size_t at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    // Little-endian, so byte i holds bits 8i to 8i+7. For example, 0x01020304 becomes 04 03 02 01.
    // Negative values go through the uint32_t cast as two's complement.
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes literalBlock(const std::string& content) {
    Bytes b;
    appendLe32(b, static_cast<int32_t>(content.size()));
    if (!content.empty()) {
        // 17 + n introduces a literal run of n bytes. At n = 238 this is 255, the most one byte
        // holds. Empty content writes no run, only the zero length and the end marker.
        b.push_back(static_cast<uint8_t>(17 + content.size()));
        b.insert(b.end(), content.begin(), content.end());
    }
    b.insert(b.end(), {0x11, 0x00, 0x00});
    return b;
}

Laid layArchive(const std::vector<Entry>& entries, bool fromEnd) {
    Laid laid;
    std::vector<int32_t> positions;
    for (const Entry& e : entries) {
        positions.push_back(static_cast<int32_t>(laid.bytes.size()));
        laid.bytes.insert(laid.bytes.end(), e.block.begin(), e.block.end());
    }
    int32_t directory = static_cast<int32_t>(laid.bytes.size());
    // total is the final file size: the blocks, then 1 + name + 8 per record, the zero byte and
    // the 7-byte footer. For example, one entry "a" with a 10-byte block gives 10 + 1 + 7 + 10 =
    // 28.
    int32_t total = directory + 1 + 7;
    for (const Entry& e : entries) total += 1 + static_cast<int32_t>(e.name.size()) + 8;
    // With fromEnd, each stored offset is the position minus the file size, so in the 28-byte
    // example a block at 0 is stored as -28.
    const int32_t shift = fromEnd ? -total : 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        laid.bytes.push_back(static_cast<uint8_t>(entries[i].name.size()));
        laid.bytes.insert(laid.bytes.end(), entries[i].name.begin(), entries[i].name.end());
        // The field positions are taken before each append, so they point at the first byte of the
        // field.
        laid.offsetFieldAt.push_back(laid.bytes.size());
        laid.dataOffsets.push_back(positions[i] + shift);
        appendLe32(laid.bytes, positions[i] + shift);
        laid.sizeFieldAt.push_back(laid.bytes.size());
        laid.storedSizes.push_back(static_cast<int32_t>(entries[i].block.size()));
        appendLe32(laid.bytes, static_cast<int32_t>(entries[i].block.size()));
    }
    laid.bytes.push_back(0);
    laid.footerAt = laid.bytes.size();
    laid.bytes.insert(laid.bytes.end(), {'s', 'b', 'X'});
    appendLe32(laid.bytes, directory + shift);
    return laid;
}

// Packer: packs and unpacks one block of bytes, either as an LZO1X stream
// behind a 4-byte little-endian length (method 1, the form of every block in
// the packed data archive) or in the runtime's own LZSS form with a 2048-byte
// window (any other method).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The largest unpacked length either form accepts. Blocks come from files, so
// a length field is outside input: anything above this is refused instead of
// being allocated.
constexpr int32_t PACKER_MAX_BLOCK_LENGTH = 64 * 1024 * 1024;

constexpr int32_t PACKER_METHOD_LZO = 1;
constexpr int PACKER_HASH_BUCKETS = 4096;
constexpr int PACKER_HASH_DEPTH = 16;
constexpr int PACKER_RING_SIZE = 2048;

// The largest method-1 block that PACKER_MAX_BLOCK_LENGTH bytes can pack to:
// the length word and LZO1X-1's worst case.
constexpr int32_t packerMethod1Bound(int32_t length) {
    return 4 + length + length / 16 + 64 + 3;
}

// An LZO1X stream yields at most 255 bytes for each stream byte (a long
// match grows by 255 for every further length byte; everything else yields
// far less), so a length word promising more than this many bytes for each
// stream byte cannot be true and is refused before anything is allocated.
constexpr int64_t PACKER_LZO_MAX_EXPANSION = 256;

// The most bytes a method-1 block of blockLength bytes (length word
// included) can unpack to.
constexpr int64_t packerMethod1MostUnpacked(int64_t blockLength) {
    return blockLength <= 4 ? 0 : (blockLength - 4) * PACKER_LZO_MAX_EXPANSION;
}

struct Packer {
    // The LZSS packer's match index: positions, most recent first, -1 empty.
    // Only packing in the LZSS form reads it, and it sets every place first,
    // so a packer that only unpacks never touches these 256 KB.
    int32_t hashChains[PACKER_HASH_BUCKETS][PACKER_HASH_DEPTH];
    std::unique_ptr<uint8_t[]> output;
    int32_t outputLength = 0;
    uint8_t ring[PACKER_RING_SIZE];
    uint16_t ringPosition = 0;
    int32_t method = PACKER_METHOD_LZO;

    Packer();

    // Frees the output; output length and ring position become 0.
    void clear();

    // Both return the produced length and leave the bytes in output until the
    // next call or clear(). unpack returns 0 on a damaged block (the bytes
    // produced before the damage stay in output); pack returns 0 on failure.
    // The output buffer is kept from one call to the next and only replaced
    // when it is too small, so a packer used again allocates nothing; a
    // buffer that cannot be had fails the call.
    int32_t unpack(const uint8_t* source, int32_t sourceLength);
    int32_t pack(const uint8_t* source, int32_t sourceLength);

    // True when the last unpack or pack failed. A block that unpacks to
    // nothing also returns 0, so callers that must tell the two apart ask.
    bool failed() const { return lastFailed; }

    // Appends one byte to the output and the LZSS ring.
    void appendByte(uint8_t byte);

    // Bytes the output buffer holds room for.
    size_t outputCapacity() const { return capacity; }

    static void insertHashPosition(int32_t (*chains)[PACKER_HASH_DEPTH], uint8_t first,
                                   uint8_t second, int32_t position);

private:
    bool lastFailed = false;
    size_t capacity = 0;

    void start();
    int32_t unpackMethod1(const uint8_t* source, int32_t sourceLength);
    int32_t packMethod1(const uint8_t* source, int32_t sourceLength);
    int32_t unpackLzss(const uint8_t* source, int32_t sourceLength);
    int32_t packLzss(const uint8_t* source, int32_t sourceLength);
    // Room for at least needed bytes, the output so far kept; a buffer that
    // grows at least doubles. false when no buffer can be had.
    bool reserve(size_t needed);
    // The ring as appendByte would have left it after the output so far.
    void ringFromOutput();
    int32_t fail();
};

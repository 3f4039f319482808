#include "files/packer.h"

#include <cstring>

namespace {
// Stands in for a null source of length 0, so no library sees a null pointer.
const uint8_t NO_BYTES = 0;
}  // namespace

Packer::Packer() {
    std::memset(hashChains, 0xFF, sizeof hashChains);
    std::memset(ring, 0, sizeof ring);
}

void Packer::clear() {
    output.reset();
    outputLength = 0;
    ringPosition = 0;
}

void Packer::start() {
    clear();
    lastFailed = false;
    // Streams may refer to ring bytes before their first byte; a fresh block
    // must never see what an earlier block left there.
    std::memset(ring, 0, sizeof ring);
}

int32_t Packer::fail() {
    lastFailed = true;
    return 0;
}

void Packer::allocateExact(int32_t length) {
    // One byte more than asked, so a zero-length block still has a buffer.
    output.reset(new uint8_t[static_cast<size_t>(length) + 1]);
}

int32_t Packer::unpack(const uint8_t* source, int32_t sourceLength) {
    start();
    if (source == nullptr && sourceLength != 0) return fail();
    if (source == nullptr) source = &NO_BYTES;
    if (sourceLength < 0) return fail();
    if (method == PACKER_METHOD_LZO) return unpackMethod1(source, sourceLength);
    return unpackLzss(source, sourceLength);
}

int32_t Packer::pack(const uint8_t* source, int32_t sourceLength) {
    start();
    if (source == nullptr && sourceLength != 0) return fail();
    if (source == nullptr) source = &NO_BYTES;
    if (sourceLength < 0 || sourceLength > PACKER_MAX_BLOCK_LENGTH) return fail();
    if (method == PACKER_METHOD_LZO) return packMethod1(source, sourceLength);
    return packLzss(source, sourceLength);
}

void Packer::appendByte(uint8_t byte) {
    // The output grows in 1024-byte steps: whenever the length reaches a
    // multiple of 1024 the buffer is replaced by one of length + 1032 bytes.
    if (outputLength % 1024 == 0) {
        int32_t capacity = outputLength + 1032;
        std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(capacity)]);
        if (outputLength > 0) std::memcpy(grown.get(), output.get(), static_cast<size_t>(outputLength));
        output = std::move(grown);
    }
    output[static_cast<size_t>(outputLength++)] = byte;
    ring[ringPosition] = byte;
    ringPosition = static_cast<uint16_t>((ringPosition + 1) % PACKER_RING_SIZE);
}

void Packer::insertHashPosition(int32_t (*chains)[PACKER_HASH_DEPTH], uint8_t first, uint8_t second,
                                int32_t position) {
    int32_t* bucket = chains[((first & 0x3F) << 6) | (second & 0x3F)];
    std::memmove(bucket + 1, bucket, sizeof(int32_t) * (PACKER_HASH_DEPTH - 1));
    bucket[0] = position;
}

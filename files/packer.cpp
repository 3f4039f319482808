#include "files/packer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Stands in for a null source of length 0, so no library sees a null pointer.
const uint8_t NO_BYTES = 0;
}  // namespace

Packer::Packer() { std::memset(ring, 0, sizeof ring); }

void Packer::clear() {
    output.reset();
    capacity = 0;
    outputLength = 0;
    ringPosition = 0;
}

void Packer::start() {
    outputLength = 0;
    ringPosition = 0;
    lastFailed = false;
    // Streams may refer to ring bytes before their first byte; a fresh block
    // must never see what an earlier block left there.
    std::memset(ring, 0, sizeof ring);
}

int32_t Packer::fail() {
    lastFailed = true;
    return 0;
}

bool Packer::reserve(size_t needed) {
    if (needed <= capacity) return true;
    const size_t grown = std::max(needed, capacity * 2);
    // Left unset: every byte below the output length is written before it
    // is read.
    std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[grown]);
    if (!larger) return false;
    if (outputLength > 0) std::memcpy(larger.get(), output.get(), static_cast<size_t>(outputLength));
    output = std::move(larger);
    capacity = grown;
    return true;
}

void Packer::ringFromOutput() {
    const int32_t kept = std::min(outputLength, PACKER_RING_SIZE);
    for (int32_t p = outputLength - kept; p < outputLength; ++p) ring[p % PACKER_RING_SIZE] = output[static_cast<size_t>(p)];
    ringPosition = static_cast<uint16_t>(outputLength % PACKER_RING_SIZE);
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
    // The output at least doubles when it grows, so appending n bytes copies
    // fewer than n. A byte that finds no room is dropped and fails the call
    // under way.
    if (static_cast<size_t>(outputLength) >= capacity && !reserve(std::max<size_t>(1024, capacity + 1))) {
        lastFailed = true;
        return;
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

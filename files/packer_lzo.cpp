// Method 1: a little-endian 32-bit length, then an LZO1X stream.
#include "files/packer.h"

#include "files/le32.h"

#include <lzo1x.h>

namespace {

bool lzoReady() {
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// LZO1X-1's work memory, kept for the life of the process.
lzo_voidp workMemory() {
    static lzo_align_t memory[(LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t)];
    return memory;
}

}  // namespace

int32_t Packer::unpackMethod1(const uint8_t* source, int32_t sourceLength) {
    if (sourceLength < 4 || !lzoReady()) return fail();
    int32_t length = readLe32(source);
    if (length < 0 || length > PACKER_MAX_BLOCK_LENGTH || length > packerMethod1MostUnpacked(sourceLength))
        return fail();
    // One byte more than asked, so a zero-length block still has a buffer.
    if (!reserve(static_cast<size_t>(length) + 1)) return fail();
    lzo_uint produced = static_cast<lzo_uint>(length);
    int status = lzo1x_decompress_safe(source + 4, static_cast<lzo_uint>(sourceLength - 4), output.get(),
                                       &produced, nullptr);
    // The decompressor never writes past the capacity it was given, and it
    // reports what it produced also when it stops on an error.
    outputLength = static_cast<int32_t>(produced);
    if (status != LZO_E_OK) return fail();
    return outputLength;
}

int32_t Packer::packMethod1(const uint8_t* source, int32_t sourceLength) {
    if (!lzoReady() || !reserve(static_cast<size_t>(packerMethod1Bound(sourceLength)))) return fail();
    writeLe32(output.get(), sourceLength);
    lzo_uint streamLength = 0;
    int status = lzo1x_1_compress(source, static_cast<lzo_uint>(sourceLength), output.get() + 4,
                                  &streamLength, workMemory());
    if (status != LZO_E_OK) {
        clear();
        return fail();
    }
    outputLength = 4 + static_cast<int32_t>(streamLength);
    return outputLength;
}

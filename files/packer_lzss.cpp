// The runtime's own LZSS form: groups of a flag byte and up to 8 items, each
// a literal byte or a 2-byte match into a 2048-byte window; a match byte 0
// ends the stream.
#include "files/packer.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t WINDOW = PACKER_RING_SIZE - 1;  // farthest distance a match may reach
constexpr int32_t MIN_MATCH = 3;                  // shorter runs are cheaper as literals
constexpr int32_t MAX_MATCH = 17;

// One item as the packer emits it.
struct Item {
    int32_t length;  // 1 for a literal
    int32_t distance;
    uint8_t literal;
};

// Collects items into groups of a flag byte and up to 8 items.
class GroupWriter {
public:
    explicit GroupWriter(Packer& packer) : packer(packer) {}

    void add(const Item& item) {
        if (count == 8) flush();
        if (item.length == 1) {
            bytes[size++] = item.literal;
        } else {
            flags = static_cast<uint8_t>(flags | (0x80 >> count));
            bytes[size++] = static_cast<uint8_t>((item.length - 2) | ((item.distance >> 7) << 4));
            bytes[size++] = static_cast<uint8_t>(item.distance & 0x7F);
        }
        ++count;
    }

    // The end item is a match whose first byte is 0; after a full group it
    // opens a group of its own.
    void finish() {
        if (count == 8) flush();
        flags = static_cast<uint8_t>(flags | (0x80 >> count));
        bytes[size++] = 0;
        flush();
    }

private:
    void flush() {
        packer.appendByte(flags);
        for (int i = 0; i < size; ++i) packer.appendByte(bytes[i]);
        flags = 0;
        size = 0;
        count = 0;
    }

    Packer& packer;
    uint8_t flags = 0;
    uint8_t bytes[16];
    int size = 0;
    int count = 0;
};

// The byte after the last one counts as 0, so the last position still has a
// bucket without reading past the source.
uint8_t byteAt(const uint8_t* source, int32_t length, int32_t position) {
    return position < length ? source[position] : 0;
}

int32_t matchLength(const uint8_t* source, int32_t length, int32_t candidate, int32_t position) {
    int32_t n = 0;
    while (n < MAX_MATCH && position + n < length && source[candidate + n] == source[position + n]) ++n;
    return n;
}

}  // namespace

// The output itself is the window: the ring byte distance d back is the
// output byte e = ((d - 1) mod 2048) + 1 back (a damaged stream may name
// distances the ring wraps), or 0, the ring's content before the first
// byte, when the output is shorter than that. The ring is brought up to
// date once at the end.
int32_t Packer::unpackLzss(const uint8_t* source, int32_t sourceLength) {
    // Room for a whole group is made before it is decoded, and a match may
    // copy a few bytes past its end that the next item overwrites.
    constexpr size_t GROUP_MOST = 8 * (MAX_MATCH + 1);
    int32_t at = 0;
    int32_t length = 0;
    auto finish = [&](bool ok) {
        outputLength = length;
        ringFromOutput();
        return ok ? outputLength : fail();
    };
    while (at < sourceLength) {
        const uint8_t flags = source[at++];
        outputLength = length;  // what reserve keeps when it grows
        if (!reserve(static_cast<size_t>(length) + GROUP_MOST)) return finish(false);
        uint8_t* out = output.get();
        if (flags == 0 && sourceLength - at >= 8 && length <= PACKER_MAX_BLOCK_LENGTH - 8) {
            std::memcpy(out + length, source + at, 8);
            at += 8;
            length += 8;
            continue;
        }
        for (int bit = 0; bit < 8; ++bit) {
            if ((flags & (0x80 >> bit)) == 0) {
                if (at >= sourceLength || length >= PACKER_MAX_BLOCK_LENGTH) return finish(false);
                out[length++] = source[at++];
                continue;
            }
            if (at >= sourceLength) return finish(false);
            const uint8_t b1 = source[at++];
            if (b1 == 0) return finish(true);
            if (at >= sourceLength) return finish(false);
            const uint8_t b2 = source[at++];
            const int32_t count = (b1 & 0x0F) + 2;
            const int32_t distance = ((b1 & 0xF0) << 3) + b2;
            if (length > PACKER_MAX_BLOCK_LENGTH - count) return finish(false);
            const int32_t back = ((distance - 1) & (PACKER_RING_SIZE - 1)) + 1;
            uint8_t* to = out + length;
            if (back >= MAX_MATCH + 1 && back <= length) {
                // Apart by more than the longest match: one fixed-size copy.
                std::memcpy(to, to - back, MAX_MATCH + 1);
            } else {
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t from = length + i - back;
                    to[i] = from >= 0 ? out[from] : 0;
                }
            }
            length += count;
        }
    }
    // The input ran out before the end item.
    return finish(false);
}

int32_t Packer::packLzss(const uint8_t* source, int32_t sourceLength) {
    std::memset(hashChains, 0xFF, sizeof hashChains);
    GroupWriter writer(*this);
    if (sourceLength > 0) {
        insertHashPosition(hashChains, source[0], byteAt(source, sourceLength, 1), 0);
        writer.add(Item{1, 0, source[0]});
    }
    int32_t p = 1;
    while (p < sourceLength) {
        const int32_t windowStart = p - WINDOW > 0 ? p - WINDOW : 0;
        const int32_t* bucket = hashChains[((source[p] & 0x3F) << 6) | (byteAt(source, sourceLength, p + 1) & 0x3F)];
        int32_t bestLength = 0;
        int32_t bestCandidate = 0;
        auto consider = [&](int32_t candidate) {
            int32_t n = matchLength(source, sourceLength, candidate, p);
            if (n > bestLength) {
                bestLength = n;
                bestCandidate = candidate;
            }
            return n == MAX_MATCH;
        };
        bool done = false;
        bool bucketFull = true;
        for (int i = 0; i < PACKER_HASH_DEPTH && !done; ++i) {
            int32_t candidate = bucket[i];
            if (candidate < windowStart) {
                bucketFull = false;
                break;
            }
            done = consider(candidate);
        }
        // A full bucket may have pushed good matches out: go on backwards
        // through the rest of the window.
        if (!done && bucketFull) {
            for (int32_t candidate = bucket[PACKER_HASH_DEPTH - 1] - 1; candidate >= windowStart; --candidate) {
                if (consider(candidate)) break;
            }
        }
        Item item{1, 0, source[p]};
        if (bestLength >= MIN_MATCH) item = Item{bestLength, p - bestCandidate, 0};
        writer.add(item);
        for (int32_t i = 0; i < item.length; ++i) {
            insertHashPosition(hashChains, source[p + i], byteAt(source, sourceLength, p + i + 1), p + i);
        }
        p += item.length;
    }
    writer.finish();
    if (failed()) {
        clear();
        return 0;
    }
    return outputLength;
}

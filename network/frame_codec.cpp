/*
 * Writes frame headers and reads them back: inspectFrame tells whether the front of the received
 * bytes holds a whole frame, and ReceivedBytes keeps an offset to the first unread byte, so
 * consuming a frame moves nothing.
 */
#include "network/frame_codec.h"

#include "network/socket_layer.h"

#include <algorithm>

namespace sockets {

void writeFrameHeader(uint8_t* header, uint16_t payloadLength) {
    header[0] = FRAME_MAGIC_FIRST;
    header[1] = FRAME_MAGIC_SECOND;
    // Big-endian: a payload of 300 bytes gives 0x01, 0x2C.
    header[2] = static_cast<uint8_t>(payloadLength >> 8);
    header[3] = static_cast<uint8_t>(payloadLength & 0xFF);
}

FrameState inspectFrame(const uint8_t* bytes, size_t available, size_t& payloadLength) {
    // A wrong magic byte is known as soon as it arrives.
    if (available >= 1 && bytes[0] != FRAME_MAGIC_FIRST) return FrameState::OUT_OF_STEP;
    if (available >= 2 && bytes[1] != FRAME_MAGIC_SECOND) return FrameState::OUT_OF_STEP;
    if (available < size_t(FRAME_HEADER_BYTES)) return FrameState::INCOMPLETE;
    size_t length = (size_t(bytes[2]) << 8) | bytes[3];
    if (length > size_t(FRAME_MAX_PAYLOAD)) return FrameState::OUT_OF_STEP;
    payloadLength = length;
    return available >= FRAME_HEADER_BYTES + length ? FrameState::COMPLETE : FrameState::INCOMPLETE;
}

void ReceivedBytes::append(const uint8_t* more, size_t count) {
    // Moving waits until the consumed bytes are at least as many as the unread rest.
    if (start > 0 && start >= size()) {
        bytes.erase(bytes.begin(), bytes.begin() + long(start));
        start = 0;
    }
    bytes.insert(bytes.end(), more, more + count);
}

void ReceivedBytes::consume(size_t count) {
    start += std::min(count, size());
    // Once everything is read, emptying the vector lets the next append start at 0 without moving
    // anything.
    if (start == bytes.size()) {
        bytes.clear();
        start = 0;
    }
}

}  // namespace sockets

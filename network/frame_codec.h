// The frame of a packet-framed TCP socket: a 4-byte header ('N', 'L', the
// payload length as an unsigned 16-bit big-endian number) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sockets {

constexpr uint8_t FRAME_MAGIC_FIRST = 0x4E;   // 'N'
constexpr uint8_t FRAME_MAGIC_SECOND = 0x4C;  // 'L'

enum class FrameState {
    INCOMPLETE,   // more bytes are needed
    COMPLETE,     // a whole frame is there
    OUT_OF_STEP,  // wrong magic or a length above the largest payload
};

void writeFrameHeader(uint8_t* header, uint16_t payloadLength);

// Looks at the bytes at the start of a stream; payloadLength is set as soon
// as the header is whole and valid.
FrameState inspectFrame(const uint8_t* bytes, size_t available, size_t& payloadLength);

}  // namespace sockets

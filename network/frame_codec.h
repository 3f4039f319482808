// The frame of a packet-framed TCP socket: a 4-byte header ('N', 'L', the
// payload length as an unsigned 16-bit big-endian number) and the payload;
// and the buffer that holds received bytes until they leave as frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Received bytes not yet handed out: they come in at the back and leave from
// the front, a frame at a time. The bytes handed out are dropped by moving
// the rest down only once they are at least as many as the rest, so a byte
// is moved a bounded number of times however small the frames are.
class ReceivedBytes {
public:
    const uint8_t* data() const { return bytes.data() + start; }
    size_t size() const { return bytes.size() - start; }
    void append(const uint8_t* more, size_t count);
    // Drops count bytes (at most all there are) from the front.
    void consume(size_t count);

private:
    std::vector<uint8_t> bytes;
    size_t start = 0;
};

}  // namespace sockets

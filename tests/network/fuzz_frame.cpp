// Fuzz harness of the packet framing: any bytes as a stream, inspected frame
// by frame at every cut. A whole frame fits what was there, and a cut
// inside one is never taken for a whole one.
#include "network/frame_codec.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sockets;
    size_t at = 0;
    while (at < size) {
        const size_t available = size - at;
        size_t payload = 0;
        const FrameState state = inspectFrame(data + at, available, payload);
        if (state != FrameState::COMPLETE) break;
        FUZZ_CHECK(4 + payload <= available);
        for (size_t cut = 0; cut < 4 + payload; ++cut) {
            size_t partial = 0;
            FUZZ_CHECK(inspectFrame(data + at, cut, partial) == FrameState::INCOMPLETE);
        }
        at += 4 + payload;
    }
    return 0;
}

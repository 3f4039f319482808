// The received-bytes buffer of a framed socket, fed as peers feed it (one
// burst of many small frames, mixed frames in uneven pieces, a largest frame
// byte by byte): every frame comes out whole, the bytes it moves stay within
// a small multiple of the bytes it took in, and so does what it asks of the
// allocator, watched through the program's own operator new.
#include "network/frame_codec.h"
#include "network/socket_layer.h"
#include "tests/support/allocation_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using sockets::FrameState;
using sockets::ReceivedBytes;

std::vector<uint8_t> frame(size_t payload, uint8_t fill) {
    std::vector<uint8_t> bytes(sockets::FRAME_HEADER_BYTES + payload, fill);
    sockets::writeFrameHeader(bytes.data(), static_cast<uint16_t>(payload));
    return bytes;
}

struct Feed {
    const char* what;
    std::vector<size_t> payloads;  // the frames, in order
    size_t piece;                  // bytes appended at a time; 0: all at once
};

struct Outcome {
    size_t appended = 0;
    size_t moved = 0;
    size_t largestHeld = 0;
    size_t bytesRequested = 0;
    std::vector<size_t> handedOut;
};

// Takes every whole frame out of the front, counting as moved the bytes
// that do not stay where they were.
void takeFrames(ReceivedBytes& buffer, Outcome& outcome) {
    for (;;) {
        size_t payload = 0;
        if (sockets::inspectFrame(buffer.data(), buffer.size(), payload) != FrameState::COMPLETE) return;
        const uint8_t* next = buffer.data() + sockets::FRAME_HEADER_BYTES + payload;
        buffer.consume(sockets::FRAME_HEADER_BYTES + payload);
        if (buffer.size() > 0 && buffer.data() != next) outcome.moved += buffer.size();
        outcome.handedOut.push_back(payload);
    }
}

Outcome run(const Feed& feed) {
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < feed.payloads.size(); ++i) {
        std::vector<uint8_t> one = frame(feed.payloads[i], uint8_t(i));
        stream.insert(stream.end(), one.begin(), one.end());
    }
    Outcome outcome;
    outcome.handedOut.reserve(feed.payloads.size());
    allocation_probe::reset();
    ReceivedBytes buffer;
    size_t piece = feed.piece == 0 ? stream.size() : feed.piece;
    for (size_t at = 0; at < stream.size(); at += piece) {
        size_t count = std::min(piece, stream.size() - at);
        const uint8_t* before = buffer.data();
        size_t held = buffer.size();
        buffer.append(stream.data() + at, count);
        if (held > 0 && buffer.data() != before) outcome.moved += held;
        outcome.appended += count;
        outcome.largestHeld = std::max(outcome.largestHeld, buffer.size());
        takeFrames(buffer, outcome);
    }
    outcome.bytesRequested = allocation_probe::bytesRequested();
    EXPECT_EQ(buffer.size(), 0u) << feed.what;
    return outcome;
}

TEST(ReceivedBytes, FramesLeaveWholeWithBoundedMovesAndGrowth) {
    std::vector<size_t> mixed;
    for (size_t i = 0; i < 300; ++i) mixed.push_back((i * 7919) % (sockets::FRAME_MAX_PAYLOAD + 1));
    const Feed feeds[] = {
        {"a burst of small frames", std::vector<size_t>(20000, 20), 0},
        {"small frames in large pieces", std::vector<size_t>(20000, 20), 16384},
        {"mixed frames in uneven pieces", mixed, 3001},
        {"a largest frame byte by byte", {size_t(sockets::FRAME_MAX_PAYLOAD), 0, 5}, 1},
    };
    for (const Feed& feed : feeds) {
        Outcome outcome = run(feed);
        EXPECT_EQ(outcome.handedOut, feed.payloads) << feed.what;
        EXPECT_LE(outcome.moved, 2 * outcome.appended) << feed.what;
        EXPECT_LE(outcome.bytesRequested, 4 * outcome.largestHeld) << feed.what;
    }
}

}  // namespace

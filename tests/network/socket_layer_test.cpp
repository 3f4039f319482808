// The socket layer against raw peers on 127.0.0.1: framing as it travels,
// reads of whole frames only, broken and closed streams, a peer that never
// reads, concurrent writers, plain streams, accepting, addresses, groups,
// blocking reads, statistics, threads and mutexes.
#include "network/socket_layer.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

using namespace sockets;

namespace {

// Copies a string's characters into a byte vector, so text can be sent as a raw payload or
// compared with bytes read from the wire.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Every test starts with the layer started and the IP network selected, and has a raw loopback
// host its sockets can connect to; sockets pushed onto opened are closed in TearDown.
class SocketLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socketLayerInit());
        ASSERT_TRUE(selectNetwork(NETWORK_IP));
    }
    void TearDown() override {
        // Each recorded handle is closed before the single shutdown that balances SetUp's init.
        for (int32_t socket : opened) socketClose(socket);
        socketLayerShutdown();
    }

    // One of our sockets connected to a raw peer.
    int32_t connected(int32_t type, std::optional<RawPeer>& raw) {
        int32_t socket = socketOpen(0, type);
        EXPECT_GE(socket, 0);
        opened.push_back(socket);
        // The raw host accepts the connection and hands back its end through raw, so the test can
        // talk to our socket byte by byte.
        EXPECT_TRUE(socketConnect(socket, loopbackAddress(rawHost.port())));
        raw = rawHost.accept();
        EXPECT_TRUE(raw.has_value());
        return socket;
    }

    // Reads until a frame (or an error) comes.
    int32_t readSoon(int32_t socket, void* buffer, int32_t size) {
        int32_t got = 0;
        // A read returning 0 means no whole frame has arrived yet, so the read is retried; a
        // positive count or -1 ends the wait. If waitUntil gives up, got is still 0, and that 0 is
        // what the caller sees.
        waitUntil([&] { return (got = socketRead(socket, buffer, size)) != 0; });
        return got;
    }

    RawHost rawHost;
    std::vector<int32_t> opened;
};

// Starts are counted: each socketLayerInit needs its own socketLayerShutdown. Shutdowns past zero
// leave the count at 0, so these three calls before any init keep the layer stopped.
TEST(SocketLayerStart, IsCountedAndNeverGoesBelowZero) {
    for (int i = 0; i < 3; ++i) socketLayerShutdown();
    EXPECT_EQ(socketOpen(0, TCP_FRAMED), SOCKET_INVALID);
    EXPECT_EQ(socketLastError(), SOCK_ERR_NO_NETWORK);
    EXPECT_FALSE(selectNetwork(NETWORK_IP));

    ASSERT_TRUE(socketLayerInit());
    // Init alone is not enough to open a socket; a network must also be selected, and selecting an
    // unknown network number fails with SOCK_ERR_UNSUPPORTED.
    EXPECT_EQ(socketOpen(0, TCP_FRAMED), SOCKET_INVALID) << "no network selected yet";
    EXPECT_FALSE(selectNetwork(5));
    EXPECT_EQ(socketLastError(), SOCK_ERR_UNSUPPORTED);
    ASSERT_TRUE(selectNetwork(NETWORK_IP));
    int32_t first = socketOpen(0, TCP_FRAMED);
    EXPECT_GE(first, 0);
    // An unknown socket type is refused with the same error.
    EXPECT_EQ(socketOpen(0, 99), SOCKET_INVALID);
    EXPECT_EQ(socketLastError(), SOCK_ERR_UNSUPPORTED);

    // The count goes from 1 to 2 here and the shutdown brings it back to 1, so the open still
    // works; the next shutdown reaches 0 and opening fails.
    ASSERT_TRUE(socketLayerInit());
    socketLayerShutdown();
    int32_t second = socketOpen(0, TCP_FRAMED);
    EXPECT_GT(second, first) << "still started after one of two stops";
    socketLayerShutdown();
    EXPECT_EQ(socketOpen(0, TCP_FRAMED), SOCKET_INVALID);
    socketLayerShutdown();  // already at 0
    // After the extra stop left the count at 0, one init restarts the layer. Handle numbers keep
    // growing across restarts: first < second < third.
    ASSERT_TRUE(socketLayerInit());
    ASSERT_TRUE(selectNetwork(NETWORK_IP));
    int32_t third = socketOpen(0, TCP_FRAMED);
    EXPECT_GT(third, second) << "one start after the extra stop is enough: handles are not reused";
    for (int32_t socket : {first, second, third}) EXPECT_TRUE(socketClose(socket));
    // Closing an already closed handle fails with SOCK_ERR_INVALID_SOCKET.
    EXPECT_FALSE(socketClose(first));
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);
    socketLayerShutdown();
}

TEST_F(SocketLayer, FramedWritesTravelAsOneFrameEach) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    // Each framed write sends a four-byte header, two fixed bytes and then the payload length high
    // byte first, followed by the payload. An empty write still sends a header with length 0.
    EXPECT_EQ(socketWrite(socket, "hello", 5), 5);
    EXPECT_EQ(socketWrite(socket, "", 0), 0);
    Bytes big(FRAME_MAX_PAYLOAD, 0x5A);
    EXPECT_EQ(socketWrite(socket, big.data(), FRAME_MAX_PAYLOAD), FRAME_MAX_PAYLOAD);
    // One byte over FRAME_MAX_PAYLOAD is refused whole with SOCK_ERR_INVALID_ARGUMENT, before any
    // byte is sent.
    EXPECT_EQ(socketWrite(socket, big.data(), FRAME_MAX_PAYLOAD + 1), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_ARGUMENT);

    // The 13 bytes are 4 + 5 for "hello" and then 4 for the empty frame's header.
    EXPECT_EQ(raw->readRaw(13), (Bytes{0x4E, 0x4C, 0x00, 0x05, 'h', 'e', 'l', 'l', 'o', 0x4E, 0x4C, 0x00, 0x00}));
    Bytes header = raw->readRaw(4);
    // The largest payload's length field reads 0x40 0x00, so a field of 0x40 0x01 is one past the
    // limit, as the broken-stream test uses.
    EXPECT_EQ(header, (Bytes{0x4E, 0x4C, 0x40, 0x00}));
    EXPECT_EQ(raw->readRaw(FRAME_MAX_PAYLOAD), big);
    EXPECT_TRUE(raw->readRaw(1, 50).empty()) << "the refused frame sent nothing";
}

TEST_F(SocketLayer, AFrameSentByteByByteIsReadWhole) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    Bytes frame = frameBytes(bytesOf("abcde"));
    char buffer[64];
    // The 9-byte frame for "abcde" is sent one byte at a time, all but its last byte. After each
    // byte a read returns 0 with SOCK_ERR_NONE, meaning "not yet" rather than an error, and no
    // partial payload is handed out.
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        ASSERT_TRUE(raw->send(Bytes{frame[i]}));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(socketRead(socket, buffer, sizeof buffer), 0) << "after byte " << i;
        EXPECT_EQ(socketLastError(), SOCK_ERR_NONE);
    }
    ASSERT_TRUE(raw->send(Bytes{frame.back()}));
    // The last byte completes the frame, and all 5 payload bytes come back in one read.
    ASSERT_EQ(readSoon(socket, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
}

TEST_F(SocketLayer, FramesThatArriveTogetherAreReadOneByOne) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    Bytes two = frameBytes(bytesOf("first"));
    Bytes second = frameBytes(bytesOf("2nd"));
    two.insert(two.end(), second.begin(), second.end());
    // Both frames arrive in one send, so after the first read the layer holds the second frame
    // itself.
    ASSERT_TRUE(raw->send(two));
    char buffer[64];
    ASSERT_EQ(readSoon(socket, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "first");

    // The second frame is already in the layer's hands: a poll must still
    // report the socket although its descriptor has nothing new.
    int32_t group = groupCreate();
    ASSERT_TRUE(groupAddSocket(group, socket));
    int32_t ready[4] = {-1, -1, -1, -1};
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 4, 0), 1);
    EXPECT_EQ(ready[0], socket);
    EXPECT_EQ(socketRead(socket, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "2nd");
    // Once the held frame is read nothing is pending, and a zero-timeout poll returns 0 at once.
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 4, 0), 0);
    EXPECT_TRUE(groupDestroy(group));
}

TEST_F(SocketLayer, AFrameLongerThanTheBufferIsCutAndConsumedWhole) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    Bytes payload(3000);
    // Each byte is i * 7 cut to 8 bits, so a copy taken from the wrong offset would not match the
    // expected prefix.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
    ASSERT_TRUE(raw->sendFrame(payload));
    ASSERT_TRUE(raw->sendFrame(bytesOf("next")));
    uint8_t buffer[10];
    // Only the first 10 of the 3000 bytes are copied. The other 2990 are dropped with their frame,
    // so the next read starts at "next" and not in the middle of the payload.
    ASSERT_EQ(readSoon(socket, buffer, sizeof buffer), 10);
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(payload.begin(), payload.begin() + 10));
    ASSERT_EQ(readSoon(socket, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "next");
}

TEST_F(SocketLayer, AStreamOutOfStepIsBrokenForGood) {
    // The first three cases break on the header: a wrong magic byte or a length over the limit. In
    // the last case, bytes after a good frame that do not start with the magic break the stream.
    const std::pair<const char*, Bytes> cases[] = {
        {"wrong magic", {'X', 'L', 0x00, 0x01, 'a'}},
        {"wrong second magic byte", {'N', 'N', 0x00, 0x01, 'a'}},
        {"length above the largest payload", {'N', 'L', 0x40, 0x01, 'a'}},
        {"a good frame, then garbage", {'N', 'L', 0x00, 0x01, 'a', 'G', 'A', 'R', 'B'}},
    };
    for (const auto& [what, bytes] : cases) {
        std::optional<RawPeer> raw;
        int32_t socket = connected(TCP_FRAMED, raw);
        ASSERT_TRUE(raw->send(bytes));
        char buffer[64];
        int32_t got = readSoon(socket, buffer, sizeof buffer);
        // In the last case the good one-byte frame 'a' is delivered first, and only the read after
        // it reports the break.
        if (got == 1) got = readSoon(socket, buffer, sizeof buffer);
        EXPECT_EQ(got, -1) << what;
        EXPECT_EQ(socketLastError(), SOCK_ERR_CONNECTION_BROKEN) << what;
        // Broken is permanent: later reads fail with the same error, and the layer does not try to
        // find the next header.
        EXPECT_EQ(socketRead(socket, buffer, sizeof buffer), -1) << what;
        EXPECT_EQ(socketLastError(), SOCK_ERR_CONNECTION_BROKEN) << what;
    }
}

TEST_F(SocketLayer, AnEndedStreamGivesWhatIsWholeThenPeerClosed) {
    const std::pair<const char*, Bytes> cases[] = {
        {"nothing sent", {}},
        {"cut in the header", {'N', 'L', 0x00}},
        {"cut mid-payload", {'N', 'L', 0x00, 0x0A, 'a', 'b', 'c'}},
    };
    for (const auto& [what, bytes] : cases) {
        std::optional<RawPeer> raw;
        int32_t socket = connected(TCP_FRAMED, raw);
        ASSERT_TRUE(raw->sendFrame(bytesOf("whole")));
        if (!bytes.empty()) {
            ASSERT_TRUE(raw->send(bytes));
        }
        raw->close();
        char buffer[64];
        // After the peer closes, the one whole frame is still delivered. Any trailing partial
        // header or payload is dropped, and the read after the frame reports SOCK_ERR_PEER_CLOSED.
        EXPECT_EQ(readSoon(socket, buffer, sizeof buffer), 5) << what;
        EXPECT_EQ(readSoon(socket, buffer, sizeof buffer), -1) << what;
        EXPECT_EQ(socketLastError(), SOCK_ERR_PEER_CLOSED) << what;
    }
}

TEST_F(SocketLayer, APeerThatNeverReadsMakesWritesFailWholeNotHang) {
    int32_t listener = socketOpen(0, TCP_FRAMED);
    ASSERT_GE(listener, 0);
    opened.push_back(listener);
    ASSERT_TRUE(socketListen(listener));
    SocketAddress address;
    ASSERT_TRUE(socketLocalAddress(listener, address));
    // Our side listens and accepts, and the raw peer connects but never reads, so the path from
    // our socket fills up.
    std::optional<RawPeer> raw = RawPeer::connectTo(addressPort(address), 2048);
    ASSERT_TRUE(raw);
    int32_t socket = SOCKET_INVALID;
    ASSERT_TRUE(waitUntil([&] { return (socket = socketAccept(listener)) >= 0; }));
    opened.push_back(socket);

    Bytes frame(FRAME_MAX_PAYLOAD);
    uint32_t sent = 0;
    auto started = std::chrono::steady_clock::now();
    // Each pass writes one frame of the largest size, and the loop stops at the first refused
    // write. The 4000 cap only keeps a loop whose writes never fail from running on; the 2-second
    // check shows a full path fails quickly instead of blocking.
    for (int i = 0; i < 4000; ++i) {
        // The frame's first four bytes carry its sequence number, so the reader can tell whether
        // frames were lost, repeated or reordered.
        std::memcpy(frame.data(), &sent, sizeof sent);
        int32_t wrote = socketWrite(socket, frame.data(), int32_t(frame.size()));
        if (wrote < 0) break;
        // A write either takes the whole frame or fails; a short count would fail this check.
        ASSERT_EQ(wrote, FRAME_MAX_PAYLOAD);
        ++sent;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_LT(sent, 4000u) << "writes never failed";
    // The refusal means the peer is not keeping up, not that the connection broke.
    EXPECT_EQ(socketLastError(), SOCK_ERR_WOULD_BLOCK);

    // Everything that was taken arrives, in order and in whole frames.
    uint32_t received = 0;
    ASSERT_TRUE(waitUntil([&] {
        char ignored[4];
        socketRead(socket, ignored, sizeof ignored);  // lets held-back frames go out
        while (std::optional<Bytes> payload = raw->readFrame(5)) {
            uint32_t number;
            std::memcpy(&number, payload->data(), sizeof number);
            // A short frame or a gap in the numbering ends the wait early, so the mismatch shows
            // up in the check below rather than as a timeout.
            if (payload->size() != frame.size() || number != received) return true;
            ++received;
        }
        // The wait ends once every accepted frame has been read; frames the layer took before
        // refusing a write still reach the peer.
        return received == sent;
    }, 10000));
    EXPECT_EQ(received, sent);
    // With the backlog drained, the same socket takes new writes again.
    EXPECT_EQ(socketWrite(socket, "again", 5), 5);
    std::optional<Bytes> after = raw->readFrame();
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, bytesOf("again"));
}

TEST_F(SocketLayer, WritesFromTwoThreadsNeverInterleave) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    constexpr int PER_WRITER = 300;
    auto writer = [socket](char name) {
        for (int i = 0; i < PER_WRITER; ++i) {
            // For example, 'a' at index 7 sends "a:7:" followed by 21 copies of 'a' (7 * 3 % 500).
            // A frame mixing bytes from two writes would not match this pattern.
            std::string text = std::string(1, name) + ":" + std::to_string(i) + ":" + std::string(i * 3 % 500, name);
            // Writes refused while the peer lags are retried after 1 ms, so each writer's frames
            // still go out in its own order.
            while (socketWrite(socket, text.data(), int32_t(text.size())) < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    int next[2] = {0, 0};
    int frames = 0;
    bool wellFormed = true;
    // The reader keeps the next expected index for each writer. Frames from the two writers may
    // alternate, but each writer's frames must arrive intact and in sequence.
    while (frames < 2 * PER_WRITER && wellFormed) {
        std::optional<Bytes> payload = raw->readFrame();
        if (!payload) break;
        std::string text(payload->begin(), payload->end());
        int who = text[0] == 'a' ? 0 : 1;
        std::string expected = std::string(1, text[0]) + ":" + std::to_string(next[who]) + ":" +
                               std::string(next[who] * 3 % 500, text[0]);
        wellFormed = text == expected;
        ++next[who];
        ++frames;
    }
    a.join();
    b.join();
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(frames, 2 * PER_WRITER);
}

TEST_F(SocketLayer, PlainStreamsCarryBytesAsTheyAre) {
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_STREAM, raw);
    // Stream sockets add no header: three bytes written are three bytes on the wire, and a read
    // returns whatever bytes have arrived.
    EXPECT_EQ(socketWrite(socket, "abc", 3), 3);
    EXPECT_EQ(raw->readRaw(3), bytesOf("abc"));
    ASSERT_TRUE(raw->send(bytesOf("xyz")));
    char buffer[8];
    ASSERT_EQ(readSoon(socket, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    raw->close();
    EXPECT_EQ(readSoon(socket, buffer, sizeof buffer), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_PEER_CLOSED);
}

TEST_F(SocketLayer, WritingToAGonePeerFailsWithoutEndingTheProgram) {
    for (int32_t type : {TCP_STREAM, TCP_FRAMED}) {
        std::optional<RawPeer> raw;
        int32_t socket = connected(type, raw);
        raw->close();
        // A write can still succeed before the closed connection is noticed, so writing is retried
        // until one fails. The process is still running afterwards to check the error.
        bool failed = waitUntil([&] { return socketWrite(socket, "ping", 4) < 0; });
        EXPECT_TRUE(failed) << "type " << type;
        EXPECT_EQ(socketLastError(), SOCK_ERR_CONNECTION_BROKEN) << "type " << type;
    }
}

TEST_F(SocketLayer, AcceptTellsNothingWaitingFromAnUnusableSocket) {
    int32_t listener = socketOpen(0, TCP_FRAMED);
    ASSERT_GE(listener, 0);
    opened.push_back(listener);
    int32_t plain = socketOpen(0, TCP_FRAMED);
    opened.push_back(plain);
    ASSERT_TRUE(socketListen(listener));
    // SOCK_ERR_NO_PENDING tells an empty queue on a listening socket apart from a socket that
    // cannot accept at all, either one not listening or an unknown handle.
    EXPECT_EQ(socketAccept(listener), SOCKET_INVALID);
    EXPECT_EQ(socketLastError(), SOCK_ERR_NO_PENDING);
    EXPECT_EQ(socketAccept(plain), SOCKET_INVALID);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);
    EXPECT_EQ(socketAccept(123456), SOCKET_INVALID);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);

    SocketAddress address;
    ASSERT_TRUE(socketLocalAddress(listener, address));
    int32_t client = socketOpen(0, TCP_FRAMED);
    opened.push_back(client);
    // One of our own sockets connects to the address the listener reports for itself.
    ASSERT_TRUE(socketConnect(client, loopbackAddress(addressPort(address))));
    int32_t accepted = SOCKET_INVALID;
    // Accept does not wait, so it is polled until the connection appears.
    ASSERT_TRUE(waitUntil([&] { return (accepted = socketAccept(listener)) >= 0; }));
    opened.push_back(accepted);
    EXPECT_EQ(socketWrite(client, "to", 2), 2);
    char buffer[4];
    EXPECT_EQ(readSoon(accepted, buffer, sizeof buffer), 2);
    // A listening socket cannot be read, and this also reports SOCK_ERR_INVALID_SOCKET.
    EXPECT_EQ(socketRead(listener, buffer, sizeof buffer), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);
}

TEST_F(SocketLayer, ConnectingToAClosedPortIsRefusedAtOnce) {
    int32_t socket = socketOpen(0, TCP_FRAMED);
    opened.push_back(socket);
    auto started = std::chrono::steady_clock::now();
    // With nothing listening on the port, connect fails with SOCK_ERR_CONNECTION_REFUSED well
    // within a second rather than after a long timeout.
    EXPECT_FALSE(socketConnect(socket, loopbackAddress(freePort())));
    EXPECT_EQ(socketLastError(), SOCK_ERR_CONNECTION_REFUSED);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(SocketLayer, AddressesFromNamesAndAsText) {
    struct Case {
        const char* name;
        bool ok;
        uint32_t ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001u, 0},
        {"10.1.2.3:80", true, 0x0A010203u, 80},
        {"localhost", true, 0x7F000001u, 0},
        {"localhost:26000", true, 0x7F000001u, 26000},
        {"", false, 0, 0},
        {":80", false, 0, 0},
        {"1.2.3.4:", false, 0, 0},
        {"1.2.3.4:70000", false, 0, 0},
        {"1.2.3.4:8x", false, 0, 0},
        {"no-such-host.invalid", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99s shows that a good parse sets both fields, giving port 0 when no port
        // is named.
        SocketAddress address{99, 99};
        EXPECT_EQ(addressFromName(c.name, address), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(address.ip, c.ip) << c.name;
            EXPECT_EQ(addressPort(address), c.port) << c.name;
        } else {
            EXPECT_EQ(socketLastError(), SOCK_ERR_BAD_ADDRESS) << c.name;
        }
    }
    // The widest address prints as 21 characters, so ADDRESS_TEXT_BYTES must hold at least 22
    // bytes with the terminator.
    char text[ADDRESS_TEXT_BYTES];
    SocketAddress widest{0xFFFFFFFFu, 0};
    setAddressPort(widest, 65535);
    EXPECT_STREQ(addressToText(widest, text), "255.255.255.255:65535");
    EXPECT_STREQ(addressToText(SocketAddress{0x0A010203u, 80}, text), "10.1.2.3:80");

    bool loopbackListed = false;
    // The loopback address must be among the machine's listed addresses.
    for (const SocketAddress& local : allLocalAddresses()) loopbackListed |= local.ip == 0x7F000001u;
    EXPECT_TRUE(loopbackListed);
}

TEST_F(SocketLayer, GroupsReportOnlyReadySocketsInOrder) {
    std::optional<RawPeer> rawA, rawB, rawC;
    int32_t a = connected(TCP_FRAMED, rawA);
    int32_t b = connected(TCP_FRAMED, rawB);
    int32_t c = connected(TCP_FRAMED, rawC);
    int32_t group = groupCreate();
    for (int32_t socket : {a, b, c}) ASSERT_TRUE(groupAddSocket(group, socket));
    int32_t ready[3] = {-1, -1, -1};
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 3, 0), 0);
    ASSERT_TRUE(rawC->sendFrame(bytesOf("c")));
    ASSERT_TRUE(rawA->sendFrame(bytesOf("a")));
    int32_t count = 0;
    // c gets its frame before a, yet the poll lists a first: ready sockets come back in the order
    // they joined the group, not the order data arrived.
    ASSERT_TRUE(waitUntil([&] { return (count = groupPoll(group, STATUS_READ, ready, 3, 10)) == 2; }));
    EXPECT_EQ(ready[0], a);
    EXPECT_EQ(ready[1], c);
    // With room for one entry, one socket is written and the count is 1, although two are ready.
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 1, 0), 1) << "never more than asked for";

    EXPECT_TRUE(groupDeleteSocket(group, a));
    // Removing a socket that is no longer in the group fails.
    EXPECT_FALSE(groupDeleteSocket(group, a));
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 3, 0), 1);
    EXPECT_EQ(ready[0], c);
    // A status value the layer does not know is refused with SOCK_ERR_UNSUPPORTED.
    EXPECT_EQ(groupPoll(group, 0x51, ready, 3, 0), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_UNSUPPORTED);
    EXPECT_TRUE(groupDestroy(group));
    // Polling a destroyed group fails.
    EXPECT_EQ(groupPoll(group, STATUS_READ, ready, 3, 0), -1);
}

TEST_F(SocketLayer, TheLastErrorBelongsToEachThread) {
    char buffer[4];
    EXPECT_EQ(socketRead(-5, buffer, 4), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);
    int32_t seenInOther = -1;
    int32_t otherAfter = -1;
    // A new thread starts at SOCK_ERR_NONE rather than seeing this thread's error, and its own
    // failure does not overwrite this thread's error.
    std::thread other([&] {
        seenInOther = socketLastError();
        socketOpen(0, 99);
        otherAfter = socketLastError();
    });
    other.join();
    EXPECT_EQ(seenInOther, SOCK_ERR_NONE);
    EXPECT_EQ(otherAfter, SOCK_ERR_UNSUPPORTED);
    EXPECT_EQ(socketLastError(), SOCK_ERR_INVALID_SOCKET);
}

TEST_F(SocketLayer, BlockingReadsWaitForAFrameOrTheirTimeOut) {
    // Blocking is on only while the socket is opened and connected, yet the reads below still
    // wait, so the socket keeps the mode it was made with.
    ASSERT_TRUE(enableOption(OPTION_BLOCKING));
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    ASSERT_TRUE(disableOption(OPTION_BLOCKING));
    // Timeouts are in milliseconds. With nothing arriving, the read waits about 60 ms and then
    // fails with SOCK_ERR_TIMED_OUT; the check asks for only 50 ms to leave slack.
    ASSERT_TRUE(setReadTimeout(socket, 60));
    char buffer[16];
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(socketRead(socket, buffer, sizeof buffer), -1);
    EXPECT_EQ(socketLastError(), SOCK_ERR_TIMED_OUT);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));

    ASSERT_TRUE(setReadTimeout(socket, 3000));
    // The frame arrives 20 ms into a 3-second wait, so the read returns it instead of timing out.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        raw->send(frameBytes(bytesOf("late")));
    });
    EXPECT_EQ(socketRead(socket, buffer, sizeof buffer), 4);
    later.join();
    EXPECT_EQ(std::string(buffer, 4), "late");
    // Unknown option numbers are refused.
    EXPECT_FALSE(enableOption(66));
}

TEST_F(SocketLayer, StatisticsCountWhatWentBothWays) {
    // As with blocking, the option only needs to be on while the socket is made, since counting
    // still happens after it is turned off.
    ASSERT_TRUE(enableOption(OPTION_STATISTICS));
    std::optional<RawPeer> raw;
    int32_t socket = connected(TCP_FRAMED, raw);
    ASSERT_TRUE(disableOption(OPTION_STATISTICS));
    EXPECT_EQ(socketWrite(socket, "hello", 5), 5);
    EXPECT_EQ(socketWrite(socket, "abc", 3), 3);
    ASSERT_TRUE(raw->sendFrame(bytesOf("xy")));
    char buffer[8];
    EXPECT_EQ(readSoon(socket, buffer, sizeof buffer), 2);
    SocketStatistics counted;
    ASSERT_TRUE(socketStatistics(socket, counted));
    EXPECT_EQ(counted.framesSent, 2u);
    // Counts include the four-byte headers: (4 + 5) + (4 + 3) = 16 bytes sent, and 4 + 2 = 6 bytes
    // received.
    EXPECT_EQ(counted.bytesSent, 16u);
    EXPECT_EQ(counted.framesReceived, 1u);
    EXPECT_EQ(counted.bytesReceived, 6u);
}

// counter is only changed under mutex. finished is atomic because the test reads it without the
// lock to learn when both loops are done.
struct Shared {
    sockets::Mutex mutex;
    int counter = 0;
    std::atomic<int> finished{0};
};

// Thread entry with the void* in, void* out form that threadCreate takes; the argument must point
// to a Shared that outlives the thread.
void* countUnderLock(void* argument) {
    auto* shared = static_cast<Shared*>(argument);
    for (int i = 0; i < 20000; ++i) {
        mutexLock(shared->mutex);
        ++shared->counter;
        mutexUnlock(shared->mutex);
    }
    shared->finished.fetch_add(1);
    return nullptr;
}

TEST(SocketLayerThreads, DetachedThreadsShareAMutex) {
    Shared shared;
    ASSERT_TRUE(mutexInit(shared.mutex));
    ASSERT_TRUE(threadCreate(countUnderLock, &shared));
    ASSERT_TRUE(threadCreate(countUnderLock, &shared));
    // The threads are never joined, so finished is the only sign they are done. Two threads doing
    // 20000 locked increments each must give exactly 40000.
    ASSERT_TRUE(waitUntil([&] { return shared.finished.load() == 2; }, 10000));
    // counter is read under the same lock the threads used.
    mutexLock(shared.mutex);
    EXPECT_EQ(shared.counter, 40000);
    mutexUnlock(shared.mutex);
    EXPECT_TRUE(mutexDestroy(shared.mutex));
}

}  // namespace

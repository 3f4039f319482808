// The frame header of packet-framed sockets and the packet's byte layout and
// acceptance rule.
#include "network/frame_codec.h"
#include "network/net_packet.h"
#include "network/socket_layer.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using sockets::FrameState;

namespace {

// One frame header input, the state `inspectFrame` must report for it, and the payload length it
// must give.
struct FrameCase {
    const char* what;
    Bytes bytes;
    FrameState state;
    size_t payload;  // checked when the header is whole and valid
};

// A header is two fixed magic bytes followed by a big-endian 16-bit payload length. The state is
// OUT_OF_STEP as soon as a bad magic byte is seen, even with fewer than four bytes present. For
// example, 0x01 0x02 gives 258, and 0x40 0x00 gives 16384, the largest length allowed.
TEST(FrameCodec, InspectsHeadersAndPayloads) {
    const FrameCase cases[] = {
        {"nothing yet", {}, FrameState::INCOMPLETE, 0},
        {"first magic byte", {0x4E}, FrameState::INCOMPLETE, 0},
        {"three header bytes", {0x4E, 0x4C, 0x00}, FrameState::INCOMPLETE, 0},
        {"empty frame", {0x4E, 0x4C, 0x00, 0x00}, FrameState::COMPLETE, 0},
        {"header, payload missing", {0x4E, 0x4C, 0x00, 0x02, 'h'}, FrameState::INCOMPLETE, 2},
        {"two-byte payload", {0x4E, 0x4C, 0x00, 0x02, 'h', 'i'}, FrameState::COMPLETE, 2},
        {"big-endian length", {0x4E, 0x4C, 0x01, 0x02}, FrameState::INCOMPLETE, 258},
        {"largest payload", {0x4E, 0x4C, 0x40, 0x00}, FrameState::INCOMPLETE, 16384},
        {"one past the largest", {0x4E, 0x4C, 0x40, 0x01}, FrameState::OUT_OF_STEP, 0},
        {"wrong first magic byte", {0x4F}, FrameState::OUT_OF_STEP, 0},
        {"wrong second magic byte", {0x4E, 0x4D, 0x00, 0x00}, FrameState::OUT_OF_STEP, 0},
        {"magic swapped", {0x4C, 0x4E, 0x00, 0x00}, FrameState::OUT_OF_STEP, 0},
    };
    for (const FrameCase& c : cases) {
        // The value is seeded with 12345 so that a length left unwritten would fail the check
        // below.
        size_t payload = 12345;
        EXPECT_EQ(sockets::inspectFrame(c.bytes.data(), c.bytes.size(), payload), c.state) << c.what;
        // The payload length is compared only once all four header bytes are present and valid.
        if (c.state != FrameState::OUT_OF_STEP && c.bytes.size() >= 4) {
            EXPECT_EQ(payload, c.payload) << c.what;
        }
    }
}

TEST(FrameCodec, WritesMagicAndBigEndianLength) {
    uint8_t header[4];
    sockets::writeFrameHeader(header, 0x1234);
    EXPECT_EQ(Bytes(header, header + 4), (Bytes{0x4E, 0x4C, 0x12, 0x34}));
    sockets::writeFrameHeader(header, 172);
    EXPECT_EQ(Bytes(header, header + 4), (Bytes{'N', 'L', 0x00, 0xAC}));
}

// The wire form is the four tag bytes, the type byte, then little-endian dataLength, to and from.
// That 17-byte head is followed by the data and three more bytes, so "hi" gives 17 + 2 + 3 = 22.
TEST(NetPacketLayout, TextHiToEverybodyIsTwentyTwoBytes) {
    NetPacket packet = textPacket(101, NET_TO_EVERYBODY, "hi");
    ASSERT_EQ(netPacketWireBytes(packet), 22);
    Bytes expected = {'Q', 'R', 'V', 'N', 3,    2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                      101, 0,   0,   0,   'h', 'i', 0, 0, 0};
    EXPECT_EQ(packetBytes(packet, 22), expected);
}

TEST(NetPacketLayout, PlayerRecordOfAnAnnounce) {
    NetPacket packet = announcePacket("alice", 1);
    ASSERT_EQ(int32_t(packet.dataLength), 152);
    ASSERT_EQ(netPacketWireBytes(packet), 172);
    // 155 bytes are compared: the 152 bytes of the record plus the three zero bytes after it.
    Bytes data(packet.data, packet.data + 155);
    Bytes expected(155, 0);
    for (int i = 0; i < 8; ++i) expected[i] = 0xFF;  // socket -1, id -1
    expected[8] = 1;                                 // hidden
    std::memcpy(expected.data() + 10, "alice", 5);
    EXPECT_EQ(data, expected);
    char name[NET_NAME_BYTES];
    recordName(packet, name);
    EXPECT_STREQ(name, "alice");
    EXPECT_EQ(recordHidden(packet), 1);
}

// The name field is 130 bytes at offset 10. A 200-character name is cut to 127 characters followed
// by a terminator.
TEST(NetPacketLayout, NamesAreCutTo127Characters) {
    std::string longName(200, 'n');
    NetPacket packet = announcePacket(longName, 0);
    EXPECT_EQ(packet.data[10 + 126], 'n');
    EXPECT_EQ(packet.data[10 + 127], 0);
    // A record whose name field is full to the last byte still gives a
    // terminated name of 127 characters.
    std::memset(packet.data + 10, 'x', 130);
    char name[NET_NAME_BYTES];
    recordName(packet, name);
    EXPECT_EQ(std::string(name), std::string(127, 'x'));
}

TEST(NetPacketLayout, LongestTextFillsThePacketAndNoMore) {
    std::string text(2000, 'a');
    NetPacket packet = textPacket(101, 102, text);
    EXPECT_EQ(int32_t(packet.dataLength), 1026);
    EXPECT_EQ(netPacketWireBytes(packet), 1044);
    EXPECT_EQ(packet.data[1026], 0);
    // The wire size is capped at the full packet for oversized lengths, and a negative length
    // counts as zero: 17 + 0 + 3 = 20.
    packet.dataLength = 5000;
    EXPECT_EQ(netPacketWireBytes(packet), 1044);
    packet.dataLength = -7;
    EXPECT_EQ(netPacketWireBytes(packet), 20);
}

struct AcceptCase {
    const char* what;
    bool goodTag;
    int32_t dataLength;
    int32_t bytesRead;
    bool accepted;
};

// A packet is kept only if its tag is right, at least 20 bytes were read, and dataLength lies
// between 0 and 1026. dataLength must also fit in the bytes read minus the 17-byte head: 40 read
// leaves room for 23, so 24 is refused.
TEST(NetPacketAcceptance, KeepsOnlyWholeSoundPackets) {
    const AcceptCase cases[] = {
        {"19 bytes", true, 0, 19, false},
        {"20 bytes, empty data", true, 0, 20, true},
        {"wrong tag", false, 0, 40, false},
        {"length -1", true, -1, 40, false},
        {"length 5000", true, 5000, 1044, false},
        {"length 1027", true, 1027, 1044, false},
        {"length 1026 in a full packet", true, 1026, 1044, true},
        {"length just within what was read", true, 23, 40, true},
        {"length beyond what was read", true, 24, 40, false},
        {"length far beyond what was read", true, 1000, 22, false},
    };
    for (const AcceptCase& c : cases) {
        NetPacket packet = makePacket(NET_MSG_TEXT, 1, 2);
        // The data is filled with 'z', so the checks below show where acceptance writes its
        // terminators.
        std::memset(packet.data, 'z', sizeof packet.data);
        if (!c.goodTag) packet.tag[3] = 'X';
        packet.dataLength = c.dataLength;
        bool accepted = acceptReceivedPacket(packet, c.bytesRead);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (accepted) {
            // An accepted packet has a zero written right after its data and at the last data
            // byte, and the data before them is left intact.
            EXPECT_EQ(packet.data[c.dataLength], 0) << c.what;
            EXPECT_EQ(packet.data[NET_PACKET_DATA_BYTES - 1], 0) << c.what;
            if (c.dataLength > 0) {
                EXPECT_EQ(packet.data[c.dataLength - 1], 'z') << c.what;
            }
        }
    }
}

TEST(NetPacketLayout, IntegerData) {
    NetPacket packet = makePacket(NET_REQ_PLAYER_ID, 0, 102);
    setPacketInt(packet, -2);
    EXPECT_EQ(int32_t(packet.dataLength), 4);
    // -2 is stored as the four little-endian bytes FE FF FF FF, making dataLength 4 and the wire
    // size 17 + 4 + 3 = 24.
    EXPECT_EQ(packetBytes(packet, 24), (Bytes{'Q', 'R', 'V', 'N', 102, 4, 0, 0, 0, 0, 0, 0, 0, 102, 0, 0, 0,
                                              0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0}));
    EXPECT_EQ(packetInt(packet), -2);
}

}  // namespace

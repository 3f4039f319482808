// NetPacket: the one message of a multiplayer session, 1044 bytes with the
// tag "QRVN", a type, a data length, recipient and sender ids and the data;
// plus the rules for building, sending size and accepting a received one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t NET_MSG_ANNOUNCE = 1;
constexpr uint8_t NET_MSG_ASSIGN_ID = 2;
constexpr uint8_t NET_MSG_TEXT = 3;
constexpr uint8_t NET_MSG_REMOVE = 4;
// Types from here on are requests and their replies.
constexpr uint8_t NET_REQ_FIRST = 100;
constexpr uint8_t NET_REQ_COUNT = 101;
constexpr uint8_t NET_REQ_PLAYER_ID = 102;
constexpr uint8_t NET_REQ_PLAYER_NAME = 103;
constexpr uint8_t NET_REQ_HELLO = 104;

constexpr int32_t NET_TO_EVERYBODY = -1;
constexpr int32_t NET_HOST_ID = 0;

constexpr int32_t NET_PACKET_BYTES = 1044;
constexpr int32_t NET_PACKET_HEAD_BYTES = 17;
constexpr int32_t NET_PACKET_DATA_BYTES = 1027;
// The fewest bytes a read must return to hold a packet.
constexpr int32_t NET_PACKET_MIN_READ = 20;
// Bytes sent besides the data: the head and three zero bytes.
constexpr int32_t NET_PACKET_OVERHEAD = 20;
constexpr int32_t NET_TEXT_MAX = 1026;

constexpr int32_t NET_NAME_BYTES = 130;
constexpr int32_t NET_NAME_MAX = 127;
constexpr int32_t NET_PLAYER_RECORD_BYTES = 152;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packets are stored little-endian as they are");

#pragma pack(push, 1)
struct NetPacket {
    char tag[4];
    uint8_t type;
    int32_t dataLength;
    int32_t to;
    int32_t from;
    char data[NET_PACKET_DATA_BYTES];
};
#pragma pack(pop)

static_assert(sizeof(NetPacket) == NET_PACKET_BYTES, "a packet is 1044 bytes");
static_assert(offsetof(NetPacket, type) == 4, "type after the tag");
static_assert(offsetof(NetPacket, dataLength) == 5, "data length at 5");
static_assert(offsetof(NetPacket, to) == 9, "recipient at 9");
static_assert(offsetof(NetPacket, from) == 13, "sender at 13");
static_assert(offsetof(NetPacket, data) == NET_PACKET_HEAD_BYTES, "data at 17");

// Layout of the player record, the data of an announce.
constexpr int32_t NET_RECORD_SOCKET = 0;
constexpr int32_t NET_RECORD_ID = 4;
constexpr int32_t NET_RECORD_HIDDEN = 8;
constexpr int32_t NET_RECORD_HOST = 9;
constexpr int32_t NET_RECORD_NAME = 10;
static_assert(NET_RECORD_NAME + NET_NAME_BYTES + 12 == NET_PLAYER_RECORD_BYTES, "record is 152 bytes");

// A zeroed packet with the tag and these fields.
void initNetPacket(NetPacket& packet, uint8_t type, int32_t to, int32_t from);

// Puts the tag into a packet built by someone else.
void setNetPacketTag(NetPacket& packet);

// Bytes a packet occupies on the wire: data length + 20, never above 1044.
int32_t netPacketWireBytes(const NetPacket& packet);

// Checks bytesRead bytes read into packet (which was cleared before the
// read): at least 20 bytes, the tag, a data length 0..1026 that lies within
// what was read. A packet that passes has a NUL at data[data length] and
// zeros behind it.
bool acceptReceivedPacket(NetPacket& packet, int32_t bytesRead);

void setPacketInt(NetPacket& packet, int32_t value);  // data = int32, length 4
int32_t packetInt(const NetPacket& packet);

// Copies at most max bytes of text (stopping at a NUL) into the data, adds a
// NUL and sets the data length.
void setPacketText(NetPacket& packet, const char* text, uint32_t length, int32_t max);

void writePlayerRecord(NetPacket& packet, uint8_t hidden, uint8_t host, const char* name);
uint8_t recordHidden(const NetPacket& packet);
// The record's name cut to 127 characters, into name[130].
void recordName(const NetPacket& packet, char* name);

/*
 * Builds, sizes and checks NetPacket values. initNetPacket zeroes and tags an outgoing packet, and
 * the setters fill its data and data length. netPacketWireBytes gives the byte count a send
 * writes, and acceptReceivedPacket checks a read before any field of it is used. The player-record
 * helpers read and write an announce's data at fixed offsets.
 */
#include "network/net_packet.h"

#include <cstring>

namespace {
const char NET_TAG[4] = {'Q', 'R', 'V', 'N'};
}

void initNetPacket(NetPacket& packet, uint8_t type, int32_t to, int32_t from) {
    std::memset(&packet, 0, sizeof packet);
    setNetPacketTag(packet);
    packet.type = type;
    packet.dataLength = 0;
    packet.to = to;
    packet.from = from;
}

void setNetPacketTag(NetPacket& packet) { std::memcpy(packet.tag, NET_TAG, sizeof NET_TAG); }

int32_t netPacketWireBytes(const NetPacket& packet) {
    int32_t length = packet.dataLength;
    if (length < 0) length = 0;
    // Anything above 1024 (1044 − 20) sends the whole 1044 bytes, and a negative length sends only
    // the 20-byte overhead; a length of 5 sends 25 bytes.
    if (length > NET_PACKET_BYTES - NET_PACKET_OVERHEAD) return NET_PACKET_BYTES;
    return length + NET_PACKET_OVERHEAD;
}

bool acceptReceivedPacket(NetPacket& packet, int32_t bytesRead) {
    if (bytesRead < NET_PACKET_MIN_READ) return false;
    if (std::memcmp(packet.tag, NET_TAG, sizeof NET_TAG) != 0) return false;
    int32_t length = packet.dataLength;
    // The length must also fit in what was read. A 40-byte read leaves 23 bytes behind the 17-byte
    // head, so a claimed length of 30 is refused.
    if (length < 0 || length > NET_TEXT_MAX || length > bytesRead - NET_PACKET_HEAD_BYTES) return false;
    // Because length is at most 1026, data[length] always exists, so accepted data always ends in
    // a NUL and can be read as a C string.
    std::memset(packet.data + length, 0, size_t(NET_PACKET_DATA_BYTES - length));
    return true;
}

void setPacketInt(NetPacket& packet, int32_t value) {
    std::memcpy(packet.data, &value, sizeof value);
    packet.dataLength = sizeof value;
}

int32_t packetInt(const NetPacket& packet) {
    int32_t value;
    std::memcpy(&value, packet.data, sizeof value);
    return value;
}

void setPacketText(NetPacket& packet, const char* text, uint32_t length, int32_t max) {
    uint32_t count = 0;
    while (count < length && count < uint32_t(max) && text[count] != 0) ++count;
    // count never exceeds max, so the NUL stays inside the data only when the caller passes max ≤
    // 1026.
    std::memcpy(packet.data, text, count);
    packet.data[count] = 0;
    packet.dataLength = static_cast<int32_t>(count);
}

void writePlayerRecord(NetPacket& packet, uint8_t hidden, uint8_t host, const char* name) {
    std::memset(packet.data, 0, NET_PLAYER_RECORD_BYTES);
    // The socket and id fields go out as -1; the host fills in the id.
    int32_t unset = -1;
    std::memcpy(packet.data + NET_RECORD_SOCKET, &unset, sizeof unset);
    std::memcpy(packet.data + NET_RECORD_ID, &unset, sizeof unset);
    packet.data[NET_RECORD_HIDDEN] = static_cast<char>(hidden);
    packet.data[NET_RECORD_HOST] = static_cast<char>(host);
    // Names are cut at 127 characters, and the memset above leaves a NUL behind them.
    for (int32_t i = 0; i < NET_NAME_MAX && name[i] != 0; ++i) packet.data[NET_RECORD_NAME + i] = name[i];
    packet.dataLength = NET_PLAYER_RECORD_BYTES;
}

uint8_t recordHidden(const NetPacket& packet) { return static_cast<uint8_t>(packet.data[NET_RECORD_HIDDEN]); }

void recordName(const NetPacket& packet, char* name) {
    std::memset(name, 0, NET_NAME_BYTES);
    const char* from = packet.data + NET_RECORD_NAME;
    // name must hold 130 bytes; clearing them first ends a short name in a NUL.
    for (int32_t i = 0; i < NET_NAME_MAX && from[i] != 0; ++i) name[i] = from[i];
}

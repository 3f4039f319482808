// Helpers for the network tests: free ports, waiting on a condition with a
// deadline, text values, sessions that clean up after themselves, and raw
// peers that speak frames and packets byte by byte over plain sockets.
#pragma once

#include "network/net_commands.h"
#include "network/net_packet.h"
#include "network/net_session.h"
#include "values/rt_string.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "127.0.0.n": another machine's address on the loopback range.
std::string loopbackHost(int n);
// The source of the i-th of many connections that stay without a player for
// a while: spread over 127.0.0.2 and up, so that no address passes the
// host's cap on such connections.
std::string idleSource(int i);

// A TCP port on 127.0.0.1 that nobody listened on a moment ago.
uint16_t freePort();
std::string portText(uint16_t port);

// Polls the condition every millisecond until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 3000);

// How often part occurs in text, as log lines are counted.
size_t occurrences(const std::string& text, const std::string& part);

// Takes a command's text result, destroying the value.
std::string take(RtString& value);

// A command's text argument.
class Arg {
public:
    Arg(const std::string& text) : value(text.c_str()) {}
    Arg(const char* text) : value(text) {}
    operator const RtString&() const { return value.get(); }

private:
    RtText value;
};

// A session of its own, released at the end of the test.
class OwnSession {
public:
    OwnSession() : session(createNetSession()) {}
    ~OwnSession() { release(); }
    // Leaves as shut-down does: removals announced, thread stopped, sockets closed.
    void release() {
        releaseNetSession(session);
        session = nullptr;
    }
    OwnSession(const OwnSession&) = delete;
    OwnSession& operator=(const OwnSession&) = delete;
    NetSession& operator*() { return *session; }
    NetSession* operator->() { return session; }

private:
    NetSession* session;
};

// The text commands with their results as strings.
std::string createPlayer(NetSession& session, const std::string& name);
std::string popMessage(NetSession& session, const std::string& id);
std::string lastSender();
std::string playerId(NetSession& session, double n);
std::string playerName(NetSession& session, const std::string& id);
std::string localAddresses(NetSession& session);

// Polls popNetMessage until a message comes or the time is up.
std::optional<std::string> waitForMessage(NetSession& session, const std::string& id, int milliseconds = 3000);

// The frame header and payload as they travel.
Bytes frameBytes(const Bytes& payload);
Bytes packetBytes(const NetPacket& packet, int32_t wireBytes);
NetPacket makePacket(uint8_t type, int32_t to, int32_t from);
NetPacket textPacket(int32_t from, int32_t to, const std::string& text);
NetPacket announcePacket(const std::string& name, uint8_t hidden);
// The first bytes of a payload read back as a packet (the rest zero).
NetPacket packetFromPayload(const Bytes& payload);

// One end of a TCP connection spoken to byte by byte.
class RawPeer {
public:
    explicit RawPeer(int fd) : fd(fd) {}
    ~RawPeer();
    RawPeer(RawPeer&& other) noexcept
        : fd(other.fd), buffered(std::move(other.buffered)), ended(other.ended) {
        other.fd = -1;
    }
    RawPeer& operator=(RawPeer&& other) noexcept {
        if (this != &other) {
            close();
            fd = other.fd;
            buffered = std::move(other.buffered);
            ended = other.ended;
            other.fd = -1;
        }
        return *this;
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Connects to 127.0.0.1:port; receiveBuffer > 0 sets a small receive
    // buffer before the connection is made; a source address ("127.0.0.2")
    // is bound first, so the connection comes from another loopback machine.
    static std::optional<RawPeer> connectTo(uint16_t port, int receiveBuffer = 0, const char* source = nullptr);

    bool send(const Bytes& bytes);
    bool sendFrame(const Bytes& payload) { return send(frameBytes(payload)); }
    bool sendPacket(const NetPacket& packet, int32_t wireBytes);
    bool sendPacket(const NetPacket& packet);
    // The next whole frame's payload, or nothing by the deadline.
    std::optional<Bytes> readFrame(int milliseconds = 3000);
    // The next packet that passes the acceptance check.
    std::optional<NetPacket> readPacket(int milliseconds = 3000);
    // Packets until one of this type comes.
    std::optional<NetPacket> readPacketOfType(uint8_t type, int milliseconds = 3000);
    // Bytes exactly as they come, up to count.
    Bytes readRaw(size_t count, int milliseconds = 3000);
    // Whether the other end closed (or broke) the connection by the deadline.
    bool waitClosed(int milliseconds = 3000);
    // Announces a player and returns the id the host assigns, or -1.
    int32_t announce(const std::string& name, uint8_t hidden = 0);
    void close();
    int descriptor() const { return fd; }

private:
    bool fill(int milliseconds);
    int fd;
    Bytes buffered;
    bool ended = false;
};

// A listening socket on 127.0.0.1 that hands out raw connections.
class RawHost {
public:
    RawHost();
    ~RawHost();
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;
    uint16_t port() const { return listeningPort; }
    std::optional<RawPeer> accept(int milliseconds = 3000);

private:
    int fd;
    uint16_t listeningPort;
};

#include "tests/network/net_test_support.h"

#include "network/frame_codec.h"
#include "network/net_host.h"
#include "network/socket_layer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets bind pick any free port; both fields are stored in network byte order.
sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Clamped at 0 because poll treats a negative timeout as waiting forever; 0 makes the last poll
// return at once.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

// The kernel chooses the port when binding to 0, and getsockname reads it back before the socket
// is closed.
uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string portText(uint16_t port) { return std::to_string(port); }

std::string loopbackHost(int n) { return "127.0.0." + std::to_string(n); }

std::string idleSource(int i) { return loopbackHost(2 + i / NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS); }

// The condition is checked before the deadline, so a condition that already holds returns true
// even with 0 ms.
bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Each search restarts one past the last match, so overlaps count: "aa" in "aaa" gives 2. An
    // empty part matches at every position from 0 to the size, giving size + 1.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The text is copied before destroy, so each wrapper below returns a std::string and leaves no
// runtime value alive.
std::string take(RtString& value) {
    std::string text(value.cStr());
    value.destroy();
    return text;
}

std::string createPlayer(NetSession& session, const std::string& name) {
    RtString result;
    createNetPlayer(result, session, Arg(name));
    return take(result);
}

std::string popMessage(NetSession& session, const std::string& id) {
    RtString result;
    popNetMessage(result, session, Arg(id));
    return take(result);
}

std::string lastSender() {
    RtString result;
    getLastNetSender(result);
    return take(result);
}

std::string playerId(NetSession& session, double n) {
    RtString result;
    getNetPlayerId(result, session, n);
    return take(result);
}

std::string playerName(NetSession& session, const std::string& id) {
    RtString result;
    getNetPlayerName(result, session, Arg(id));
    return take(result);
}

std::string localAddresses(NetSession& session) {
    RtString result;
    listLocalAddresses(result, session);
    return take(result);
}

// An empty pop means no message, so a message with empty text is passed over like none. The
// lambda's assignment keeps the last text popped for the return.
std::optional<std::string> waitForMessage(NetSession& session, const std::string& id, int milliseconds) {
    std::string message;
    if (!waitUntil([&] { return !(message = popMessage(session, id)).empty(); }, milliseconds)) {
        return std::nullopt;
    }
    return message;
}

// The header is sized 4 bytes first and written in place, then the payload is appended after it.
Bytes frameBytes(const Bytes& payload) {
    Bytes bytes(4);
    sockets::writeFrameHeader(bytes.data(), static_cast<uint16_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Copies the first wireBytes bytes of the struct as it lies in memory, so wireBytes must not
// exceed sizeof(NetPacket).
Bytes packetBytes(const NetPacket& packet, int32_t wireBytes) {
    const auto* start = reinterpret_cast<const uint8_t*>(&packet);
    return Bytes(start, start + wireBytes);
}

NetPacket makePacket(uint8_t type, int32_t to, int32_t from) {
    NetPacket packet;
    initNetPacket(packet, type, to, from);
    return packet;
}

NetPacket textPacket(int32_t from, int32_t to, const std::string& text) {
    NetPacket packet = makePacket(NET_MSG_TEXT, to, from);
    setPacketText(packet, text.c_str(), uint32_t(text.size()), NET_TEXT_MAX);
    return packet;
}

NetPacket announcePacket(const std::string& name, uint8_t hidden) {
    NetPacket packet = makePacket(NET_MSG_ANNOUNCE, NET_HOST_ID, NET_HOST_ID);
    writePlayerRecord(packet, hidden, 0, name.c_str());
    return packet;
}

// Zeroing first leaves a short payload's missing fields at 0, and a longer payload is cut at the
// struct's size.
NetPacket packetFromPayload(const Bytes& payload) {
    NetPacket packet;
    std::memset(&packet, 0, sizeof packet);
    std::memcpy(&packet, payload.data(), payload.size() < sizeof packet ? payload.size() : sizeof packet);
    return packet;
}

// A moved-from peer holds fd -1, so destroying it closes nothing.
RawPeer::~RawPeer() { close(); }

void RawPeer::close() {
    // Setting fd to -1 makes a second close, or the destructor after an explicit close, do
    // nothing.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::optional<RawPeer> RawPeer::connectTo(uint16_t port, int receiveBuffer, const char* source) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    if (source != nullptr) {
        // What this end leaves behind once closed must not keep a later
        // server of the tests from its port.
        int reuse = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // inet_pton returns 1 only for a valid dotted address. On bad text or a failed bind, the
        // socket is closed and no peer is returned.
        if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return std::nullopt;
        }
    }
    // Set before connect because TCP settles the window scale during the handshake.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Without Nagle's delay, small frames leave at once instead of waiting to be merged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return RawPeer(fd);
}

// Loops until every byte is out, retrying EINTR. MSG_NOSIGNAL turns a closed peer into an error
// return rather than a SIGPIPE that would end the test. On failure, part of the bytes may already
// be sent.
bool RawPeer::send(const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

bool RawPeer::sendPacket(const NetPacket& packet, int32_t wireBytes) {
    return sendFrame(packetBytes(packet, wireBytes));
}

bool RawPeer::sendPacket(const NetPacket& packet) { return sendPacket(packet, netPacketWireBytes(packet)); }

// One poll and at most one recv of 4096 bytes. A timeout returns false without ending the peer. A
// close (recv 0) or an error sets ended, which stays set, so later calls fail at once.
bool RawPeer::fill(int milliseconds) {
    if (ended) return false;
    pollfd one{fd, POLLIN, 0};
    if (::poll(&one, 1, milliseconds) <= 0) return false;
    uint8_t chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        ended = true;
        return false;
    }
    buffered.insert(buffered.end(), chunk, chunk + n);
    return true;
}

std::optional<Bytes> RawPeer::readFrame(int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (buffered.size() >= 4) {
            // Bytes 2 and 3 give the payload length, high byte first: 0x01, 0x02 means 258. The
            // two leading bytes are checked before any wait for the body, so a bad header fails at
            // once.
            size_t length = (size_t(buffered[2]) << 8) | buffered[3];
            if (buffered[0] != 'N' || buffered[1] != 'L') return std::nullopt;
            // Until the whole payload is in, the partial frame stays buffered for the next fill or
            // the next call.
            if (buffered.size() >= 4 + length) {
                Bytes payload(buffered.begin() + 4, buffered.begin() + 4 + long(length));
                buffered.erase(buffered.begin(), buffered.begin() + 4 + long(length));
                return payload;
            }
        }
        // Gives up only when the fill fails and the connection has ended or the time is up. A
        // failed fill before the deadline simply tries again.
        if (!fill(remainingMs(deadline)) && (ended || Clock::now() >= deadline)) return std::nullopt;
    }
}

// Frames that acceptReceivedPacket rejects are skipped, each retry getting only the time left. The
// payload's real size is passed as the received length, not sizeof(NetPacket).
std::optional<NetPacket> RawPeer::readPacket(int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        std::optional<Bytes> payload = readFrame(remainingMs(deadline));
        if (!payload) return std::nullopt;
        NetPacket packet = packetFromPayload(*payload);
        if (acceptReceivedPacket(packet, int32_t(payload->size()))) return packet;
    }
}

// Packets of other types are dropped, and running out of time returns nothing.
std::optional<NetPacket> RawPeer::readPacketOfType(uint8_t type, int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        std::optional<NetPacket> packet = readPacket(remainingMs(deadline));
        if (!packet || packet->type == type) return packet;
    }
}

// Ignores frame boundaries. If the time runs out or the connection ends first, it returns fewer
// than count bytes, possibly none.
Bytes RawPeer::readRaw(size_t count, int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (buffered.size() < count && fill(remainingMs(deadline))) {
    }
    size_t n = buffered.size() < count ? buffered.size() : count;
    Bytes bytes(buffered.begin(), buffered.begin() + long(n));
    buffered.erase(buffered.begin(), buffered.begin() + long(n));
    return bytes;
}

// Everything still arriving is discarded. A peer already ended returns true without polling.
bool RawPeer::waitClosed(int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!ended) {
        buffered.clear();
        if (!fill(remainingMs(deadline)) && !ended && Clock::now() >= deadline) return false;
    }
    return true;
}

// Returns -1 if the send fails or no ASSIGN_ID packet comes within the default 3 s. The assigned
// id is carried in that packet's to field.
int32_t RawPeer::announce(const std::string& name, uint8_t hidden) {
    if (!sendPacket(announcePacket(name, hidden))) return -1;
    std::optional<NetPacket> assign = readPacketOfType(NET_MSG_ASSIGN_ID);
    return assign ? assign->to : -1;
}

// SO_REUSEADDR is set before bind, and port 0 lets the kernel choose. The listen backlog is 16.
RawHost::RawHost() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 16);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    listeningPort = ntohs(address.sin_port);
}

RawHost::~RawHost() { ::close(fd); }

// With 0 ms this only takes a connection already waiting, as after a join that connected and has
// returned.
std::optional<RawPeer> RawHost::accept(int milliseconds) {
    pollfd one{fd, POLLIN, 0};
    if (::poll(&one, 1, milliseconds) <= 0) return std::nullopt;
    int peer = ::accept(fd, nullptr, nullptr);
    if (peer < 0) return std::nullopt;
    int on = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return RawPeer(peer);
}

// A small socket layer over POSIX sockets and threads: library start and
// stop, TCP sockets as plain streams or with packet framing, listening,
// accepting, connecting, socket groups with polling, IPv4 addresses and their
// text form, the last error of the calling thread, detached threads and
// mutexes.
//
// Handles are non-negative int32 numbers that are never reused while the
// process runs; -1 (SOCKET_INVALID) means "no socket". Every call that fails
// sets the calling thread's last error (socketLastError); reads also set it
// when they succeed, so a read that returns 0 never leaves an old error behind.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <vector>

namespace sockets {

constexpr int32_t SOCKET_INVALID = -1;

// The one network this layer offers.
constexpr int32_t NETWORK_IP = 3;

// Connection types.
constexpr int32_t TCP_STREAM = 16;  // plain TCP byte stream
constexpr int32_t TCP_FRAMED = 17;  // TCP, every write one frame, every read one frame

// Library-wide options (enable / disable).
constexpr int32_t OPTION_BLOCKING = 64;    // sockets opened afterwards block
constexpr int32_t OPTION_STATISTICS = 65;  // sockets count bytes and frames

// Group poll status.
constexpr int32_t STATUS_READ = 0x50;

// Error codes.
constexpr int32_t SOCK_ERR_NONE = 0;
constexpr int32_t SOCK_ERR_NO_NETWORK = 257;        // not started, or no network selected
constexpr int32_t SOCK_ERR_OUT_OF_RESOURCES = 258;  // no memory, no descriptors
constexpr int32_t SOCK_ERR_INVALID_ARGUMENT = 259;
constexpr int32_t SOCK_ERR_BAD_ADDRESS = 260;       // name lookup or address text failed
constexpr int32_t SOCK_ERR_UNSUPPORTED = 261;       // unknown type, option or status
constexpr int32_t SOCK_ERR_SYSTEM = 262;            // a system call failed on the socket
constexpr int32_t SOCK_ERR_CONNECTION_BROKEN = 263; // reset, broken pipe, framing out of step
constexpr int32_t SOCK_ERR_INVALID_SOCKET = 264;    // no such socket, or the wrong kind
constexpr int32_t SOCK_ERR_NO_PENDING = 265;        // nothing to accept (or a passing accept failure)
constexpr int32_t SOCK_ERR_WOULD_BLOCK = 266;       // a frame cannot be queued now
constexpr int32_t SOCK_ERR_TIMED_OUT = 267;
constexpr int32_t SOCK_ERR_PEER_CLOSED = 268;       // orderly end of the stream
constexpr int32_t SOCK_ERR_CONNECTION_REFUSED = 269;

// Framing of TCP_FRAMED sockets: 'N', 'L', then the payload length as an
// unsigned 16-bit big-endian number, then the payload.
constexpr int32_t FRAME_HEADER_BYTES = 4;
constexpr int32_t FRAME_MAX_PAYLOAD = 16384;

constexpr int32_t DEFAULT_CONNECT_TIMEOUT_MS = 5000;
constexpr int32_t NO_TIMEOUT = -1;

// An IPv4 address and port, both in host byte order.
struct SocketAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
};

struct SocketStatistics {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t framesSent = 0;
    uint64_t framesReceived = 0;
};

// Reference-counted start and stop; the count never goes below 0. Stopping
// at 0 forgets the selected network; sockets stay with whoever opened them.
bool socketLayerInit();
void socketLayerShutdown();
bool selectNetwork(int32_t network);
bool enableOption(int32_t option);
bool disableOption(int32_t option);
bool optionEnabled(int32_t option);

int32_t socketLastError();

// A socket bound to port (0: any free port) on every local address. Fails
// when the layer is not started or no network is selected.
int32_t socketOpen(uint16_t port, int32_t type);
bool socketListen(int32_t socket);
// A connection waiting on a listening socket, or -1: SOCK_ERR_NO_PENDING when
// nothing waits or the waiting connection could not be taken (aborted, no
// descriptors left); SOCK_ERR_SYSTEM or SOCK_ERR_INVALID_SOCKET when the
// listening socket itself is unusable.
int32_t socketAccept(int32_t socket);
// Waits at most the socket's connect time-out for the outcome.
bool socketConnect(int32_t socket, const SocketAddress& address);
// Framed: one whole frame, cut to size (the rest of it dropped), or 0 while a
// frame is incomplete. Stream: whatever bytes are there, 0 when none.
// -1 on failure, SOCK_ERR_PEER_CLOSED at the end of the stream.
int32_t socketRead(int32_t socket, void* buffer, int32_t size);
// Framed: the whole frame is queued and sent, or -1; never a part.
// Stream: the bytes the system took (blocking sockets: all of them).
// Writes on one socket from several threads are serialised.
int32_t socketWrite(int32_t socket, const void* buffer, int32_t size);
bool socketClose(int32_t socket);

bool setSocketBlocking(int32_t socket, bool blocking);
bool setConnectTimeout(int32_t socket, int32_t milliseconds);
// Blocking reads give up after this long (NO_TIMEOUT: wait for ever).
bool setReadTimeout(int32_t socket, int32_t milliseconds);
bool socketStatistics(int32_t socket, SocketStatistics& out);

int32_t groupCreate();
bool groupDestroy(int32_t group);
bool groupAddSocket(int32_t group, int32_t socket);
bool groupDeleteSocket(int32_t group, int32_t socket);
// Writes up to max ready sockets of the group into out, in the order they
// were added; returns their number, or -1.
int32_t groupPoll(int32_t group, int32_t status, int32_t* out, int32_t max, int32_t timeoutMs);

// "a.b.c.d", "a.b.c.d:port" or a host name (with or without ":port").
bool addressFromName(const char* name, SocketAddress& out);
bool socketLocalAddress(int32_t socket, SocketAddress& out);
// The other end of a connected socket.
bool socketPeerAddress(int32_t socket, SocketAddress& out);
void setAddressPort(SocketAddress& address, uint16_t port);
uint16_t addressPort(const SocketAddress& address);
// The IPv4 addresses of this machine's interfaces that are up, loopback
// included, each with port 0.
std::vector<SocketAddress> allLocalAddresses();
// "a.b.c.d:port"; buffer must hold at least ADDRESS_TEXT_BYTES.
constexpr int32_t ADDRESS_TEXT_BYTES = 22;
char* addressToText(const SocketAddress& address, char* buffer);
SocketAddress loopbackAddress(uint16_t port);

// A detached thread running body(argument).
using ThreadBody = void* (*)(void*);
bool threadCreate(ThreadBody body, void* argument);

struct Mutex {
    pthread_mutex_t handle;
};
bool mutexInit(Mutex& mutex);
bool mutexLock(Mutex& mutex);
bool mutexUnlock(Mutex& mutex);
bool mutexDestroy(Mutex& mutex);

}  // namespace sockets

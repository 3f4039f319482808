// Inside the socket layer: the socket record behind a handle, the handle
// table and the helpers the layer's units share.
#pragma once

#include "network/frame_codec.h"
#include "network/socket_layer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace sockets {

// The descriptor is always non-blocking; a blocking socket waits with poll.
struct Socket {
    explicit Socket(int fileDescriptor, int32_t connectionType, bool blockingMode);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    const int fd;
    const int32_t type;
    std::atomic<bool> listening{false};
    std::atomic<bool> blocking;
    std::atomic<int32_t> connectTimeoutMs{DEFAULT_CONNECT_TIMEOUT_MS};
    std::atomic<int32_t> readTimeoutMs{NO_TIMEOUT};
    const bool countStatistics;

    // Read side: bytes received and not yet handed out as a frame.
    std::mutex readMutex;
    ReceivedBytes received;
    bool endOfStream = false;
    bool readBroken = false;

    // Write side: whole frames waiting for the system to take them.
    std::mutex writeMutex;
    std::vector<uint8_t> pending;
    size_t pendingStart = 0;
    bool writeBroken = false;

    std::mutex statisticsMutex;
    SocketStatistics statistics;

    void countSent(uint64_t bytes, uint64_t frames);
    void countReceived(uint64_t bytes, uint64_t frames);
};

using SocketRef = std::shared_ptr<Socket>;

void setLastError(int32_t code);
// The layer's error for a failed socket call's errno.
int32_t errorFromErrno(int error);

// The socket behind a handle, or null with SOCK_ERR_INVALID_SOCKET set.
SocketRef findSocket(int32_t handle);

// Whether a read on this socket would return at once (data, a whole frame,
// the end or an error), without touching the descriptor.
bool readReadyWithoutWaiting(Socket& socket);

// Hands as much of the pending frames to the system as it takes now.
// Call with writeMutex held. False when the connection broke.
bool flushPendingLocked(Socket& socket);
void flushPending(Socket& socket);

// Milliseconds on a monotonic clock, for time-outs.
int64_t monotonicMs();
// poll() on one descriptor; events that came, 0 on time-out.
short waitForDescriptor(int fd, short events, int32_t timeoutMs);

}  // namespace sockets

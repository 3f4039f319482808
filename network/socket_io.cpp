/*
 * Carries out reads and writes for both socket kinds. Framed sockets gather received bytes into a
 * buffer until inspectFrame finds a whole frame, and queue each outgoing frame whole before
 * flushing it to the kernel. Stream sockets pass bytes straight through recv and send. Blocking
 * behaviour is added on top of the non-blocking descriptors with poll. Each socket's read side and
 * write side have their own mutexes, and a framed read also takes writeMutex to flush, always in
 * that order.
 */
#include "network/frame_codec.h"
#include "network/socket_internal.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace sockets {

namespace {

// Whole frames a non-blocking socket may hold back while the system's own
// buffer is full; a peer that never reads makes writes fail, not grow memory.
constexpr size_t PENDING_LIMIT = 4 * size_t(FRAME_HEADER_BYTES + FRAME_MAX_PAYLOAD);
// With a 4-byte header and a 16384-byte maximum payload, PENDING_LIMIT works out to 4 × 16388 =
// 65552 bytes.
constexpr size_t RECEIVE_CHUNK = 16384;

size_t pendingBytes(const Socket& socket) { return socket.pending.size() - socket.pendingStart; }

enum class Receive { GOT_BYTES, NOTHING_NOW, ENDED };

// One recv into the socket's buffer. Call with readMutex held. The bytes
// land in a chunk of their own first, so a recv that brings one byte costs
// one byte in the buffer, not a chunk's worth.
Receive receiveSome(Socket& socket) {
    // The 16 KB chunk lives on the stack for this one call only.
    uint8_t chunk[RECEIVE_CHUNK];
    ssize_t n;
    do {
        n = ::recv(socket.fd, chunk, RECEIVE_CHUNK, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        socket.received.append(chunk, size_t(n));
        socket.countReceived(uint64_t(n), 0);
        return Receive::GOT_BYTES;
    }
    if (n == 0) {
        socket.endOfStream = true;
        return Receive::ENDED;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Receive::NOTHING_NOW;
    // Any failure other than "nothing now" marks the read side broken, and this stays in effect
    // for later reads.
    socket.readBroken = true;
    return Receive::ENDED;
}

// Time left before a blocking read gives up; NO_TIMEOUT waits for ever.
int32_t timeLeft(int64_t deadline, int32_t timeout) {
    // timeLeft passes a negative time-out through as NO_TIMEOUT. Otherwise it returns what is left
    // before the deadline, or 0 once the deadline has passed.
    if (timeout < 0) return NO_TIMEOUT;
    int64_t left = deadline - monotonicMs();
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

// When nothing more is there now: a non-blocking socket gives 0 at once, a
// blocking one waits for more until its time-out (-1). True: read again.
bool waitForMore(Socket& socket, int64_t deadline, int32_t timeout, int32_t& result) {
    if (!socket.blocking) {
        setLastError(SOCK_ERR_NONE);
        result = 0;
        return false;
    }
    if (waitForDescriptor(socket.fd, POLLIN, timeLeft(deadline, timeout)) == 0) {
        setLastError(SOCK_ERR_TIMED_OUT);
        result = -1;
        return false;
    }
    return true;
}

int32_t readFramed(Socket& socket, uint8_t* buffer, int32_t size) {
    std::lock_guard<std::mutex> guard(socket.readMutex);
    // Queued frames are flushed first, so a request still waiting to go out can produce the reply
    // this read is waiting for.
    flushPending(socket);
    int32_t timeout = socket.readTimeoutMs;
    // A time-out of 0 or less puts the deadline at now. With 0, a blocking read only checks once
    // more and then times out.
    int64_t deadline = monotonicMs() + (timeout > 0 ? timeout : 0);
    for (;;) {
        if (socket.readBroken) {
            setLastError(SOCK_ERR_CONNECTION_BROKEN);
            return -1;
        }
        size_t payload = 0;
        FrameState state = inspectFrame(socket.received.data(), socket.received.size(), payload);
        if (state == FrameState::OUT_OF_STEP) {
            // Nothing after a bad header can be trusted to start a frame.
            socket.readBroken = true;
            // The loop runs again and returns SOCK_ERR_CONNECTION_BROKEN from the check at its
            // top.
            continue;
        }
        if (state == FrameState::COMPLETE) {
            // The whole frame is consumed even when the caller's buffer is smaller. For example, a
            // 100-byte payload read into 40 bytes copies 40 and removes 104 bytes from the buffer.
            size_t handed = payload < size_t(size) ? payload : size_t(size);
            if (handed > 0) std::memcpy(buffer, socket.received.data() + FRAME_HEADER_BYTES, handed);
            socket.received.consume(FRAME_HEADER_BYTES + payload);
            socket.countReceived(0, 1);
            setLastError(SOCK_ERR_NONE);
            return static_cast<int32_t>(handed);
        }
        // The end of the stream is checked only after looking for a complete frame, so frames
        // buffered before the peer closed are still handed out.
        if (socket.endOfStream) {
            setLastError(SOCK_ERR_PEER_CLOSED);
            return -1;
        }
        Receive got = receiveSome(socket);
        // Both new bytes and an end or error send the loop round again, where it either finds a
        // frame or reports the end.
        if (got != Receive::NOTHING_NOW) continue;
        int32_t result;
        if (!waitForMore(socket, deadline, timeout, result)) return result;
    }
}

int32_t readStream(Socket& socket, uint8_t* buffer, int32_t size) {
    std::lock_guard<std::mutex> guard(socket.readMutex);
    int32_t timeout = socket.readTimeoutMs;
    int64_t deadline = monotonicMs() + (timeout > 0 ? timeout : 0);
    for (;;) {
        if (socket.readBroken || socket.endOfStream) {
            setLastError(socket.readBroken ? SOCK_ERR_CONNECTION_BROKEN : SOCK_ERR_PEER_CLOSED);
            return -1;
        }
        // A zero-size read returns 0 without calling recv, unless the stream has already ended or
        // broken.
        if (size == 0) {
            setLastError(SOCK_ERR_NONE);
            return 0;
        }
        ssize_t n = ::recv(socket.fd, buffer, size_t(size), MSG_DONTWAIT);
        if (n > 0) {
            socket.countReceived(uint64_t(n), 0);
            setLastError(SOCK_ERR_NONE);
            return static_cast<int32_t>(n);
        }
        if (n == 0) {
            socket.endOfStream = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            socket.readBroken = true;
            continue;
        }
        int32_t result;
        if (!waitForMore(socket, deadline, timeout, result)) return result;
    }
}

int32_t writeFramed(Socket& socket, const uint8_t* bytes, int32_t size) {
    if (size > FRAME_MAX_PAYLOAD) {
        setLastError(SOCK_ERR_INVALID_ARGUMENT);
        return -1;
    }
    size_t frame = size_t(FRAME_HEADER_BYTES) + size_t(size);
    std::lock_guard<std::mutex> guard(socket.writeMutex);
    if (!flushPendingLocked(socket)) {
        setLastError(SOCK_ERR_CONNECTION_BROKEN);
        return -1;
    }
    // The loop waits until the new frame fits under the limit. For example, with 60000 bytes
    // pending, a 5000-byte payload (5004 with its header) fits, but a 6000-byte payload would
    // exceed 65552.
    while (pendingBytes(socket) + frame > PENDING_LIMIT) {
        if (!socket.blocking) {
            setLastError(SOCK_ERR_WOULD_BLOCK);
            return -1;
        }
        waitForDescriptor(socket.fd, POLLOUT, NO_TIMEOUT);
        if (!flushPendingLocked(socket)) {
            setLastError(SOCK_ERR_CONNECTION_BROKEN);
            return -1;
        }
    }
    uint8_t header[FRAME_HEADER_BYTES];
    writeFrameHeader(header, static_cast<uint16_t>(size));
    socket.pending.insert(socket.pending.end(), header, header + FRAME_HEADER_BYTES);
    socket.pending.insert(socket.pending.end(), bytes, bytes + size);
    socket.countSent(0, 1);
    // The frame is queued whole: from here on it goes out or the connection
    // is broken, never a part of it followed by another frame.
    bool alive = flushPendingLocked(socket);
    // A blocking socket returns only once every queued byte is out. A non-blocking one may return
    // with part of a frame still queued, and later writes, framed reads, group polls or a close
    // push it on.
    while (alive && socket.blocking && pendingBytes(socket) > 0) {
        waitForDescriptor(socket.fd, POLLOUT, NO_TIMEOUT);
        alive = flushPendingLocked(socket);
    }
    if (!alive) {
        setLastError(SOCK_ERR_CONNECTION_BROKEN);
        return -1;
    }
    return size;
}

int32_t writeStream(Socket& socket, const uint8_t* bytes, int32_t size) {
    std::lock_guard<std::mutex> guard(socket.writeMutex);
    int32_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(socket.fd, bytes + sent, size_t(size - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            socket.countSent(uint64_t(n), 0);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking stream returns the count sent so far, which may be 0, instead of
            // failing.
            if (!socket.blocking) break;
            waitForDescriptor(socket.fd, POLLOUT, NO_TIMEOUT);
            continue;
        }
        setLastError(errorFromErrno(errno));
        return -1;
    }
    return sent;
}

}  // namespace

bool flushPendingLocked(Socket& socket) {
    // Once a send has failed, the queue is never touched again, so no frame can follow a partly
    // sent one.
    if (socket.writeBroken) return false;
    while (pendingBytes(socket) > 0) {
        ssize_t n = ::send(socket.fd, socket.pending.data() + socket.pendingStart, pendingBytes(socket),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            socket.pendingStart += size_t(n);
            socket.countSent(uint64_t(n), 0);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        socket.writeBroken = true;
        return false;
    }
    if (pendingBytes(socket) == 0) {
        socket.pending.clear();
        socket.pendingStart = 0;
    } else if (socket.pendingStart >= PENDING_LIMIT / 2) {
        socket.pending.erase(socket.pending.begin(), socket.pending.begin() + long(socket.pendingStart));
        socket.pendingStart = 0;
    }
    return true;
}

void flushPending(Socket& socket) {
    // Only framed sockets queue anything. For stream sockets this returns without taking the lock.
    if (socket.type != TCP_FRAMED) return;
    std::lock_guard<std::mutex> guard(socket.writeMutex);
    flushPendingLocked(socket);
}

bool readReadyWithoutWaiting(Socket& socket) {
    std::lock_guard<std::mutex> guard(socket.readMutex);
    if (socket.readBroken || socket.endOfStream) return true;
    // A stream socket keeps no buffered bytes, so without an end or an error it never counts as
    // ready here.
    if (socket.type != TCP_FRAMED) return false;
    size_t payload = 0;
    // A malformed header (OUT_OF_STEP) also counts as ready, so the read that follows reports the
    // broken connection.
    return inspectFrame(socket.received.data(), socket.received.size(), payload) != FrameState::INCOMPLETE;
}

int32_t socketRead(int32_t handle, void* buffer, int32_t size) {
    SocketRef socket = findSocket(handle);
    if (!socket) return -1;
    // A null buffer is allowed only with size 0. Listening sockets cannot be read from and fail
    // with SOCK_ERR_INVALID_SOCKET.
    if (size < 0 || (buffer == nullptr && size > 0) || socket->listening) {
        setLastError(socket->listening ? SOCK_ERR_INVALID_SOCKET : SOCK_ERR_INVALID_ARGUMENT);
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    return socket->type == TCP_FRAMED ? readFramed(*socket, bytes, size) : readStream(*socket, bytes, size);
}

int32_t socketWrite(int32_t handle, const void* buffer, int32_t size) {
    SocketRef socket = findSocket(handle);
    if (!socket) return -1;
    if (size < 0 || (buffer == nullptr && size > 0) || socket->listening) {
        setLastError(socket->listening ? SOCK_ERR_INVALID_SOCKET : SOCK_ERR_INVALID_ARGUMENT);
        return -1;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The socket's type chooses between frame-at-a-time writing and plain byte-stream writing.
    return socket->type == TCP_FRAMED ? writeFramed(*socket, bytes, size) : writeStream(*socket, bytes, size);
}

}  // namespace sockets

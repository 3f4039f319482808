/*
 * Holds the socket layer's shared state: the start count, the selected network, the library
 * options and the table that maps handles to shared socket records. Every public call first
 * resolves its handle through findSocket and then works on the record outside the table lock. The
 * layer must be started and IP selected before socketOpen succeeds. Sockets are then bound,
 * listened on or connected, accepted and closed. Failures become layer error codes kept per
 * thread.
 */
#include "network/socket_internal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace sockets {

namespace {

// Each thread keeps its own last error, so an error from a call on one thread never overwrites
// another thread's.
thread_local int32_t lastError = SOCK_ERR_NONE;

// Everything below is guarded by tableMutex.
std::mutex tableMutex;
int32_t startCount = 0;
bool networkSelected = false;
bool blockingOption = false;
bool statisticsOption = false;
// Handles count up from 0 and are never reused, so a stale handle cannot reach a newer socket.
int32_t nextHandle = 0;
std::unordered_map<int32_t, SocketRef> table;

bool layerReady() {
    std::lock_guard<std::mutex> guard(tableMutex);
    return startCount > 0 && networkSelected;
}

int32_t registerSocket(SocketRef socket) {
    std::lock_guard<std::mutex> guard(tableMutex);
    // Once INT32_MAX is reached, no more sockets can be registered, which keeps the counter from
    // overflowing.
    if (nextHandle == INT32_MAX) {
        lastError = SOCK_ERR_OUT_OF_RESOURCES;
        return SOCKET_INVALID;
    }
    int32_t handle = nextHandle++;
    table.emplace(handle, std::move(socket));
    return handle;
}

int newDescriptor() {
    // Every descriptor is non-blocking from the start. Blocking behaviour is built on top of it
    // with poll, and close-on-exec keeps it out of child processes.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Small packets go out at once rather than waiting for an acknowledgement.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// SocketAddress holds host byte order. The kernel needs network byte order, so both fields are
// converted here.
sockaddr_in toSockaddr(const SocketAddress& address) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(address.ip);
    in.sin_port = htons(address.port);
    return in;
}

// Failures that concern only the connection being taken, not the listening
// socket, pass: the next accept may well succeed.
int32_t acceptError(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
        return SOCK_ERR_NO_PENDING;
    default:
        return errorFromErrno(error);
    }
}

}  // namespace

Socket::Socket(int fileDescriptor, int32_t connectionType, bool blockingMode)
    : fd(fileDescriptor), type(connectionType), blocking(blockingMode),
      countStatistics(optionEnabled(OPTION_STATISTICS)) {}

// Records are shared through SocketRef, so the descriptor closes only when the last holder lets
// go, not when the handle is closed.
Socket::~Socket() { ::close(fd); }

void Socket::countSent(uint64_t bytes, uint64_t frames) {
    // This early return skips the mutex entirely when counting is off.
    if (!countStatistics) return;
    std::lock_guard<std::mutex> guard(statisticsMutex);
    statistics.bytesSent += bytes;
    statistics.framesSent += frames;
}

void Socket::countReceived(uint64_t bytes, uint64_t frames) {
    if (!countStatistics) return;
    std::lock_guard<std::mutex> guard(statisticsMutex);
    statistics.bytesReceived += bytes;
    statistics.framesReceived += frames;
}

void setLastError(int32_t code) { lastError = code; }

int32_t socketLastError() { return lastError; }

int32_t errorFromErrno(int error) {
    switch (error) {
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNABORTED:
    case ENETRESET:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return SOCK_ERR_CONNECTION_BROKEN;
    case ECONNREFUSED:
        return SOCK_ERR_CONNECTION_REFUSED;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return SOCK_ERR_OUT_OF_RESOURCES;
    case EBADF:
    case ENOTSOCK:
        return SOCK_ERR_INVALID_SOCKET;
    default:
        return SOCK_ERR_SYSTEM;
    }
}

// The caller receives its own reference. The record therefore stays valid even if another thread
// closes the handle while it is in use.
SocketRef findSocket(int32_t handle) {
    std::lock_guard<std::mutex> guard(tableMutex);
    auto found = table.find(handle);
    if (found == table.end()) {
        lastError = SOCK_ERR_INVALID_SOCKET;
        return nullptr;
    }
    return found->second;
}

int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

short waitForDescriptor(int fd, short events, int32_t timeoutMs) {
    // A fixed deadline means an EINTR retry waits only for the time that is left. For example,
    // with 100 ms and an interrupt after 30 ms, the next poll waits 70 ms. A negative timeout
    // passes through unchanged, and poll treats it as waiting forever.
    int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        pollfd one{fd, events, 0};
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            int64_t left = deadline - monotonicMs();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        int result = ::poll(&one, 1, wait);
        if (result > 0) return one.revents;
        if (result == 0) return 0;
        // Any other poll failure is reported as POLLERR. Callers then see an event instead of a
        // time-out.
        if (errno != EINTR) return POLLERR;
    }
}

bool socketLayerInit() {
    std::lock_guard<std::mutex> guard(tableMutex);
    ++startCount;
    return true;
}

void socketLayerShutdown() {
    std::lock_guard<std::mutex> guard(tableMutex);
    // Extra shutdowns at 0 do nothing, so the count never goes negative.
    if (startCount == 0) return;
    if (--startCount == 0) networkSelected = false;
}

bool selectNetwork(int32_t network) {
    std::lock_guard<std::mutex> guard(tableMutex);
    if (startCount == 0) {
        lastError = SOCK_ERR_NO_NETWORK;
        return false;
    }
    // IP is the only network accepted; any other value fails with SOCK_ERR_UNSUPPORTED.
    if (network != NETWORK_IP) {
        lastError = SOCK_ERR_UNSUPPORTED;
        return false;
    }
    networkSelected = true;
    return true;
}

namespace {
bool setOption(int32_t option, bool on) {
    std::lock_guard<std::mutex> guard(tableMutex);
    if (option == OPTION_BLOCKING) {
        blockingOption = on;
    } else if (option == OPTION_STATISTICS) {
        statisticsOption = on;
    } else {
        lastError = SOCK_ERR_UNSUPPORTED;
        return false;
    }
    return true;
}
}  // namespace

bool enableOption(int32_t option) { return setOption(option, true); }
bool disableOption(int32_t option) { return setOption(option, false); }

bool optionEnabled(int32_t option) {
    std::lock_guard<std::mutex> guard(tableMutex);
    if (option == OPTION_BLOCKING) return blockingOption;
    if (option == OPTION_STATISTICS) return statisticsOption;
    // Unknown options read as off instead of setting an error.
    return false;
}

int32_t socketOpen(uint16_t port, int32_t type) {
    if (!layerReady()) {
        lastError = SOCK_ERR_NO_NETWORK;
        return SOCKET_INVALID;
    }
    if (type != TCP_STREAM && type != TCP_FRAMED) {
        lastError = SOCK_ERR_UNSUPPORTED;
        return SOCKET_INVALID;
    }
    int fd = newDescriptor();
    if (fd < 0) {
        lastError = errorFromErrno(errno);
        return SOCKET_INVALID;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any = toSockaddr(SocketAddress{INADDR_ANY, port});
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        lastError = errorFromErrno(errno);
        ::close(fd);
        return SOCKET_INVALID;
    }
    // A new socket takes its blocking mode from the library option as it is at this moment.
    return registerSocket(std::make_shared<Socket>(fd, type, optionEnabled(OPTION_BLOCKING)));
}

bool socketListen(int32_t handle) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    if (::listen(socket->fd, SOMAXCONN) != 0) {
        lastError = errorFromErrno(errno);
        return false;
    }
    socket->listening = true;
    return true;
}

int32_t socketAccept(int32_t handle) {
    SocketRef listener = findSocket(handle);
    if (!listener) return SOCKET_INVALID;
    if (!listener->listening) {
        lastError = SOCK_ERR_INVALID_SOCKET;
        return SOCKET_INVALID;
    }
    // A blocking listener waits up to its read time-out. Whether or not anything arrived, accept4
    // is then tried, so a time-out ends as SOCK_ERR_NO_PENDING.
    if (listener->blocking) waitForDescriptor(listener->fd, POLLIN, listener->readTimeoutMs);
    int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        lastError = acceptError(errno);
        return SOCKET_INVALID;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The accepted connection inherits the listener's type and blocking mode, but starts with the
    // default connect and read time-outs.
    return registerSocket(std::make_shared<Socket>(fd, listener->type, listener->blocking));
}

bool socketConnect(int32_t handle, const SocketAddress& address) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    sockaddr_in to = toSockaddr(address);
    // On a non-blocking descriptor, connect normally reports EINPROGRESS. An immediate success,
    // which can happen for example on loopback, returns at once.
    if (::connect(socket->fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return true;
    if (errno != EINPROGRESS) {
        lastError = errorFromErrno(errno);
        return false;
    }
    // Even non-blocking sockets wait here, for up to the connect time-out. Becoming writable, or a
    // poll failure, only means the attempt has ended.
    short events = waitForDescriptor(socket->fd, POLLOUT, socket->connectTimeoutMs);
    if (events == 0) {
        lastError = SOCK_ERR_TIMED_OUT;
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the real outcome of the finished attempt, 0 meaning connected.
    if (::getsockopt(socket->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        lastError = errorFromErrno(error);
        return false;
    }
    return true;
}

bool socketClose(int32_t handle) {
    SocketRef socket;
    {
        std::lock_guard<std::mutex> guard(tableMutex);
        auto found = table.find(handle);
        if (found == table.end()) {
            lastError = SOCK_ERR_INVALID_SOCKET;
            return false;
        }
        // The record is taken out of the table while the lock is held. The flush then runs outside
        // the lock, so a slow send does not hold up other threads' lookups.
        socket = std::move(found->second);
        table.erase(found);
    }
    // Frames the system has not taken yet get one more chance; the
    // descriptor closes when the last user lets go of the record.
    flushPending(*socket);
    return true;
}

bool setSocketBlocking(int32_t handle, bool blocking) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    socket->blocking = blocking;
    return true;
}

bool setConnectTimeout(int32_t handle, int32_t milliseconds) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    // Any negative value is stored as NO_TIMEOUT.
    socket->connectTimeoutMs = milliseconds < 0 ? NO_TIMEOUT : milliseconds;
    return true;
}

bool setReadTimeout(int32_t handle, int32_t milliseconds) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    socket->readTimeoutMs = milliseconds < 0 ? NO_TIMEOUT : milliseconds;
    return true;
}

bool socketStatistics(int32_t handle, SocketStatistics& out) {
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    // The copy is made under the statistics lock, so the four counters come from one consistent
    // moment.
    std::lock_guard<std::mutex> guard(socket->statisticsMutex);
    out = socket->statistics;
    return true;
}

}  // namespace sockets

#include "network/http_download.h"

#include "files/atomic_file.h"
#include "network/http_response.h"
#include "network/socket_layer.h"
#include "values/saturate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace sockets;

namespace {

// Bytes a single read asks for: one less than the work buffer.
constexpr int32_t READ_CHUNK = int32_t(HTTP_WORK_BUFFER_BYTES) - 1;

void logFailure(const char* fileName, const std::string& why) {
    std::printf("http download to %s failed: %s\n", fileName, why.c_str());
}

// Blanks, control bytes and DEL would end the request line or start a new
// header line inside the request.
bool requestSafe(const char* text) {
    for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        if (*at < 0x21 || *at == 0x7F) return false;
    }
    return true;
}

// The request in buffer; its length, or -1 when it does not fit.
int buildRequest(const char* host, const char* path, char* buffer, size_t size) {
    int length = std::snprintf(buffer, size,
                               "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Quorvel game\r\n\r\n",
                               *path != 0 ? path : "/", host);
    return length < 0 || size_t(length) >= size ? -1 : length;
}

// One start of the socket layer, stopped again at the end of the scope. The
// layer counts its starts, so a running session keeps its network.
class LayerUse {
public:
    LayerUse() : ready(socketLayerInit() && selectNetwork(NETWORK_IP)) {}
    ~LayerUse() { socketLayerShutdown(); }
    LayerUse(const LayerUse&) = delete;
    LayerUse& operator=(const LayerUse&) = delete;
    const bool ready;
};

class OwnSocket {
public:
    explicit OwnSocket(int32_t handle) : handle(handle) {}
    ~OwnSocket() {
        if (handle != SOCKET_INVALID) socketClose(handle);
    }
    OwnSocket(const OwnSocket&) = delete;
    OwnSocket& operator=(const OwnSocket&) = delete;
    const int32_t handle;
};

std::string socketProblem(const char* what) {
    int32_t error = socketLastError();
    if (error == SOCK_ERR_TIMED_OUT) return std::string(what) + ": timed out";
    return std::string(what) + ": socket error " + std::to_string(error);
}

}  // namespace

int httpGetToFile(NetSession*, const char* host, const char* path, int port, const char* fileName,
                  const HttpLimits& limits) {
    if (host == nullptr) host = "";
    if (path == nullptr) path = "";
    if (fileName == nullptr) fileName = "";
    if (*host == 0) {
        logFailure(fileName, "no host given");
        return 0;
    }
    if (!requestSafe(host) || !requestSafe(path)) {
        logFailure(fileName, "the host or path holds blanks or control bytes");
        return 0;
    }
    if (port < 1 || port > 65535) {
        logFailure(fileName, "port " + std::to_string(port) + " is outside 1..65535");
        return 0;
    }
    char buffer[HTTP_WORK_BUFFER_BYTES];
    int requestLength = buildRequest(host, path, buffer, sizeof buffer);
    if (requestLength < 0) {
        logFailure(fileName, "the request is longer than " + std::to_string(sizeof buffer - 1) + " bytes");
        return 0;
    }

    LayerUse layer;
    SocketAddress address;
    if (!layer.ready || !addressFromName(host, address)) {
        logFailure(fileName, std::string("cannot find the host ") + host);
        return 0;
    }
    setAddressPort(address, uint16_t(port));
    OwnSocket socket(socketOpen(0, TCP_STREAM));
    if (socket.handle == SOCKET_INVALID) {
        logFailure(fileName, socketProblem("no socket"));
        return 0;
    }
    // Blocking and the time-outs are this socket's own: the layer-wide
    // options stay as the session set them.
    setSocketBlocking(socket.handle, true);
    setConnectTimeout(socket.handle, limits.connectMs);
    setReadTimeout(socket.handle, limits.inactivityMs);
    if (!socketConnect(socket.handle, address)) {
        logFailure(fileName, socketProblem("no connection"));
        return 0;
    }

    AtomicFile file;
    if (!file.open(fileName)) {
        std::printf("can't write to file: %s\n", fileName);
        return 0;
    }
    if (socketWrite(socket.handle, buffer, requestLength) != requestLength) {
        logFailure(fileName, socketProblem("the request was not sent"));
        return 0;
    }

    HttpResponseReader answer([&file](const uint8_t* bytes, size_t count) { return file.write(bytes, count); },
                              limits.maxBytes);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.deadlineMs);
    const std::string lateProblem = "the answer took longer than " + std::to_string(limits.deadlineMs) + " ms";
    const std::string largeProblem =
        "the body is larger than HTTP_DOWNLOAD_MAX_BYTES (" + std::to_string(limits.maxBytes) + " bytes)";
    while (!answer.complete()) {
        // No read waits past the deadline. Rounded up, so that the download
        // does not give up in the deadline's last millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            logFailure(fileName, lateProblem);
            return 0;
        }
        const bool lastRead = left.count() < limits.inactivityMs;
        setReadTimeout(socket.handle, static_cast<int32_t>(lastRead ? left.count() : limits.inactivityMs));
        int32_t got = socketRead(socket.handle, bytes, READ_CHUNK);
        if (got > 0) {
            if (!answer.feed(bytes, size_t(got))) {
                logFailure(fileName, answer.overLimit() ? largeProblem : answer.problem());
                return 0;
            }
            continue;
        }
        if (got == 0) continue;
        if (socketLastError() != SOCK_ERR_PEER_CLOSED) {
            // A read that waited for the rest of the time ran into the deadline.
            const bool late = lastRead && socketLastError() == SOCK_ERR_TIMED_OUT;
            logFailure(fileName, late ? lateProblem : socketProblem("the answer broke off"));
            return 0;
        }
        if (!answer.completeAtClose()) {
            logFailure(fileName, answer.problem());
            return 0;
        }
        break;
    }
    if (!file.commit()) {
        std::printf("can't write to file: %s\n", fileName);
        return 0;
    }
    return 1;
}

double downloadHttpFile(const RtString& host, const RtString& path, double port, const RtString& fileName) {
    int result = httpGetToFile(netSession, host.cStr(), path.cStr(), doubleToInt32(port), fileName.cStr());
    return result == 1 ? 1.0 : 0.0;
}

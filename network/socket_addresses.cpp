/*
 * Converts IPv4 addresses, held in host byte order, to and from other forms: a host name or dotted
 * text with an optional port, the local or remote end of a socket found through its handle, the
 * list of local interfaces, and dotted text. Name lookups go through getaddrinfo, limited to IPv4
 * stream results. Each failure sets the calling thread's last error.
 */
#include "network/socket_internal.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace sockets {

namespace {

// "name" or "name:port"; the port must be a whole number 0..65535.
bool splitPort(const char* text, std::string& name, uint16_t& port, bool& hasPort) {
    // The split is made at the last colon. For example, "host:80" gives the name "host" and port
    // 80. Text with no colon is kept whole as the name, with hasPort false.
    name = text;
    hasPort = false;
    size_t colon = name.rfind(':');
    if (colon == std::string::npos) return true;
    const char* digits = text + colon + 1;
    // A trailing colon with nothing after it, as in "host:", is rejected instead of being read as
    // port 0.
    if (*digits == 0) return false;
    char* end = nullptr;
    long value = std::strtol(digits, &end, 10);
    if (*end != 0 || value < 0 || value > 65535) return false;
    name.resize(colon);
    port = static_cast<uint16_t>(value);
    hasPort = true;
    return true;
}

}  // namespace

bool addressFromName(const char* text, SocketAddress& out) {
    std::string name;
    uint16_t port = 0;
    bool hasPort = false;
    // Empty text or a bare ":80" leaves an empty name, which is rejected here before any lookup is
    // made.
    if (text == nullptr || !splitPort(text, name, port, hasPort) || name.empty()) {
        setLastError(SOCK_ERR_BAD_ADDRESS);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        setLastError(SOCK_ERR_BAD_ADDRESS);
        return false;
    }
    // Only the first result is used. Because of the AF_INET hint, it is known to be a sockaddr_in.
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    out.ip = ntohl(in->sin_addr.s_addr);
    // The port comes only from the text, so a name without ":port" gives port 0.
    out.port = hasPort ? port : 0;
    ::freeaddrinfo(found);
    return true;
}

namespace {

using NameQuery = int (*)(int, sockaddr*, socklen_t*);

// The address of one end of a socket, as getsockname or getpeername gives it.
bool endAddress(int32_t handle, NameQuery query, SocketAddress& out) {
    // For an unknown handle, findSocket has already set SOCK_ERR_INVALID_SOCKET.
    SocketRef socket = findSocket(handle);
    if (!socket) return false;
    sockaddr_in in{};
    socklen_t length = sizeof in;
    if (query(socket->fd, reinterpret_cast<sockaddr*>(&in), &length) != 0) {
        setLastError(errorFromErrno(errno));
        return false;
    }
    out.ip = ntohl(in.sin_addr.s_addr);
    out.port = ntohs(in.sin_port);
    return true;
}

}  // namespace

bool socketLocalAddress(int32_t handle, SocketAddress& out) { return endAddress(handle, ::getsockname, out); }

bool socketPeerAddress(int32_t handle, SocketAddress& out) { return endAddress(handle, ::getpeername, out); }

void setAddressPort(SocketAddress& address, uint16_t port) { address.port = port; }

uint16_t addressPort(const SocketAddress& address) { return address.port; }

SocketAddress loopbackAddress(uint16_t port) { return SocketAddress{INADDR_LOOPBACK, port}; }

std::vector<SocketAddress> allLocalAddresses() {
    std::vector<SocketAddress> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        setLastError(errorFromErrno(errno));
        return addresses;
    }
    for (ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
        // Entries with no address, and entries that are not IPv4, are skipped.
        if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
        if ((at->ifa_flags & IFF_UP) == 0) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
        // Each address is stored with port 0, because an interface has no port of its own.
        addresses.push_back(SocketAddress{ntohl(in->sin_addr.s_addr), 0});
    }
    ::freeifaddrs(list);
    return addresses;
}

char* addressToText(const SocketAddress& address, char* buffer) {
    std::snprintf(buffer, ADDRESS_TEXT_BYTES, "%u.%u.%u.%u:%u", (address.ip >> 24) & 0xFFu,
                  (address.ip >> 16) & 0xFFu, (address.ip >> 8) & 0xFFu, address.ip & 0xFFu,
                  unsigned(address.port));
    return buffer;
}

}  // namespace sockets

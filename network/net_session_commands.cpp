// Starting, joining and listing: the commands that reset the session first.
#include "network/net_commands.h"

#include "network/net_thread.h"
#include "network/net_command_support.h"
#include "values/saturate.h"

#include <cstring>
#include <string>

using namespace sockets;

namespace {

constexpr size_t ADDRESS_LIST_BYTES = 4096;
// Room kept free in the address list for one more address and its bar.
constexpr size_t ADDRESS_LIST_MARGIN = 32;

// The low 16 bits of the text's number when that is above 0, else 26000.
uint16_t portFromText(const RtString& text) {
    double number = text.toNumber();
    if (!(number > 0)) return NET_DEFAULT_PORT;
    return static_cast<uint16_t>(uint32_t(doubleToInt32(number)) & 0xFFFFu);
}

// Every session start begins from scratch: no thread, no sockets, no
// players, and the socket layer started anew.
void restartSession(NetSession& session) {
    resetNetSession(session);
    socketLayerShutdown();
    if (socketLayerInit()) selectNetwork(session.networkType);
}

}  // namespace

double startNetServer(NetSession& session, const RtString& portText) {
    uint16_t port = portFromText(portText);
    restartSession(session);
    int32_t server = socketOpen(port, session.connectionType);
    if (server == SOCKET_INVALID) return 0.0;
    if (!socketListen(server)) {
        socketClose(server);
        return 0.0;
    }
    session.serverSocket = server;

    int32_t client = socketOpen(0, session.connectionType);
    if (client == SOCKET_INVALID) return 0.0;
    // The machine reaches its own server over the loopback address, which
    // every machine has, whatever its name resolves to.
    SocketAddress self;
    if (!socketLocalAddress(server, self) || !socketConnect(client, loopbackAddress(addressPort(self)))) {
        socketClose(client);
        return 0.0;
    }
    session.clientSocket = client;
    session.host = 1;
    return startNetThread(session) ? 1.0 : 0.0;
}

double joinNetServer(NetSession& session, const RtString& addressText, const RtString& portText) {
    uint16_t port = portFromText(portText);
    restartSession(session);
    int32_t client = socketOpen(0, session.connectionType);
    if (client == SOCKET_INVALID) return 0.0;
    SocketAddress hostAddress = loopbackAddress(port);
    if (addressText.length != 0 && !addressFromName(addressText.cStr(), hostAddress)) {
        socketClose(client);
        return 0.0;
    }
    setAddressPort(hostAddress, port);
    if (!socketConnect(client, hostAddress)) {
        socketClose(client);
        return 0.0;
    }
    session.clientSocket = client;
    session.host = 0;
    if (startNetThread(session)) {
        NetPacket hello;
        initNetPacket(hello, NET_REQ_HELLO, NET_HOST_ID, NET_HOST_ID);
        if (sendNetRequest(session, hello) == 1) return 1.0;
        stopNetThread(session);
    }
    closeSessionSockets(session);
    return 0.0;
}

void listLocalAddresses(RtString& result, NetSession& session) {
    restartSession(session);
    std::string list;
    char text[ADDRESS_TEXT_BYTES];
    for (SocketAddress address : allLocalAddresses()) {
        if (list.size() + ADDRESS_LIST_MARGIN > ADDRESS_LIST_BYTES) break;
        setAddressPort(address, NET_DEFAULT_PORT);
        if (!list.empty()) list += '|';
        list += addressToText(address, text);
    }
    result.constructFromCString(list.c_str());
}

double startNetServer(const RtString& port) { return netSession ? startNetServer(*netSession, port) : 0.0; }

double joinNetServer(const RtString& address, const RtString& port) {
    return netSession ? joinNetServer(*netSession, address, port) : 0.0;
}

void listLocalAddresses(RtString& result) {
    if (netSession != nullptr) {
        listLocalAddresses(result, *netSession);
    } else {
        result.constructEmpty();
    }
}

#include "network/net_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace sockets;

namespace {

// Connections taken from the listening socket in one pass at most: enough to
// keep up with a machine that reopens every refused connection at once, so
// an honest one behind them in the queue is reached soon, and few enough
// that the pass still goes on to read the connections it keeps.
constexpr int32_t ACCEPTS_PER_PASS = 32;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool connectionGone(int32_t error) {
    return error == SOCK_ERR_CONNECTION_BROKEN || error == SOCK_ERR_PEER_CLOSED;
}

bool announcedOn(const NetSession& session, int32_t id, int32_t socket) {
    for (const NetPlayer& player : session.remotePlayers) {
        if (player.id == id && player.socket == socket) return true;
    }
    return false;
}

// Nobody's sender field is trusted: a connection speaks only for the players
// it announced, and ids are handed out by this side, never taken from a peer.
bool mayComeFromClient(const NetSession& session, const NetPacket& packet, int32_t socket) {
    if (packet.type == NET_MSG_ANNOUNCE) return true;
    if (packet.type == NET_MSG_TEXT || packet.type == NET_MSG_REMOVE || packet.type >= NET_REQ_FIRST) {
        return announcedOn(session, packet.from, socket);
    }
    return false;
}

NetConnection* findConnection(NetHostSide& host, int32_t socket) {
    for (NetConnection& connection : host.accepted) {
        if (connection.socket == socket) return &connection;
    }
    return nullptr;
}

// Only a connection with neither a player nor this machine behind it counts
// toward the cap on one address.
bool countsAsIdle(const NetConnection& connection) { return !connection.own && connection.players == 0; }

int32_t idleConnectionsFrom(const NetHostSide& host, uint32_t ip) {
    int32_t count = 0;
    for (const NetConnection& connection : host.accepted) {
        count += countsAsIdle(connection) && connection.peerIp == ip ? 1 : 0;
    }
    return count;
}

// Once an address is below the cap again, its next refusal is reported anew.
void forgetRefusalBelowCap(NetHostSide& host, uint32_t ip) {
    if (idleConnectionsFrom(host, ip) >= NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS) return;
    std::vector<uint32_t>& refused = host.refusedAddresses;
    refused.erase(std::remove(refused.begin(), refused.end(), ip), refused.end());
}

void dropConnection(NetSession& session, NetHostSide& host, int32_t socket) {
    const NetConnection* connection = findConnection(host, socket);
    if (connection == nullptr) return;
    uint32_t ip = connection->peerIp;
    groupDeleteSocket(host.group, socket);
    socketClose(socket);
    session.remotePlayers.remove_if([socket](const NetPlayer& player) { return player.socket == socket; });
    host.accepted.erase(std::remove_if(host.accepted.begin(), host.accepted.end(),
                                       [socket](const NetConnection& c) { return c.socket == socket; }),
                        host.accepted.end());
    if (host.accepted.size() < size_t(NET_MAX_ACCEPTED)) host.refusingConnections = false;
    forgetRefusalBelowCap(host, ip);
}

// Whether the accepted connection, coming from peer, is the one this machine
// made to itself.
bool isOwnConnection(const NetSession& session, const SocketAddress& peer) {
    SocketAddress mine;
    int32_t client = session.clientSocket;
    return client != SOCKET_INVALID && socketLocalAddress(client, mine) && mine.ip == peer.ip &&
           mine.port == peer.port;
}

// The address as dotted numbers, without a port.
std::string ipText(uint32_t ip) {
    char text[ADDRESS_TEXT_BYTES];
    addressToText(SocketAddress{ip, 0}, text);
    std::string dotted(text);
    return dotted.substr(0, dotted.rfind(':'));
}

// Whether a further connection without a player may come from this address;
// a refusal is reported once until the address falls below the cap.
bool mayKeepIdleFrom(NetHostSide& host, uint32_t ip) {
    if (idleConnectionsFrom(host, ip) < NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS) return true;
    std::vector<uint32_t>& refused = host.refusedAddresses;
    if (std::find(refused.begin(), refused.end(), ip) == refused.end()) {
        refused.push_back(ip);
        std::printf("net: address %s already has %d connections without a player, refusing new ones from it\n",
                    ipText(ip).c_str(), int(NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS));
    }
    return false;
}

// Keeps an accepted connection, or closes it at once when a cap is reached.
void takeConnection(NetSession& session, NetHostSide& host, int32_t fresh) {
    SocketAddress peer;
    // One that is gone before it was taken has nothing to serve.
    bool known = socketPeerAddress(fresh, peer);
    bool own = known && isOwnConnection(session, peer);
    bool keep = known;
    if (keep && host.accepted.size() >= size_t(NET_MAX_ACCEPTED)) {
        keep = false;
        if (!host.refusingConnections) {
            host.refusingConnections = true;
            std::printf("net: %d connections open, refusing new ones\n", int(NET_MAX_ACCEPTED));
        }
    }
    if (keep && !own) keep = mayKeepIdleFrom(host, peer.ip);
    if (!keep) {
        socketClose(fresh);
        return;
    }
    NetConnection connection;
    connection.socket = fresh;
    connection.peerIp = peer.ip;
    connection.own = own;
    connection.playerlessSinceMs = nowMs();
    host.accepted.push_back(connection);
    groupAddSocket(host.group, fresh);
}

const NetPlayer* findRemote(const NetSession& session, int32_t id) {
    for (const NetPlayer& player : session.remotePlayers) {
        if (player.id == id) return &player;
    }
    return nullptr;
}

// Sends with the session lock released, so the main thread is never held up
// by a slow socket. The remote players are this thread's own, so references
// into them stay valid meanwhile.
void sendUnlocked(NetSession& session, int32_t socket, const NetPacket& packet) {
    mutexUnlock(session.lock);
    sendNetPacket(socket, packet);
    mutexLock(session.lock);
}

void relayText(NetSession& session, const NetPacket& text) {
    if (text.to == NET_TO_EVERYBODY) {
        for (const NetPlayer& player : session.remotePlayers) {
            if (player.hidden != 0 || player.host != 0 || player.id == text.from) continue;
            NetPacket copy = text;
            copy.to = player.id;
            sendUnlocked(session, player.socket, copy);
        }
        return;
    }
    const NetPlayer* recipient = findRemote(session, text.to);
    if (recipient != nullptr && recipient->hidden == 0) sendUnlocked(session, recipient->socket, text);
}

// Whether the connection may have one more player; a refusal is reported once
// per cause and connection, however often the peer tries again.
bool mayAddPlayer(const NetSession& session, NetHostSide& host, NetConnection& connection) {
    if (connection.players >= NET_MAX_PLAYERS_PER_CONNECTION) {
        if (!connection.refusedForConnection) {
            connection.refusedForConnection = true;
            std::printf("net: connection %d already has %d players, refusing more\n", int(connection.socket),
                        int(connection.players));
        }
        return false;
    }
    if (session.remotePlayers.size() >= size_t(NET_MAX_PLAYERS)) {
        if (!connection.refusedForSession) {
            connection.refusedForSession = true;
            std::printf("net: the session already has %d players, refusing more from connection %d\n",
                        int(NET_MAX_PLAYERS), int(connection.socket));
        }
        return false;
    }
    // Ids are never reused; once they run out nobody else can join.
    if (session.nextId == INT32_MAX) {
        if (!host.refusedForIds) {
            host.refusedForIds = true;
            std::printf("net: no player ids left, refusing every further player\n");
        }
        return false;
    }
    return true;
}

void addRemotePlayer(NetSession& session, NetHostSide& host, const NetIncoming& in) {
    NetConnection* connection = findConnection(host, in.socket);
    if (connection == nullptr || !mayAddPlayer(session, host, *connection)) return;
    if (++connection->players == 1) forgetRefusalBelowCap(host, connection->peerIp);
    NetPlayer player;
    player.socket = in.socket;
    player.id = session.nextId++;
    player.hidden = recordHidden(in.packet) != 0 ? 1 : 0;
    player.host = 0;
    recordName(in.packet, player.name);
    session.remotePlayers.push_back(std::move(player));
    NetPacket assign;
    initNetPacket(assign, NET_MSG_ASSIGN_ID, session.remotePlayers.back().id, NET_HOST_ID);
    sendUnlocked(session, in.socket, assign);
}

int32_t visiblePlayerId(const NetSession& session, int32_t n) {
    int32_t before = 0;
    for (const NetPlayer& player : session.remotePlayers) {
        if (player.hidden != 0) continue;
        if (before >= n) return player.id;
        ++before;
    }
    return 0;
}

void answerRequest(NetSession& session, const NetPacket& request) {
    NetPacket reply;
    initNetPacket(reply, request.type, request.from, NET_HOST_ID);
    switch (request.type) {
    case NET_REQ_COUNT: {
        int32_t count = 0;
        for (const NetPlayer& player : session.remotePlayers) count += player.hidden == 0 ? 1 : 0;
        setPacketInt(reply, count);
        break;
    }
    case NET_REQ_PLAYER_ID:
        setPacketInt(reply, visiblePlayerId(session, packetInt(request)));
        break;
    case NET_REQ_PLAYER_NAME: {
        const NetPlayer* player = findRemote(session, packetInt(request));
        if (player == nullptr || player->name[0] == 0) return;
        setPacketText(reply, player->name, NET_NAME_MAX, NET_NAME_MAX);
        break;
    }
    case NET_REQ_HELLO:
        setPacketInt(reply, 1);
        break;
    default:
        return;
    }
    const NetPlayer* requester = findRemote(session, request.from);
    if (requester != nullptr) sendUnlocked(session, requester->socket, reply);
}

void removeRemotePlayer(NetSession& session, NetHostSide& host, int32_t id, int32_t socket) {
    size_t before = session.remotePlayers.size();
    session.remotePlayers.remove_if(
        [id, socket](const NetPlayer& player) { return player.id == id && player.socket == socket; });
    NetConnection* connection = findConnection(host, socket);
    if (connection == nullptr || before == session.remotePlayers.size()) return;
    connection->players -= int32_t(before - session.remotePlayers.size());
    if (connection->players <= 0) {
        connection->players = 0;
        connection->playerlessSinceMs = nowMs();
    }
}

void servePacket(NetSession& session, NetHostSide& host, const NetIncoming& in) {
    const NetPacket& packet = in.packet;
    if (packet.type == NET_MSG_TEXT) {
        relayText(session, packet);
        return;
    }
    if (packet.to != NET_HOST_ID) return;
    if (packet.type == NET_MSG_ANNOUNCE) {
        addRemotePlayer(session, host, in);
    } else if (packet.type == NET_MSG_REMOVE) {
        removeRemotePlayer(session, host, packet.from, in.socket);
    } else if (packet.type >= NET_REQ_FIRST) {
        answerRequest(session, packet);
    }
}

}  // namespace

void openHostSide(NetHostSide& host, const NetSession& session) {
    host.group = groupCreate();
    host.accepted.clear();
    host.accepted.reserve(size_t(NET_MAX_ACCEPTED));
    host.refusedAddresses.clear();
    host.idleConnectionMs = session.idleConnectionMs;
}

void closeHostSide(NetHostSide& host) {
    for (const NetConnection& connection : host.accepted) socketClose(connection.socket);
    host.accepted.clear();
    if (host.group >= 0) groupDestroy(host.group);
    host.group = -1;
}

bool acceptClientConnection(NetSession& session, NetHostSide& host) {
    for (int32_t taken = 0; taken < ACCEPTS_PER_PASS; ++taken) {
        int32_t fresh = socketAccept(session.serverSocket);
        if (fresh < 0) {
            int32_t error = socketLastError();
            if (error != SOCK_ERR_SYSTEM && error != SOCK_ERR_INVALID_SOCKET) return true;
            closeSessionSockets(session);
            return false;
        }
        takeConnection(session, host, fresh);
    }
    return true;
}

void readClientConnections(NetSession& session, NetHostSide& host, NetPacket& work) {
    int32_t count = groupPoll(host.group, STATUS_READ, host.ready, NET_MAX_ACCEPTED, 0);
    if (count < 0) {
        socketLastError();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t socket = host.ready[i];
        std::memset(&work, 0, sizeof work);
        int32_t got = socketRead(socket, &work, sizeof work);
        if (!acceptReceivedPacket(work, got)) {
            if (got < 0 && connectionGone(socketLastError())) dropConnection(session, host, socket);
            continue;
        }
        if (!mayComeFromClient(session, work, socket)) continue;
        SessionLock guard(session);
        session.incoming.push_back(NetIncoming{work, socket, true});
    }
}

void closeIdleConnections(NetSession& session, NetHostSide& host) {
    int64_t now = nowMs();
    std::vector<int32_t> idle;
    for (const NetConnection& connection : host.accepted) {
        if (connection.own || connection.players > 0) continue;
        if (now - connection.playerlessSinceMs >= host.idleConnectionMs) idle.push_back(connection.socket);
    }
    for (int32_t socket : idle) {
        std::printf("net: connection %d has had no player for %d ms, closing it\n", int(socket),
                    int(host.idleConnectionMs));
        dropConnection(session, host, socket);
    }
}

void serveIncomingPackets(NetSession& session, NetHostSide& host) {
    for (auto it = session.incoming.begin(); it != session.incoming.end();) {
        if (!it->fromAccepted) {
            ++it;
            continue;
        }
        // The main thread never touches the incoming queue, so the entry
        // stays put while the lock is released for a send.
        servePacket(session, host, *it);
        it = session.incoming.erase(it);
    }
}

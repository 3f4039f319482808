// NetSession: the one multiplayer state of the program (its players, their
// inboxes, the sockets, the packet queues and the lock it shares with the
// network thread), with its reset, its release and the sending rule.
#pragma once

#include "network/net_packet.h"
#include "network/socket_layer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>

// Player ids below 0 tell where a player is on its way to an id.
constexpr int32_t NET_ID_UNANNOUNCED = -1;
constexpr int32_t NET_ID_TO_DELETE = -2;
constexpr int32_t NET_ID_WAITING = -3;
constexpr int32_t NET_FIRST_PLAYER_ID = 101;

constexpr uint16_t NET_DEFAULT_PORT = 26000;

// Messages a local player's inbox keeps; beyond them the oldest are dropped
// (and counted), so a flood costs a bounded amount of memory.
constexpr size_t NET_INBOX_LIMIT = 512;

// How long the hosting machine keeps a client connection open that has no
// player: an honest machine announces its request player as soon as it has
// joined, so only a connection that merely holds a slot waits this long.
constexpr int32_t NET_IDLE_CONNECTION_MS = 10000;

struct NetPlayer {
    int32_t socket = sockets::SOCKET_INVALID;
    int32_t id = NET_ID_UNANNOUNCED;
    uint8_t hidden = 0;
    uint8_t host = 0;
    char name[NET_NAME_BYTES] = {};
    std::deque<NetPacket> inbox;
    // Messages dropped from the front of a full inbox.
    uint64_t inboxDropped = 0;
};

// A packet of the current pass and the connection it came in on.
struct NetIncoming {
    NetPacket packet;
    int32_t socket;
    bool fromAccepted;  // an accepted connection rather than this machine's client connection
};

struct NetSession {
    int32_t nextId = NET_FIRST_PLAYER_ID;
    int32_t ownRequestId = -1;
    uint8_t host = 0;
    // Written by the network thread when its connections fail while the
    // main thread may be sending on them.
    std::atomic<int32_t> serverSocket{sockets::SOCKET_INVALID};
    std::atomic<int32_t> clientSocket{sockets::SOCKET_INVALID};
    std::list<NetPlayer> localPlayers;
    std::list<NetPlayer> remotePlayers;
    int32_t networkType = sockets::NETWORK_IP;
    int32_t connectionType = sockets::TCP_FRAMED;
    uint8_t quit = 1;
    uint8_t running = 0;
    sockets::Mutex lock;
    std::list<NetIncoming> incoming;
    std::deque<NetPacket> replies;
    // NET_IDLE_CONNECTION_MS unless a test shortens it; read when a network
    // thread starts.
    int32_t idleConnectionMs = NET_IDLE_CONNECTION_MS;
};

// Holds the session lock for a scope.
class SessionLock {
public:
    explicit SessionLock(NetSession& session) : session(session) { sockets::mutexLock(session.lock); }
    ~SessionLock() { sockets::mutexUnlock(session.lock); }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    NetSession& session;
};

// The runtime's session, created by start-up and released by shut-down.
extern NetSession* netSession;

NetSession* createNetSession();
// Announces each local player with an id as leaving, stops the thread,
// closes the sockets, stops the socket layer and frees the session.
void releaseNetSession(NetSession* session);
// Stops the thread, closes both sockets, forgets every player.
void resetNetSession(NetSession& session);
// Asks the network thread to stop and waits until it has.
void stopNetThread(NetSession& session);
void closeSessionSockets(NetSession& session);

// Writes the packet's wire bytes; a failed write is tried once more, then
// the packet is given up.
bool sendNetPacket(int32_t socket, const NetPacket& packet);

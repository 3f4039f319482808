// The hosting machine's side of the network thread: its accepted client
// connections, the record of every player of the session, relaying texts and
// answering requests. Used only by the network thread.
#pragma once

#include "network/net_session.h"

#include <vector>

// Client connections kept at once; a further one is closed at once.
constexpr int32_t NET_MAX_ACCEPTED = 100;
// Players one connection may announce, its request player included.
constexpr int32_t NET_MAX_PLAYERS_PER_CONNECTION = 16;
// Players of the whole session; an announce beyond it is refused.
constexpr int32_t NET_MAX_PLAYERS = 256;
// Client connections without a player that one peer address may keep; a
// further one from that address is closed at once. An honest machine opens
// one connection and announces its request player straight away, so only a
// machine that merely holds slots comes near it.
constexpr int32_t NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS = 4;

struct NetConnection {
    int32_t socket = sockets::SOCKET_INVALID;
    // The peer's address without its port: connections are counted per
    // machine, whatever ports it opens them from.
    uint32_t peerIp = 0;
    int32_t players = 0;
    // The hosting machine's own connection to its server, which has no
    // player until the program creates one.
    bool own = false;
    // Since when the connection has had no player (accepted, or its last
    // player removed).
    int64_t playerlessSinceMs = 0;
    // Each cause of a refused announce is reported once per connection.
    bool refusedForConnection = false;
    bool refusedForSession = false;
};

struct NetHostSide {
    int32_t group = -1;
    // Kept apart from the poll's result list, so a poll never loses one.
    std::vector<NetConnection> accepted;
    int32_t ready[NET_MAX_ACCEPTED] = {};
    int32_t idleConnectionMs = NET_IDLE_CONNECTION_MS;
    // Refusals reported until the cause goes away.
    bool refusingConnections = false;
    bool refusedForIds = false;
    // Addresses refused at the idle cap and reported; one leaves the list
    // when it falls below the cap. At most one entry per cap's worth of
    // accepted connections.
    std::vector<uint32_t> refusedAddresses;
};

// Takes the idle time-out from the session.
void openHostSide(NetHostSide& host, const NetSession& session);
void closeHostSide(NetHostSide& host);

// Takes the waiting connections, a bounded number a pass; one beyond a cap
// is closed at once. False when the listening socket has failed: both
// session sockets are then closed and hosting ends.
bool acceptClientConnection(NetSession& session, NetHostSide& host);

// Reads one packet from every ready connection into the incoming queue,
// keeping only what the connection may send; broken connections are closed
// and their players forgotten.
void readClientConnections(NetSession& session, NetHostSide& host, NetPacket& work);

// Closes the connections that have had no player for the idle time-out.
void closeIdleConnections(NetSession& session, NetHostSide& host);

// Relays the texts and answers the announces, removals and requests that came
// in on accepted connections. Call with the session lock held; it is released
// around every send.
void serveIncomingPackets(NetSession& session, NetHostSide& host);

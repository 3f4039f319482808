// The hosting machine's side of the network thread: its accepted client
// connections, the record of every player of the session, relaying texts and
// answering requests. Used only by the network thread.
#pragma once

#include "network/net_session.h"

#include <vector>

constexpr int32_t NET_MAX_ACCEPTED = 100;

struct NetHostSide {
    int32_t group = -1;
    // Kept apart from the poll's result list, so a poll never loses one.
    std::vector<int32_t> accepted;
    int32_t ready[NET_MAX_ACCEPTED] = {};
};

void openHostSide(NetHostSide& host);
void closeHostSide(NetHostSide& host);

// Takes one waiting connection. False when the listening socket has failed:
// both session sockets are then closed and hosting ends.
bool acceptClientConnection(NetSession& session, NetHostSide& host);

// Reads one packet from every ready connection into the incoming queue,
// keeping only what the connection may send; broken connections are closed
// and their players forgotten.
void readClientConnections(NetSession& session, NetHostSide& host, NetPacket& work);

// Relays the texts and answers the announces, removals and requests that came
// in on accepted connections. Call with the session lock held; it is released
// around every send.
void serveIncomingPackets(NetSession& session);

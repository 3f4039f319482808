/*
 * Runs the network thread's passes until quit is set. Each pass announces new local players and
 * drains this machine's client connection into the incoming list. On the hosting machine it also
 * accepts and reads client connections. Then, under the lock, it fills local inboxes, lets the
 * host side serve the rest, takes replies and assigned ids, and empties the list. startNetThread
 * sets running before the thread exists, and runNetThread clears it at the end; stopNetThread
 * waits for that.
 */
#include "network/net_thread.h"

#include "network/net_host.h"

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace sockets;

namespace {

// Between passes the thread sleeps instead of spinning.
constexpr long PASS_SLEEP_NS = 1000000;
// Replies nobody asked for are not kept without end.
constexpr size_t REPLY_QUEUE_LIMIT = 64;

bool quitRequested(NetSession& session) {
    SessionLock guard(session);
    return session.quit != 0;
}

void announceLocalPlayers(NetSession& session) {
    // Locked by hand rather than with SessionLock because the lock is dropped around each send.
    mutexLock(session.lock);
    for (auto it = session.localPlayers.begin(); it != session.localPlayers.end();) {
        // Entries marked for deletion are erased only here.
        if (it->id == NET_ID_TO_DELETE) {
            it = session.localPlayers.erase(it);
            continue;
        }
        if (it->id == NET_ID_UNANNOUNCED) {
            NetPacket announce;
            initNetPacket(announce, NET_MSG_ANNOUNCE, NET_HOST_ID, NET_HOST_ID);
            writePlayerRecord(announce, it->hidden, it->host, it->name);
            // Only this thread deletes local players, so the entry outlives
            // the unlocked send; a command may give up on it meanwhile.
            mutexUnlock(session.lock);
            sendNetPacket(session.clientSocket, announce);
            mutexLock(session.lock);
            // Moves to waiting only if no command changed the id during the send; a waiting player
            // takes the next id the host assigns.
            if (it->id == NET_ID_UNANNOUNCED) it->id = NET_ID_WAITING;
        }
        ++it;
    }
    mutexUnlock(session.lock);
}

void drainClientSocket(NetSession& session, NetPacket& work) {
    // Read once, so a close by another thread mid-drain does not switch sockets.
    int32_t client = session.clientSocket;
    if (client == SOCKET_INVALID) return;
    for (;;) {
        // acceptReceivedPacket expects a packet cleared before the read.
        std::memset(&work, 0, sizeof work);
        int32_t got = socketRead(client, &work, sizeof work);
        if (!acceptReceivedPacket(work, got)) {
            // Any rejected read ends the drain for this pass, but only a broken or peer-closed
            // connection closes the socket.
            int32_t error = got < 0 ? socketLastError() : SOCK_ERR_NONE;
            if (error == SOCK_ERR_CONNECTION_BROKEN || error == SOCK_ERR_PEER_CLOSED) {
                // Closed only when the session still held this socket, so a socket cleared
                // elsewhere is not closed twice.
                if (session.clientSocket.exchange(SOCKET_INVALID) == client) socketClose(client);
            }
            return;
        }
        // The lock is taken per packet and released between reads.
        SessionLock guard(session);
        session.incoming.push_back(NetIncoming{work, client, false});
    }
}

// A full inbox gives up its oldest message; the first time it happens to a
// player is reported, later drops are only counted.
void putInInbox(NetPlayer& player, const NetPacket& packet) {
    if (player.inbox.size() >= NET_INBOX_LIMIT) {
        if (player.inboxDropped == 0) {
            std::printf("net: inbox of player %d is full (%zu messages), dropping the oldest\n", int(player.id),
                        NET_INBOX_LIMIT);
        }
        player.inbox.pop_front();
        ++player.inboxDropped;
    }
    player.inbox.push_back(packet);
}

// Texts addressed to one player of this machine go straight to its inbox.
void deliverToLocalPlayers(NetSession& session) {
    for (auto it = session.incoming.begin(); it != session.incoming.end();) {
        const NetPacket& packet = it->packet;
        NetPlayer* recipient = nullptr;
        // Only texts to one id ≥ 0 are delivered here; texts to everybody (-1) stay in the list
        // for the host side.
        if (packet.type == NET_MSG_TEXT && packet.to >= 0) {
            for (NetPlayer& player : session.localPlayers) {
                // Hidden players, such as the request player, never get texts; such a packet stays
                // in the list.
                if (player.id == packet.to && player.hidden == 0) {
                    recipient = &player;
                    break;
                }
            }
        }
        if (recipient == nullptr) {
            ++it;
            continue;
        }
        putInInbox(*recipient, packet);
        it = session.incoming.erase(it);
    }
}

// Ids and replies are taken only from the host, over this machine's own
// connection to it.
void collectRepliesAndIds(NetSession& session) {
    for (const NetIncoming& in : session.incoming) {
        const NetPacket& packet = in.packet;
        if (in.fromAccepted || packet.from != NET_HOST_ID) continue;
        if (packet.type >= NET_REQ_FIRST) {
            // Replies beyond 64 are dropped until a request empties the queue.
            if (session.replies.size() < REPLY_QUEUE_LIMIT) session.replies.push_back(packet);
        } else if (packet.type == NET_MSG_ASSIGN_ID && packet.to >= 0) {
            for (NetPlayer& player : session.localPlayers) {
                // Each assigned id goes to the first waiting player in list order, so the pairing
                // depends on ids coming back in the order the announces went out.
                if (player.id == NET_ID_WAITING) {
                    player.id = packet.to;
                    break;
                }
            }
        }
    }
}

void runPasses(NetSession& session, NetHostSide& host, NetPacket& work) {
    while (!quitRequested(session)) {
        announceLocalPlayers(session);
        drainClientSocket(session, work);
        if (session.serverSocket != SOCKET_INVALID) {
            // A failed listening socket ends the passes; runNetThread then closes the host side.
            if (!acceptClientConnection(session, host)) return;
            readClientConnections(session, host, work);
        }
        {
            SessionLock guard(session);
            deliverToLocalPlayers(session);
            if (session.serverSocket != SOCKET_INVALID) serveIncomingPackets(session, host);
            collectRepliesAndIds(session);
            // Anything not taken this pass is dropped, so no packet carries over to the next pass.
            session.incoming.clear();
        }
        if (session.serverSocket != SOCKET_INVALID) closeIdleConnections(session, host);
        timespec pause{0, PASS_SLEEP_NS};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

void* runNetThread(void* argument) {
    NetSession& session = *static_cast<NetSession*>(argument);
    NetHostSide host;
    openHostSide(host, session);
    NetPacket work;
    runPasses(session, host, work);
    closeHostSide(host);
    SessionLock guard(session);
    // quit and running are set under the lock; stopNetThread polls running to learn the thread has
    // ended.
    session.quit = 1;
    session.running = 0;
    return nullptr;
}

bool startNetThread(NetSession& session) {
    {
        SessionLock guard(session);
        session.running = 1;
        session.quit = 0;
    }
    // If creation fails, the flags go back to the stopped state, so stopNetThread does not wait
    // forever.
    if (threadCreate(runNetThread, &session)) return true;
    SessionLock guard(session);
    session.running = 0;
    session.quit = 1;
    return false;
}

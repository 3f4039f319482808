/*
 * Owns the runtime's session and its life cycle. createNetSession allocates it with its lock, and
 * stopNetThread sets quit and waits for the network thread to clear running. resetNetSession and
 * releaseNetSession both stop the thread before closing the sockets. sendNetPacket writes a
 * packet's wire bytes and is shared by the commands and the network thread.
 */
#include "network/net_session.h"

#include <ctime>
#include <vector>

NetSession* netSession = nullptr;

namespace {

// The wait for the thread to stop re-reads its running byte after each of
// these sleeps.
constexpr long STOP_POLL_SLEEP_NS = 50;

// Read under the lock because the network thread clears running under the same lock.
bool threadRunning(NetSession& session) {
    SessionLock guard(session);
    return session.running != 0;
}

}  // namespace

NetSession* createNetSession() {
    auto* session = new NetSession;
    sockets::mutexInit(session->lock);
    return session;
}

void stopNetThread(NetSession& session) {
    {
        SessionLock guard(session);
        session.quit = 1;
    }
    // Returns at once when no thread runs, because running is already 0.
    while (threadRunning(session)) {
        timespec pause{0, STOP_POLL_SLEEP_NS};
        nanosleep(&pause, nullptr);
    }
}

void closeSessionSockets(NetSession& session) {
    // exchange hands each socket to only one closer, even when the network thread is clearing it
    // at the same moment.
    int32_t server = session.serverSocket.exchange(sockets::SOCKET_INVALID);
    if (server != sockets::SOCKET_INVALID) sockets::socketClose(server);
    int32_t client = session.clientSocket.exchange(sockets::SOCKET_INVALID);
    if (client != sockets::SOCKET_INVALID) sockets::socketClose(client);
}

void resetNetSession(NetSession& session) {
    stopNetThread(session);
    // The sockets are closed only after the thread has stopped, so a pass never uses a socket
    // during the reset.
    closeSessionSockets(session);
    SessionLock guard(session);
    session.localPlayers.clear();
    session.remotePlayers.clear();
    session.incoming.clear();
    session.replies.clear();
    session.nextId = NET_FIRST_PLAYER_ID;
    session.ownRequestId = -1;
    session.networkType = sockets::NETWORK_IP;
    session.connectionType = sockets::TCP_FRAMED;
}

void releaseNetSession(NetSession* session) {
    if (session == nullptr) return;
    std::vector<int32_t> leaving;
    {
        SessionLock guard(*session);
        for (const NetPlayer& player : session->localPlayers) {
            if (player.id >= 0) leaving.push_back(player.id);
        }
    }
    // The removals go out before the thread stops, on the client socket as it is now; failed sends
    // are ignored.
    int32_t client = session->clientSocket;
    for (int32_t id : leaving) {
        NetPacket remove;
        initNetPacket(remove, NET_MSG_REMOVE, NET_HOST_ID, id);
        sendNetPacket(client, remove);
    }
    stopNetThread(*session);
    closeSessionSockets(*session);
    sockets::socketLayerShutdown();
    sockets::mutexDestroy(session->lock);
    delete session;
}

bool sendNetPacket(int32_t socket, const NetPacket& packet) {
    const auto* bytes = reinterpret_cast<const char*>(&packet);
    int32_t total = netPacketWireBytes(packet);
    int32_t sent = 0;
    while (sent < total) {
        int32_t wrote = sockets::socketWrite(socket, bytes + sent, total - sent);
        // Only a negative result is retried, and only once.
        if (wrote < 0) wrote = sockets::socketWrite(socket, bytes + sent, total - sent);
        // A framed write takes everything or nothing, so 0 means no progress.
        if (wrote <= 0) return false;
        sent += wrote;
    }
    return true;
}

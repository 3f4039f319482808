/*
 * Builds a local player outside the lock and appends it under the lock. waitForPlayerId then polls
 * for the id the network thread sets.
 */
#include "network/net_command_support.h"

#include "values/saturate.h"


NetPlayer* appendLocalPlayer(NetSession& session, uint8_t hidden, uint8_t host, const char* name,
                             uint32_t nameLength) {
    NetPlayer player;
    player.hidden = hidden;
    player.host = host;
    for (uint32_t i = 0; i < nameLength && i < uint32_t(NET_NAME_MAX) && name[i] != 0; ++i) {
        player.name[i] = name[i];
    }
    SessionLock guard(session);
    session.localPlayers.push_back(std::move(player));
    return &session.localPlayers.back();
}

// After the polls run out, the id is checked once more under the lock. Only a player that got no
// id is marked NET_ID_TO_DELETE.
int32_t waitForPlayerId(NetSession& session, NetPlayer* player) {
    int32_t id = NET_ID_UNANNOUNCED;
    if (pollSession(session, [&] {
            id = player->id;
            return id >= 0;
        })) {
        return id;
    }
    SessionLock guard(session);
    // An id that came in after the last poll is still taken.
    if (player->id >= 0) return player->id;
    player->id = NET_ID_TO_DELETE;
    return -1;
}

int32_t textToInt32(const RtString& text) { return doubleToInt32(text.toNumber()); }

// What the networking commands share: polling the session for the network
// thread's work, local players waiting for their ids, and ids from texts.
#pragma once

#include "network/net_commands.h"

#include <ctime>

// Polls check (run with the session lock held) until it is true, at most
// NET_WAIT_POLLS times; the lock is never held while sleeping.
template <typename Check>
bool pollSession(NetSession& session, Check check) {
    for (int32_t poll = 0; poll < NET_WAIT_POLLS; ++poll) {
        {
            SessionLock guard(session);
            if (check()) return true;
        }
        timespec pause{0, NET_POLL_SLEEP_NS};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Appends a local player for the network thread to announce; the entry stays
// valid until the player is given up (only the thread deletes players).
NetPlayer* appendLocalPlayer(NetSession& session, uint8_t hidden, uint8_t host, const char* name,
                             uint32_t nameLength);

// The id the host gave the player, or -1 when none came in time; the player
// is then left to the network thread to delete.
int32_t waitForPlayerId(NetSession& session, NetPlayer* player);

// A player id or other integer from a text: the text's leading number,
// truncated and saturated to int32.
int32_t textToInt32(const RtString& text);

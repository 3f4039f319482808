// The network thread of a session: every pass it announces new local
// players, drains the connection to the host and, on the hosting machine,
// accepts and reads the client connections, relays texts and answers
// requests; then it fills the local inboxes and the reply queue.
#pragma once

#include "network/net_session.h"

// The thread body; its argument is the NetSession.
void* runNetThread(void* session);

// Marks the thread as running (under the lock, before it exists, so a stop
// right after the start waits for it) and starts it detached. On failure the
// marks are undone.
bool startNetThread(NetSession& session);

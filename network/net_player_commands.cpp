// Players, messages and the requests to the host.
#include "network/net_commands.h"

#include "network/net_command_support.h"
#include "values/saturate.h"

// Shared by every session: set only when popNetMessage takes a message, and read by
// getLastNetSender.
int32_t lastNetSender = 0;

namespace {

// A request with an int32 as its data, or none; true when answered.
bool askHost(NetSession& session, uint8_t type, NetPacket& packet, const int32_t* argument) {
    // Both ids start as the host, but sendNetRequest overwrites from with the request player's id.
    initNetPacket(packet, type, NET_HOST_ID, NET_HOST_ID);
    if (argument != nullptr) setPacketInt(packet, *argument);
    // True only when a reply of the same type came back.
    return sendNetRequest(session, packet) == 1;
}

}  // namespace

void createNetPlayer(RtString& result, NetSession& session, const RtString& name) {
    // The new entry starts unannounced. The network thread announces it, and the result is
    // whatever id waitForPlayerId returns for it.
    NetPlayer* player = appendLocalPlayer(session, 0, session.host, name.cStr(), name.length);
    result.constructFromInt(waitForPlayerId(session, player));
}

double removeNetPlayer(NetSession& session, const RtString& idText) {
    int32_t id = textToInt32(idText);
    // A negative id is never sent. The command returns 1 either way and does not report a failed
    // send.
    if (id < 0) return 1.0;
    NetPacket remove;
    // The player being removed travels in the from field, addressed to the host.
    initNetPacket(remove, NET_MSG_REMOVE, NET_HOST_ID, id);
    sendNetPacket(session.clientSocket, remove);
    return 1.0;
}

double sendNetMessage(NetSession& session, const RtString& sender, const RtString& recipient,
                      const RtString& message) {
    int32_t to = textToInt32(recipient);
    NetPacket text;
    // A recipient of 0 becomes a message to everybody: recipient "0" gives to = -1.
    initNetPacket(text, NET_MSG_TEXT, to == 0 ? NET_TO_EVERYBODY : to, textToInt32(sender));
    setPacketText(text, message.cStr(), message.length, NET_TEXT_MAX);
    return sendNetPacket(session.clientSocket, text) ? 1.0 : 0.0;
}

void popNetMessage(RtString& result, NetSession& session, const RtString& idText) {
    int32_t id = textToInt32(idText);
    NetPacket message;
    bool taken = false;
    {
        // The lock covers only taking the message; the result is built after it is released. Only
        // the first local player with the id is searched, and an empty inbox gives an empty
        // result.
        SessionLock guard(session);
        for (NetPlayer& player : session.localPlayers) {
            if (player.id != id) continue;
            if (!player.inbox.empty()) {
                message = player.inbox.front();
                player.inbox.pop_front();
                taken = true;
            }
            break;
        }
    }
    if (!taken) {
        result.constructEmpty();
        return;
    }
    lastNetSender = message.from;
    // data is NUL-terminated because acceptReceivedPacket zeroed everything behind the data
    // length.
    result.constructFromCString(message.data);
}

void getLastNetSender(RtString& result) { result.constructFromInt(lastNetSender); }

int32_t sendNetRequest(NetSession& session, NetPacket& packet) {
    // On first use a hidden, nameless request player is created and announced, and its id is kept
    // in ownRequestId for later requests. If no id comes, the request returns 0.
    if (session.ownRequestId < 0) {
        NetPlayer* requester = appendLocalPlayer(session, 1, 0, "", 0);
        int32_t id = waitForPlayerId(session, requester);
        if (id < 0) return 0;
        session.ownRequestId = id;
    }
    packet.to = NET_HOST_ID;
    packet.from = session.ownRequestId;
    {
        SessionLock guard(session);
        // Emptying the queue first keeps a stale reply to an earlier request from answering this
        // one.
        session.replies.clear();
    }
    setNetPacketTag(packet);
    if (!sendNetPacket(session.clientSocket, packet)) return 0;
    uint8_t type = packet.type;
    // The check takes the first queued reply of the request's type and discards any other replies
    // ahead of it.
    bool answered = pollSession(session, [&] {
        while (!session.replies.empty()) {
            const NetPacket& reply = session.replies.front();
            if (reply.type == type) {
                packet = reply;
                session.replies.pop_front();
                return true;
            }
            session.replies.pop_front();
        }
        return false;
    });
    return answered ? 1 : 0;
}

double countNetPlayers(NetSession& session) {
    NetPacket packet;
    // An unanswered request counts 0 players.
    return askHost(session, NET_REQ_COUNT, packet, nullptr) ? double(packetInt(packet)) : 0.0;
}

void getNetPlayerId(RtString& result, NetSession& session, double n) {
    NetPacket packet;
    int32_t index = doubleToInt32(n);
    if (askHost(session, NET_REQ_PLAYER_ID, packet, &index)) {
        result.constructFromNumber(double(packetInt(packet)));
    } else {
        // Failure gives the text "0", as the no-session form does.
        result.constructFromCString("0");
    }
}

void getNetPlayerName(RtString& result, NetSession& session, const RtString& idText) {
    NetPacket packet;
    int32_t id = textToInt32(idText);
    // "NO_DATA" stands in for a name when the host does not answer.
    result.constructFromCString(askHost(session, NET_REQ_PLAYER_NAME, packet, &id) ? packet.data : "NO_DATA");
}

// Without the runtime's session the commands give what a time-out gives.
void createNetPlayer(RtString& result, const RtString& name) {
    if (netSession != nullptr) {
        createNetPlayer(result, *netSession, name);
    } else {
        result.constructFromInt(-1);
    }
}

double removeNetPlayer(const RtString& id) { return netSession ? removeNetPlayer(*netSession, id) : 1.0; }

double sendNetMessage(const RtString& sender, const RtString& recipient, const RtString& message) {
    return netSession ? sendNetMessage(*netSession, sender, recipient, message) : 0.0;
}

void popNetMessage(RtString& result, const RtString& id) {
    if (netSession != nullptr) {
        popNetMessage(result, *netSession, id);
    } else {
        result.constructEmpty();
    }
}

double countNetPlayers() { return netSession ? countNetPlayers(*netSession) : 0.0; }

void getNetPlayerId(RtString& result, double n) {
    if (netSession != nullptr) {
        getNetPlayerId(result, *netSession, n);
    } else {
        result.constructFromCString("0");
    }
}

void getNetPlayerName(RtString& result, const RtString& id) {
    if (netSession != nullptr) {
        getNetPlayerName(result, *netSession, id);
    } else {
        result.constructFromCString("NO_DATA");
    }
}

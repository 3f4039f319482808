// Players, messages and the requests to the host.
#include "network/net_commands.h"

#include "network/net_command_support.h"
#include "values/saturate.h"

int32_t lastNetSender = 0;

namespace {

// A request with an int32 as its data, or none; true when answered.
bool askHost(NetSession& session, uint8_t type, NetPacket& packet, const int32_t* argument) {
    initNetPacket(packet, type, NET_HOST_ID, NET_HOST_ID);
    if (argument != nullptr) setPacketInt(packet, *argument);
    return sendNetRequest(session, packet) == 1;
}

}  // namespace

RtString createNetPlayer(NetSession& session, const RtString& name) {
    NetPlayer* player = appendLocalPlayer(session, 0, session.host, name.cStr(), name.length);
    return intResult(waitForPlayerId(session, player));
}

double removeNetPlayer(NetSession& session, const RtString& idText) {
    int32_t id = textToInt32(idText);
    if (id < 0) return 1.0;
    NetPacket remove;
    initNetPacket(remove, NET_MSG_REMOVE, NET_HOST_ID, id);
    sendNetPacket(session.clientSocket, remove);
    return 1.0;
}

double sendNetMessage(NetSession& session, const RtString& sender, const RtString& recipient,
                      const RtString& message) {
    int32_t to = textToInt32(recipient);
    NetPacket text;
    initNetPacket(text, NET_MSG_TEXT, to == 0 ? NET_TO_EVERYBODY : to, textToInt32(sender));
    setPacketText(text, message.cStr(), message.length, NET_TEXT_MAX);
    return sendNetPacket(session.clientSocket, text) ? 1.0 : 0.0;
}

RtString popNetMessage(NetSession& session, const RtString& idText) {
    int32_t id = textToInt32(idText);
    NetPacket message;
    bool taken = false;
    {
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
    if (!taken) return textResult("");
    lastNetSender = message.from;
    return textResult(message.data);
}

RtString getLastNetSender() { return intResult(lastNetSender); }

int32_t sendNetRequest(NetSession& session, NetPacket& packet) {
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
        session.replies.clear();
    }
    setNetPacketTag(packet);
    if (!sendNetPacket(session.clientSocket, packet)) return 0;
    uint8_t type = packet.type;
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
    return askHost(session, NET_REQ_COUNT, packet, nullptr) ? double(packetInt(packet)) : 0.0;
}

RtString getNetPlayerId(NetSession& session, double n) {
    NetPacket packet;
    int32_t index = doubleToInt32(n);
    if (!askHost(session, NET_REQ_PLAYER_ID, packet, &index)) return textResult("0");
    return intResult(packetInt(packet));
}

RtString getNetPlayerName(NetSession& session, const RtString& idText) {
    NetPacket packet;
    int32_t id = textToInt32(idText);
    if (!askHost(session, NET_REQ_PLAYER_NAME, packet, &id)) return textResult("NO_DATA");
    return textResult(packet.data);
}

RtString createNetPlayer(const RtString& name) {
    return netSession ? createNetPlayer(*netSession, name) : intResult(-1);
}

double removeNetPlayer(const RtString& id) { return netSession ? removeNetPlayer(*netSession, id) : 1.0; }

double sendNetMessage(const RtString& sender, const RtString& recipient, const RtString& message) {
    return netSession ? sendNetMessage(*netSession, sender, recipient, message) : 0.0;
}

RtString popNetMessage(const RtString& id) { return netSession ? popNetMessage(*netSession, id) : textResult(""); }

double countNetPlayers() { return netSession ? countNetPlayers(*netSession) : 0.0; }

RtString getNetPlayerId(double n) { return netSession ? getNetPlayerId(*netSession, n) : textResult("0"); }

RtString getNetPlayerName(const RtString& id) {
    return netSession ? getNetPlayerName(*netSession, id) : textResult("NO_DATA");
}

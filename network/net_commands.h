// The language's networking commands: host or join a session, create and
// remove players, send and take text messages, ask the host for the number,
// ids and names of the players, and list this machine's addresses.
//
// Each command works on the runtime's session (netSession); the forms that
// take a session work on that one instead. A text result is constructed in
// result (unconstructed storage) and belongs to the caller. Where a command needs an answer from the network
// thread it polls for it: at most NET_WAIT_POLLS polls, NET_POLL_SLEEP_NS
// apart, about a second in all.
#pragma once

#include "network/net_session.h"
#include "values/rt_string.h"

#include <cstdint>

constexpr int32_t NET_WAIT_POLLS = 250;
constexpr long NET_POLL_SLEEP_NS = 4000000;

// The sender of the last message popNetMessage took; 0 before any.
extern int32_t lastNetSender;

double startNetServer(const RtString& port);
double startNetServer(NetSession& session, const RtString& port);
double joinNetServer(const RtString& address, const RtString& port);
double joinNetServer(NetSession& session, const RtString& address, const RtString& port);
void createNetPlayer(RtString& result, const RtString& name);
void createNetPlayer(RtString& result, NetSession& session, const RtString& name);
double removeNetPlayer(const RtString& id);
double removeNetPlayer(NetSession& session, const RtString& id);
double sendNetMessage(const RtString& sender, const RtString& recipient, const RtString& message);
double sendNetMessage(NetSession& session, const RtString& sender, const RtString& recipient,
                      const RtString& message);
void popNetMessage(RtString& result, const RtString& id);
void popNetMessage(RtString& result, NetSession& session, const RtString& id);
void getLastNetSender(RtString& result);
double countNetPlayers();
double countNetPlayers(NetSession& session);
void getNetPlayerId(RtString& result, double n);
void getNetPlayerId(RtString& result, NetSession& session, double n);
void getNetPlayerName(RtString& result, const RtString& id);
void getNetPlayerName(RtString& result, NetSession& session, const RtString& id);
void listLocalAddresses(RtString& result);
void listLocalAddresses(RtString& result, NetSession& session);

// Sends a request (its type and data set by the caller) from this machine's
// hidden request player, registering that player first when needed, and
// waits for the host's reply of the same type, which is copied over the
// packet. 1 with a reply, 0 without.
int32_t sendNetRequest(NetSession& session, NetPacket& packet);

// The language's networking commands: host or join a session, create and
// remove players, send and take text messages, ask the host for the number,
// ids and names of the players, and list this machine's addresses.
//
// Each command works on the runtime's session (netSession); the forms that
// take a session work on that one instead. Text results are new values the
// caller owns and destroys. Where a command needs an answer from the network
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
RtString createNetPlayer(const RtString& name);
RtString createNetPlayer(NetSession& session, const RtString& name);
double removeNetPlayer(const RtString& id);
double removeNetPlayer(NetSession& session, const RtString& id);
double sendNetMessage(const RtString& sender, const RtString& recipient, const RtString& message);
double sendNetMessage(NetSession& session, const RtString& sender, const RtString& recipient,
                      const RtString& message);
RtString popNetMessage(const RtString& id);
RtString popNetMessage(NetSession& session, const RtString& id);
RtString getLastNetSender();
double countNetPlayers();
double countNetPlayers(NetSession& session);
RtString getNetPlayerId(double n);
RtString getNetPlayerId(NetSession& session, double n);
RtString getNetPlayerName(const RtString& id);
RtString getNetPlayerName(NetSession& session, const RtString& id);
RtString listLocalAddresses();
RtString listLocalAddresses(NetSession& session);

// Sends a request (its type and data set by the caller) from this machine's
// hidden request player, registering that player first when needed, and
// waits for the host's reply of the same type, which is copied over the
// packet. 1 with a reply, 0 without.
int32_t sendNetRequest(NetSession& session, NetPacket& packet);

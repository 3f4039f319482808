// Hostile load on a hosting machine, with honest machines in the same
// process: a broadcast flood from several connections, announce floods
// against the per-connection and the session's player caps and against the
// last ids, and idle connections that hold the host's slots. Each attack stays
// within its bound, each refusal is reported once, and the honest players keep
// talking while it runs.
#include "network/net_commands.h"
#include "network/net_host.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct InboxState {
    size_t size = 0;
    uint64_t dropped = 0;
};

InboxState inboxOf(NetSession& session, int32_t id) {
    SessionLock guard(session);
    for (const NetPlayer& player : session.localPlayers) {
        if (player.id == id) return InboxState{player.inbox.size(), player.inboxDropped};
    }
    return InboxState{};
}

// Pops as fast as the program can until the text comes, as a flooded inbox
// gives up its oldest messages.
bool popUntil(NetSession& session, const std::string& id, const std::string& text, int milliseconds = 3000) {
    return waitUntil(
        [&] {
            for (std::string got = popMessage(session, id); !got.empty(); got = popMessage(session, id)) {
                if (got == text) return true;
            }
            return false;
        },
        milliseconds);
}

Bytes announceBurst(int count) {
    Bytes burst;
    Bytes one = frameBytes(packetBytes(announcePacket("fake", 0), NET_PLAYER_RECORD_BYTES + NET_PACKET_OVERHEAD));
    for (int i = 0; i < count; ++i) burst.insert(burst.end(), one.begin(), one.end());
    return burst;
}

// The ids the host assigned on this connection. The host serves one
// connection's packets in order, so once the answer to a request sent after
// the burst is in, every announce of the burst has been served.
std::vector<int32_t> assignedAfterBurst(RawPeer& peer, int milliseconds = 3000) {
    std::vector<int32_t> ids;
    std::optional<NetPacket> first = peer.readPacketOfType(NET_MSG_ASSIGN_ID);
    if (!first) return ids;
    ids.push_back(int32_t(first->to));
    if (!peer.sendPacket(makePacket(NET_REQ_HELLO, NET_HOST_ID, first->to))) return ids;
    for (;;) {
        std::optional<NetPacket> packet = peer.readPacket(milliseconds);
        if (!packet || packet->type == NET_REQ_HELLO) return ids;
        if (packet->type == NET_MSG_ASSIGN_ID) ids.push_back(int32_t(packet->to));
    }
}

// hoster 101 on the hosting machine; alice's request player 102, alice 103.
class HostUnderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        ASSERT_EQ(startNetServer(*host, Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*host, "hoster"), "101");
        ASSERT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*alice, "alice"), "103");
    }
    void TearDown() override {
        if (!printed) testing::internal::GetCapturedStdout();
    }
    std::string output() {
        printed = true;
        return testing::internal::GetCapturedStdout();
    }

    void honestPlayersTalk(double expectedCount) {
        EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("101"), Arg("to the host")), 1.0);
        EXPECT_TRUE(popUntil(*host, "101", "to the host"));
        EXPECT_EQ(sendNetMessage(*host, Arg("101"), Arg("103"), Arg("to alice")), 1.0);
        EXPECT_TRUE(popUntil(*alice, "103", "to alice"));
        double count = -1;
        waitUntil([&] { return (count = countNetPlayers(*alice)) == expectedCount; });
        EXPECT_EQ(count, expectedCount);
    }

    uint16_t port = freePort();
    OwnSession host, alice;
    bool printed = false;
};

TEST_F(HostUnderLoad, ABroadcastFloodKeepsEveryInboxWithinItsLimit) {
    constexpr int FLOODERS = 4;
    std::vector<RawPeer> flooders;
    std::vector<int32_t> ids;
    for (int i = 0; i < FLOODERS; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer);
        ids.push_back(peer->announce("flooder"));
        ASSERT_GE(ids.back(), 104);
        flooders.push_back(std::move(*peer));
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> floods;
    for (int i = 0; i < FLOODERS; ++i) {
        floods.emplace_back([&, i] {
            // Bounded in count and time; the flooders never read.
            auto start = Clock::now();
            NetPacket text = textPacket(ids[size_t(i)], NET_TO_EVERYBODY, std::string(200, 'f'));
            Bytes frame = frameBytes(packetBytes(text, netPacketWireBytes(text)));
            RawPeer& flooder = flooders[size_t(i)];
            for (int n = 0; n < 200000 && !stop && msSince(start) < 10000; ++n) {
                // A blocked send may wait long for room; the stop must not.
                pollfd writable{flooder.descriptor(), POLLOUT, 0};
                if (::poll(&writable, 1, 10) <= 0) continue;
                if (!flooder.send(frame)) break;
            }
        });
    }

    // Nobody pops: both machines' inboxes fill up and then lose their oldest.
    auto start = Clock::now();
    size_t largest = 0;
    bool bothDropped = false;
    while (!bothDropped && msSince(start) < 6000) {
        InboxState mine = inboxOf(*host, 101);
        InboxState hers = inboxOf(*alice, 103);
        largest = std::max({largest, mine.size, hers.size});
        bothDropped = mine.dropped > 0 && hers.dropped > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(bothDropped) << "the flood never filled the inboxes";
    EXPECT_LE(largest, NET_INBOX_LIMIT);

    // While it goes on, the honest players still reach each other and the host.
    honestPlayersTalk(2 + FLOODERS);

    stop = true;
    for (std::thread& flood : floods) flood.join();
    EXPECT_LE(inboxOf(*host, 101).size, NET_INBOX_LIMIT);
    EXPECT_LE(inboxOf(*alice, 103).size, NET_INBOX_LIMIT);
    EXPECT_GT(inboxOf(*alice, 103).dropped, 0u);

    std::string lines = output();
    EXPECT_EQ(occurrences(lines, "net: inbox of player 101 is full"), 1u) << lines;
    EXPECT_EQ(occurrences(lines, "net: inbox of player 103 is full"), 1u) << lines;
}

TEST_F(HostUnderLoad, AnnouncesBeyondAConnectionsCapAreRefused) {
    std::optional<RawPeer> flooder = RawPeer::connectTo(port);
    ASSERT_TRUE(flooder);
    // The host takes one packet of a connection a pass, so it is still going
    // through the burst while the honest players talk.
    auto start = Clock::now();
    ASSERT_TRUE(flooder->send(announceBurst(1000)));
    honestPlayersTalk(2 + NET_MAX_PLAYERS_PER_CONNECTION);
    EXPECT_EQ(createPlayer(*alice, "bob"), std::to_string(104 + NET_MAX_PLAYERS_PER_CONNECTION))
        << "other connections still get players";
    std::vector<int32_t> ids = assignedAfterBurst(*flooder, 10000);
    EXPECT_LT(msSince(start), 10000);
    ASSERT_EQ(ids.size(), size_t(NET_MAX_PLAYERS_PER_CONNECTION));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int32_t(104 + i));
    // A player leaving makes room on its connection again.
    ASSERT_TRUE(flooder->sendPacket(makePacket(NET_MSG_REMOVE, NET_HOST_ID, ids.back())));
    ASSERT_TRUE(flooder->send(announceBurst(2)));
    std::vector<int32_t> more = assignedAfterBurst(*flooder);
    EXPECT_EQ(more.size(), 1u);

    std::string lines = output();
    EXPECT_EQ(occurrences(lines, "already has 16 players, refusing more"), 1u) << lines;
}

TEST_F(HostUnderLoad, OnceTheIdsRunOutAnnouncesAreRefused) {
    {
        // The network thread hands out ids with the session lock held.
        SessionLock guard(*host);
        host->nextId = INT32_MAX - 1;
    }
    std::optional<RawPeer> peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->send(announceBurst(5)));
    std::vector<int32_t> ids = assignedAfterBurst(*peer);
    EXPECT_EQ(ids, std::vector<int32_t>{INT32_MAX - 1});
    EXPECT_EQ(createPlayer(*alice, "bob"), "-1");
    honestPlayersTalk(3);

    std::string lines = output();
    EXPECT_EQ(occurrences(lines, "net: no player ids left"), 1u) << lines;
}

TEST_F(HostUnderLoad, AnnouncesBeyondTheSessionsCapAreRefused) {
    // Three players are there already; the flood offers one connection's cap
    // from each of these connections, three more than there is room for.
    constexpr int CONNECTIONS = NET_MAX_PLAYERS / NET_MAX_PLAYERS_PER_CONNECTION;
    static_assert(CONNECTIONS * NET_MAX_PLAYERS_PER_CONNECTION == NET_MAX_PLAYERS, "the flood overshoots by 3");
    std::vector<RawPeer> flooders;
    for (int i = 0; i < CONNECTIONS; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port, 0, idleSource(i).c_str());
        ASSERT_TRUE(peer);
        flooders.push_back(std::move(*peer));
    }
    auto start = Clock::now();
    for (RawPeer& flooder : flooders) ASSERT_TRUE(flooder.send(announceBurst(NET_MAX_PLAYERS_PER_CONNECTION)));
    std::vector<size_t> got;
    size_t assigned = 0;
    size_t refusedConnections = 0;
    for (RawPeer& flooder : flooders) {
        got.push_back(assignedAfterBurst(flooder).size());
        assigned += got.back();
        refusedConnections += got.back() < size_t(NET_MAX_PLAYERS_PER_CONNECTION) ? 1 : 0;
    }
    EXPECT_LT(msSince(start), 5000);
    EXPECT_EQ(assigned, size_t(NET_MAX_PLAYERS - 3));

    // The players there go on; a new one has to wait for room.
    honestPlayersTalk(NET_MAX_PLAYERS - 1);
    EXPECT_EQ(createPlayer(*alice, "bob"), "-1");
    flooders.front().close();
    double left = double(NET_MAX_PLAYERS - 1) - double(got.front());
    EXPECT_TRUE(waitUntil([&] { return countNetPlayers(*alice) == left; }));
    EXPECT_NE(createPlayer(*alice, "bob"), "-1") << "room once a flooder left";
    honestPlayersTalk(left + 1);

    std::string lines = output();
    // Once for each connection refused: the flooders that came short, and alice's.
    EXPECT_EQ(occurrences(lines, "net: the session already has 256 players"), refusedConnections + 1) << lines;
}

TEST(IdleConnections, AreClosedWhileConnectionsWithPlayersStayOpen) {
    constexpr int32_t IDLE_MS = 2000;
    testing::internal::CaptureStdout();
    uint16_t port = freePort();
    OwnSession host, alice, late;
    host->idleConnectionMs = IDLE_MS;
    ASSERT_EQ(startNetServer(*host, Arg(portText(port))), 1.0);
    ASSERT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
    std::optional<RawPeer> keeper = RawPeer::connectTo(port);
    ASSERT_TRUE(keeper);
    int32_t keeperId = keeper->announce("keeper");
    ASSERT_GT(keeperId, 0);
    // A connection whose only player left counts as idle from then on.
    std::optional<RawPeer> leaver = RawPeer::connectTo(port);
    ASSERT_TRUE(leaver);
    int32_t leaverId = leaver->announce("leaver");
    ASSERT_GT(leaverId, 0);
    ASSERT_TRUE(leaver->sendPacket(makePacket(NET_MSG_REMOVE, NET_HOST_ID, leaverId)));

    // The host's own connection, alice's, the keeper's and the leaver's hold
    // four slots; idle connections take all the others.
    auto start = Clock::now();
    std::vector<RawPeer> idle;
    for (int i = 0; i < NET_MAX_ACCEPTED - 4; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port, 0, idleSource(i).c_str());
        ASSERT_TRUE(peer) << i;
        idle.push_back(std::move(*peer));
    }
    std::optional<RawPeer> newcomer = RawPeer::connectTo(port);
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(newcomer->waitClosed(1000)) << "the slots are full";
    ASSERT_LT(msSince(start), IDLE_MS) << "too slow to see the slots held";
    EXPECT_FALSE(idle.front().waitClosed(0)) << "closed before its time";

    // Within the time-out and a margin every idle connection is closed.
    auto left = [&] { return int(std::max<int64_t>(0, IDLE_MS + 2000 - msSince(start))); };
    size_t closed = 0;
    for (RawPeer& peer : idle) closed += peer.waitClosed(left()) ? 1 : 0;
    EXPECT_EQ(closed, idle.size());
    EXPECT_TRUE(leaver->waitClosed(left()));
    EXPECT_GE(msSince(start), IDLE_MS);
    EXPECT_LT(msSince(start), IDLE_MS + 2000);

    // The quiet connections with players are still served, the host's own
    // connection included, and there is room for an honest newcomer.
    EXPECT_FALSE(keeper->waitClosed(0));
    ASSERT_TRUE(keeper->sendPacket(makePacket(NET_REQ_HELLO, NET_HOST_ID, keeperId)));
    EXPECT_TRUE(keeper->readPacketOfType(NET_REQ_HELLO));
    EXPECT_NE(createPlayer(*host, "hoster"), "-1");
    EXPECT_EQ(joinNetServer(*late, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
    EXPECT_EQ(countNetPlayers(*alice), 2.0);

    std::string lines = testing::internal::GetCapturedStdout();
    std::string closing = "has had no player for " + std::to_string(IDLE_MS) + " ms, closing it";
    EXPECT_EQ(occurrences(lines, closing), idle.size() + 1) << lines;
    EXPECT_EQ(occurrences(lines, "net: 100 connections open, refusing new ones"), 1u) << lines;
}

}  // namespace
